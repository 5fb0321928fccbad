// Object_Events_Unit: when the show's objects come and go. A blob show (the
// wobbling blob, the tentacles, both, or the morphing sprite cloud) grows
// in, rests for two waits and shrinks out; a particle burst travels 500
// ticks; UFO flights follow each other with pauses between; the jump gate
// flies once per run from the start of the show.
//
// The unit owns the handlers of the object timers of TFULL_Timers_Form
// (installed by Install_Object_Event_Handlers, which the program entry calls
// once after creating the form) and the two starters the preset chain, the
// keys B and P and the settings dialog call. The values it drives are in
// All, because the drawing reads them. GUI thread only.
#pragma once

class TFULL_Timers_Form;

// Installs the handlers of Blob_in_Timer, Blob_wait_Timer, Blob_out_Timer,
// ParticleZ_Timer, Timer_UFO_START, Timer_UFO_Change and JG_Step_Timer, and
// has a UFO flight's end arm the next flight on `form`.
void Install_Object_Event_Handlers(TFULL_Timers_Form& form);

// Starts a blob show of a random kind on a random side (the caller checks
// Show_Alien_Objects; this clears it until the show is over).
void Start_Blob_Show(TFULL_Timers_Form& form);
// A new colour and spacing for the particle burst and its travel timer on;
// a burst already travelling goes on from where it is. The caller sets
// Particles_On.
void Start_Particle_Burst(TFULL_Timers_Form& form);

// The ticks (exposed for tests).
void Blob_in_Tick(TFULL_Timers_Form& form);
void Blob_wait_Tick(TFULL_Timers_Form& form);
void Blob_out_Tick(TFULL_Timers_Form& form);
void ParticleZ_Tick(TFULL_Timers_Form& form);
void UFO_Start_Tick(TFULL_Timers_Form& form);
void UFO_Change_Tick(TFULL_Timers_Form& form);
void JG_Step_Tick(TFULL_Timers_Form& form);

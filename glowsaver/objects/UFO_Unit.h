// UFO_Unit: the solid models that fly through the full-screen show: one of
// four UFO models now and then, and once per run, at the start of the show,
// the jump gate with its four rows of pulsing runway lights. Each model's
// constant mesh table (Mesh_Tables.h) is compiled into a display list once,
// at scene set-up; a frame then costs one list call per model.
//
// The timers that start and end the flights and move the gate live in the
// animation director; a flight's end is reported back through the handler
// the director installs (Set_UFO_Flight_End_Handler), so this room only
// reads and writes the shared state. GUI thread only.
#pragma once

#include <array>
#include <cstdint>

struct GLUquadric;

// The state of the flights and the GL objects of this unit; one instance, UFO().
struct UFO_State {
  std::array<uint32_t, 4> UFO_Lists{};  // display lists of UFO models 1 .. 4
  uint32_t Jump_Gate_List = 0;          // display list of the gate
  // Whether each list has been compiled: a list is named at the scene
  // set-up and compiled when its model is first drawn.
  std::array<bool, 4> UFO_List_Compiled{};
  bool Jump_Gate_List_Compiled = false;
  GLUquadric* Light_Quadric = nullptr;  // spheres of the runway lights: smooth normals, texture coordinates
  float JG_Light_Radius = 0.0f;         // radius of the red light spheres
  bool UFO_Additive = false;            // the UFO is drawn with additive blending
  float UFO_Z = -1.0f;                  // depth of the UFO
  float UFO_Accel = 0.0f;               // extra recession per frame while leaving
  float UFO_Rise = 0.0f;                // upward drift while leaving
  float UFO_Alpha = 1.0f;               // opacity while leaving
};

UFO_State& UFO();
// Puts the flight values back to their start values (tests).
void Reset_UFO_State();

// The skin of the next UFO (draws RandInt(3), then maybe RandInt(5)): one of
// the five UFO pictures one time in three, else the tunnel's current skin.
uint32_t Pick_UFO_Texture();

// Called when a flight has ended, with the pause (ms) before the next one.
using UFO_Flight_End_Handler = void (*)(int32_t pause_ms);
void Set_UFO_Flight_End_Handler(UFO_Flight_End_Handler handler);

// One display list per UFO model, in the order 1 to 4 (needs a current
// context). The lists are named here and compiled when their model first
// flies, so a start does not wait for models that may not fly for minutes.
void Build_UFO_Lists();
// The runway lights' quadric and radius (a random draw), then the gate's
// list (named here, compiled when the gate is first drawn).
void Build_Jump_Gate_List();
// Draws the UFO of Current_UFO_Model for this frame and moves it: it recedes
// to z = -2.5, ever slower, sways with the tunnel phase and spins; while
// leaving it accelerates away, rises and fades, and the fade's end ends the
// flight. It sets every state its drawing depends on (colour, blending,
// lighting, texturing, depth test), whatever the layer before it left, and
// gives the depth state back as it found it.
void Draw_UFO();
// Draws the gate at z = 1 - JG_Pos, turned with its travel, at opacity
// JG_Alpha, with its runway lights pulsing with JG_Pulse: lamps and halos
// fade with the gate, and a halo is always a little larger than its lamp.
// The same state rule as Draw_UFO.
void Draw_Jump_Gate();

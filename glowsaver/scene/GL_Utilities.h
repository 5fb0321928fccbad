// GL_Utilities: small operations the scene, the render loop, the key
// commands and the settings dialog share: the display's gamma ramp (saved at
// settings time, applied at the loop's start, set back at its end), the
// fixed lighting of the lit objects and the switches around it, sphere-map
// texture generation, and the probes of the machine and the screen.
// GUI thread only; the GL calls need the scene's context current.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The ramp for gamma factor g with `size` entries per colour: entry i is
// (i / size)^g x 65536, kept within 0..65535 and truncated (256 entries and
// g = 1 give the linear ramp 256 i).
std::vector<uint16_t> Gamma_Ramp_Table(double g, size_t size);
// Reads the desktop's ramps into Saved_Gamma_Ramp.
void Save_Gamma_Ramp();
// Sets the ramp of factor g on every monitor GL_Window covers (a ramp of each
// monitor's own size). Nothing, silently, where the display has no gamma.
void Apply_Gamma(double g);
// Sets back the ramps Apply_Gamma changed.
void Restore_Gamma_Ramp();

// The fixed lighting and material state; lighting stays on afterwards.
void Set_Scene_Lighting();
// GL_LIGHTING, GL_LIGHT0 and GL_CULL_FACE together.
void Lighting_On();
void Lighting_Off();
// Sphere-mapped texture coordinates for S and T; Off keeps the mode.
void Sphere_Map_On();
void Sphere_Map_Off();

// The video memory of the scene's renderer in MB (bytes div 1,000,000); 0
// when the renderer does not tell.
float Video_Memory_MB();
float Video_Memory_MB_Of(uint64_t bytes);
// The processor clock in MHz (takes half a second).
float CPU_Speed_MHz();
// The per-user folders that stand for the system's Windows and system
// folders, each with a trailing separator.
std::string Windows_Dir();
std::string System_Dir();
// Desktop_Bpp, Desktop_Width, Desktop_Height, Desktop_Bytes_Per_Pixel,
// Half_Screen_Width and Half_Work_Height from the screen. True.
bool Read_Screen_Metrics();

// Platform_Gamma: the display's gamma ramps, read, changed and set back.
//
// On X11 each CRTC (each lit monitor) of the screen has a ramp of its own
// (XRandR CRTC gamma; Xvfb has one CRTC of 256 entries, real drivers often
// 1024 or 4096). A run that changes a ramp first writes the ramps it will
// set back into the file Gamma_File_Name of its own run folder; it sets them
// back when it ends, and removes the file. When the run is killed before
// that, the next start of the program finds the file of a run whose process
// is gone and sets those ramps back (Gamma_Set_Back_Left_By_Ended_Runs), so a
// crash never leaves the screen dark. A display without RandR gamma (or no
// display) has no ramps: every call then does nothing, silently.
//
// Several runs may cover one CRTC at once (a run per monitor, and two
// monitors made from one output, or one screen split into monitors). They
// take turns at the gamma files under one lock for all the user's runs
// (File_Lock on "gamma-ramps" in the folder of the run folders), so a run
// that changes a CRTC another live run of the display has changed already
// keeps that run's ramp (the desktop's) instead of the other run's own, and
// only the last of them to end sets the desktop's ramp back.
//
// Each call opens a connection of its own to $DISPLAY (xcb), so none shares
// the toolkit's. GUI thread, except Gamma_Emergency_Set_Back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The ramp of one CRTC: Red, Green and Blue have the CRTC's gamma size.
struct Crtc_Ramp {
  uint32_t Crtc = 0;
  std::vector<uint16_t> Red, Green, Blue;
  bool operator==(const Crtc_Ramp&) const = default;
};

// The ramps of the lit CRTCs of a display ($DISPLAY as the program saw it).
struct Gamma_Ramps {
  std::string Display;
  std::vector<Crtc_Ramp> Crtcs;
  bool operator==(const Gamma_Ramps&) const = default;
};

// The file a run keeps in its run folder while it has changed a ramp.
inline constexpr const char* Gamma_File_Name = "gamma-ramps";
// The largest ramp and the most CRTCs the file may describe.
inline constexpr size_t Gamma_Max_Size = 65536;
inline constexpr size_t Gamma_Max_Crtcs = 64;

// The ramps of every lit CRTC of the display's first screen; no CRTCs when
// the display has none with gamma (or cannot be reached).
Gamma_Ramps Gamma_Read_All();
// The lit CRTCs the window covers a part of (several when it spans monitors);
// empty when the window is not an X window of this display.
std::vector<uint32_t> Gamma_Crtcs_Under(uint32_t x11_window);

// Sets `ramps` after remembering `set_back` (the ramps to set back at the end,
// one per CRTC that `ramps` changes) in this run's gamma file; for a CRTC
// that another live run of this display holds in its gamma file, the ramp
// that run remembered replaces the one in `set_back` (which, read while that
// run's show covered the CRTC, is that run's ramp). Nothing is
// changed when that file cannot be written (a full disk): a run that could
// not set the screen back after a crash must not darken it. False, with the
// reason in *error, when nothing was changed.
bool Gamma_Change(const std::vector<Crtc_Ramp>& ramps, const std::vector<Crtc_Ramp>& set_back, std::string* error);
// Sets back the ramps the last Gamma_Change remembered and removes the gamma
// file. A CRTC that another live run of this display still holds in its
// gamma file is left as it is: that run's show still covers it, and that
// run sets it back when it ends. Nothing when nothing was changed.
void Gamma_Set_Back();
// Gamma_Set_Back for a process that ends at once: any thread, no heap, no
// lock and no file removal (the run folder goes with the process's own
// emergency exit): it sets back every ramp the last Gamma_Change remembered.
void Gamma_Emergency_Set_Back();

// At start: every run folder of a process that is gone is removed; one that
// holds a gamma file for this display first gets its ramps set back. A file
// for another display is kept for a start on that display.
void Gamma_Set_Back_Left_By_Ended_Runs();

// The gamma file's text, and its reader (nullopt, with the reason in *error,
// for anything that is not a complete file of this form).
std::string Gamma_File_Text(const Gamma_Ramps& ramps);
std::optional<Gamma_Ramps> Gamma_File_Parse(std::string_view text, std::string* error);

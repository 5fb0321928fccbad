// Monitor_Shows: a full-screen run covers every monitor of its display, and
// of all the shows drawn on one display exactly one plays the music and
// writes what a run stores at its end.
//
// One show per monitor. A stand-alone full-screen run draws its own show on
// the primary monitor and starts its own program once more for each other
// monitor (`--monitor NAME /s`): each monitor gets a whole show of its own at
// its own size and aspect, the way XScreenSaver runs one program per
// monitor, and no unit of the show learns about monitors. The shows end as
// one: the first of them to end (a key, the mouse, a crash) ends the rest;
// the end of this process (SIGTERM included) ends them all, and a show it
// started ends when it does, however it ends. A monitor that goes takes its
// show with it; one that comes gets a show; when this process's own monitor
// goes, its show moves to another monitor in place of the show there.
//
// The show lead: a lock file per display in the user's runtime folder, taken
// without waiting by the first full-screen show to start (this process
// before the shows it starts; one of XScreenSaver's -root runs). The system
// lets go when its holder ends, so the next activation plays again. The
// other shows are silent (they never open the sound device) and write
// nothing at their end.
//
// GUI thread, except Monitor_Shows_Stop.
#pragma once

#include "platform/Platform_Display.h"

#include <string>
#include <vector>

// The display of the user's session as a file-name part: the Wayland
// display when there is one (a session's X11 programs run on its XWayland),
// else the X display without its screen number ("x11-:1"); "none" without
// either. Characters other than letters, digits and ".:-" become "_".
std::string Session_Display_Id(const char* wayland_display, const char* x_display);
// The show lead's lock file for `display_id` in `folder` (ends with "/").
std::string Show_Lead_Lock_Path(const std::string& folder, const std::string& display_id);

// Takes the show lead of this run's display (the runtime folder's lock, or
// the cache folder's where there is no runtime folder) into Host.Show_Lead.
// Where no lock can be had at all, a run started for one monitor by another
// show (`started_for_monitor`) is silent and any other run leads, with a
// line on stderr. A run not started for a monitor that finds the lead held
// tries again in Show_Lead_Settled, up to a second after this first try.
void Take_Show_Lead(bool started_for_monitor);
// Host.Show_Lead once settled: the first call after a first try that found
// the lead held waits for the holder to let go, up to that second. Called
// before the show opens the sound device and before it stores its end.
bool Show_Lead_Settled();

// What the shows of a run must do so that every monitor is covered once.
struct Monitor_Plan {
  std::string Own;                 // the monitor this process's show covers
  std::vector<std::string> Start;  // monitors that get a show of their own
  std::vector<std::string> Stop;   // shows to end: their monitor has gone, or Own moved onto it
  bool operator==(const Monitor_Plan&) const = default;
};
// The plan for `monitors`, this process's show on `own`, and shows running
// on `running`. Own stays while its monitor is there, else it becomes the
// primary monitor (else the first); without monitors nothing changes.
Monitor_Plan Plan_Monitor_Shows(const std::vector<Monitor_Info>& monitors, const std::string& own,
                                const std::vector<std::string>& running);

// A stand-alone full-screen run: covers the other monitors now and whenever
// they change. `switches` go to every show started (besides --monitor and
// the mode word).
void Monitor_Shows_Start(const std::vector<std::string>& switches);
// Asks every show this process started to end (SIGTERM). Any thread, no heap.
void Monitor_Shows_Stop();
// Waits up to `deadline_ms` for the shows asked to end, then kills those
// left. Returns at once when there are none.
void Monitor_Shows_Wait(int deadline_ms);

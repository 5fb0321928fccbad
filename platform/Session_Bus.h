// Session_Bus: a run that finds no D-Bus session bus starts none.
//
// Qt reaches for the session bus by itself (its platform theme, the
// accessibility bridge). Given no address, libdbus "autolaunches" a bus with
// dbus-launch wherever that is installed (Debian's dbus-x11): a dbus-launch
// stays in the run's process group and a dbus-daemon runs on after the run
// has ended, one more for every run. Neither the show nor the settings nor
// the manager needs a bus. So a run that finds none sets
// DBUS_SESSION_BUS_ADDRESS to Session_Bus_None for itself: libdbus (and
// GDBus) refuse that address at once and autolaunch nothing. A bus that
// exists is left to be used: an address in DBUS_SESSION_BUS_ADDRESS, or the
// user bus, a socket of this user at $XDG_RUNTIME_DIR/bus (where libdbus
// looks when the variable is unset).
//
// The programs a run starts for the user (xdg-open and what it opens,
// installers, the desktop's wallpaper tools) and further runs of our own
// programs get the environment as the run found it, without that address:
// a browser the user opens may want the bus it would find or start itself.
//
// Both programs' mains call Session_Bus_Keep_Off before the Qt application
// (or any thread) is made; the rest is called from the GUI thread.
#pragma once

#include <QProcessEnvironment>

#include <string>
#include <vector>

// The address that reaches no bus and starts none: an unknown transport.
inline constexpr const char* Session_Bus_None = "disabled:";

// Whether libdbus finds a session bus without autolaunching one, given the
// value of DBUS_SESSION_BUS_ADDRESS (nullptr when unset) and of
// XDG_RUNTIME_DIR (nullptr when unset): a non-empty address (an empty one
// autolaunches like an unset one), else a socket owned by this user at
// `runtime_folder`/bus.
bool Session_Bus_Found(const char* address, const char* runtime_folder);

// Sets DBUS_SESSION_BUS_ADDRESS to Session_Bus_None when this process
// finds no session bus (Session_Bus_Found on its own environment).
void Session_Bus_Keep_Off();

// True once Session_Bus_Keep_Off has set the address.
bool Session_Bus_Kept_Off();

// The environment for a program this run starts: this process's own, less
// the address Session_Bus_Keep_Off set. As "NAME=value" entries (for
// execve) and for QProcess.
std::vector<std::string> Session_Bus_User_Environment();
QProcessEnvironment Session_Bus_User_Process_Environment();

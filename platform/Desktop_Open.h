// Desktop_Open: opens a file or an address with the desktop's own handler,
// and tells when nothing could open it.
//
// The handler is xdg-open, run with the target as its one argument (an
// argument list, never a shell). Starting it is not enough to know: xdg-open
// ends with a non-zero status when it finds no program for the target, which
// QDesktopServices never reports. So the opener is watched without blocking:
// `failed` is called with the reason when xdg-open is not found, cannot be
// started, crashes or ends with a non-zero status. An opener that goes on
// running (some run the browser in their own process) is left alone and
// counts as opened; it is not ended when this program ends.
//
// Used by the settings dialog's Help; usable by both programs. GUI thread
// only: `failed` runs later on the GUI thread, from the Qt event loop.
//
// Desktop_Open_Url opens a web address the way QDesktopServices does, and
// says only whether the opener could be started.
//
// What either starts gets the environment as the run found it
// (Session_Bus_User_Environment): the browser is the user's, and may want
// the session bus it would find or start itself.
#pragma once

#include <functional>
#include <string>

// The program that opens files and addresses, looked up in PATH.
inline constexpr const char* Desktop_Opener = "xdg-open";

void Desktop_Open(const std::string& target, std::function<void(const std::string& reason)> failed);

// Opens `url` (an http, https or mailto address) with the desktop's
// handler; false when none could be started. QDesktopServices::openUrl, but
// where the run set a session-bus address of its own, xdg-open is started
// here instead, without that address (QDesktopServices starts its handler
// with this process's environment).
bool Desktop_Open_Url(const std::string& url);

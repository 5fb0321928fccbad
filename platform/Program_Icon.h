// Program_Icon: the application icon of both programs, set once for every
// window a program opens (the window manager reads it from _NET_WM_ICON on
// X11; on Wayland the compositor finds it through the desktop file name).
//
// The pictures are the PNG files of the desktop's hicolor theme that the
// package installs, <N>x<N>/apps/<program>.png under share/icons/hicolor/,
// found from the program's own folder as its other data is; a program run
// from the build's install tree finds them in icons/hicolor/ beside it. When
// no file is there, the same icon at a few sizes built into the program
// stands in. Called by the programs' entries once the display is made; GUI
// thread.
#pragma once

#include <QImage>

#include <string>
#include <vector>

// The hicolor folders a program looks in, each ending with "/": the installed
// share/icons/hicolor/, then icons/hicolor/ beside the program.
std::vector<std::string> Program_Icon_Folders();

// The pictures of the icon of program `name` ("glowsaver" or "saverdeck"),
// one per size, smallest first: those of the first folder of `folders` that
// has any readable file <N>x<N>/apps/<name>.png, else the built-in ones. A
// file that is there but is no picture of its size is left out with a line
// on stderr. Empty only for a name without an icon.
std::vector<QImage> Program_Icon_Pictures(const std::string& name, const std::vector<std::string>& folders);

// Sets program `name`'s icon as the application's window icon (every window
// opened afterwards carries it, those open already get it too) and `name` as
// its desktop file name. Nothing without a Qt application.
void Program_Icon_Use(const std::string& name);

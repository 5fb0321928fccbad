// Gl_Driver_Preload: the system's GL driver loaded on a thread of its own at
// the start of a program, while the GUI thread builds its first windows.
//
// Creating the first GL window loads the GL vendor library and its driver.
// Mesa's driver is one large library (every Mesa driver, the software
// rasteriser among them, is the same file) linked to LLVM: loading and
// relocating them takes tens of milliseconds of one core, which the GUI
// thread would otherwise spend just before its first frame. Loaded here in
// the background with the flags the GL loads them with, they are found
// loaded when the window is made. Nothing else changes: the GL still picks
// its driver itself. Where Mesa's libraries are not installed, or another
// vendor's GL is chosen (__GLX_VENDOR_LIBRARY_NAME, or NVIDIA's library
// installed), nothing is loaded.
#pragma once

#include <thread>

// Starts the loading; the thread is returned for tests (programs detach it).
std::thread Gl_Driver_Preload();

// The program's WinMain, which the layer's main calls, and the video start-up that main runs before it.
#pragma once

#include "platform/win32/win_types.h"

#ifndef WINAPI
#define WINAPI
#endif

// Defined by the program.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

namespace platform {

// Keeps memory the process frees for its own reuse (see start_video.cpp),
// sets the SDL hints, starts SDL's video and sets the OpenGL attributes
// every window must be made with (3.3 core, double buffered, no depth, no
// alpha). main calls it before WinMain; tests that open windows call it
// first too. Returns false, with a message on standard error, on failure.
bool StartVideo();

}  // namespace platform

// Starts SDL's video with the hints and OpenGL attributes the layer relies on, after setting how freed memory is kept.
#include <SDL.h>
#include <malloc.h>

#include "platform/win32/diagnostics.h"
#include "platform/win32/winmain.h"

namespace platform {

bool StartVideo() {
  // Loading makes and drops many buffers of a few megabytes (files, decoded
  // pictures, texture levels). The C library would give each back to the
  // system when freed and take fresh pages for the next, and a fresh page costs
  // a kernel fault on first touch (on a virtual machine, tens of microseconds
  // each). Buffers of up to 32 MB come from the heap and the heap keeps up to
  // 64 MB freed at its top, so the next buffer reuses pages already touched;
  // the process ends up about as large as before.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  // X11 first: the mouse aim needs absolute positions and warping.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
  // Mouse moves outside the client area are not the window's.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    DiagError("win32", "cannot start the video subsystem: %s", SDL_GetError());
    return false;
  }
  DiagInfo("win32", "video driver %s", SDL_GetCurrentVideoDriver());
  SDL_StopTextInput();
  // Windows are created before the device; their GL format is fixed now.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  return true;
}

}  // namespace platform

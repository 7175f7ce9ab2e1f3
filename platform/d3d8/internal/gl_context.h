// The one OpenGL context of the process: created on the first device's window and kept.
#pragma once

#include "platform/internal_only.h"

struct SDL_Window;

namespace platform::d3d8 {

// Makes the process-wide context current on window, creating it (OpenGL 3.3
// core) the first time. Returns false when no context can be had.
bool MakeContextCurrent(SDL_Window* window);

class GlState;
// The mirror of what the context holds (gl_state.h); it lives as long as the context.
GlState& ContextState();

// Limits and features of the context; valid once a context exists.
int MaxTextureSize();
bool HasClipControl();

}  // namespace platform::d3d8

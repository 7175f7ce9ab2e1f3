/*
 * Creates one GL 3.3 core context for the whole process on the first call and reuses it for every
 * later window. At creation it records the maximum texture size and whether clip control is
 * available.
 */
#include "platform/d3d8/internal/gl_context.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

#include "platform/d3d8/internal/gl_state.h"

namespace platform::d3d8 {
namespace {

SDL_GLContext context = nullptr;
int maxTextureSize = 4096;
bool clipControl = false;

}  // namespace

GlState& ContextState() {
  // Kept for the process, as the context is.
  static GlState* state = new GlState();
  return *state;
}

bool MakeContextCurrent(SDL_Window* window) {
  if (!window) return false;
  // After the first call, this only makes the existing context current.
  if (context) return SDL_GL_MakeCurrent(window, context) == 0;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  context = SDL_GL_CreateContext(window);
  if (!context) return false;
  if (SDL_GL_MakeCurrent(window, context) != 0) return false;
  // The shared state cache starts out knowing nothing about the new context.
  ContextState().Forget();
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  // Never less than 64, even if the query returns 0.
  maxTextureSize = std::max(64, static_cast<int>(size));
  clipControl = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
  // Uses a 0 to 1 clip depth, as D3D does.
  if (clipControl) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
  return true;
}

int MaxTextureSize() { return maxTextureSize; }
bool HasClipControl() { return clipControl; }

}  // namespace platform::d3d8

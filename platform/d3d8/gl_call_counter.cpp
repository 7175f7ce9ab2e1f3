// Counting of the OpenGL calls the layer makes, for benchmarks: off until switched on, free while off.
//
// The layer calls GL through libepoxy, whose entry points are global function
// pointers. Switching counting on swaps each pointer the layer uses for a
// wrapper that counts and forwards; switching it off puts the pointers back.
// Nothing in the draw path knows about it. A GL function the layer starts to
// use must be added to the list below to be counted.
#include <epoxy/gl.h>

#include <cstdint>
#include <type_traits>

#include "platform/d3d8/test_support.h"

namespace platform::d3d8 {
namespace {

std::uint64_t glCalls = 0;

template <auto* Slot, typename Fn = std::remove_pointer_t<decltype(Slot)>>
struct Counted;

template <auto* Slot, typename R, typename... Args>
struct Counted<Slot, R (*)(Args...)> {
  using Fn = R (*)(Args...);
  static inline Fn next = nullptr;

  // libepoxy's first-call stub resolves the function only while the slot
  // still holds the stub, and then writes the result into the slot; so the
  // slot gets its old value back for the call and is taken over again after.
  static R Call(Args... args) {
    ++glCalls;
    *Slot = next;
    if constexpr (std::is_void_v<R>) {
      next(args...);
      TakeOver();
    } else {
      R result = next(args...);
      TakeOver();
      return result;
    }
  }
  static void TakeOver() {
    if (*Slot != &Call) {
      next = *Slot;
      *Slot = &Call;
    }
  }
  static void Remove() {
    if (*Slot == &Call) *Slot = next;
  }
};

// Every GL entry point the layer calls (the names are libepoxy's macros for
// its dispatch pointers).
#define KORVASH_GL_FUNCTIONS(X)                                                                                       \
  X(glActiveTexture)                                                                                                  \
  X(glAttachShader) X(glBindBuffer) X(glBindFramebuffer) X(glBindRenderbuffer) X(glBindSampler) X(glBindTexture)      \
      X(glBindVertexArray) X(glBlendFunc) X(glBlitFramebuffer) X(glBufferData) X(glBufferSubData)                     \
          X(glCheckFramebufferStatus) X(glClear) X(glClearColor) X(glClearDepth) X(glClearStencil) X(glClipControl)   \
              X(glColorMask) X(glCompileShader) X(glCreateProgram) X(glCreateShader) X(glCullFace) X(glDeleteBuffers) \
                  X(glDeleteFramebuffers) X(glDeleteProgram) X(glDeleteRenderbuffers) X(glDeleteSamplers)             \
                      X(glDeleteShader) X(glDeleteTextures) X(glDeleteVertexArrays) X(glDepthFunc) X(glDepthMask)     \
                          X(glDepthRange) X(glDisable) X(glDisableVertexAttribArray) X(glDrawArrays)                  \
                              X(glDrawElementsBaseVertex) X(glEnable) X(glEnableVertexAttribArray)                    \
                                  X(glFramebufferRenderbuffer) X(glFrontFace) X(glGenBuffers) X(glGenFramebuffers)    \
                                      X(glGenRenderbuffers) X(glGenSamplers) X(glGenTextures) X(glGenVertexArrays)    \
                                          X(glGetIntegerv) X(glGetTexImage) X(glGetProgramInfoLog) X(glGetProgramiv)  \
                                              X(glGetShaderInfoLog) X(glGetShaderiv) X(glGetUniformLocation)          \
                                                  X(glLinkProgram) X(glMultiDrawElementsBaseVertex) X(glPixelStorei)  \
                                                      X(glReadPixels) X(glRenderbufferStorage) X(glSamplerParameteri) \
                                                          X(glScissor) X(glShaderSource) X(glStencilMask)             \
                                                              X(glTexImage2D) X(glTexParameteri) X(glUniform1f)       \
                                                                  X(glUniform1i) X(glUniform2i) X(glUniform3f)        \
                                                                      X(glUniform3fv) X(glUniform4f) X(glUniform4fv)  \
                                                                          X(glUniformMatrix3fv) X(glUniformMatrix4fv) \
                                                                              X(glUseProgram) X(glVertexAttrib4f)     \
                                                                                  X(glVertexAttribPointer)            \
                                                                                      X(glViewport)

bool counting = false;

}  // namespace
}  // namespace platform::d3d8

void platform::test::CountGlCalls(bool on) {
  using namespace platform::d3d8;
  if (on == counting) return;
  counting = on;
#define KORVASH_HOOK(name)      \
  if (on)                       \
    Counted<&name>::TakeOver(); \
  else                          \
    Counted<&name>::Remove();
  KORVASH_GL_FUNCTIONS(KORVASH_HOOK)
#undef KORVASH_HOOK
}

std::uint64_t platform::test::GlCallCount() { return platform::d3d8::glCalls; }

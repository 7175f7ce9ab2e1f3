// Test hooks of the Direct3D layer: pixel read-back, padded lock pitch, live resources, GL call counts, state caching.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/win_types.h"

namespace platform::test {

// The pixel at (x, y) of the live device's back buffer, top-left origin, as
// 0xAARRGGBB; 0 when there is no device or the point lies outside.
DWORD ReadBackBuffer(int x, int y);

// Extra bytes added to every texture and surface row returned by LockRect
// from now on (0 restores the natural pitch), so tests can check that
// callers honour the pitch.
void SetLockPitchPadding(UINT bytes);

// Textures, surfaces and vertex and index buffers alive now, whether callers'
// references or the device's bindings (stages, stream, indices, state
// blocks) keep them; callers take differences.
size_t LiveResourceCount();

// While on, every Present keeps a copy of what it put into the window, so
// ReadPresentedPixel can answer; off by default (it costs a full read-back).
void KeepPresentedFrames(bool keep);

// The pixel at (x, y) of the window's drawable as the last kept Present left
// it, top-left origin, as 0xAARRGGBB; 0 outside or when nothing was kept.
DWORD ReadPresentedPixel(int x, int y);

// While on, every OpenGL call the layer makes adds one to GlCallCount; off by
// default, and off costs nothing (the GL entry points are left untouched).
void CountGlCalls(bool on);
// OpenGL calls counted so far; callers take differences.
std::uint64_t GlCallCount();

// While off, the layer sends every GL setting before every draw, whether GL
// holds it already or not, and each draw on its own; for comparing the
// pictures with and without its caching. On by default, unless the
// environment sets PLATFORM_GL_STATE_CACHE=off.
void CacheGlState(bool on);

}  // namespace platform::test

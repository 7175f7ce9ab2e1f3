// Where Present puts the back buffer: stretched when windowed, letterboxed when fullscreen, or where asked.
#pragma once

#include "platform/internal_only.h"

#include "platform/win32/win_types.h"

namespace platform::d3d8 {

struct PresentRect {
  int x, y, width, height;  // window pixels, top-left origin
};

// Windowed: the whole drawable. Fullscreen: the largest centred rectangle
// with the back buffer's aspect ratio.
PresentRect ComputePresentRect(bool fullscreen, int backWidth, int backHeight, int drawableWidth, int drawableHeight);

// The part of a width × height area that `rect` names, clipped to the area;
// the whole area without a rectangle. Empty (width or height 0) when the
// rectangle lies outside.
PresentRect ClipToArea(const RECT* rect, int width, int height);

}  // namespace platform::d3d8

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

// A RECT as a rectangle of its size; empty (width or height 0 or below)
// when its right or bottom edge does not lie beyond its left or top one.
PresentRect FromRect(const RECT& rect);

// One copy of Present: `from` in back-buffer pixels, `to` in drawable
// pixels, both with a top-left origin.
struct PresentCopy {
  PresentRect from, to;
};

// The source rectangle cut to the back buffer, and the destination cut with
// it in proportion, so that what is left of the source lands where it would
// have landed whole (nothing is squeezed). The destination may still reach
// outside the drawable; the copy then writes only the part inside, scaled as
// though whole. Width 0 when either rectangle is empty or no source pixel
// lies inside the back buffer.
PresentCopy CropToBackBuffer(const PresentRect& source, const PresentRect& dest, int backWidth, int backHeight);

}  // namespace platform::d3d8

// Where Present puts the back buffer inside the window: stretched when windowed, letterboxed when fullscreen.
#pragma once

#include "platform/internal_only.h"

namespace platform::d3d8 {

struct PresentRect {
  int x, y, width, height;  // window pixels, top-left origin
};

// Windowed: the whole drawable. Fullscreen: the largest centred rectangle
// with the back buffer's aspect ratio.
PresentRect ComputePresentRect(bool fullscreen, int backWidth, int backHeight, int drawableWidth, int drawableHeight);

}  // namespace platform::d3d8

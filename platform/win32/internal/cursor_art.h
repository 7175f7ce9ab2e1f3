// The layer's standard arrow cursor: its monochrome bitmaps and its handle.
#pragma once

#include "platform/internal_only.h"

#include <cstdint>

#include "platform/win32/win_types.h"

namespace platform {

// A 32 x 32 monochrome cursor as Windows keeps one: an AND mask and an XOR
// mask, each 32 rows top-down of 4 bytes, most significant bit leftmost.
// AND 0 + XOR 0 = black, AND 0 + XOR 1 = white, AND 1 + XOR 0 = transparent.
struct CursorArt {
  int width;
  int height;
  int hotspotX;
  int hotspotY;
  uint8_t andMask[32 * 4];
  uint8_t xorMask[32 * 4];
};

const CursorArt& ArrowCursorArt();

// The handle LoadCursorA(NULL, IDC_ARROW) returns.
HCURSOR ArrowCursor();

}  // namespace platform

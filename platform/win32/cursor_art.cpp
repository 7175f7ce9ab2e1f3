// Draws the standard arrow cursor into monochrome masks: a black-outlined white arrow, hotspot at the tip.
#include "platform/win32/internal/cursor_art.h"

namespace platform {
namespace {

// '#' outline (black), '.' fill (white), ' ' transparent; tip at (0, 0).
const char* const kArrowRows[] = {
    "#",        "##",        "#.#",        "#..#",        "#...#",        "#....#",       "#.....#",
    "#......#", "#.......#", "#........#", "#.........#", "#..........#", "#......#####", "#...#..#",
    "#..##..#", "#.#  #..#", "##   #..#",  "#     #..#",  "      #..#",   "       ##",
};

CursorArt MakeArrow() {
  CursorArt art{};
  art.width = 32;
  art.height = 32;
  art.hotspotX = 0;
  art.hotspotY = 0;
  for (int i = 0; i < 32 * 4; ++i) {
    art.andMask[i] = 0xFF;
    art.xorMask[i] = 0x00;
  }
  const int rows = static_cast<int>(sizeof(kArrowRows) / sizeof(kArrowRows[0]));
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; kArrowRows[y][x] != '\0'; ++x) {
      const char c = kArrowRows[y][x];
      if (c == ' ') continue;
      const int byte = y * 4 + x / 8;
      const uint8_t bit = static_cast<uint8_t>(0x80u >> (x % 8));
      art.andMask[byte] &= static_cast<uint8_t>(~bit);
      if (c == '.') art.xorMask[byte] |= bit;
    }
  }
  return art;
}

}  // namespace

const CursorArt& ArrowCursorArt() {
  static const CursorArt art = MakeArrow();
  return art;
}

HCURSOR ArrowCursor() {
  // A fixed, recognisable non-null handle value; it owns nothing.
  return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0xC0A0));
}

}  // namespace platform

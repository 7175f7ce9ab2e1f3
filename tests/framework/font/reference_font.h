// A GDI font made directly, to tell what the bitmap font's glyphs must look like.
#pragma once

#include <vector>

#include "platform/gdi/gdi.h"

namespace fonttest {

// The face the game asks for; it is not installed, so GDI picks the closest
// installed one (DejaVu Sans on the test machines).
inline constexpr const char* kGameFace = "Pointedly Mad";

class ReferenceFont {
 public:
  // A font of `pixels` em height, as the bitmap font would ask GDI for it.
  ReferenceFont(int pixels, int weight, bool italic, const char* face = kGameFace);
  ~ReferenceFont();
  ReferenceFont(const ReferenceFont&) = delete;
  ReferenceFont& operator=(const ReferenceFont&) = delete;

  bool ok() const { return font_ != nullptr; }
  SIZE Extent(char c) const;
  // The glyph drawn white on black into a cell of its own extent: the
  // 32-bit pixels, row by row.
  std::vector<DWORD> Render(char c) const;

 private:
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ previousFont_ = nullptr;
};

// The A4R4G4B4 texel the font texture must hold for one rendered pixel.
WORD ExpectedTexel(DWORD pixel);

}  // namespace fonttest

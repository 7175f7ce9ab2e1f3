/*
 * Builds a reference glyph with plain GDI: a memory DC, an antialiased font, and a 32-bit top-down
 * DIB that one character is drawn into, white on black. The constructor selects the font into the
 * DC and the destructor puts the old one back. Extent and Render both use that selection, so they
 * depend on ok(). ExpectedTexel turns each rendered pixel into the A4R4G4B4 value the font texture
 * should hold.
 */
#include "tests/framework/font/reference_font.h"

namespace fonttest {

ReferenceFont::ReferenceFont(int pixels, int weight, bool italic, const char* face) {
  dc_ = CreateCompatibleDC(nullptr);
  // The negative height asks GDI for a character (em) height of `pixels` rather than a cell
  // height.
  font_ = CreateFontA(-pixels, 0, 0, 0, weight, italic ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, face);
  // previousFont_ is set only when a font was made, and the destructor restores it only under the
  // same condition.
  if (font_ != nullptr) previousFont_ = SelectObject(dc_, font_);
}

ReferenceFont::~ReferenceFont() {
  if (font_ != nullptr) {
    // The old font goes back into the DC first, so the font is no longer selected when it is
    // deleted.
    SelectObject(dc_, previousFont_);
    DeleteObject(font_);
  }
  DeleteDC(dc_);
}

SIZE ReferenceFont::Extent(char c) const {
  SIZE size{};
  GetTextExtentPoint32A(dc_, &c, 1, &size);
  return size;
}

std::vector<DWORD> ReferenceFont::Render(char c) const {
  const SIZE size = Extent(c);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size.cx;
  // A negative height makes the DIB top-down, so the first row of `bits` is the top of the glyph.
  info.bmiHeader.biHeight = -size.cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return {};
  HGDIOBJ previous = SelectObject(dc_, bitmap);
  SetTextColor(dc_, RGB(255, 255, 255));
  SetBkColor(dc_, RGB(0, 0, 0));
  SetTextAlign(dc_, TA_TOP);
  // ETO_OPAQUE fills the cell with the black background, so pixels with no ink are 0 and not left
  // uninitialised.
  ExtTextOutA(dc_, 0, 0, ETO_OPAQUE, nullptr, &c, 1, nullptr);
  const auto* pixels = static_cast<const DWORD*>(bits);
  // The pixels are copied out while the bitmap still exists. The count is cx * cy, one DWORD per
  // pixel.
  std::vector<DWORD> result(pixels, pixels + static_cast<size_t>(size.cx) * size.cy);
  // The bitmap is deselected before DeleteObject, and the DC gets its previous bitmap back.
  SelectObject(dc_, previous);
  DeleteObject(bitmap);
  return result;
}

WORD ExpectedTexel(DWORD pixel) {
  const unsigned coverage = pixel & 0xFF;  // white on black: every channel is the coverage
  const unsigned alpha = coverage >> 4;
  // Only the top four bits of coverage survive. For example, coverage 0xA7 gives alpha 0xA and
  // texel 0xAFFF, while coverage below 16 gives 0 rather than 0x0FFF.
  return alpha == 0 ? 0 : static_cast<WORD>((alpha << 12) | 0x0FFF);
}

}  // namespace fonttest

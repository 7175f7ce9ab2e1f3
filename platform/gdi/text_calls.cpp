// Fonts and text: creating a font, measuring a string and drawing it into a DIB section.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/internal/gdi_objects.h"
#include "platform/win32/diagnostics.h"

using platform::gdi::BitmapObject;
using platform::gdi::DcObject;
using platform::gdi::FontFace;
using platform::gdi::FontObject;
using platform::gdi::GlyphCoverage;
using platform::gdi::State;

namespace {

// Heights beyond this many pixels are refused.
constexpr int kMaxHeight = 16384;
// Face names are cut to this many characters, as in a LOGFONT.
constexpr size_t kMaxFaceLength = 31;

FontFace* SelectedFace(DcObject& dc) {
  FontObject* font = State().objects.FindFont(dc.font);
  return font != nullptr ? font->Face() : nullptr;
}

int64_t TextWidth(FontFace& face, const char* text, size_t count) {
  int64_t width = 0;
  for (size_t i = 0; i < count; ++i) width += face.Advance(static_cast<unsigned char>(text[i]));
  return width;
}

// channel = bk + (text - bk) * coverage / 255, rounded.
uint8_t Blend(int bk, int text, int coverage) {
  return static_cast<uint8_t>((bk * 255 + (text - bk) * coverage + 127) / 255);
}

}  // namespace

HFONT CreateFontA(int height, int, int, int, int weight, DWORD italic, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                  LPCSTR faceName) {
  if (height < -kMaxHeight || height > kMaxHeight) return nullptr;
  auto font = std::make_unique<FontObject>();
  font->request.face = faceName != nullptr ? std::string(faceName, strnlen(faceName, kMaxFaceLength)) : std::string();
  font->request.height = height;
  font->request.weight = weight;
  font->request.italic = italic != 0;
  if (font->Face() == nullptr) return nullptr;  // no usable font installed at all
  return static_cast<HFONT>(State().objects.Add(std::move(font)));
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size) {
  DcObject* context = State().objects.FindDc(dc);
  if (context == nullptr || size == nullptr || count < 0 || (text == nullptr && count > 0)) return FALSE;
  FontFace* face = SelectedFace(*context);
  if (face == nullptr) return FALSE;
  const int64_t width = TextWidth(*face, text, static_cast<size_t>(count));
  size->cx = static_cast<LONG>(std::min<int64_t>(width, INT32_MAX));
  size->cy = face->CellHeight();
  return TRUE;
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) {
  DcObject* context = State().objects.FindDc(dc);
  if (context == nullptr || (options & ~static_cast<UINT>(ETO_OPAQUE)) != 0 || rect != nullptr || dx != nullptr ||
      (text == nullptr && count > 0))
    return FALSE;
  BitmapObject* target = State().objects.FindBitmap(context->bitmap);
  if (target == nullptr || target->bitsPerPixel != 32) return FALSE;  // drawing on monochrome bitmaps is not provided
  FontFace* face = SelectedFace(*context);
  if (face == nullptr) return FALSE;
  if (count == 0) return TRUE;

  // The text's cell; a context's background mode is opaque, so the cell is
  // filled with or without ETO_OPAQUE. Everything is clipped to the cell and
  // to the bitmap.
  const int64_t cellLeft = x;
  const int64_t cellTop = y;
  const int64_t cellRight = cellLeft + TextWidth(*face, text, count);
  const int64_t cellBottom = cellTop + face->CellHeight();
  const int64_t left = std::max<int64_t>(cellLeft, 0);
  const int64_t top = std::max<int64_t>(cellTop, 0);
  const int64_t right = std::min<int64_t>(cellRight, target->width);
  const int64_t bottom = std::min<int64_t>(cellBottom, target->height);
  if ((left != cellLeft || top != cellTop || right != cellRight || bottom != cellBottom) &&
      !context->overflowReported) {
    context->overflowReported = true;
    platform::DiagWarning(
        "gdi", "ExtTextOutA: text cell (%lld, %lld)-(%lld, %lld) extends beyond the %dx%d bitmap; clipped",
        static_cast<long long>(cellLeft), static_cast<long long>(cellTop), static_cast<long long>(cellRight),
        static_cast<long long>(cellBottom), target->width, target->height);
  }
  if (left >= right || top >= bottom) return TRUE;

  // Coverage of the visible part of the cell; overlapping glyphs keep the larger value.
  const int64_t w = right - left;
  const int64_t h = bottom - top;
  std::vector<uint8_t> coverage(static_cast<size_t>(w * h), 0);
  const int64_t baseline = cellTop + face->Ascent();
  int64_t pen = cellLeft;
  for (UINT i = 0; i < count && pen < right; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    GlyphCoverage glyph;
    if (face->Render(c, glyph) && glyph.pixels != nullptr) {
      for (int row = 0; row < glyph.rows; ++row) {
        const int64_t py = baseline - glyph.top + row;
        if (py < top || py >= bottom) continue;
        const uint8_t* src = glyph.pixels + static_cast<ptrdiff_t>(row) * glyph.pitch;
        uint8_t* dst = coverage.data() + static_cast<size_t>((py - top) * w);
        for (int col = 0; col < glyph.width; ++col) {
          const int64_t px = pen + glyph.left + col;
          if (px < left || px >= right) continue;
          const uint8_t value = glyph.mono ? ((src[col / 8] & (0x80u >> (col % 8))) != 0 ? 255 : 0) : src[col];
          uint8_t& d = dst[px - left];
          d = std::max(d, value);
        }
      }
    }
    pen += face->Advance(c);
  }

  // Blend from the background to the text colour by coverage. DIB pixels
  // are 0x00RRGGBB; colours are 0x00BBGGRR.
  const COLORREF bk = context->bkColor;
  const COLORREF fg = context->textColor;
  for (int64_t row = 0; row < h; ++row) {
    uint8_t* out = target->Row(static_cast<int>(top + row)) + left * 4;
    const uint8_t* cov = coverage.data() + static_cast<size_t>(row * w);
    for (int64_t col = 0; col < w; ++col, out += 4) {
      const int a = cov[col];
      out[0] = Blend(GetBValue(bk), GetBValue(fg), a);
      out[1] = Blend(GetGValue(bk), GetGValue(fg), a);
      out[2] = Blend(GetRValue(bk), GetRValue(fg), a);
      out[3] = 0;
    }
  }
  return TRUE;
}

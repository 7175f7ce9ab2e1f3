// Device contexts: creation, object selection, deletion and the context's settings.
#include <cstdint>
#include <limits>

#include "platform/gdi/gdi.h"
#include "platform/gdi/internal/gdi_objects.h"

using platform::gdi::BitmapObject;
using platform::gdi::DcObject;
using platform::gdi::FontObject;
using platform::gdi::ObjectKind;
using platform::gdi::ObjectTable;
using platform::gdi::State;

namespace {

// Reported for LOGPIXELSY by every live context.
constexpr int kLogicalDpi = 96;

// Both kinds of context start with the stock font, whose selection count rises like any other
// font's. Only memory contexts hold a bitmap, which starts as the stock one.
HDC AddDc(bool memory) {
  ObjectTable& table = State().objects;
  auto dc = std::make_unique<DcObject>();
  dc->memory = memory;
  dc->bitmap = memory ? table.StockBitmap() : nullptr;
  dc->font = table.StockFont();
  if (FontObject* font = table.FindFont(dc->font)) ++font->selectedCount;
  return static_cast<HDC>(table.Add(std::move(dc)));
}

// Drops the context's hold on its objects, then the context itself.
void RemoveDc(HDC handle, DcObject& dc) {
  // Clearing selectedInto lets DeleteObject free the bitmap afterwards. Stock bitmaps never track
  // a context.
  ObjectTable& table = State().objects;
  if (BitmapObject* bitmap = table.FindBitmap(dc.bitmap); bitmap != nullptr && !bitmap->stock)
    bitmap->selectedInto = nullptr;
  if (FontObject* font = table.FindFont(dc.font)) --font->selectedCount;
  table.Remove(handle);
}

}  // namespace

HDC GetDC(HWND window) {
  // Only the screen's context is provided; nothing draws into windows with GDI.
  if (window != nullptr) return nullptr;
  return AddDc(false);
}

int ReleaseDC(HWND, HDC dc) {
  DcObject* object = State().objects.FindDc(dc);
  // Memory contexts are refused here and must be released through DeleteDC.
  if (object == nullptr || object->memory) return 0;
  RemoveDc(dc, *object);
  return 1;
}

HDC CreateCompatibleDC(HDC dc) {
  // A null context is accepted; any other must be live.
  if (dc != nullptr && State().objects.FindDc(dc) == nullptr) return nullptr;
  return AddDc(true);
}

BOOL DeleteDC(HDC dc) {
  DcObject* object = State().objects.FindDc(dc);
  // Screen contexts are refused here and must be released through ReleaseDC.
  if (object == nullptr || !object->memory) return FALSE;
  RemoveDc(dc, *object);
  return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ handle) {
  ObjectTable& table = State().objects;
  DcObject* context = table.FindDc(dc);
  if (context == nullptr) return nullptr;
  if (BitmapObject* bitmap = table.FindBitmap(handle)) {
    // Screen contexts hold no bitmap.
    if (!context->memory) return nullptr;
    // Reselecting the current bitmap changes nothing and returns that bitmap.
    if (handle == context->bitmap) return handle;
    // A bitmap is selected into at most one context; the stock one into any.
    if (!bitmap->stock && bitmap->selectedInto != nullptr) return nullptr;
    HGDIOBJ previous = context->bitmap;
    // The old bitmap is released before the new one is claimed. The previous handle is returned so
    // the caller can restore it.
    if (BitmapObject* old = table.FindBitmap(previous); old != nullptr && !old->stock) old->selectedInto = nullptr;
    if (!bitmap->stock) bitmap->selectedInto = dc;
    context->bitmap = handle;
    return previous;
  }
  if (FontObject* font = table.FindFont(handle)) {
    HGDIOBJ previous = context->font;
    // Fonts only count their selections. Reselecting the current font drops its count and then
    // restores it, leaving it unchanged.
    if (FontObject* old = table.FindFont(previous)) --old->selectedCount;
    ++font->selectedCount;
    context->font = handle;
    return previous;
  }
  // Context handles and unknown handles cannot be selected.
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ handle) {
  ObjectTable& table = State().objects;
  platform::gdi::GdiObject* object = table.Find(handle);
  // Contexts are deleted only through DeleteDC or ReleaseDC.
  if (object == nullptr || object->kind == ObjectKind::Dc) return FALSE;
  if (object->stock) return TRUE;  // harmless, as for any stock object
  // An object that is still selected into a context stays alive, and the call fails.
  if (object->kind == ObjectKind::Bitmap && static_cast<BitmapObject*>(object)->selectedInto != nullptr) return FALSE;
  if (object->kind == ObjectKind::Font && static_cast<FontObject*>(object)->selectedCount > 0) return FALSE;
  table.Remove(handle);
  return TRUE;
}

int SetMapMode(HDC dc, int mode) {
  DcObject* context = State().objects.FindDc(dc);
  if (context == nullptr || mode != MM_TEXT) return 0;
  // Returns the previous mode, so 0 signals failure.
  const int previous = context->mapMode;
  context->mapMode = mode;
  return previous;
}

int GetDeviceCaps(HDC dc, int index) {
  if (State().objects.FindDc(dc) == nullptr) return 0;
  return index == LOGPIXELSY ? kLogicalDpi : 0;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  DcObject* context = State().objects.FindDc(dc);
  if (context == nullptr) return CLR_INVALID;
  const COLORREF previous = context->textColor;
  context->textColor = color;
  return previous;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  DcObject* context = State().objects.FindDc(dc);
  if (context == nullptr) return CLR_INVALID;
  const COLORREF previous = context->bkColor;
  context->bkColor = color;
  return previous;
}

UINT SetTextAlign(HDC dc, UINT align) {
  DcObject* context = State().objects.FindDc(dc);
  // Text is placed by the top-left corner of its cell only.
  if (context == nullptr || align != (TA_TOP | TA_LEFT | TA_NOUPDATECP)) return GDI_ERROR;
  const UINT previous = context->textAlign;
  context->textAlign = align;
  return previous;
}

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const int64_t product = static_cast<int64_t>(a) * b;
  int64_t quotient = product / c;
  const int64_t remainder = product % c;
  // Half away from zero: |remainder| ≥ |c| / 2 moves one step away from zero.
  const int64_t absRemainder = remainder < 0 ? -remainder : remainder;
  const int64_t absC = c < 0 ? -static_cast<int64_t>(c) : c;
  // For example, 5 × 3 ÷ 2 gives 7 remainder 1; twice the remainder reaches 2, so the result is 8.
  // For -5 × 3 ÷ 2 the remainder is -1 and the signs differ, so the result is -8.
  if (2 * absRemainder >= absC) quotient += (product < 0) != (c < 0) ? -1 : 1;
  // A result outside the int range reports -1, as a zero divisor does.
  if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min()) return -1;
  return static_cast<int>(quotient);
}

// Bitmaps: 32-bit DIB sections, bitmap descriptions, reading pixels back and the cursor's bitmaps.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "platform/gdi/gdi.h"
#include "platform/gdi/internal/gdi_objects.h"
#include "platform/win32/internal/cursor_art.h"

using platform::gdi::BitmapObject;
using platform::gdi::State;

namespace {

// Larger sections are refused rather than allocated.
constexpr int64_t kMaxSectionBytes = int64_t{1} << 30;

// A header the layer can convert to or from: 32-bit BI_RGB, sane sizes.
bool IsSupported32BitHeader(const BITMAPINFOHEADER& h) {
  // biSize may exceed the basic header's 40 bytes, since larger headers begin with the same
  // fields. A negative height means top-down, and INT32_MIN is refused because its magnitude has
  // no LONG value.
  return h.biSize >= sizeof(BITMAPINFOHEADER) && h.biPlanes == 1 && h.biBitCount == 32 && h.biCompression == BI_RGB &&
         h.biWidth > 0 && h.biHeight != 0 && h.biHeight != INT32_MIN;
}

// Reads the pixel at column x of row y, counted from the top. A 1-bit pixel is the bit 0x80 >> (x
// % 8) of byte x / 8, so x = 10 tests 0x20 of byte 1; a set bit gives white 0x00FFFFFF and a clear
// bit gives black. A 32-bit pixel is copied with memcpy, so the row needs no alignment.
uint32_t PixelAt(BitmapObject& bitmap, int x, int y) {
  const uint8_t* row = bitmap.Row(y);
  if (bitmap.bitsPerPixel == 1) return (row[x / 8] & (0x80u >> (x % 8))) != 0 ? 0x00FFFFFFu : 0u;
  uint32_t pixel = 0;
  std::memcpy(&pixel, row + static_cast<size_t>(x) * 4, 4);
  return pixel;
}

}  // namespace

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  // Cleared first so that every failing path leaves the caller's pointer null.
  if (bits != nullptr) *bits = nullptr;
  // A null context is accepted, but a non-null one must be live.
  if (dc != nullptr && State().objects.FindDc(dc) == nullptr) return nullptr;
  if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (!IsSupported32BitHeader(h)) return nullptr;
  const int64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  const int64_t pitch = static_cast<int64_t>(h.biWidth) * 4;
  // The limit is checked by dividing rather than multiplying, so the check cannot overflow. A
  // width of 1024 gives a 4096-byte pitch and allows at most 262144 rows under kMaxSectionBytes.
  if (height > kMaxSectionBytes / pitch) return nullptr;

  auto bitmap = std::make_unique<BitmapObject>();
  bitmap->width = h.biWidth;
  bitmap->height = static_cast<int>(height);
  bitmap->bitsPerPixel = 32;
  bitmap->pitch = static_cast<int>(pitch);
  bitmap->bottomUp = h.biHeight > 0;
  bitmap->dibSection = true;
  try {
    // Zero-fills the pixels. If the allocation fails, null is returned before anything enters the
    // table.
    bitmap->bits.assign(static_cast<size_t>(pitch * height), 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Taken before the move. The vector's buffer stays with the object that the table now owns.
  void* pixels = bitmap->bits.data();
  HBITMAP handle = static_cast<HBITMAP>(State().objects.Add(std::move(bitmap)));
  // The pointer is handed out only after the table has accepted the bitmap.
  if (handle != nullptr && bits != nullptr) *bits = pixels;
  return handle;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID out) {
  BitmapObject* bitmap = State().objects.FindBitmap(object);
  if (bitmap == nullptr) return 0;
  // A null buffer asks only for the size of the description.
  if (out == nullptr) return static_cast<int>(sizeof(BITMAP));
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP description{};
  description.bmType = 0;
  description.bmWidth = bitmap->width;
  description.bmHeight = bitmap->height;
  description.bmWidthBytes = bitmap->pitch;
  description.bmPlanes = 1;
  description.bmBitsPixel = static_cast<WORD>(bitmap->bitsPerPixel);
  // Only DIB sections expose their pixels; monochrome bitmaps report null bits.
  description.bmBits = bitmap->dibSection ? bitmap->bits.data() : nullptr;
  std::memcpy(out, &description, sizeof(BITMAP));
  return static_cast<int>(sizeof(BITMAP));
}

int GetDIBits(HDC dc, HBITMAP handle, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage) {
  if (State().objects.FindDc(dc) == nullptr) return 0;
  BitmapObject* bitmap = State().objects.FindBitmap(handle);
  if (bitmap == nullptr || bits == nullptr || info == nullptr || usage != DIB_RGB_COLORS) return 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (!IsSupported32BitHeader(h) || h.biWidth != bitmap->width) return 0;
  const bool bottomUp = h.biHeight > 0;
  const int64_t height = bottomUp ? h.biHeight : -static_cast<int64_t>(h.biHeight);
  // The header must match the bitmap's width and the magnitude of its height, but its orientation
  // may differ from the bitmap's.
  if (height != bitmap->height || start >= static_cast<UINT>(height)) return 0;
  // Copies at most the rows left after start: a height of 100, start 90 and 50 lines give 10.
  const int count = static_cast<int>(std::min<int64_t>(lines, height - start));

  // Scan line s of a bottom-up DIB is row (height - 1 - s) from the top.
  auto* out = static_cast<uint8_t*>(bits);
  for (int i = 0; i < count; ++i) {
    const int scan = static_cast<int>(start) + i;
    // With a height of 100, scan 0 of a bottom-up request is row 99 from the top.
    const int y = bottomUp ? bitmap->height - 1 - scan : scan;
    // Output rows are packed at width × 4 bytes each, and monochrome pixels come out as black or
    // 0x00FFFFFF.
    uint8_t* row = out + static_cast<size_t>(i) * bitmap->width * 4;
    for (int x = 0; x < bitmap->width; ++x) {
      const uint32_t pixel = PixelAt(*bitmap, x, y);
      std::memcpy(row + static_cast<size_t>(x) * 4, &pixel, 4);
    }
  }
  // The number of scan lines written.
  return count;
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
  // Only the arrow cursor has bitmaps here; any other handle gives FALSE.
  if (info == nullptr || icon != platform::ArrowCursor()) return FALSE;
  const platform::CursorArt& art = platform::ArrowCursorArt();
  // A monochrome cursor's mask: the AND half above the XOR half.
  std::unique_ptr<BitmapObject> mask = platform::gdi::MakeMonoBitmap(art.width, art.height * 2);
  // Source rows sit 4 bytes apart in the art. Each copy takes only the bytes its width needs, for
  // example 4 bytes for 32 pixels.
  const size_t artRowBytes = static_cast<size_t>(art.width + 7) / 8;
  for (int y = 0; y < art.height; ++y) {
    std::memcpy(mask->Row(y), art.andMask + static_cast<size_t>(y) * 4, artRowBytes);
    std::memcpy(mask->Row(art.height + y), art.xorMask + static_cast<size_t>(y) * 4, artRowBytes);
  }
  // The mask is an ordinary non-stock table object, so it counts as live until DeleteObject
  // removes it.
  HBITMAP handle = static_cast<HBITMAP>(State().objects.Add(std::move(mask)));
  if (handle == nullptr) return FALSE;
  info->fIcon = FALSE;
  info->xHotspot = static_cast<DWORD>(art.hotspotX);
  info->yHotspot = static_cast<DWORD>(art.hotspotY);
  info->hbmMask = handle;
  // A null colour bitmap marks the cursor as monochrome, with both halves held in hbmMask.
  info->hbmColor = nullptr;
  return TRUE;
}

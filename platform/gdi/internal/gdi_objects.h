// The GDI handle table and the objects it holds: device contexts, bitmaps and fonts.
#pragma once

#include "platform/internal_only.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/internal/font_face.h"
#include "platform/gdi/gdi.h"

namespace platform::gdi {

enum class ObjectKind { Dc, Bitmap, Font };

struct GdiObject {
  explicit GdiObject(ObjectKind k) : kind(k) {}
  virtual ~GdiObject() = default;
  ObjectKind kind;
  bool stock = false;  // shared, never deleted, not counted
};

struct DcObject : GdiObject {
  DcObject() : GdiObject(ObjectKind::Dc) {}
  bool memory = true;  // false for the screen context of GetDC
  HGDIOBJ bitmap = nullptr;
  HGDIOBJ font = nullptr;
  COLORREF textColor = 0x00000000;
  COLORREF bkColor = 0x00FFFFFF;
  UINT textAlign = TA_TOP | TA_LEFT;
  int mapMode = MM_TEXT;
  bool overflowReported = false;
};

// Pixels kept either top-down or bottom-up, as the creator asked; Row(y)
// always counts y from the top.
struct BitmapObject : GdiObject {
  BitmapObject() : GdiObject(ObjectKind::Bitmap) {}
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;  // 1 or 32
  int pitch = 0;         // bytes per row
  bool bottomUp = false;
  bool dibSection = false;
  std::vector<uint8_t> bits;
  HDC selectedInto = nullptr;

  uint8_t* Row(int y) { return bits.data() + static_cast<size_t>(bottomUp ? height - 1 - y : y) * pitch; }
};

struct FontObject : GdiObject {
  FontObject() : GdiObject(ObjectKind::Font) {}
  FontRequest request;
  std::unique_ptr<FontFace> face;  // resolved at creation; the stock font's on first use
  bool resolveTried = false;
  int selectedCount = 0;

  FontFace* Face();
};

// Handles encode a slot index and that slot's generation, so a handle of a
// deleted object never reaches the object that reuses its slot.
class ObjectTable {
 public:
  HGDIOBJ Add(std::unique_ptr<GdiObject> object);
  GdiObject* Find(HGDIOBJ handle) const;
  void Remove(HGDIOBJ handle);
  size_t LiveCount() const;

  template <typename T, ObjectKind K>
  T* FindAs(HGDIOBJ handle) const {
    GdiObject* o = Find(handle);
    return o != nullptr && o->kind == K ? static_cast<T*>(o) : nullptr;
  }
  DcObject* FindDc(HGDIOBJ h) const { return FindAs<DcObject, ObjectKind::Dc>(h); }
  BitmapObject* FindBitmap(HGDIOBJ h) const { return FindAs<BitmapObject, ObjectKind::Bitmap>(h); }
  FontObject* FindFont(HGDIOBJ h) const { return FindAs<FontObject, ObjectKind::Font>(h); }

  // The stock 1 x 1 monochrome bitmap and system font of new memory contexts.
  HGDIOBJ StockBitmap();
  HGDIOBJ StockFont();

 private:
  struct Slot {
    std::unique_ptr<GdiObject> object;
    uint32_t generation = 0;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  HGDIOBJ stockBitmap_ = nullptr;
  HGDIOBJ stockFont_ = nullptr;
};

// The process's GDI state. The font library is declared first so that it
// outlives the faces held by the table's fonts.
struct GdiState {
  FontLibrary fonts;
  ObjectTable objects;
};
GdiState& State();

// A monochrome bitmap of word-aligned rows, zero-filled, top-down.
std::unique_ptr<BitmapObject> MakeMonoBitmap(int width, int height);

}  // namespace platform::gdi

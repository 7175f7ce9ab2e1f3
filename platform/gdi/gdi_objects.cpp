// The GDI handle table and the objects it holds: device contexts, bitmaps and fonts.
#include "platform/gdi/internal/gdi_objects.h"

namespace platform::gdi {
namespace {

// The stock font of a new context: the default face at the default size.
constexpr int kStockFontHeight = 0;

// The generation fills the high 32 bits and index + 1 the low ones, so a valid handle is never
// null: slot 0 at generation 1 gives 0x100000001.
uintptr_t HandleValue(size_t index, uint32_t generation) {
  return (static_cast<uintptr_t>(generation) << 32) | static_cast<uintptr_t>(index + 1);
}

}  // namespace

GdiState& State() {
  static GdiState state;
  return state;
}

// Resolves the font at most once. A failed Open is not retried and leaves the face null.
FontFace* FontObject::Face() {
  if (face == nullptr && !resolveTried) {
    resolveTried = true;
    face = State().fonts.Open(request);
  }
  return face.get();
}

HGDIOBJ ObjectTable::Add(std::unique_ptr<GdiObject> object) {
  size_t index = 0;
  // Freed slots are reused last-in, first-out.
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    // Caps the slot count so that index + 1 always fits in the handle's low 32 bits.
    if (slots_.size() >= 0xFFFFFFFEu) return nullptr;
    index = slots_.size();
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  // Each reuse raises the generation and skips 0 on wraparound, so handles to the slot's earlier
  // objects stop matching.
  slot.generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
  slot.object = std::move(object);
  return reinterpret_cast<HGDIOBJ>(HandleValue(index, slot.generation));
}

GdiObject* ObjectTable::Find(HGDIOBJ handle) const {
  const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  const uintptr_t low = value & 0xFFFFFFFFu;
  // A low word of 0, or one past the end of the table, is not a handle.
  if (low == 0 || low > slots_.size()) return nullptr;
  const Slot& slot = slots_[low - 1];
  // An empty slot or a different generation means the handle is stale.
  if (slot.object == nullptr || static_cast<uint32_t>(value >> 32) != slot.generation) return nullptr;
  return slot.object.get();
}

void ObjectTable::Remove(HGDIOBJ handle) {
  // Unknown or stale handles are ignored, so removing a handle twice does nothing the second time.
  if (Find(handle) == nullptr) return;
  const size_t index = (reinterpret_cast<uintptr_t>(handle) & 0xFFFFFFFFu) - 1;
  // Destroys the object and offers the slot for reuse.
  slots_[index].object.reset();
  freeSlots_.push_back(static_cast<uint32_t>(index));
}

size_t ObjectTable::LiveCount() const {
  size_t count = 0;
  for (const Slot& slot : slots_)
    if (slot.object != nullptr && !slot.object->stock) ++count;
  return count;
}

HGDIOBJ ObjectTable::StockBitmap() {
  // Created on the first request; if Add fails, the next call tries again.
  if (stockBitmap_ == nullptr) {
    std::unique_ptr<BitmapObject> bitmap = MakeMonoBitmap(1, 1);
    bitmap->stock = true;
    stockBitmap_ = Add(std::move(bitmap));
  }
  return stockBitmap_;
}

HGDIOBJ ObjectTable::StockFont() {
  if (stockFont_ == nullptr) {
    auto font = std::make_unique<FontObject>();
    font->stock = true;
    font->request.height = kStockFontHeight;
    stockFont_ = Add(std::move(font));
  }
  return stockFont_;
}

std::unique_ptr<BitmapObject> MakeMonoBitmap(int width, int height) {
  auto bitmap = std::make_unique<BitmapObject>();
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bitsPerPixel = 1;
  // Rows round up to whole 16-bit words: a width of 1 gives 2 bytes and a width of 17 gives 4.
  bitmap->pitch = (width + 15) / 16 * 2;
  bitmap->bits.assign(static_cast<size_t>(bitmap->pitch) * height, 0);
  return bitmap;
}

size_t LiveObjectCount() { return State().objects.LiveCount(); }

std::string FontFamilyName(HFONT font) {
  FontObject* object = State().objects.FindFont(font);
  // A handle that is not a font, or a font that never resolved, gives an empty name.
  FontFace* face = object != nullptr ? object->Face() : nullptr;
  return face != nullptr ? face->Family() : std::string();
}

}  // namespace platform::gdi

// BMP reading: uncompressed pictures of 1, 4 or 8 bits with a palette, 16 or 32 bits with masks, and 24 bits.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/d3dx/internal/texture_decode.h"

namespace platform::d3dx {
namespace {

// Little-endian, as BMP stores its fields.
uint32_t Read16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// A masked channel scaled to 8 bits by repeating its bits (a mask of at most 8 bits).
struct MaskedChannel {
  uint32_t mask = 0;
  int shift = 0, bits = 0;
  // shift puts the mask's top bit at bit 7; e.g. 0x7c00 (bits 10 to 14) gives shift 7, and Of then
  // moves the value down by 8 - 5 = 3 to 0..31 before widening it to 8 bits with the table entries
  // for 5 bits. A mask below bit 7 gives a negative shift, applied as a left shift.
  explicit MaskedChannel(uint32_t m) : mask(m), shift(m ? 31 - std::countl_zero(m) - 7 : 0), bits(std::popcount(m)) {}
  uint8_t Of(uint32_t pixel) const {
    static constexpr uint32_t kMultiply[9] = {0, 0xff, 0x55, 0x49, 0x11, 0x21, 0x41, 0x81, 0x01};
    static constexpr int kShift[9] = {0, 0, 0, 1, 0, 2, 4, 6, 0};
    uint32_t v = pixel & mask;
    v = shift < 0 ? v << -shift : v >> shift;
    v >>= 8 - bits;
    return static_cast<uint8_t>(((v * kMultiply[bits]) >> kShift[bits]) & 255);
  }
};

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, UINT maxSide, DecodedPicture* out) {
  // 18 bytes cover the 14-byte file header plus the info header's size field.
  if (size < 18 || data[0] != 'B' || data[1] != 'M') return false;
  const uint64_t offset = Read32(data + 10);
  const uint32_t headerSize = Read32(data + 14);
  // Only these header sizes are accepted: 12 is the old core header with 16-bit sizes, and the
  // others start with the 40-byte layout.
  if (headerSize != 12 && headerSize != 40 && headerSize != 56 && headerSize != 108 && headerSize != 124) return false;
  uint64_t headerEnd = 14 + headerSize;
  if (headerEnd > size) return false;
  const uint8_t* h = data + 14;
  int64_t width, height;
  uint32_t planes, bpp, compression = 0;
  if (headerSize == 12) {
    width = Read16(h + 4);
    height = Read16(h + 6);
    planes = Read16(h + 8);
    bpp = Read16(h + 10);
  } else {
    width = static_cast<int32_t>(Read32(h + 4));
    height = static_cast<int32_t>(Read32(h + 8));
    planes = Read16(h + 12);
    bpp = Read16(h + 14);
    compression = Read32(h + 16);
  }
  // A negative height means rows are stored top to bottom; otherwise the file's first row is the
  // bottom one.
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (planes != 1 || width < 1 || height < 1 || width > maxSide || height > maxSide) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  if (headerSize == 12 && (bpp == 16 || bpp == 32)) return false;  // the old header has no masks
  // Compression 3 (bitfields) is allowed only with 16 or 32 bits; every other compressed form is
  // refused.
  if (compression != 0 && !(compression == 3 && (bpp == 16 || bpp == 32))) return false;

  // Masks: the defaults of BI_RGB, else from the header (or after a 40-byte one).
  uint32_t masks[4] = {0, 0, 0, 0};
  bool zeroAlphaMeansOpaque = false;
  if (compression == 3) {
    // After a 40-byte header the three colour masks follow it, so the palette and pixel checks
    // start after them; larger headers hold the masks, alpha included, inside the header at byte
    // 40.
    if (headerSize == 40) {
      if (headerEnd + 12 > size) return false;
      for (int i = 0; i < 3; ++i) masks[i] = Read32(data + headerEnd + 4 * i);
      headerEnd += 12;
      if (masks[0] == masks[1] && masks[1] == masks[2]) return false;
    } else {
      for (int i = 0; i < 4; ++i) masks[i] = Read32(h + 40 + 4 * i);
    }
  } else if (bpp == 16) {
    // Without bitfields, 16-bit pixels hold 5 bits each of red, green and blue.
    masks[0] = 31u << 10;
    masks[1] = 31u << 5;
    masks[2] = 31u;
  } else if (bpp == 32) {
    masks[0] = 0xffu << 16;
    masks[1] = 0xffu << 8;
    masks[2] = 0xffu;
    masks[3] = 0xffu << 24;
    zeroAlphaMeansOpaque = true;  // an alpha channel left all 0 was never filled in
  }
  if (offset < headerEnd) return false;
  // Rows pad to 4 bytes; e.g. width 3 at 24 bits is 72 bits, rounded up to 96, so 12 bytes, and
  // width 10 at 1 bit takes 4.
  const uint64_t rowBytes = (static_cast<uint64_t>(width) * bpp + 31) / 32 * 4;
  if (offset + rowBytes * static_cast<uint64_t>(height) > size) return false;

  // The palette between the header and the pixels: B, G, R (and one spare byte).
  uint8_t palette[256][4] = {};
  if (bpp <= 8) {
    const uint64_t entryBytes = headerSize == 12 ? 3 : 4;
    // The palette fills the gap between the header and the pixel offset, e.g. 64 bytes of 4-byte
    // entries give 16 colours; the core header uses 3-byte entries.
    const uint64_t entries = std::min<uint64_t>(256, (offset - headerEnd) / entryBytes);
    if (entries == 0) return false;
    for (uint64_t i = 0; i < entries; ++i) {
      std::memcpy(palette[i], data + headerEnd + i * entryBytes, 3);
      palette[i][3] = 255;
    }
    for (uint64_t i = entries; i < 256; ++i) palette[i][3] = 255;  // indices past the palette read black
  }
  MaskedChannel channels[4] = {MaskedChannel(masks[0]), MaskedChannel(masks[1]), MaskedChannel(masks[2]),
                               MaskedChannel(masks[3])};
  // These masks match the B, G, R, A byte order in memory, so such pixels are copied whole.
  const bool standard32 =
      bpp == 32 && masks[0] == 0xff0000u && masks[1] == 0xff00u && masks[2] == 0xffu && masks[3] == 0xff000000u;
  if (bpp == 16 || (bpp == 32 && !standard32)) {
    // A channel wider than 8 bits is refused, since MaskedChannel widens to at most 8; the alpha
    // mask may be 0.
    if (!masks[0] || !masks[1] || !masks[2]) return false;
    for (const MaskedChannel& c : channels)
      if (c.bits > 8) return false;
  }

  DecodedLevel level;
  level.width = static_cast<UINT>(width);
  level.height = static_cast<UINT>(height);
  level.bgra.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  uint32_t alphaSeen = 0;
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* src = data + offset + static_cast<size_t>(y) * rowBytes;
    // A bottom-up file's row y goes to row height - 1 - y, so the output is always top row first.
    uint8_t* dst = &level.bgra[static_cast<size_t>(topDown ? y : height - 1 - y) * static_cast<size_t>(width) * 4];
    for (int64_t x = 0; x < width; ++x, dst += 4) {
      switch (bpp) {
        // The leftmost pixel is the high bit of each byte, and for 4 bits the high nibble.
        case 1: std::memcpy(dst, palette[(src[x / 8] >> (7 - x % 8)) & 1], 4); break;
        case 4: std::memcpy(dst, palette[(src[x / 2] >> (x % 2 ? 0 : 4)) & 15], 4); break;
        case 8: std::memcpy(dst, palette[src[x]], 4); break;
        case 24:
          std::memcpy(dst, src + x * 3, 3);
          dst[3] = 255;
          break;
        default: {
          if (standard32) {
            std::memcpy(dst, src + x * 4, 4);
          } else {
            const uint32_t pixel = bpp == 16 ? Read16(src + x * 2) : Read32(src + x * 4);
            dst[0] = channels[2].Of(pixel);
            dst[1] = channels[1].Of(pixel);
            dst[2] = channels[0].Of(pixel);
            dst[3] = masks[3] ? channels[3].Of(pixel) : 255;
          }
          // Only 16- and 32-bit pixels feed alphaSeen, the only depths with an alpha mask.
          alphaSeen |= dst[3];
        }
      }
    }
  }
  // A plain 32-bit file whose alpha bytes are all 0 reads fully opaque, while any nonzero alpha
  // keeps the stored values.
  if (zeroAlphaMeansOpaque && alphaSeen == 0)
    for (size_t i = 3; i < level.bgra.size(); i += 4) level.bgra[i] = 255;
  // 4 when an alpha mask is present, else 3.
  SetSingleLevel(std::move(level), masks[3] ? 4 : 3, D3DXIFF_BMP, out);
  return true;
}

}  // namespace platform::d3dx

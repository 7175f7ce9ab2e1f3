// DDS reading: DXT1, DXT3, DXT5 and uncompressed RGB(A) with masks, with the file's mip levels.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/d3dx/internal/texture_decode.h"

namespace platform::d3dx {
namespace {

// Flag bits of the DDS header and its pixel format.
constexpr uint32_t kFlagMipCount = 0x20000;
constexpr uint32_t kPixelAlpha = 0x1;
constexpr uint32_t kPixelFourCC = 0x4;
constexpr uint32_t kPixelRgb = 0x40;
constexpr uint32_t kPixelLuminance = 0x20000;
constexpr uint32_t kCaps2Cube = 0x200;
constexpr uint32_t kCaps2Volume = 0x200000;
constexpr size_t kHeaderBytes = 128;  // magic + 124-byte header

uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// Widens the 5- and 6-bit fields by repeating their top bits, so the largest value maps to 255: 31
// gives 248 | 7 = 255.
void Expand565(uint16_t c, uint8_t rgb[3]) {
  uint8_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  rgb[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
  rgb[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
  rgb[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
}

// Decodes one 8-byte colour block into 16 B, G, R, A texels (alpha 255 or 0).
void DecodeColorBlock(const uint8_t* block, bool alwaysFour, uint8_t out[16][4]) {
  uint16_t c0 = static_cast<uint16_t>(block[0] | (block[1] << 8));
  uint16_t c1 = static_cast<uint16_t>(block[2] | (block[3] << 8));
  uint8_t colors[4][4];
  uint8_t a[3], b[3];
  Expand565(c0, a);
  Expand565(c1, b);
  for (int i = 0; i < 3; ++i) {
    colors[0][i] = a[i];
    colors[1][i] = b[i];
  }
  colors[0][3] = colors[1][3] = 255;
  // With c0 > c1, or always for the colour part of DXT3 and DXT5, two colours lie at thirds
  // between the endpoints; otherwise index 2 is the midpoint and index 3 transparent black.
  if (alwaysFour || c0 > c1) {
    for (int i = 0; i < 3; ++i) {
      // Example: endpoint values 255 and 0 give 170 and 85.
      colors[2][i] = static_cast<uint8_t>((2 * a[i] + b[i]) / 3);
      colors[3][i] = static_cast<uint8_t>((a[i] + 2 * b[i]) / 3);
    }
    colors[2][3] = colors[3][3] = 255;
  } else {
    for (int i = 0; i < 3; ++i) {
      colors[2][i] = static_cast<uint8_t>((a[i] + b[i]) / 2);
      colors[3][i] = 0;
    }
    colors[2][3] = 255;
    colors[3][3] = 0;
  }
  // Two bits per texel, texel 0 in the lowest bits, texels in row order over the 4x4 block.
  uint32_t bits = Read32(block + 4);
  for (int t = 0; t < 16; ++t) {
    const uint8_t* c = colors[(bits >> (2 * t)) & 3];
    // The colour entries are R, G, B, A; the output is B, G, R, A.
    out[t][0] = c[2];
    out[t][1] = c[1];
    out[t][2] = c[0];
    out[t][3] = c[3];
  }
}

// Writes only the alpha of each texel; the colour comes from DecodeColorBlock.
void DecodeDxt5Alpha(const uint8_t* block, uint8_t out[16][4]) {
  uint8_t a0 = block[0], a1 = block[1];
  uint8_t values[8] = {a0, a1};
  // a0 > a1 gives six interpolated steps, e.g. a0 255 and a1 0 give 6 * 255 / 7 = 218 first;
  // otherwise four steps plus fixed 0 and 255.
  if (a0 > a1) {
    for (int i = 1; i < 7; ++i) values[i + 1] = static_cast<uint8_t>(((7 - i) * a0 + i * a1) / 7);
  } else {
    for (int i = 1; i < 5; ++i) values[i + 1] = static_cast<uint8_t>(((5 - i) * a0 + i * a1) / 5);
    values[6] = 0;
    values[7] = 255;
  }
  uint64_t bits = 0;
  // The 16 three-bit indices fill the 48 bits of the block's last 6 bytes.
  for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
  for (int t = 0; t < 16; ++t) out[t][3] = values[(bits >> (3 * t)) & 7];
}

bool DecodeCompressedLevel(const uint8_t* data, D3DFORMAT format, UINT w, UINT h, DecodedLevel* level) {
  const size_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
  // Edge blocks count whole: a 6x5 level has 2x2 blocks, and texels outside 6x5 are dropped below.
  // The caller has checked that data holds all of them.
  const UINT bw = std::max(1u, (w + 3) / 4), bh = std::max(1u, (h + 3) / 4);
  level->width = w;
  level->height = h;
  level->bgra.assign(static_cast<size_t>(w) * h * 4, 0);
  for (UINT by = 0; by < bh; ++by)
    for (UINT bx = 0; bx < bw; ++bx) {
      const uint8_t* block = data + (static_cast<size_t>(by) * bw + bx) * blockBytes;
      uint8_t texels[16][4];
      if (format == D3DFMT_DXT1) {
        DecodeColorBlock(block, false, texels);
      } else {
        // DXT3 and DXT5 put 8 bytes of alpha before the colour block, whose colours are always in
        // the four-colour mode.
        DecodeColorBlock(block + 8, true, texels);
        if (format == D3DFMT_DXT3) {
          for (int t = 0; t < 16; ++t) {
            // 4 bits per texel, low nibble first; times 17 maps 15 to 255.
            uint8_t nibble = (block[t / 2] >> ((t & 1) * 4)) & 15;
            texels[t][3] = static_cast<uint8_t>(nibble * 17);
          }
        } else {
          DecodeDxt5Alpha(block, texels);
        }
      }
      for (int t = 0; t < 16; ++t) {
        UINT x = bx * 4 + t % 4, y = by * 4 + t / 4;
        if (x < w && y < h) std::memcpy(&level->bgra[(static_cast<size_t>(y) * w + x) * 4], texels[t], 4);
      }
    }
  return true;
}

// A channel value from a masked pixel, scaled to 0..255.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  // Example: mask 0xf800 gives shift 11 and max 31, so a field of 31 reads 255 and 16 reads 131.
  if (mask == 0) return 0;
  int shift = std::countr_zero(mask);
  uint32_t max = mask >> shift;
  return static_cast<uint8_t>(static_cast<uint64_t>((pixel & mask) >> shift) * 255u / max);
}

}  // namespace

bool DecodeDds(const uint8_t* data, size_t size, UINT maxSide, DecodedPicture* out) {
  // The 4-byte magic is followed by the header, whose size field must read 124.
  if (size < kHeaderBytes || std::memcmp(data, "DDS ", 4) != 0 || Read32(data + 4) != 124) return false;
  const uint8_t* h = data + 4;
  // Header fields are read at their DDS offsets, counted from h, just past the magic.
  uint32_t flags = Read32(h + 4), height = Read32(h + 8), width = Read32(h + 12);
  // Without the mip count flag the file holds one level.
  uint32_t mipCount = (flags & kFlagMipCount) ? Read32(h + 24) : 1;
  const uint8_t* pf = h + 72;
  uint32_t pfFlags = Read32(pf + 4), fourCC = Read32(pf + 8), bitCount = Read32(pf + 12);
  uint32_t masks[4] = {Read32(pf + 16), Read32(pf + 20), Read32(pf + 24), Read32(pf + 28)};
  uint32_t caps2 = Read32(h + 108);
  if (width < 1 || height < 1 || width > 8192 || height > 8192 || width > maxSide || height > maxSide) return false;
  // Cube maps and volume textures are refused.
  if (caps2 & (kCaps2Cube | kCaps2Volume)) return false;
  if (mipCount == 0) mipCount = 1;
  UINT fullChain = 1;
  // Counts levels down to 1x1: 8x2 gives 8x2, 4x1, 2x1 and 1x1, four levels; a larger count in the
  // file is cut to this.
  for (UINT w = width, hh = height; w > 1 || hh > 1; w = std::max(1u, w / 2), hh = std::max(1u, hh / 2)) ++fullChain;
  mipCount = std::min<uint32_t>(mipCount, fullChain);

  D3DFORMAT format = D3DFMT_UNKNOWN;
  if (pfFlags & kPixelFourCC) {
    // The DXT D3DFORMAT values are their FOURCC codes, so the field compares directly.
    if (fourCC == D3DFMT_DXT1 || fourCC == D3DFMT_DXT3 || fourCC == D3DFMT_DXT5)
      format = static_cast<D3DFORMAT>(fourCC);
    else
      return false;
  } else if (pfFlags & (kPixelRgb | kPixelLuminance)) {
    if (bitCount != 16 && bitCount != 24 && bitCount != 32) return false;
    // Uncompressed data decodes as A8R8G8B8 only with both the alpha flag and a nonzero alpha
    // mask.
    format = (pfFlags & kPixelAlpha) && masks[3] ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  } else {
    return false;
  }

  out->levels.clear();
  out->fileFormat = format;
  out->fileType = D3DXIFF_DDS;
  // True for every DXT format as well; in the uncompressed path it decides whether alpha is read
  // through masks[3].
  out->hasAlpha = format != D3DFMT_X8R8G8B8;
  size_t offset = kHeaderBytes;
  UINT w = width, hgt = height;
  for (uint32_t level = 0; level < mipCount; ++level) {
    DecodedLevel decoded;
    if (format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5) {
      size_t bytes = static_cast<size_t>(std::max(1u, (w + 3) / 4)) * std::max(1u, (hgt + 3) / 4) *
                     (format == D3DFMT_DXT1 ? 8 : 16);
      // offset never passes size: it starts at 128, within size, and grows only by amounts checked
      // against the bytes left.
      if (bytes > size - offset) return false;
      DecodeCompressedLevel(data + offset, format, w, hgt, &decoded);
      offset += bytes;
    } else {
      // Uncompressed rows are read unpadded, w times the bytes per pixel.
      const size_t bpp = bitCount / 8, row = static_cast<size_t>(w) * bpp;
      const size_t bytes = row * hgt;
      if (bytes > size - offset) return false;
      decoded.width = w;
      decoded.height = hgt;
      decoded.bgra.resize(static_cast<size_t>(w) * hgt * 4);
      const bool luminance = (pfFlags & kPixelLuminance) != 0;
      for (size_t i = 0; i < static_cast<size_t>(w) * hgt; ++i) {
        const uint8_t* p = data + offset + i * bpp;
        uint32_t pixel = 0;
        // Each pixel is read little-endian from its 2, 3 or 4 bytes.
        for (size_t b = 0; b < bpp; ++b) pixel |= static_cast<uint32_t>(p[b]) << (8 * b);
        uint8_t* o = &decoded.bgra[i * 4];
        if (luminance) {
          // Luminance uses the first mask for all three colour channels.
          o[0] = o[1] = o[2] = Channel(pixel, masks[0]);
        } else {
          o[2] = Channel(pixel, masks[0]);
          o[1] = Channel(pixel, masks[1]);
          o[0] = Channel(pixel, masks[2]);
        }
        o[3] = out->hasAlpha ? Channel(pixel, masks[3]) : 255;
      }
      offset += bytes;
    }
    out->levels.push_back(std::move(decoded));
    // Each following level halves, never below 1.
    w = std::max(1u, w / 2);
    hgt = std::max(1u, hgt / 2);
  }
  return true;
}

}  // namespace platform::d3dx

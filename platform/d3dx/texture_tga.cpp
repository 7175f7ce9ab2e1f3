// TGA reading: colour-mapped, true-colour and grey pictures, plain or run-length encoded.
#include <cstring>

#include "platform/d3dx/internal/texture_decode.h"

namespace platform::d3dx {
namespace {

constexpr size_t kHeaderBytes = 18;

uint32_t Read16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// Channels stored per texel for a bit depth: 1 grey, 2 grey + alpha, 3 colour,
// 4 colour + alpha; 0 when unsupported. 15- and 16-bit colour is 5-5-5.
int Channels(int bits, bool grey, bool* rgb16) {
  *rgb16 = false;
  switch (bits) {
    case 8: return 1;
    case 16:
      if (grey) return 2;
      [[fallthrough]];
    case 15: *rgb16 = true; return 3;
    case 24:
    case 32: return bits / 8;
    default: return 0;
  }
}

// One stored texel (B, G, R order for colour, as the file keeps it) to B, G, R, A.
void ToBgra(const uint8_t* p, int channels, bool rgb16, uint8_t* o) {
  if (rgb16) {
    const uint32_t px = Read16(p);
    o[0] = static_cast<uint8_t>((px & 31) * 255 / 31);
    o[1] = static_cast<uint8_t>(((px >> 5) & 31) * 255 / 31);
    o[2] = static_cast<uint8_t>(((px >> 10) & 31) * 255 / 31);
    o[3] = 255;
    return;
  }
  switch (channels) {
    case 1:
      o[0] = o[1] = o[2] = p[0];
      o[3] = 255;
      break;
    case 2:
      o[0] = o[1] = o[2] = p[0];
      o[3] = p[1];
      break;
    case 3:
      o[0] = p[0];
      o[1] = p[1];
      o[2] = p[2];
      o[3] = 255;
      break;
    default: std::memcpy(o, p, 4); break;
  }
}

}  // namespace

bool DecodeTga(const uint8_t* data, size_t size, UINT maxSide, DecodedPicture* out) {
  if (size < kHeaderBytes) return false;
  const uint32_t idLength = data[0], mapType = data[1];
  uint32_t imageType = data[2];
  const uint32_t mapStart = Read16(data + 3), mapLength = Read16(data + 5), mapBits = data[7];
  const uint32_t width = Read16(data + 12), height = Read16(data + 14), bits = data[16];
  const bool bottomUp = (data[17] & 0x20) == 0;  // the horizontal order bit is not used
  if (mapType > 1) return false;
  const bool indexed = mapType == 1;
  if (indexed ? (imageType != 1 && imageType != 9)
              : (imageType != 2 && imageType != 3 && imageType != 10 && imageType != 11))
    return false;
  if (indexed && bits != 8 && bits != 16) return false;
  if (width < 1 || height < 1 || width > maxSide || height > maxSide) return false;
  const bool rle = imageType >= 8;
  if (rle) imageType -= 8;

  bool rgb16 = false;
  const int channels = indexed ? Channels(static_cast<int>(mapBits), false, &rgb16)
                               : Channels(static_cast<int>(bits), imageType == 3, &rgb16);
  if (channels == 0) return false;
  uint64_t at = kHeaderBytes + idLength;

  // The colour map, as B, G, R, A texels; indices past its end read entry 0.
  std::vector<uint8_t> palette;
  if (indexed) {
    if (mapLength == 0) return false;
    const uint64_t entryBytes = rgb16 ? 2 : static_cast<uint64_t>(channels);
    at += mapStart;
    if (at + mapLength * entryBytes > size) return false;
    palette.resize(static_cast<size_t>(mapLength) * 4);
    for (uint32_t i = 0; i < mapLength; ++i) ToBgra(data + at + i * entryBytes, channels, rgb16, &palette[i * 4]);
    at += mapLength * entryBytes;
  }
  const size_t stored = indexed ? bits / 8 : (rgb16 ? 2 : static_cast<size_t>(channels));
  const uint64_t texels = static_cast<uint64_t>(width) * height;
  if (!rle && at + texels * stored > size) return false;

  DecodedLevel level;
  level.width = width;
  level.height = height;
  level.bgra.resize(static_cast<size_t>(texels) * 4);
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  if (!rle && !indexed && channels == 4) {
    for (uint32_t y = 0; y < height; ++y) {
      const uint32_t row = bottomUp ? height - 1 - y : y;
      std::memcpy(&level.bgra[row * rowBytes], data + at + static_cast<size_t>(y) * rowBytes, rowBytes);
    }
  } else {
    uint8_t texel[4] = {0, 0, 0, 255};
    uint32_t runLeft = 0;
    bool repeating = false;
    size_t pos = static_cast<size_t>(at);
    for (uint64_t i = 0; i < texels; ++i) {
      bool fetch = true;
      if (rle) {
        if (runLeft == 0) {
          if (pos >= size) return false;
          const uint8_t command = data[pos++];
          runLeft = 1 + (command & 127);
          repeating = (command & 128) != 0;
        } else {
          fetch = !repeating;
        }
      }
      if (fetch) {
        if (stored > size - pos) return false;
        if (indexed) {
          uint32_t index = stored == 1 ? data[pos] : Read16(data + pos);
          if (index >= mapLength) index = 0;
          std::memcpy(texel, &palette[index * 4], 4);
        } else {
          ToBgra(data + pos, channels, rgb16, texel);
        }
        pos += stored;
      }
      const uint32_t x = static_cast<uint32_t>(i % width), y = static_cast<uint32_t>(i / width);
      const uint32_t row = bottomUp ? height - 1 - y : y;
      std::memcpy(&level.bgra[row * rowBytes + x * 4], texel, 4);
      if (rle) --runLeft;
    }
  }
  SetSingleLevel(std::move(level), channels, D3DXIFF_TGA, out);
  return true;
}

}  // namespace platform::d3dx

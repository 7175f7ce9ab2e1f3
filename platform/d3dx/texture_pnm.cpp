// PPM (P6) and PGM (P5) reading: binary samples of 8 or 16 bits.
#include "platform/d3dx/internal/texture_decode.h"

namespace platform::d3dx {
namespace {

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Reads one header number after blanks and '#' comments; at most 65535,
// so that no header number can overflow.
bool ReadNumber(const uint8_t* data, size_t size, size_t* at, uint32_t* value) {
  size_t i = *at;
  for (;;) {
    while (i < size && IsBlank(data[i])) ++i;
    if (i < size && data[i] == '#') {
      while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
      continue;
    }
    break;
  }
  if (i >= size || data[i] < '0' || data[i] > '9') return false;
  uint32_t v = 0;
  for (; i < size && data[i] >= '0' && data[i] <= '9'; ++i) {
    v = v * 10 + (data[i] - '0');
    if (v > 65535) return false;
  }
  *at = i;
  *value = v;
  return true;
}

}  // namespace

bool DecodePnm(const uint8_t* data, size_t size, UINT maxSide, DecodedPicture* out) {
  if (size < 3 || data[0] != 'P' || (data[1] != '5' && data[1] != '6')) return false;
  const int channels = data[1] == '6' ? 3 : 1;
  size_t at = 2;
  uint32_t width = 0, height = 0, maxValue = 0;
  if (!ReadNumber(data, size, &at, &width) || !ReadNumber(data, size, &at, &height) ||
      !ReadNumber(data, size, &at, &maxValue))
    return false;
  if (width < 1 || height < 1 || width > maxSide || height > maxSide || maxValue < 1) return false;
  if (at >= size || !IsBlank(data[at])) return false;
  ++at;  // one blank ends the header
  const size_t sampleBytes = maxValue > 255 ? 2 : 1;
  const uint64_t samples = static_cast<uint64_t>(width) * height * channels;
  if (samples * sampleBytes > size - at) return false;

  DecodedLevel level;
  level.width = width;
  level.height = height;
  level.bgra.resize(static_cast<size_t>(width) * height * 4);
  const uint8_t* p = data + at;
  auto sample = [&](size_t i) -> uint8_t {
    uint32_t v = sampleBytes == 2 ? (p[2 * i] << 8) | p[2 * i + 1] : p[i];
    if (v > maxValue) v = maxValue;
    return maxValue == 255 ? static_cast<uint8_t>(v) : static_cast<uint8_t>((v * 255 + maxValue / 2) / maxValue);
  };
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    uint8_t* o = &level.bgra[i * 4];
    if (channels == 1) {
      o[0] = o[1] = o[2] = sample(i);
    } else {
      o[2] = sample(i * 3);
      o[1] = sample(i * 3 + 1);
      o[0] = sample(i * 3 + 2);
    }
    o[3] = 255;
  }
  SetSingleLevel(std::move(level), channels, D3DXIFF_PPM, out);
  return true;
}

}  // namespace platform::d3dx

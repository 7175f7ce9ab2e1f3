// Pictures other than DDS through stb_image, with size and completeness checks first.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_GIF
#define STBI_NO_PSD
#define STBI_NO_HDR
#define STBI_NO_PIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <cstdlib>
#include <cstring>

#include "platform/d3dx/texture_decode.h"

namespace platform::d3dx {
namespace {

uint32_t Read16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// Uncompressed BMP and TGA data must be complete; stb_image would fill the
// missing part with zeros.
bool CompleteWhenUncompressed(const uint8_t* data, size_t size) {
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
    if (size < 30) return false;
    uint32_t offBits = Read32(data + 10);
    int32_t width = static_cast<int32_t>(Read32(data + 18)), height = static_cast<int32_t>(Read32(data + 22));
    uint32_t bpp = Read16(data + 28);
    uint32_t compression = size >= 34 ? Read32(data + 30) : 0;
    if (Read32(data + 14) == 12) {  // old core header: 16-bit sizes
      width = static_cast<int32_t>(Read16(data + 18));
      height = static_cast<int32_t>(Read16(data + 20));
      bpp = Read16(data + 24);
      compression = 0;
    }
    if (compression != 0 && compression != 3) return true;
    uint64_t rows = static_cast<uint64_t>(height < 0 ? -static_cast<int64_t>(height) : height);
    uint64_t row = (static_cast<uint64_t>(width < 0 ? 0 : width) * bpp + 31) / 32 * 4;
    return static_cast<uint64_t>(offBits) + rows * row <= size;
  }
  return true;
}

bool CompleteTga(const uint8_t* data, size_t size) {
  if (size < 18) return false;
  uint8_t type = data[2];
  if (type != 1 && type != 2 && type != 3) return true;  // RLE types are checked by stb_image
  uint64_t colorMap = data[1] ? static_cast<uint64_t>(Read16(data + 5)) * ((data[7] + 7) / 8) : 0;
  uint64_t pixels = static_cast<uint64_t>(Read16(data + 12)) * Read16(data + 14) * ((data[16] + 7) / 8);
  return 18 + data[0] + colorMap + pixels <= size;
}

}  // namespace

bool DecodeWithStb(const uint8_t* data, size_t size, UINT maxSide, DecodedPicture* out) {
  if (size == 0 || size > 0x7fffffff) return false;
  int w = 0, h = 0, comp = 0;
  const int length = static_cast<int>(size);
  if (!stbi_info_from_memory(data, length, &w, &h, &comp)) return false;
  if (w < 1 || h < 1 || static_cast<UINT>(w) > maxSide || static_cast<UINT>(h) > maxSide) return false;
  D3DXIMAGE_FILEFORMAT type = D3DXIFF_TGA;
  stbi__context s;
  stbi__start_mem(&s, data, length);
  if (stbi__bmp_test(&s)) type = D3DXIFF_BMP;
  else if (stbi__png_test(&s)) type = D3DXIFF_PNG;
  else if (stbi__jpeg_test(&s)) type = D3DXIFF_JPG;
  else if (stbi__pnm_test(&s)) type = D3DXIFF_PPM;
  if (type == D3DXIFF_BMP && !CompleteWhenUncompressed(data, size)) return false;
  if (type == D3DXIFF_TGA && !CompleteTga(data, size)) return false;
  stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &comp, 4);
  if (!pixels) return false;
  DecodedLevel level;
  level.width = static_cast<UINT>(w);
  level.height = static_cast<UINT>(h);
  level.bgra.resize(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
    level.bgra[i * 4 + 0] = pixels[i * 4 + 2];
    level.bgra[i * 4 + 1] = pixels[i * 4 + 1];
    level.bgra[i * 4 + 2] = pixels[i * 4 + 0];
    level.bgra[i * 4 + 3] = pixels[i * 4 + 3];
  }
  stbi_image_free(pixels);
  out->levels.clear();
  out->levels.push_back(std::move(level));
  out->hasAlpha = comp == 2 || comp == 4;
  out->fileFormat = out->hasAlpha ? D3DFMT_A8R8G8B8 : (comp >= 3 ? D3DFMT_R8G8B8 : D3DFMT_X8R8G8B8);
  out->fileType = type;
  return true;
}

}  // namespace platform::d3dx

// Picture decoding for the texture loader: a picture in memory to B, G, R, A levels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3dx/texture_loader.h"

namespace platform::d3dx {

struct DecodedLevel {
  UINT width, height;
  std::vector<uint8_t> bgra;  // width * height * 4 bytes, rows top first
};

struct DecodedPicture {
  std::vector<DecodedLevel> levels;  // the file's own levels (at least one)
  bool hasAlpha = false;
  D3DFORMAT fileFormat = D3DFMT_UNKNOWN;
  D3DXIMAGE_FILEFORMAT fileType = D3DXIFF_BMP;
};

// Decodes a DDS file (DXT1/3/5 or uncompressed with masks). Sides above
// maxSide, cube maps, volumes and missing data are refused (false).
bool DecodeDds(const uint8_t* data, size_t size, UINT maxSide, DecodedPicture* out);

// Decodes BMP, PNG, JPEG, PPM/PGM or TGA through stb_image, after checking
// the declared size against maxSide and, for uncompressed BMP and TGA,
// that the pixel data is all there.
bool DecodeWithStb(const uint8_t* data, size_t size, UINT maxSide, DecodedPicture* out);

// The next level of a mip chain: a 2 x 2 box filter (edges repeat on odd sides).
DecodedLevel HalveLevel(const DecodedLevel& level);

}  // namespace platform::d3dx

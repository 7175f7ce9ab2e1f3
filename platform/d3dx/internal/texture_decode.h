// Picture decoding for the texture loader: a picture in memory to B, G, R, A levels.
#pragma once

#include "platform/internal_only.h"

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

// Every decoder below refuses (false) a picture whose sides are 0 or above
// maxSide, a file that is cut short, and anything it does not support;
// sizes are checked against the file's length before any allocation.

// Recognises the format by content ("DDS ", PNG and JPEG signatures, "BM",
// "P5"/"P6", and TGA for anything else) and decodes the picture.
bool DecodePicture(const uint8_t* data, size_t size, UINT maxSide, DecodedPicture* out);

// DDS: DXT1/3/5 or uncompressed with masks, with the file's mip levels.
// Cube maps and volumes are refused.
bool DecodeDds(const uint8_t* data, size_t size, UINT maxSide, DecodedPicture* out);

// PNG through libpng: every colour type and depth, 16-bit samples cut to 8.
bool DecodePng(const uint8_t* data, size_t size, UINT maxSide, DecodedPicture* out);

// Baseline and progressive JPEG through libjpeg-turbo (grey, YCbCr or RGB).
bool DecodeJpeg(const uint8_t* data, size_t size, UINT maxSide, DecodedPicture* out);

// Uncompressed BMP: 1, 4, 8 bits with a palette, 16 and 32 bits with masks, 24 bits.
bool DecodeBmp(const uint8_t* data, size_t size, UINT maxSide, DecodedPicture* out);

// TGA: colour-mapped, true-colour and grey, plain or run-length encoded.
bool DecodeTga(const uint8_t* data, size_t size, UINT maxSide, DecodedPicture* out);

// Binary PPM (P6) and PGM (P5), 8- or 16-bit samples scaled to 0..255.
bool DecodePnm(const uint8_t* data, size_t size, UINT maxSide, DecodedPicture* out);

// The next level of a mip chain from a width x height level of B, G, R, A rows
// sourcePitch bytes apart: a 2 x 2 box filter (edges repeat on odd sides),
// written as max(1, width / 2) x max(1, height / 2) texels in rows targetPitch
// bytes apart.
void HalveInto(const uint8_t* source, size_t sourcePitch, UINT width, UINT height, uint8_t* target, size_t targetPitch);

// Fills out with one level of the picture and its format from the file's
// channel count (1 grey, 2 grey + alpha, 3 colour, 4 colour + alpha).
void SetSingleLevel(DecodedLevel level, int channels, D3DXIMAGE_FILEFORMAT type, DecodedPicture* out);

}  // namespace platform::d3dx

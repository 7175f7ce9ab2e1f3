// A floating-point RGBA canvas with the few painting operations the pictures need, and TGA/BMP encoding.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/datagen/file_set.h"

namespace datagen {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
};

Color Hex(uint32_t rgb, float a = 1.0f);
Color Mix(const Color& c0, const Color& c1, float t);
Color Scale(const Color& c, float k);  // scales r, g, b only
float Clamp01(float v);
float Smooth(float e0, float e1, float x);

// Deterministic hashing noise in [0, 1].
float Hash2(int x, int y, uint32_t seed);
float ValueNoise(float x, float y, uint32_t seed);
float Fbm(float x, float y, uint32_t seed, int octaves = 4);
// Value noise that wraps with the given integer period (for tiling textures).
float TileNoise(float x, float y, int period, uint32_t seed);
float TileFbm(float x, float y, int period, uint32_t seed, int octaves = 4);
// The same with separate periods along x and y, for pictures that repeat at a different rate each way.
float TileNoise2(float x, float y, int periodX, int periodY, uint32_t seed);
float TileFbm2(float x, float y, int periodX, int periodY, uint32_t seed, int octaves = 4);

class Image {
 public:
  Image(int w, int h, Color fill = {0, 0, 0, 0});
  int Width() const { return w_; }
  int Height() const { return h_; }
  Color& At(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }
  const Color& At(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }

  // Paints c over the pixel with the given coverage (straight alpha, "over").
  void Blend(int x, int y, const Color& c, float coverage = 1.0f);
  // Every pixel from a function of its centre.
  void Fill(const std::function<Color(float x, float y)>& f);
  // Anti-aliased fill of a signed distance shape (negative inside) over a box.
  void FillShape(float x0, float y0, float x1, float y1, const std::function<float(float, float)>& sdf,
                 const std::function<Color(float, float)>& paint);
  void FillShape(float x0, float y0, float x1, float y1, const std::function<float(float, float)>& sdf, const Color& c);
  void FillCircle(float cx, float cy, float r, const Color& c);
  void FillRect(float x0, float y0, float x1, float y1, const Color& c);
  void FillRoundRect(float x0, float y0, float x1, float y1, float radius, const Color& c);
  void FillPolygon(const std::vector<float>& xy, const Color& c);
  void DrawLine(float x0, float y0, float x1, float y1, float width, const Color& c);
  void Draw(const Image& src, int x, int y);
  // Sets alpha to 0 on the outermost rows and columns.
  void ClearBorder(int thickness = 1);

 private:
  int w_, h_;
  std::vector<Color> px_;
};

float SdRoundRect(float x, float y, float x0, float y0, float x1, float y1, float radius);
float SdPolygon(float x, float y, const std::vector<float>& xy);
float SdSegment(float x, float y, float x0, float y0, float x1, float y1);

// 32-bit uncompressed TGA, top-left origin, BGRA.
Bytes EncodeTga(const Image& img);
// 24-bit BMP without alpha.
Bytes EncodeBmp24(const Image& img);

}  // namespace datagen

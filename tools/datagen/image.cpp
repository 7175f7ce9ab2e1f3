// Painting operations on the RGBA canvas, deterministic noise, and the TGA/BMP encoders.
#include "tools/datagen/image.h"

#include <algorithm>
#include <cmath>

namespace datagen {

Color Hex(uint32_t rgb, float a) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}

Color Mix(const Color& c0, const Color& c1, float t) {
  return {c0.r + (c1.r - c0.r) * t, c0.g + (c1.g - c0.g) * t, c0.b + (c1.b - c0.b) * t, c0.a + (c1.a - c0.a) * t};
}

Color Scale(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

float Smooth(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

float Hash2(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / 16777215.0f;
}

static float NoiseAt(float x, float y, int periodX, int periodY, uint32_t seed) {
  int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  float fx = x - xi, fy = y - yi;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  auto wrap = [](int v, int period) { return period > 0 ? ((v % period) + period) % period : v; };
  int x0 = wrap(xi, periodX), x1 = wrap(xi + 1, periodX), y0 = wrap(yi, periodY), y1 = wrap(yi + 1, periodY);
  float a = Hash2(x0, y0, seed), b = Hash2(x1, y0, seed), c = Hash2(x0, y1, seed), d = Hash2(x1, y1, seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float ValueNoise(float x, float y, uint32_t seed) { return NoiseAt(x, y, 0, 0, seed); }

float Fbm(float x, float y, uint32_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * ValueNoise(x, y, seed + i * 101);
    norm += amp;
    x *= 2.03f;
    y *= 2.03f;
    amp *= 0.5f;
  }
  return sum / norm;
}

float TileNoise(float x, float y, int period, uint32_t seed) { return NoiseAt(x, y, period, period, seed); }

float TileNoise2(float x, float y, int periodX, int periodY, uint32_t seed) {
  return NoiseAt(x, y, periodX, periodY, seed);
}

float TileFbm2(float x, float y, int periodX, int periodY, uint32_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * TileNoise2(x, y, periodX, periodY, seed + i * 101);
    norm += amp;
    x *= 2;
    y *= 2;
    periodX *= 2;
    periodY *= 2;
    amp *= 0.5f;
  }
  return sum / norm;
}

float TileFbm(float x, float y, int period, uint32_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * TileNoise(x, y, period, seed + i * 101);
    norm += amp;
    x *= 2;
    y *= 2;
    period *= 2;
    amp *= 0.5f;
  }
  return sum / norm;
}

Image::Image(int w, int h, Color fill) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, fill) {}

void Image::Blend(int x, int y, const Color& c, float coverage) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  float a = Clamp01(c.a * coverage);
  if (a <= 0) return;
  Color& d = At(x, y);
  float outA = a + d.a * (1 - a);
  if (outA <= 0) return;
  d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
  d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
  d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
  d.a = outA;
}

void Image::Fill(const std::function<Color(float, float)>& f) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) At(x, y) = f(x + 0.5f, y + 0.5f);
}

void Image::FillShape(float x0, float y0, float x1, float y1, const std::function<float(float, float)>& sdf,
                      const std::function<Color(float, float)>& paint) {
  int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1), iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
  int ix1 = std::min(w_ - 1, static_cast<int>(std::ceil(x1)) + 1),
      iy1 = std::min(h_ - 1, static_cast<int>(std::ceil(y1)) + 1);
  for (int y = iy0; y <= iy1; ++y)
    for (int x = ix0; x <= ix1; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float cov = Clamp01(0.5f - sdf(px, py));
      if (cov > 0) Blend(x, y, paint(px, py), cov);
    }
}

void Image::FillShape(float x0, float y0, float x1, float y1, const std::function<float(float, float)>& sdf,
                      const Color& c) {
  FillShape(x0, y0, x1, y1, sdf, [&c](float, float) { return c; });
}

void Image::FillCircle(float cx, float cy, float r, const Color& c) {
  FillShape(
      cx - r, cy - r, cx + r, cy + r, [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; }, c);
}

void Image::FillRect(float x0, float y0, float x1, float y1, const Color& c) { FillRoundRect(x0, y0, x1, y1, 0, c); }

void Image::FillRoundRect(float x0, float y0, float x1, float y1, float radius, const Color& c) {
  FillShape(
      x0, y0, x1, y1, [=](float x, float y) { return SdRoundRect(x, y, x0, y0, x1, y1, radius); }, c);
}

void Image::FillPolygon(const std::vector<float>& xy, const Color& c) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (size_t i = 0; i + 1 < xy.size(); i += 2) {
    x0 = std::min(x0, xy[i]);
    x1 = std::max(x1, xy[i]);
    y0 = std::min(y0, xy[i + 1]);
    y1 = std::max(y1, xy[i + 1]);
  }
  FillShape(
      x0, y0, x1, y1, [&xy](float x, float y) { return SdPolygon(x, y, xy); }, c);
}

void Image::DrawLine(float x0, float y0, float x1, float y1, float width, const Color& c) {
  float hw = width * 0.5f;
  FillShape(
      std::min(x0, x1) - hw, std::min(y0, y1) - hw, std::max(x0, x1) + hw, std::max(y0, y1) + hw,
      [=](float x, float y) { return SdSegment(x, y, x0, y0, x1, y1) - hw; }, c);
}

void Image::Draw(const Image& src, int x, int y) {
  for (int j = 0; j < src.h_; ++j)
    for (int i = 0; i < src.w_; ++i) Blend(x + i, y + j, src.At(i, j));
}

void Image::ClearBorder(int thickness) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      if (x < thickness || y < thickness || x >= w_ - thickness || y >= h_ - thickness) At(x, y).a = 0;
}

float SdRoundRect(float x, float y, float x0, float y0, float x1, float y1, float radius) {
  float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
  float dx = std::fabs(x - cx) - hx, dy = std::fabs(y - cy) - hy;
  float outside = std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f));
  return outside + std::min(std::max(dx, dy), 0.0f) - radius;
}

float SdSegment(float x, float y, float x0, float y0, float x1, float y1) {
  float vx = x1 - x0, vy = y1 - y0, wx = x - x0, wy = y - y0;
  float len2 = vx * vx + vy * vy;
  float t = len2 > 0 ? Clamp01((wx * vx + wy * vy) / len2) : 0;
  return std::hypot(wx - vx * t, wy - vy * t);
}

float SdPolygon(float x, float y, const std::vector<float>& xy) {
  size_t n = xy.size() / 2;
  float d = 1e9f;
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
    d = std::min(d, SdSegment(x, y, xi, yi, xj, yj));
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside ? -d : d;
}

static uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

Bytes EncodeTga(const Image& img) {
  int w = img.Width(), h = img.Height();
  Bytes out(18 + static_cast<size_t>(w) * h * 4);
  out[2] = 2;
  out[12] = w & 255;
  out[13] = (w >> 8) & 255;
  out[14] = h & 255;
  out[15] = (h >> 8) & 255;
  out[16] = 32;
  out[17] = 0x28;  // 8 alpha bits, top-left origin
  size_t o = 18;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Color& c = img.At(x, y);
      uint8_t a = ToByte(c.a);
      out[o++] = a ? ToByte(c.b) : 0;
      out[o++] = a ? ToByte(c.g) : 0;
      out[o++] = a ? ToByte(c.r) : 0;
      out[o++] = a;
    }
  return out;
}

static void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 255;
}

Bytes EncodeBmp24(const Image& img) {
  int w = img.Width(), h = img.Height();
  size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t(3);
  size_t size = 54 + stride * h;
  Bytes out(size, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, static_cast<uint32_t>(size));
  Put32(out, 10, 54);
  Put32(out, 14, 40);
  Put32(out, 18, static_cast<uint32_t>(w));
  Put32(out, 22, static_cast<uint32_t>(h));
  out[26] = 1;
  out[28] = 24;
  Put32(out, 34, static_cast<uint32_t>(stride * h));
  for (int y = 0; y < h; ++y) {
    size_t row = 54 + stride * (h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const Color& c = img.At(x, y);
      out[row + x * 3 + 0] = ToByte(c.b * c.a);
      out[row + x * 3 + 1] = ToByte(c.g * c.a);
      out[row + x * 3 + 2] = ToByte(c.r * c.a);
    }
  }
  return out;
}

}  // namespace datagen

// Billboard animations (muzzle flash, ricochet, juice splat), the pip, the crosshair and the smoke puff.
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/datagen/pictures.h"

namespace datagen {
namespace {

constexpr float kPi = 3.14159265f;

std::string Numbered(const char* prefix, int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%04d", prefix, n);
  return buf;
}

// Additive-looking glow: colour ramps from white at the centre to the rim colour.
Color GlowColor(float heat, const Color& rim) {
  Color c = Mix(rim, Hex(0xFFFFF0), Clamp01(heat * 1.3f - 0.2f));
  c.a = Clamp01(heat);
  return c;
}

// Muzzle and throw flash: a star of rays around a hot core, radially symmetric.
Image Flash(int frame) {
  const int N = 128;
  const float t = frame / 22.0f * 0.9f;  // the last frame still shows a faint glow
  const float grow = Smooth(0.0f, 0.12f, t), fade = 1 - Smooth(0.1f, 1.0f, t);
  Image img(N, N);
  const float c = N / 2.0f;
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float dx = x + 0.5f - c, dy = y + 0.5f - c;
      float r = std::hypot(dx, dy) / c;
      float a = std::atan2(dy, dx);
      float rays = std::pow(std::fabs(std::cos(a * 4 + frame * 0.0f)), 12.0f) * 0.8f +
                   std::pow(std::fabs(std::cos(a * 4 + kPi / 4)), 30.0f) * 0.5f;
      float reach = 0.25f + 0.55f * grow;
      float core = Clamp01(1 - r / (0.24f * (0.6f + 0.4f * grow)));
      float halo = Clamp01(1 - r / reach) * 0.55f;
      float ray = Clamp01(1 - r / (reach * 1.15f)) * rays;
      float heat = (core * 1.4f + halo + ray) * fade;
      heat *= Smooth(0.98f, 0.85f, r);
      if (heat > 0.01f) img.At(x, y) = GlowColor(heat, Hex(0xFF9A20));
    }
  img.ClearBorder(2);
  return img;
}

// Ricochet: sparks flying out of a small hot core, then a dust puff.
Image Ricochet(int frame) {
  const int N = 64;
  const float t = frame / 12.0f * 0.9f;  // the last frame still shows the settling dust
  Image img(N, N);
  const float c = N / 2.0f;
  // Dust puff, growing and fading.
  float dustR = 6 + 18 * t, dustA = 0.55f * Smooth(0.0f, 0.2f, t) * (1 - Smooth(0.5f, 1.0f, t));
  img.FillShape(
      0, 0, N, N, [=](float x, float y) { return std::hypot(x - c, y - c + 6 * t) - dustR; },
      [=](float x, float y) {
        float n = Fbm(x / 6, y / 6, 301, 3);
        float r = std::hypot(x - c, y - c + 6 * t) / dustR;
        Color d = Mix(Hex(0xB8A078), Hex(0x8A7658), n);
        d.a = dustA * Clamp01(1.2f - r) * (0.6f + 0.6f * n);
        return d;
      });
  // Sparks.
  for (int i = 0; i < 12; ++i) {
    float a = Hash2(i, 0, 303) * 2 * kPi;
    float speed = 0.5f + 0.5f * Hash2(i, 1, 303);
    float d0 = 2 + 26 * speed * t, d1 = d0 + 6 * speed * (1 - t);
    float life = Clamp01(1 - t / (0.5f + 0.5f * Hash2(i, 2, 303)));
    if (life <= 0) continue;
    img.DrawLine(c + std::cos(a) * d0, c + std::sin(a) * d0 + 8 * t * t, c + std::cos(a) * d1,
                 c + std::sin(a) * d1 + 8 * t * t, 1.6f, Hex(0xFFE080, life));
  }
  float core = Clamp01(1 - t * 3);
  if (core > 0) img.FillCircle(c, c, 5 * core + 1, Hex(0xFFFFE0, core));
  img.ClearBorder(2);
  return img;
}

// Lemon-juice splat: a bright burst, flying droplets and a drifting mist.
Image Splat(int frame) {
  const int N = 128;
  const float t = (frame - 1) / 44.0f * 0.92f;  // the last frame still shows a trace of mist
  Image img(N, N);
  const float c = N / 2.0f;
  // Mist.
  float mistR = 14 + 40 * Smooth(0.0f, 0.7f, t), mistA = 0.6f * (1 - Smooth(0.3f, 1.0f, t));
  img.FillShape(
      0, 0, N, N, [=](float x, float y) { return std::hypot(x - c, y - c) - mistR; },
      [=](float x, float y) {
        float n = Fbm(x / 10 + t * 2, y / 10, 311, 4);
        float r = std::hypot(x - c, y - c) / mistR;
        Color m = Mix(Hex(0xF8F0A0), Hex(0xD8E060), n);
        m.a = mistA * Clamp01(1.1f - r) * (0.5f + 0.8f * n);
        return m;
      });
  // Burst.
  float burst = 1 - Smooth(0.0f, 0.25f, t);
  if (burst > 0) {
    float br = 10 + 30 * Smooth(0.0f, 0.15f, t);
    img.FillShape(
        0, 0, N, N,
        [=](float x, float y) {
          float a = std::atan2(y - c, x - c);
          float wob = 1 + 0.25f * std::sin(a * 7) + 0.1f * std::sin(a * 13);
          return std::hypot(x - c, y - c) - br * wob;
        },
        [=](float x, float y) {
          float r = std::hypot(x - c, y - c) / br;
          Color col = Mix(Hex(0xFFFFE8), Hex(0xFFD820), Clamp01(r));
          col.a = burst;
          return col;
        });
  }
  // Droplets on ballistic paths (screen y grows downward).
  for (int i = 0; i < 26; ++i) {
    float a = Hash2(i, 0, 313) * 2 * kPi;
    float speed = 20 + 40 * Hash2(i, 1, 313);
    float life = Clamp01(1 - t / (0.6f + 0.4f * Hash2(i, 2, 313)));
    if (life <= 0) continue;
    float px = c + std::cos(a) * speed * t * 1.2f, py = c + std::sin(a) * speed * t * 1.2f + 40 * t * t;
    float r = (1.8f + 2.5f * Hash2(i, 3, 313)) * (0.5f + 0.5f * life);
    if (std::hypot(px - c, py - c) > c - r - 3) continue;
    img.FillCircle(px, py, r, Hex(0xF0D000, life));
    img.FillCircle(px - r * 0.3f, py - r * 0.3f, r * 0.45f, Hex(0xFFFFD0, life));
  }
  img.ClearBorder(2);
  return img;
}

Image Pip() {
  const int N = 64;
  Image img(N, N);
  img.Fill([](float x, float y) {
    float r = std::hypot(x - 32, y - 32) / 30;
    float heat = Clamp01(1 - r);
    heat = heat * heat * 1.2f + Clamp01(1 - r * 3) * 0.8f;
    Color c = Mix(Hex(0x7FD010), Hex(0xFFFFA0), Clamp01(heat - 0.3f));
    c.a = Clamp01(heat) * Smooth(1.0f, 0.9f, r);
    return c;
  });
  img.ClearBorder(2);
  return img;
}

Image Crosshair() {
  const int N = 64;
  Image img(N, N);
  auto ring = [](float x, float y) { return std::fabs(std::hypot(x - 32, y - 32) - 22) - 2.2f; };
  img.FillShape(
      0, 0, N, N, [&](float x, float y) { return ring(x, y) - 1.5f; }, Hex(0x000000, 0.7f));
  img.FillShape(0, 0, N, N, ring, Hex(0x80FF60));
  for (int k = 0; k < 4; ++k) {
    float a = k * kPi / 2, ca = std::cos(a), sa = std::sin(a);
    img.DrawLine(32 + ca * 14, 32 + sa * 14, 32 + ca * 27, 32 + sa * 27, 3.5f, Hex(0x000000, 0.7f));
    img.DrawLine(32 + ca * 15, 32 + sa * 15, 32 + ca * 26, 32 + sa * 26, 2, Hex(0x80FF60));
  }
  img.FillCircle(32, 32, 3.5f, Hex(0x000000, 0.7f));
  img.FillCircle(32, 32, 2.2f, Hex(0xFF4030));
  img.ClearBorder(2);
  return img;
}

Image Smoke() {
  const int N = 64;
  Image img(N, N, Hex(0x000000));
  img.Fill([](float x, float y) {
    float r = std::hypot(x - 32, y - 32) / 28;
    float n = Fbm(x / 9, y / 9, 321, 4);
    float v = Clamp01(1 - r) * (0.55f + 0.6f * n);
    v = Clamp01(v * 1.1f) * Smooth(1.0f, 0.8f, r);
    return Color{v * 0.92f, v * 0.92f, v * 0.9f, 1};
  });
  return img;
}

}  // namespace

void AddEffectPictures(FileSet& out) {
  for (int i = 0; i <= 22; ++i) out.Add("Textures/" + Numbered("p", i) + ".tga", EncodeTga(Flash(i)));
  for (int i = 0; i <= 12; ++i) out.Add("Textures/" + Numbered("f", i) + ".tga", EncodeTga(Ricochet(i)));
  for (int i = 1; i <= 45; ++i) out.Add("Textures/sprite/" + Numbered("a", i) + ".tga", EncodeTga(Splat(i)));
  out.Add("Textures/pulia.tga", EncodeTga(Pip()));
  out.Add("Textures/pricel.tga", EncodeTga(Crosshair()));
  out.Add("Textures/smoke.bmp", EncodeBmp24(Smoke()));
}

}  // namespace datagen

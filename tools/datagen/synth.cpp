// Filter design and the final scaling of synthesised samples.
#include "tools/datagen/synth.h"

#include <algorithm>

namespace datagen {
namespace {

constexpr float kTwoPi = 6.28318530718f;

Biquad Make(float b0, float b1, float b2, float a0, float a1, float a2) {
  return Biquad(b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0);
}

}  // namespace

Biquad Biquad::LowPass(float rate, float f, float q) {
  float w = kTwoPi * std::min(f, rate * 0.45f) / rate, c = std::cos(w), a = std::sin(w) / (2 * q);
  return Make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + a, -2 * c, 1 - a);
}

Biquad Biquad::HighPass(float rate, float f, float q) {
  float w = kTwoPi * std::min(f, rate * 0.45f) / rate, c = std::cos(w), a = std::sin(w) / (2 * q);
  return Make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + a, -2 * c, 1 - a);
}

Biquad Biquad::BandPass(float rate, float f, float q) {
  float w = kTwoPi * std::min(f, rate * 0.45f) / rate, c = std::cos(w), a = std::sin(w) / (2 * q);
  return Make(a, 0, -a, 1 + a, -2 * c, 1 - a);
}

std::vector<int16_t> Finish(std::vector<float> s, float rate, float peak, float fadeSeconds) {
  float maxAbs = 0;
  for (float v : s) maxAbs = std::max(maxAbs, std::fabs(v));
  float gain = maxAbs > 0 ? peak / maxAbs : 0;
  size_t fade = std::max<size_t>(2, static_cast<size_t>(fadeSeconds * rate));
  std::vector<int16_t> out(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    float g = gain;
    if (i < fade) g *= static_cast<float>(i) / fade;
    if (s.size() - 1 - i < fade) g *= static_cast<float>(s.size() - 1 - i) / fade;
    out[i] = static_cast<int16_t>(std::lround(std::clamp(s[i] * g, -1.0f, 1.0f) * 32767));
  }
  return out;
}

}  // namespace datagen

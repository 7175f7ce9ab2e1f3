// Filter design and the final scaling of synthesised samples.
#include "tools/datagen/synth.h"

#include <algorithm>
#include <deque>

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

std::vector<float> LimiterGain(const std::vector<float>& level, float threshold, int hold, float releaseFrames,
                               bool circular) {
  const long n = static_cast<long>(level.size());
  if (n == 0) return {};
  auto at = [&](long i) { return circular ? ((i % n) + n) % n : std::clamp(i, 0L, n - 1); };
  std::vector<float> need(level.size());
  for (long i = 0; i < n; ++i) need[i] = level[i] > threshold ? threshold / level[i] : 1.0f;
  // The least need within hold frames either side (a sliding minimum), so the gain is down before each peak.
  std::vector<float> held(level.size());
  std::deque<long> window;  // indices into the run from -hold, their needs increasing
  for (long j = -hold; j < n + hold; ++j) {
    while (!window.empty() && need[at(window.back())] >= need[at(j)]) window.pop_back();
    window.push_back(j);
    const long i = j - hold;
    if (i < 0) continue;
    while (window.front() < i - hold) window.pop_front();
    held[i] = need[at(window.front())];
  }
  // Recovery towards 1, never above what is held; a loop takes a second lap so that its start follows its end.
  const float recover = 1.0f - std::exp(-1.0f / releaseFrames);
  std::vector<float> released(level.size());
  float g = 1.0f;
  for (int lap = 0; lap < (circular ? 2 : 1); ++lap)
    for (long i = 0; i < n; ++i) released[i] = g = std::min(held[i], g + (1.0f - g) * recover);
  // A moving average over the same span smooths the fall. Every value it takes lies within hold frames of i, so
  // it is held at or below need[i]: the limit holds exactly.
  std::vector<double> sum(static_cast<size_t>(n + 2 * hold + 1), 0.0);
  for (long j = -hold; j < n + hold; ++j) sum[j + hold + 1] = sum[j + hold] + released[at(j)];
  std::vector<float> gain(level.size());
  for (long i = 0; i < n; ++i) {
    const long lo = circular ? i - hold : std::max(0L, i - hold), hi = circular ? i + hold : std::min(n - 1, i + hold);
    gain[i] = std::min(need[i], static_cast<float>((sum[hi + hold + 1] - sum[lo + hold]) / (hi - lo + 1)));
  }
  return gain;
}

std::vector<float> LimitPeaks(std::vector<float> s, float rate, float depthDb) {
  std::vector<float> level(s.size());
  float peak = 0;
  for (size_t i = 0; i < s.size(); ++i) peak = std::max(peak, level[i] = std::fabs(s[i]));
  const std::vector<float> gain = LimiterGain(level, peak * std::pow(10.0f, -depthDb / 20.0f),
                                              static_cast<int>(0.0015f * rate), 0.010f * rate, false);
  for (size_t i = 0; i < s.size(); ++i) s[i] *= gain[i];
  return s;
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

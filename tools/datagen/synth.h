// Small sound-synthesis helpers: a seeded noise source, biquad filters, envelopes and 16-bit conversion.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace datagen {

class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed * 2654435761ull + 0x9E3779B97F4A7C15ull) {}
  uint64_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 7;
    s_ ^= s_ << 17;
    return s_;
  }
  // Uniform in [-1, 1).
  float Noise() { return static_cast<float>((Next() >> 11) * (1.0 / 4503599627370496.0)) - 1.0f; }

 private:
  uint64_t s_;
};

// An RBJ biquad; frequencies in Hz.
class Biquad {
 public:
  Biquad() = default;
  Biquad(float b0, float b1, float b2, float a1, float a2) : b0_(b0), b1_(b1), b2_(b2), a1_(a1), a2_(a2) {}
  static Biquad LowPass(float rate, float f, float q = 0.707f);
  static Biquad HighPass(float rate, float f, float q = 0.707f);
  static Biquad BandPass(float rate, float f, float q);
  float Run(float x) {
    float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }
  // Changes the coefficients and keeps the state (for sweeps).
  void Retune(const Biquad& other) {
    b0_ = other.b0_, b1_ = other.b1_, b2_ = other.b2_, a1_ = other.a1_, a2_ = other.a2_;
  }

 private:
  float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Linear attack, exponential decay with time constant tau (seconds).
inline float AttackDecay(float t, float attack, float tau) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}

// A look-ahead peak limiter for sounds made offline: the gain per frame that keeps level[i] * gain[i] at or below
// threshold, taking `hold` frames to fall before a peak and recovering with the time constant releaseFrames, never
// stepping. With circular the frames are a loop (the gain runs on across the end into the start). Levels are the
// absolute values of a mono sound, or the larger of a frame's channels.
std::vector<float> LimiterGain(const std::vector<float>& level, float threshold, int hold, float releaseFrames,
                               bool circular);
// Lowers a sound's peaks by depthDb with LimiterGain (1.5-ms fall, 10-ms recovery): what is left of the peaks can
// then be set lower (Finish) while the sound keeps most of its loudness.
std::vector<float> LimitPeaks(std::vector<float> s, float rate, float depthDb);

// Scales to the peak, applies fades of fadeSeconds at both ends (exactly 0 at the first and last sample),
// and converts to 16-bit.
std::vector<int16_t> Finish(std::vector<float> s, float rate, float peak, float fadeSeconds = 0.004f);

}  // namespace datagen

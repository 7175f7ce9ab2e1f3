// The game's samples, synthesised, and the "hdr"/"rus" archive that holds them.
#include "tools/datagen/sounds.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tools/datagen/synth.h"

namespace datagen {
namespace {

constexpr float kRate = 22050;
constexpr float kTwoPi = 6.28318530718f;
constexpr float kPeak = 0.85f;  // about -1.4 dBFS

std::vector<float> Buffer(float seconds) { return std::vector<float>(static_cast<size_t>(seconds * kRate), 0.0f); }
float T(size_t i) { return i / kRate; }

std::vector<float> GunShot() {
  auto s = Buffer(0.36f);
  Rng rng(11);
  Biquad hp = Biquad::HighPass(kRate, 900), lp = Biquad::LowPass(kRate, 5000), tailLp = Biquad::LowPass(kRate, 1400);
  float phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = T(i);
    float n = rng.Noise();
    float crack = lp.Run(hp.Run(n)) * AttackDecay(t, 0.0008f, 0.018f) * 1.6f;
    float f = 45 + 110 * std::exp(-t / 0.02f);
    phase += kTwoPi * f / kRate;
    float thump = std::sin(phase) * AttackDecay(t, 0.001f, 0.05f) * 0.9f;
    float tail = tailLp.Run(n) * AttackDecay(t, 0.01f, 0.09f) * 0.5f;
    float click = std::sin(kTwoPi * 2300 * t) * AttackDecay(t - 0.045f, 0.0005f, 0.006f) * 0.25f;
    s[i] = crack + thump + tail + click;
  }
  return s;
}

// Steam chuffs over rail clatter: four chuffs per cycle, starting and ending in the trough between chuffs.
std::vector<float> Train() {
  const float period = 0.65f;
  const int chuffs = 4;
  auto s = Buffer(period * chuffs);
  Rng rng(21);
  Biquad bp = Biquad::BandPass(kRate, 700, 0.7f), hiss = Biquad::HighPass(kRate, 2500),
         rumbleLp = Biquad::LowPass(kRate, 180);
  for (size_t i = 0; i < s.size(); ++i) {
    float t = T(i);
    float local = std::fmod(t, period) - 0.08f;
    int k = static_cast<int>(t / period);
    float accent = (k % 2 == 0) ? 1.0f : 0.75f;
    float env = 0;
    if (local >= 0 && local < 0.5f) {
      float x = local / 0.5f;
      env = std::min(1.0f, local / 0.02f) * (1 - x) * (1 - x) * accent;
    }
    float n = rng.Noise();
    float chuff = bp.Run(n) * env * 1.4f + hiss.Run(n) * env * 0.25f;
    // Rail joints: a clickety-clack pair once per cycle, well inside it.
    float clack = 0;
    for (float at : {0.9f, 1.02f, 2.2f, 2.32f}) {
      float d = t - at;
      if (d >= 0 && d < 0.05f)
        clack += std::sin(kTwoPi * 1100 * d) * std::exp(-d / 0.008f) * 0.35f +
                 std::sin(kTwoPi * 260 * d) * std::exp(-d / 0.02f) * 0.3f;
    }
    float rumble = rumbleLp.Run(rng.Noise()) * (0.25f + 0.5f * env) * 0.8f;
    s[i] = chuff + clack + rumble;
  }
  return s;
}

// A distant propeller drone: whole cycles of every partial in 3 s, a slow swell lowest at the ends.
std::vector<float> Airplane() {
  auto s = Buffer(3.0f);
  Rng rng(31);
  std::vector<float> noise(s.size());
  for (float& v : noise) v = rng.Noise();
  // Filter the noise around the loop twice so its end joins its start.
  Biquad lp = Biquad::LowPass(kRate, 400);
  std::vector<float> rumble(s.size());
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < s.size(); ++i) {
      float y = lp.Run(noise[i]);
      if (pass) rumble[i] = y;
    }
  for (size_t i = 0; i < s.size(); ++i) {
    float t = T(i);
    float drone = 0;
    for (int h = 1; h <= 8; ++h) drone += std::sin(kTwoPi * 92.0f * h * t + h * 0.7f) / (h * 1.3f);
    float beat = 0.75f + 0.25f * std::sin(kTwoPi * 6.0f * t);  // propeller throb
    float swell = 0.6f - 0.4f * std::cos(kTwoPi * t / 3.0f);
    s[i] = (drone * beat * 0.6f + rumble[i] * 2.0f) * swell;
  }
  return s;
}

std::vector<float> MenuClick() {
  auto s = Buffer(0.08f);
  Rng rng(41);
  Biquad bp = Biquad::BandPass(kRate, 3000, 1.5f);
  for (size_t i = 0; i < s.size(); ++i) {
    float t = T(i);
    s[i] = std::sin(kTwoPi * 1750 * t) * AttackDecay(t, 0.0005f, 0.007f) * 0.7f +
           std::sin(kTwoPi * 820 * t) * AttackDecay(t, 0.0005f, 0.012f) * 0.6f +
           bp.Run(rng.Noise()) * AttackDecay(t, 0.0002f, 0.003f) * 1.5f;
  }
  return s;
}

// A sine whose frequency follows f(t), with vibrato, under an envelope.
void Glide(std::vector<float>& s, float start, float length, const std::function<float(float)>& freq,
           const std::function<float(float)>& env, float vibrato = 0, float gain = 1) {
  float phase = 0;
  for (size_t i = static_cast<size_t>(start * kRate); i < s.size() && T(i) < start + length; ++i) {
    float t = T(i) - start;
    float f = freq(t / length) * (1 + vibrato * std::sin(kTwoPi * 7 * t));
    phase += kTwoPi * f / kRate;
    s[i] += (std::sin(phase) + 0.25f * std::sin(2 * phase)) * env(t / length) * gain;
  }
}

std::vector<float> TargetUp() {
  auto s = Buffer(0.4f);
  Rng rng(51);
  for (size_t i = 0; i < s.size(); ++i) {
    float t = T(i);
    s[i] = std::sin(kTwoPi * (220 - 1500 * t) * t) * AttackDecay(t, 0.001f, 0.015f) * 0.8f +
           rng.Noise() * AttackDecay(t, 0.0003f, 0.004f) * 0.5f;
  }
  Glide(
      s, 0.05f, 0.33f, [](float x) { return 600 + 900 * x * x; },
      [](float x) { return std::min(1.0f, x * 10) * (1 - x); }, 0.03f, 0.6f);
  return s;
}

std::vector<float> Throw() {
  auto s = Buffer(0.3f);
  Rng rng(61);
  Biquad bp = Biquad::BandPass(kRate, 500, 2);
  for (size_t i = 0; i < s.size(); ++i) {
    float x = T(i) / 0.3f;
    bp.Retune(Biquad::BandPass(kRate, 400 + 1800 * std::sin(x * 3.14159f), 2.0f));
    float env = std::sin(x * 3.14159f);
    s[i] = bp.Run(rng.Noise()) * env * env;
  }
  return s;
}

std::vector<float> TargetDown() {
  auto s = Buffer(0.5f);
  Glide(
      s, 0.0f, 0.42f, [](float x) { return 1400 - 1100 * x; },
      [](float x) { return std::min(1.0f, x * 20) * (1 - 0.6f * x); }, 0.025f, 0.6f);
  for (size_t i = 0; i < s.size(); ++i) {
    float t = T(i) - 0.42f;
    if (t >= 0) s[i] += std::sin(kTwoPi * (160 - 600 * t) * t) * AttackDecay(t, 0.001f, 0.02f) * 0.8f;
  }
  return s;
}

std::vector<float> TargetHit() {
  auto s = Buffer(0.6f);
  Rng rng(71);
  Biquad lp = Biquad::LowPass(kRate, 1200), sq = Biquad::BandPass(kRate, 900, 3);
  for (size_t i = 0; i < s.size(); ++i) {
    float t = T(i);
    sq.Retune(Biquad::BandPass(kRate, 1500 * std::exp(-t / 0.08f) + 250, 3));
    float n = rng.Noise();
    s[i] = lp.Run(n) * AttackDecay(t, 0.001f, 0.03f) * 1.5f + sq.Run(n) * AttackDecay(t, 0.002f, 0.09f) * 2.0f;
  }
  Glide(
      s, 0.12f, 0.4f, [](float x) { return 900 + 500 * std::sin(x * 3.14159f) - 300 * x; },
      [](float x) { return std::min(1.0f, x * 8) * (1 - x); }, 0.04f, 0.45f);
  return s;
}

std::vector<float> PingBridge() {
  auto s = Buffer(0.4f);
  Rng rng(81);
  const float partials[] = {1.0f, 2.76f, 5.4f, 8.93f};
  const float gains[] = {1.0f, 0.6f, 0.35f, 0.2f};
  float phase[4] = {};
  for (size_t i = 0; i < s.size(); ++i) {
    float t = T(i);
    float sweep = 1 + 0.15f * std::exp(-t / 0.05f);
    float v = 0;
    for (int k = 0; k < 4; ++k) {
      phase[k] += kTwoPi * 1900 * partials[k] * sweep / kRate;
      v += std::sin(phase[k]) * gains[k] * std::exp(-t / (0.12f / (1 + k * 0.6f)));
    }
    s[i] = v + rng.Noise() * AttackDecay(t, 0.0003f, 0.003f) * 0.8f;
  }
  return s;
}

std::vector<float> PingSands() {
  auto s = Buffer(0.35f);
  Rng rng(91);
  Biquad hp = Biquad::HighPass(kRate, 3000), lp = Biquad::LowPass(kRate, 600);
  float phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = T(i);
    phase += kTwoPi * (60 + 80 * std::exp(-t / 0.03f)) / kRate;
    float n = rng.Noise();
    s[i] = std::sin(phase) * AttackDecay(t, 0.001f, 0.05f) + lp.Run(n) * AttackDecay(t, 0.001f, 0.03f) * 0.8f +
           hp.Run(n) * AttackDecay(t, 0.01f, 0.09f) * 0.5f;
  }
  return s;
}

void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 255);
}

}  // namespace

struct NamedSample {
  const char* name;
  std::vector<int16_t> pcm;
};

void AddSounds(FileSet& out) {
  // Levels. The effects play at full volume and add up in the mixer with the ride's own sounds and the music (at
  // its default volume, a third of full scale), so everything heard during a burst shares the headroom: the gun's
  // shots overlap two or three at a time, each bullet can strike the ground, a bridge, the train or a lemon a moment
  // after its shot, and the music may be at its loudest just then. Shot 0.40, ricochets 0.20, the splat 0.22 and
  // the music's 0.105 keep that worst case below -1 dBFS. The ride's own sounds (the train 0.32, the aircraft 0.16)
  // and a lemon's other sounds (0.22) come on top, rarely at their peaks together.
  // Most sounds lose their sharpest peaks to a limiter first, so that at the lower peaks they keep much of their
  // loudness (the shot all of it); what they lose brings the impacts and the lemons down to about the gun's level,
  // where before they drowned it. The splat and the bridge's ping, which ring on, are limited less, so that the
  // rings of a burst's impacts add up less.
  std::vector<NamedSample> samples = {
      {"shotpulemet", Finish(LimitPeaks(GunShot(), kRate, 15), kRate, 0.40f)},
      {"train", Finish(LimitPeaks(Train(), kRate, 15), kRate, 0.32f)},
      {"airplane", Finish(LimitPeaks(Airplane(), kRate, 8), kRate, 0.16f)},
      {"buttonmenu", Finish(MenuClick(), kRate, kPeak, 0.003f)},
      {"pes_limon", Finish(LimitPeaks(TargetUp(), kRate, 12), kRate, 0.22f)},
      {"shotlimon", Finish(LimitPeaks(Throw(), kRate, 12), kRate, 0.22f)},
      {"dis_limon", Finish(LimitPeaks(TargetDown(), kRate, 12), kRate, 0.22f)},
      {"limon", Finish(LimitPeaks(TargetHit(), kRate, 6), kRate, 0.22f)},
      {"pingbridge", Finish(LimitPeaks(PingBridge(), kRate, 6), kRate, 0.2f)},
      {"pingsands", Finish(LimitPeaks(PingSands(), kRate, 12), kRate, 0.2f)},
  };
  // "hdr": entry count, then a 64-byte name, one index each.
  Bytes hdr;
  Put32(hdr, static_cast<uint32_t>(samples.size()));
  for (size_t k = 0; k < samples.size(); ++k) {
    char name[64] = {};
    std::strncpy(name, samples[k].name, 63);
    hdr.insert(hdr.end(), name, name + 64);
    Put32(hdr, 1);
    Put32(hdr, static_cast<uint32_t>(k));
  }
  // "rus": count, N + 1 offsets, then each sample's rate, bits, a zero and its PCM.
  Bytes rus;
  Put32(rus, static_cast<uint32_t>(samples.size()));
  size_t offset = 4 + 4 * (samples.size() + 1);
  std::vector<uint32_t> offsets;
  for (auto& s : samples) {
    offsets.push_back(static_cast<uint32_t>(offset));
    offset += 12 + s.pcm.size() * 2;
  }
  offsets.push_back(static_cast<uint32_t>(offset));
  for (uint32_t o : offsets) Put32(rus, o);
  for (auto& s : samples) {
    Put32(rus, static_cast<uint32_t>(kRate));
    Put32(rus, 16);
    Put32(rus, 0);
    for (int16_t v : s.pcm) {
      rus.push_back(static_cast<uint8_t>(v & 255));
      rus.push_back(static_cast<uint8_t>((v >> 8) & 255));
    }
  }
  out.Add("hdr", std::move(hdr));
  out.Add("rus", std::move(rus));
}

}  // namespace datagen

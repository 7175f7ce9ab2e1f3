// The sample archive ("hdr" names, "rus" offsets and PCM) and the music's format and seamless loop.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>
#include <vorbis/vorbisfile.h>

#include "tests/tools/datagen/generated_data.h"
#include "tools/datagen/synth.h"

namespace datagen::test {
namespace {

// Reads a little-endian 32-bit value at the given byte offset.
uint32_t U32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// rate, bits and zero are the three 32-bit fields of the 12-byte header that precedes each
// sample's 16-bit PCM.
struct Sample {
  uint32_t rate, bits, zero;
  std::vector<int16_t> pcm;
};

// Reads both files the way the game does; fails the test on any inconsistency.
void ReadArchive(std::vector<std::pair<std::string, uint32_t>>& names, std::vector<Sample>& samples) {
  // hdr holds a count followed by one 72-byte entry per name: a 64-byte name field, a count that
  // must be 1, and that many sample indices.
  Bytes hdr = ReadData("hdr"), rus = ReadData("rus");
  ASSERT_GE(hdr.size(), 4u);
  uint32_t count = U32(hdr, 0);
  size_t at = 4;
  for (uint32_t k = 0; k < count; ++k) {
    ASSERT_LE(at + 68, hdr.size());
    const char* name = reinterpret_cast<const char*>(&hdr[at]);
    // A NUL byte must occur within the 64-byte name field.
    ASSERT_LT(strnlen(name, 64), 64u) << "name not terminated";
    uint32_t n = U32(hdr, at + 64);
    ASSERT_EQ(n, 1u);
    names.push_back({name, U32(hdr, at + 68)});
    at += 68 + 4 * n;
  }
  EXPECT_EQ(at, hdr.size()) << "trailing bytes in hdr";
  ASSERT_GE(rus.size(), 4u);
  // rus holds n, then n + 1 offsets. The first points just past the table and the last equals the
  // file size, so sample k spans offsets[k] to offsets[k+1].
  uint32_t n = U32(rus, 0);
  ASSERT_GE(rus.size(), 4 + 4 * (n + 1));
  std::vector<uint32_t> offsets;
  for (uint32_t k = 0; k <= n; ++k) offsets.push_back(U32(rus, 4 + 4 * k));
  EXPECT_EQ(offsets.back(), rus.size());
  EXPECT_EQ(offsets.front(), 4 + 4 * (n + 1));
  for (uint32_t k = 0; k < n; ++k) {
    // The strict comparison requires at least one byte of PCM after the header.
    ASSERT_LT(offsets[k] + 12, offsets[k + 1]) << "sample " << k;
    Sample s{U32(rus, offsets[k]), U32(rus, offsets[k] + 4), U32(rus, offsets[k] + 8), {}};
    size_t bytes = offsets[k + 1] - offsets[k] - 12;
    EXPECT_EQ(bytes % 2, 0u);
    s.pcm.resize(bytes / 2);
    std::memcpy(s.pcm.data(), &rus[offsets[k] + 12], bytes & ~size_t(1));
    samples.push_back(std::move(s));
  }
  // Every index read from hdr must refer to a sample that exists in rus.
  for (auto& [name, index] : names) EXPECT_LT(index, samples.size()) << name;
}

TEST(SampleArchive, HoldsEverySampleOnceInTheGamesFormat) {
  std::vector<std::pair<std::string, uint32_t>> names;
  std::vector<Sample> samples;
  ReadArchive(names, samples);
  std::set<std::string> seen;
  for (auto& [name, index] : names) {
    EXPECT_TRUE(seen.insert(name).second) << name << " twice";
    // No name may contain "_d".
    EXPECT_EQ(name.find("_d"), std::string::npos) << name;
  }
  const std::set<std::string> expected = {"shotpulemet", "train",     "airplane", "buttonmenu", "pes_limon",
                                          "shotlimon",   "dis_limon", "limon",    "pingbridge", "pingsands"};
  // The set must hold exactly these ten names, no more and no fewer.
  EXPECT_EQ(seen, expected);
  for (size_t k = 0; k < samples.size(); ++k) {
    SCOPED_TRACE(names[k].first);
    const Sample& s = samples[k];
    EXPECT_EQ(s.rate, 22050u);
    EXPECT_EQ(s.bits, 16u);
    EXPECT_EQ(s.zero, 0u);
    ASSERT_FALSE(s.pcm.empty());
    // Starts and ends at silence, peaks at -1 dBFS or lower.
    EXPECT_LE(std::abs(s.pcm.front()), 327);
    EXPECT_LE(std::abs(s.pcm.back()), 327);
    int peak = 0;
    for (int16_t v : s.pcm) peak = std::max(peak, std::abs(static_cast<int>(v)));
    // −1 dBFS is 32767 · 10^(−1/20) ≈ 29205.
    EXPECT_LE(peak, 29205);
    EXPECT_GT(peak, 3000) << "too quiet";
  }
}

TEST(SampleArchive, LoopedSamplesLastWholeCyclesAndStaySoftWhereTheyMust) {
  std::vector<std::pair<std::string, uint32_t>> names;
  std::vector<Sample> samples;
  ReadArchive(names, samples);
  for (auto& [name, index] : names) {
    const Sample& s = samples[index];
    float seconds = static_cast<float>(s.pcm.size()) / 22050;
    if (name == "train") {
      // At 22050 Hz, 2.4 to 3.0 seconds is 52920 to 66150 samples.
      EXPECT_GE(seconds, 2.4f);
      EXPECT_LE(seconds, 3.0f);
      // The ends sit in a trough: the first and last 20 ms are much quieter than the loudest 20 ms.
      auto rms = [&](size_t from) {
        double sum = 0;
        for (size_t i = from; i < from + 441; ++i) sum += double(s.pcm[i]) * s.pcm[i];
        return std::sqrt(sum / 441);
      };
      double loudest = 0;
      // The loudest level is taken over non-overlapping windows, skipping any partial window at
      // the end.
      for (size_t i = 0; i + 441 < s.pcm.size(); i += 441) loudest = std::max(loudest, rms(i));
      // The last window starts 442 from the end, so it stops one sample short of the final one.
      EXPECT_LT(rms(s.pcm.size() - 442), loudest * 0.35);
      EXPECT_LT(rms(0), loudest * 0.35);
    }
    if (name == "airplane") {
      double sum = 0;
      for (int16_t v : s.pcm) sum += double(v) * v;
      // This is the RMS level of the whole sample relative to full scale, and it must fall between
      // −26 and −16 dBFS.
      double dbfs = 20 * std::log10(std::sqrt(sum / s.pcm.size()) / 32768);
      EXPECT_LT(dbfs, -16);
      EXPECT_GT(dbfs, -26);
    }
  }
}

// The limiter that makes room for the mix: whatever the sound, its level times the gain never passes the threshold,
// the gain moves smoothly (no step a click would show), and a looped sound's gain runs on across its end.
TEST(Limiter, HoldsItsThresholdWithASmoothGainAlsoAroundALoop) {
  // The fixed seed makes the levels repeat from run to run. A level is quadrupled whenever a
  // second draw exceeds 0.95.
  Rng rng(7);
  std::vector<float> level(20000);
  for (float& v : level) v = std::fabs(rng.Noise()) * (rng.Noise() > 0.95f ? 4.0f : 1.0f);
  for (bool circular : {false, true}) {
    SCOPED_TRACE(circular ? "a loop" : "a one-shot sound");
    const std::vector<float> gain = LimiterGain(level, 0.5f, 33, 220, circular);
    ASSERT_EQ(gain.size(), level.size());
    float loudest = 0, largestStep = 0;
    for (size_t i = 0; i < level.size(); ++i) {
      loudest = std::max(loudest, level[i] * gain[i]);
      if (i > 0) largestStep = std::max(largestStep, std::fabs(gain[i] - gain[i - 1]));
      EXPECT_GT(gain[i], 0.0f);
      EXPECT_LE(gain[i], 1.0f);
    }
    EXPECT_LE(loudest, 0.5f);
    // The loudest limited level must stay within 10 % of the 0.5 threshold.
    EXPECT_GT(loudest, 0.45f) << "limited far more than asked";
    EXPECT_LT(largestStep, 0.03f);
    if (circular) EXPECT_LT(std::fabs(gain.front() - gain.back()), 0.03f) << "a step where the loop joins";
  }
}

TEST(Music, IsStereoVorbisOfTheRightLengthThatLoopsWithoutAClick) {
  std::string path = DataFolder() + "/music.ogg";
  OggVorbis_File vf;
  // ov_fopen returns 0 on success.
  ASSERT_EQ(ov_fopen(path.c_str(), &vf), 0);
  vorbis_info* vi = ov_info(&vf, -1);
  ASSERT_NE(vi, nullptr);
  EXPECT_EQ(vi->channels, 2);
  EXPECT_EQ(vi->rate, 44100);
  double seconds = ov_time_total(&vf, -1);
  EXPECT_GE(seconds, 90.0);
  EXPECT_LE(seconds, 150.0);
  std::vector<int16_t> pcm;
  char buf[8192];
  int section = 0;
  long n;
  // The arguments ask for little-endian, 2-byte, signed samples, which fill pcm interleaved as
  // left then right.
  while ((n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0) {
    size_t at = pcm.size();
    pcm.resize(at + n / 2);
    std::memcpy(&pcm[at], buf, n);
  }
  ov_clear(&vf);
  // At least three stereo frames are needed, so the first and last frames are distinct.
  ASSERT_GT(pcm.size(), 4u);
  int peak = 0;
  for (int16_t v : pcm) peak = std::max(peak, std::abs(static_cast<int>(v)));
  // 0.75 of full scale is about −2.5 dBFS.
  EXPECT_LE(peak, 32768 * 0.75) << "louder than -3 dBFS (with room for the codec)";
  EXPECT_GT(peak, 32768 * 0.3);
  // The last frame runs into the first one without a click: a jump below 1 % of full scale.
  for (int ch = 0; ch < 2; ++ch) {
    // pcm[0] and pcm[1] are the first frame's left and right samples. The last two entries are the
    // last frame's.
    int last = pcm[pcm.size() - 2 + ch], first = pcm[ch];
    // 328 is 1 % of 32768.
    EXPECT_LT(std::abs(first - last), 328) << "channel " << ch;
  }
}

}  // namespace
}  // namespace datagen::test

// Every sample of the generated archive, loaded and played by name through the sound facade and mixed by the test pump.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/dsound/audio_device.h"
#include "platform/dsound/dsound.h"
#include "services/ini_settings.h"
#include "services/sound/ogg_stream.h"
#include "services/sound/sample_archive.h"
#include "services/sound/sound_facade.h"
#include "services/sound/ysound.h"
#include "tests/support/data_folder.h"
#include "tests/support/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Every sample the game plays by name.
const std::set<std::string> kGameSamples = {"shotpulemet", "train",     "airplane", "buttonmenu", "pes_limon",
                                            "shotlimon",   "dis_limon", "limon",    "pingbridge", "pingsands"};

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t U32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// The names of the index, in file order; fails the test when an entry runs past the file.
std::vector<std::string> IndexNames(const Bytes& hdr) {
  std::vector<std::string> names;
  if (hdr.size() < 4) {
    ADD_FAILURE() << "hdr is shorter than its entry count";
    return names;
  }
  size_t at = 4;
  for (uint32_t k = 0, count = U32(hdr, 0); k < count; ++k) {
    if (at + 68 > hdr.size()) {
      ADD_FAILURE() << "hdr entry " << k << " runs past the file";
      break;
    }
    names.emplace_back(reinterpret_cast<const char*>(&hdr[at]), strnlen(reinterpret_cast<const char*>(&hdr[at]), 64));
    at += 68 + 4 * static_cast<size_t>(U32(hdr, at + 64));
  }
  return names;
}

// The keys of the ten voices the game plays one sample on: the name, its copy "_d1", then "_d" followed by the
// characters 1 to 8 (the bytes 0x01 to 0x08, not the digits).
std::vector<std::string> TenVoices(const std::string& name) {
  std::vector<std::string> keys = {name, name + "_d1"};
  for (char copy = 1; copy <= 8; ++copy) keys.push_back(name + "_d" + copy);
  return keys;
}

// The loudest sample of the music, decoded through the game's Ogg stream (0 to 1 of full scale); -1 when it cannot
// be opened.
double MusicPeak(const std::string& path) {
  YOggStream stream;
  if (!stream.Open(path.c_str())) return -1;
  std::vector<uint8_t> piece(44100 * 2);
  int peak = 0;
  for (int got; (got = stream.Read(piece.data(), static_cast<uint32_t>(piece.size()))) > 0;)
    for (int i = 0; i + 1 < got; i += 2) {
      int16_t v;
      std::memcpy(&v, &piece[i], 2);
      peak = std::max(peak, std::abs(int(v)));
    }
  return peak / 32768.0;
}

// Device frames (44 100 Hz) the archive's sample of that key lasts, found with the game's own archive reader; -1
// when the key is not in the archive or its sample cannot be read.
long ExpectedDeviceFrames(const Bytes& hdr, const Bytes& rus, const std::string& name) {
  ArchiveEntry entry;
  if (FindArchiveEntry(hdr.data(), hdr.size(), ArchiveKeyOf(name), &entry) != IndexLookup::kFound) return -1;
  const ArchiveReader read = [&rus](uint64_t offset, void* destination, uint32_t count) {
    if (offset + count > rus.size()) return false;
    std::memcpy(destination, &rus[offset], count);
    return true;
  };
  ArchiveSample sample;
  std::string problem;
  if (!LocateArchiveSample(read, rus.size(), entry.firstSample, &sample, &problem)) return -1;
  const double seconds = double(sample.dataBytes) / (sample.bits / 8) / sample.rate;
  return std::lround(seconds * platform::audio::kDeviceRate);
}

class ArchiveSamples : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = test_support::DataFolder();
    if (data_.empty()) GTEST_SKIP() << test_support::kNoDataMessage;
    // A settings file of the test's own whose path points at the folder's archive, so a player's changed
    // options cannot change what is checked.
    scratch_ = std::make_unique<test_support::TempFolder>("korvash-datacheck");
    const std::string settings = *scratch_ / "korvash.ini";
    std::ofstream(settings, std::ios::binary) << "[Sound]\r\npath=" << data_ << "/\r\nchannel=16\r\nmusic=\r\n";
    ASSERT_TRUE(IniSetFile(settings.c_str()));
    SoundInit();
    ASSERT_TRUE(YSound::Instance().IsOpen()) << "no sound device on SDL's dummy driver";
    ASSERT_EQ(SoundHasError(), 0) << "the facade could not open " << data_ << "/hdr and rus";
    Pump(0);  // from here on only the test pump advances the mixer
  }
  void TearDown() override {
    SoundResetForTest();
    scratch_.reset();
  }

  static std::vector<float> Pump(int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    platform::audio::PumpForTest(frames, out.data());
    return out;
  }

  // Plays the name from silence until it ends (at most `limit` device frames); its output, left and right.
  static std::vector<float> PlayToEnd(const std::string& name, long limit) {
    std::vector<float> all;
    if (SoundPlay(name.c_str(), 0, 0) != DS_OK) {
      ADD_FAILURE() << "SoundPlay failed";
      return all;
    }
    while (SoundIsPlaying(name.c_str()) && static_cast<long>(all.size() / 2) < limit) {
      const std::vector<float> part = Pump(441);
      all.insert(all.end(), part.begin(), part.end());
    }
    EXPECT_FALSE(SoundIsPlaying(name.c_str())) << "still playing after " << limit << " frames";
    return all;
  }

  std::string data_;
  std::unique_ptr<test_support::TempFolder> scratch_;
};

TEST_F(ArchiveSamples, EveryEntryAndEveryGameSamplePlaysByNameAndIsHeard) {
  const Bytes hdr = ReadAll(data_ + "/hdr"), rus = ReadAll(data_ + "/rus");
  const std::vector<std::string> names = IndexNames(hdr);
  for (const std::string& wanted : kGameSamples)
    EXPECT_EQ(std::count(names.begin(), names.end(), wanted), 1) << "\"" << wanted << "\" in hdr";

  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const long expected = ExpectedDeviceFrames(hdr, rus, name);
    ASSERT_GT(expected, 0) << "the game's archive reader cannot locate the sample";
    ASSERT_NE(SoundLoadArchiveSample(name.c_str()), 0);
    const std::vector<float> out = PlayToEnd(name, expected + 44100);
    // It lasts as long as the archive says (to one pump step) and is heard: the loudest 10 ms are well above
    // the noise floor, and nothing clips.
    const long played = static_cast<long>(out.size() / 2);
    EXPECT_GE(played, expected - 441);
    EXPECT_LE(played, expected + 441);
    double loudest = 0, peak = 0;
    for (size_t from = 0; from + 882 <= out.size(); from += 882) {
      double sum = 0;
      for (size_t i = from; i < from + 882; ++i) sum += double(out[i]) * out[i];
      loudest = std::max(loudest, std::sqrt(sum / 882));
    }
    for (float v : out) peak = std::max(peak, double(std::fabs(v)));
    EXPECT_GT(loudest, 0.02) << "silent or nearly so";
    EXPECT_LT(peak, 1.0) << "clips";
    // It starts and ends without a click, so a replay (the train and the aircraft loop that way) is seamless.
    ASSERT_GE(out.size(), 4u);
    EXPECT_LT(std::fabs(out[0]), 0.02f);
    EXPECT_LT(std::fabs(out[out.size() - 2]), 0.02f);
  }
}

TEST_F(ArchiveSamples, CopyKeysPlayTheirBaseSampleAsVoicesOfTheirOwn) {
  // The game plays overlapping shots and hits through copy keys of the base name.
  for (const char* base : {"shotpulemet", "limon"}) {
    SCOPED_TRACE(base);
    const std::string copy = std::string(base) + "_d\x01";
    ASSERT_NE(SoundLoadArchiveSample(base), 0);
    ASSERT_NE(SoundLoadArchiveSample(copy.c_str()), 0);
    ASSERT_EQ(SoundPlay(base, 0, 0), DS_OK);
    const std::vector<float> alone = Pump(2205);
    SoundStop(base);
    SoundRewind(base);
    ASSERT_EQ(SoundPlay(base, 0, 0), DS_OK);
    ASSERT_EQ(SoundPlay(copy.c_str(), 0, 0), DS_OK);
    EXPECT_TRUE(SoundIsPlaying(base));
    EXPECT_TRUE(SoundIsPlaying(copy.c_str()));
    const std::vector<float> both = Pump(2205);
    // The same sample twice in step: twice the output, wherever the sum stays clear of full scale.
    int compared = 0;
    for (size_t i = 0; i < alone.size(); ++i) {
      if (std::fabs(alone[i]) >= 0.45f) continue;
      ++compared;
      ASSERT_NEAR(both[i], 2 * alone[i], 0.005f) << "output sample " << i;
    }
    EXPECT_GT(compared, 2205);
    SoundStop(base);
    SoundStop(copy.c_str());
  }
}

// The loudest moment of firing. The gun fires bursts of two shots, 1000 and 3000 ticks into each burst of 4320,
// the burst clock running at 14 400 ticks a second, and a held button starts the next burst a 60-Hz frame after the
// last; each shot plays on the first of its ten voices that is free. Ten shots whose bullets all strike the ground,
// or all a bridge or the train, some time after their shot (bullets fly 305 units a second: up to about 0.35 s),
// one of them perhaps a lemon instead (a lemon falls to one bullet), are mixed by the platform's mixer at the
// effects' full volume, for every such delay. The music, at its default volume ("music_volume" 0.5, in
// DirectSound's hundredths of a decibel), may be at its loudest just then, so its loudest sample adds to the
// loudest sample of the burst. That sum stays at -1 dBFS or below: nothing clips. The burst must still sound like
// a machine gun: its loudest 0.4 s of shots stays at -18 dBFS RMS or above.
TEST_F(ArchiveSamples, ABurstOfFireWithItsImpactsAndTheMusicStaysBelowFullScale) {
  const double music = MusicPeak(data_ + "/music.ogg");
  ASSERT_GT(music, 0.0) << "music.ogg cannot be decoded";
  const double musicGain = std::pow(10.0, ConvertVolume(0.5f) / 2000.0);

  const int rate = platform::audio::kDeviceRate;
  std::vector<long> shotFrames;
  for (int burst = 0; burst < 5; ++burst)
    for (int tick : {1000, 3000}) shotFrames.push_back(std::lround((burst * (0.3 + 1.0 / 60) + tick / 14400.0) * rate));
  const std::vector<std::string> shots = TenVoices("shotpulemet");
  const std::string lemon = "limon";
  for (const std::string& key : shots) ASSERT_NE(SoundLoadArchiveSample(key.c_str()), 0) << key;
  ASSERT_NE(SoundLoadArchiveSample(lemon.c_str()), 0);

  // Plays the burst, with an impact of that kind after each shot (none for an empty kind) and the lemon's splat in
  // place of the impact of bullet `lemonAt` (none for -1); the loudest output sample and the loudest 0.4-s RMS.
  auto burst = [&](const std::string& impact, long delay, int lemonAt, double* loudest400ms) {
    std::vector<std::pair<long, std::string>> events;
    const std::vector<std::string> impacts = impact.empty() ? std::vector<std::string>() : TenVoices(impact);
    for (size_t k = 0; k < shotFrames.size(); ++k) {
      events.push_back({shotFrames[k], shots[k]});
      if (!impacts.empty()) events.push_back({shotFrames[k] + delay, static_cast<int>(k) == lemonAt ? lemon : impacts[k]});
    }
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<float> out;
    for (const auto& [frame, key] : events) {
      const std::vector<float> part = Pump(static_cast<int>(frame - static_cast<long>(out.size() / 2)));
      out.insert(out.end(), part.begin(), part.end());
      EXPECT_EQ(SoundPlay(key.c_str(), 0, 0), DS_OK) << key;
    }
    const std::vector<float> tail = Pump(rate);  // every voice has ended a second after the last start
    out.insert(out.end(), tail.begin(), tail.end());
    for (const auto& [frame, key] : events) {
      EXPECT_FALSE(SoundIsPlaying(key.c_str())) << key;
      SoundStop(key.c_str());
      SoundRewind(key.c_str());
    }
    double peak = 0;
    for (float v : out) peak = std::max(peak, double(std::fabs(v)));
    if (loudest400ms) {
      const size_t window = static_cast<size_t>(rate) * 2 * 2 / 5;
      double sum = 0, best = 0;
      for (size_t i = 0; i < out.size(); ++i) {
        sum += double(out[i]) * out[i];
        if (i >= window) sum -= double(out[i - window]) * out[i - window];
        best = std::max(best, sum);
      }
      *loudest400ms = 20 * std::log10(std::sqrt(best / window));
    }
    return peak;
  };

  double shotsLoudness = 0;
  double worst = burst("", 0, -1, &shotsLoudness);
  EXPECT_GE(shotsLoudness, -18.0) << "the gun is faint";
  std::string worstCase = "the shots alone";
  for (const char* impact : {"pingsands", "pingbridge"}) {
    for (const std::string& key : TenVoices(impact)) ASSERT_NE(SoundLoadArchiveSample(key.c_str()), 0) << key;
    for (long delay = rate / 100; delay <= rate * 35 / 100; delay += rate / 100)
      for (int lemonAt : {-1, 4, 5}) {
        const double peak = burst(impact, delay, lemonAt, nullptr);
        if (peak <= worst) continue;
        worst = peak;
        worstCase = std::string(impact) + " " + std::to_string(delay * 1000 / rate) + " ms" +
                    (lemonAt < 0 ? "" : ", a lemon hit by bullet " + std::to_string(lemonAt + 1));
      }
  }
  const double total = worst + music * musicGain;
  std::printf("burst peak %.3f (%s), shots' loudest 0.4 s %.1f dBFS RMS, music peak %.3f x %.3f: %.3f (%.1f dBFS)\n",
              worst, worstCase.c_str(), shotsLoudness, music, musicGain, total, 20 * std::log10(total));
  EXPECT_LE(total, std::pow(10.0, -1.0 / 20)) << "the worst burst (" << worstCase << ") with the music at its loudest";
}

}  // namespace

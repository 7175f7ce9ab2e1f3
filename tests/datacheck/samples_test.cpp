// Every sample of the generated archive, loaded and played by name through the sound facade and mixed by the test pump.
#include <gtest/gtest.h>
#include <unistd.h>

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

// Device frames (44 100 Hz) the archive's sample of that key lasts, found with the game's own archive reader.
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

}  // namespace

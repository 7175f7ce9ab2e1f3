// End to end through SDL's "disk" audio driver: the facade, started from a settings file, plays a sample and a voice
// copy, and WAV, raw PCM and Ogg music loop and stop; the recorded output holds them.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "services/ini_settings.h"
#include "services/sound/sound_facade.h"
#include "services/sound/sound_sources.h"
#include "services/sound/ysound.h"
#include "tests/services/test_support.h"

namespace {

using services_test::Bytes;
using services_test::ConstantPcm16;

// Waits, calling SoundUpdate as the game's loop does, until `done` holds or
// the bound passes.
template <typename Done>
void RunLoopUntil(Done done, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done() && std::chrono::steady_clock::now() < end) {
    SoundUpdate();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The recorded output: interleaved stereo float frames.
std::vector<float> ReadOutput(const std::string& path) {
  const Bytes raw = services_test::ReadFile(path);
  std::vector<float> samples(raw.size() / sizeof(float));
  std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
  return samples;
}

// Records the disk driver's output into `path` from the next time the
// device opens.
void RecordTo(const std::string& path) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
}

TEST(EndToEnd, ASampleAndAVoiceCopyOfItReachTheOutput) {
  services_test::ScratchDir dir;
  const std::string output = dir.path() + "/samples.raw";
  RecordTo(output);
  Bytes hdr, rus;
  services_test::MakeArchive({{"shot", 0, 1}}, {{22050, 16, ConstantPcm16(1, 2205, 9830)}}, &hdr, &rus);
  std::filesystem::create_directory("snd");
  services_test::WriteFile("snd/hdr", hdr);
  services_test::WriteFile("snd/rus", rus);
  services_test::WriteText("korvash.ini", "[Sound]\r\npath=snd\\\r\nchannel=4\r\n");
  ASSERT_TRUE(IniSetFile("korvash.ini"));

  SoundInit();
  ASSERT_TRUE(YSound::Instance().IsOpen());
  ASSERT_EQ(SoundHasError(), 0);
  SoundLoadSample("shot");
  SoundLoadSample("shot_d1");
  ASSERT_EQ(SoundPlay("shot", 0, 0), DS_OK);
  ASSERT_EQ(SoundPlay("shot_d1", 0, 0), DS_OK);
  RunLoopUntil([] { return !SoundIsPlaying("shot") && !SoundIsPlaying("shot_d1"); }, std::chrono::seconds(10));
  ASSERT_FALSE(SoundIsPlaying("shot"));
  RunLoopUntil([] { return false; }, std::chrono::milliseconds(50));
  // Releasing everything closes the device, which finishes the output file.
  SoundResetForTest();

  const std::vector<float> samples = ReadOutput(output);
  size_t both = 0, one = 0;
  for (size_t f = 0; f + 1 < samples.size(); f += 2) {
    const float left = samples[f], right = samples[f + 1];
    if (std::fabs(left - 0.6f) < 0.02f && std::fabs(right - 0.6f) < 0.02f) ++both;
    if (std::fabs(left - 0.3f) < 0.02f && std::fabs(right - 0.3f) < 0.02f) ++one;
  }
  // The sample lasts 4410 output frames; the copy overlaps it, so most of
  // that time both sound.
  EXPECT_GT(both, 2000u);
  EXPECT_GT(both + one / 2, 4000u);
}

struct MusicCase {
  const char* file;
  Bytes contents;
  int bytesPerSecond;  // of the ring the music plays from
  bool tone;           // a sine tone rather than a constant level
};

// 0.3 s of music: a constant +0.25 left and -0.25 right, or a tone.
Bytes ConstantStereo() {
  Bytes music;
  for (int i = 0; i < 6615; ++i) {
    services_test::PutU16(music, static_cast<uint16_t>(8192));
    services_test::PutU16(music, static_cast<uint16_t>(-8192));
  }
  return music;
}

TEST(EndToEnd, WavPcmAndOggMusicStreamLoopAndStop) {
  const MusicCase cases[] = {
      {"theme.wav", services_test::MakeWav(2, 16, 22050, ConstantStereo()), 22050 * 4, false},
      {"theme.pcm", ConstantStereo(), 22050 * 4, false},
      {"theme.ogg", services_test::MakeOggSine(2, 44100, 13230, 441.0f, 0.5f), 44100 * 4, true},
  };
  for (const MusicCase& c : cases) {
    SCOPED_TRACE(c.file);
    services_test::ScratchDir dir;
    const std::string output = dir.path() + "/music.raw";
    RecordTo(output);
    services_test::WriteFile(c.file, c.contents);
    services_test::WriteText("korvash.ini", std::string("[Sound]\r\nmusic=") + c.file + "\r\nmusic_volume=1\r\n");
    ASSERT_TRUE(IniSetFile("korvash.ini"));
    testing::internal::CaptureStderr();  // no archive here
    SoundInit();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(YSound::Instance().IsOpen());
    SoundPlayMusic();
    IDirectSoundBuffer* ring = YSound::Instance().channels[0].buffer;
    ASSERT_NE(ring, nullptr);
    // Until 1.2 s of music has played (four times the file), however slowly
    // the machine runs: the play cursor's steps are summed around the ring.
    DWORD last = 0, write = 0;
    uint64_t played = 0;
    const uint32_t size = static_cast<YStreamSource*>(YSound::Instance().channels[0].source)->bufferBytes;
    RunLoopUntil(
        [&] {
          DWORD now = 0;
          ring->GetCurrentPosition(&now, &write);
          played += (now + size - last) % size;
          last = now;
          return played >= static_cast<uint64_t>(c.bytesPerSecond) * 12 / 10;
        },
        std::chrono::seconds(30));
    SoundStopAll();
    RunLoopUntil([] { return false; }, std::chrono::milliseconds(100));
    SoundResetForTest();

    const std::vector<float> samples = ReadOutput(output);
    size_t musicFrames = 0;
    for (size_t f = 0; f + 1 < samples.size(); f += 2) {
      const float left = samples[f], right = samples[f + 1];
      if (c.tone ? std::fabs(left) > 0.2f && std::fabs(left - right) < 0.02f
                 : std::fabs(left - 0.25f) < 0.01f && std::fabs(right + 0.25f) < 0.01f)
        ++musicFrames;
    }
    // Over a second of the 0.3-s file: it looped (the tone is above 0.2 for
    // most of each period).
    EXPECT_GT(musicFrames, c.tone ? 30000u : 44100u) << samples.size() / 2;
    // After the stop the output is silent again.
    ASSERT_GE(samples.size(), 2u);
    EXPECT_EQ(samples[samples.size() - 2], 0.0f);
  }
}

}  // namespace

// End to end through SDL's "disk" audio driver: the facade, started from a settings file, plays a sample, a voice copy and looping music, and the recorded output holds them.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "services/ini_settings.h"
#include "services/sound/sound_facade.h"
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

TEST(EndToEnd, SamplesAVoiceCopyAndLoopingMusicReachTheOutput) {
  services_test::ScratchDir dir;
  const std::string output = dir.path() + "/output.raw";
  // Chosen here, before the audio device first opens in this process.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);

  Bytes hdr, rus;
  services_test::MakeArchive({{"shot", 0, 1}}, {{22050, 16, ConstantPcm16(1, 2205, 9830)}}, &hdr, &rus);
  std::filesystem::create_directory("snd");
  services_test::WriteFile("snd/hdr", hdr);
  services_test::WriteFile("snd/rus", rus);
  // 0.2 s of music: +0.25 left, -0.25 right.
  Bytes music;
  for (int i = 0; i < 4410; ++i) {
    services_test::PutU16(music, static_cast<uint16_t>(8192));
    services_test::PutU16(music, static_cast<uint16_t>(-8192));
  }
  services_test::WriteFile("theme.wav", services_test::MakeWav(2, 16, 22050, music));
  services_test::WriteText("korvash.ini",
                           "[Sound]\r\npath=snd\\\r\nchannel=4\r\nmusic=Theme.wav\r\nmusic_volume=1.0\r\n");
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

  SoundPlayMusic();
  ASSERT_NE(YSound::Instance().channels[0].buffer, nullptr);
  // Until the music has played 0.8 s (its ring is 16 s long, so the play
  // cursor does not wrap), however slowly the machine runs.
  RunLoopUntil(
      [] {
        DWORD play = 0, write = 0;
        YSound::Instance().channels[0].buffer->GetCurrentPosition(&play, &write);
        return play >= 22050 * 4 * 8 / 10;
      },
      std::chrono::seconds(20));
  SoundStopAll();
  RunLoopUntil([] { return false; }, std::chrono::milliseconds(100));
  // Releasing everything closes the device, which finishes the output file.
  SoundResetForTest();

  const Bytes raw = services_test::ReadFile(output);
  ASSERT_GT(raw.size(), 44100u * 8 / 2);  // at least half a second was recorded
  std::vector<float> samples(raw.size() / sizeof(float));
  std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
  size_t both = 0, one = 0, musicFrames = 0;
  for (size_t f = 0; f + 1 < samples.size(); f += 2) {
    const float left = samples[f], right = samples[f + 1];
    if (std::fabs(left - 0.6f) < 0.02f && std::fabs(right - 0.6f) < 0.02f) ++both;
    if (std::fabs(left - 0.3f) < 0.02f && std::fabs(right - 0.3f) < 0.02f) ++one;
    if (std::fabs(left - 0.25f) < 0.01f && std::fabs(right + 0.25f) < 0.01f) ++musicFrames;
  }
  // The sample lasts 4410 output frames; the copy overlaps it, so most of
  // that time both sound. The 0.2-s music looped for most of a second.
  EXPECT_GT(both, 2000u);
  EXPECT_GT(both + one / 2, 4000u);
  EXPECT_GT(musicFrames, 30000u);
  // After the stop the output is silent again.
  EXPECT_EQ(samples[samples.size() - 2], 0.0f);
}

}  // namespace

// The streaming sound: notification positions, a wave streamed in order by a waiting thread, silence at the end, loops.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "framework/sound_buffer_manager.h"
#include "platform/win32/synchronization.h"
#include "tests/framework/sound/sound_test_support.h"

namespace sound_test {
namespace {

using StreamingSoundTest = SoundTest;

// 44 100 Hz 16-bit stereo plays sample for sample on the 44 100 Hz device.
constexpr DWORD kBlock = 4096;
constexpr int kBlockFrames = kBlock / 4;

std::vector<int> Samples(size_t count) {
  std::vector<int> samples(count);
  for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int>((i * 37) % 20000) - 10000 + (i % 2 ? 1 : 0);
  return samples;
}

TEST_F(StreamingSoundTest, EventFiresAsTheLastByteOfEachBlockIsPlayed) {
  InitializeManager();
  WriteFile("long.wav", WaveBytes(Format(2, 16, 44100), Pcm16(Samples(40000))));
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  StreamingBufferedSound* sound = nullptr;
  ASSERT_EQ(manager_.CreateStreaming(&sound, "long.wav", 0, DS3DALG_DEFAULT, 4, kBlock, event), S_OK);
  ASSERT_EQ(sound->bufferSize, 4 * kBlock);
  ASSERT_EQ(sound->Play(0, DSBPLAY_LOOPING), S_OK);
  for (int k = 1; k <= 5; ++k) {
    Pump(kBlockFrames - 1);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "block " << k << " not yet played to its end";
    Pump(1);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "block " << k;
  }
  delete sound;
  CloseHandle(event);
}

TEST_F(StreamingSoundTest, WaveStreamedThroughNotificationsComesOutInOrder) {
  InitializeManager();
  // Five and a half blocks of stereo samples: more than the four-block ring.
  const std::vector<int> samples = Samples(static_cast<size_t>(kBlockFrames) * 2 * 11 / 2);
  WriteFile("music.wav", WaveBytes(Format(2, 16, 44100), Pcm16(samples)));
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  StreamingBufferedSound* sound = nullptr;
  ASSERT_EQ(manager_.CreateStreaming(&sound, "music.wav", 0, DS3DALG_DEFAULT, 4, kBlock, event), S_OK);

  // The waiting thread refills each block as its notification fires.
  std::atomic<int> handled{0};
  std::atomic<bool> quit{false};
  std::thread waiter([&] {
    while (WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0 && !quit) {
      EXPECT_EQ(sound->HandleNotification(FALSE), S_OK);
      ++handled;
    }
  });
  ASSERT_EQ(sound->Play(0, DSBPLAY_LOOPING), S_OK);
  std::vector<float> out;
  for (int block = 1; block <= 12 && sound->IsSoundPlaying(); ++block) {
    const std::vector<float> part = Pump(kBlockFrames);
    out.insert(out.end(), part.begin(), part.end());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (handled < block && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(handled.load(), block);
  }
  quit = true;
  SetEvent(event);
  waiter.join();

  EXPECT_FALSE(sound->IsSoundPlaying()) << "the sound stops once the whole wave has played";
  ASSERT_GE(out.size(), samples.size());
  for (size_t i = 0; i < samples.size(); ++i)
    ASSERT_EQ(static_cast<int>(std::lround(out[i] * 32768.0f)), samples[i]) << "sample " << i;
  for (size_t i = samples.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << "silence after the wave, " << i;
  // Stopped after the block in which the wave ended: six blocks played.
  EXPECT_EQ(out.size(), static_cast<size_t>(kBlockFrames) * 2 * 6);
  delete sound;
  CloseHandle(event);
}

TEST_F(StreamingSoundTest, LoopedStreamStartsTheWaveAgain) {
  InitializeManager();
  // One and a half blocks, looped in a two-block ring.
  const std::vector<int> samples = Samples(static_cast<size_t>(kBlockFrames) * 3);
  WriteFile("loop.wav", WaveBytes(Format(2, 16, 44100), Pcm16(samples)));
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  StreamingBufferedSound* sound = nullptr;
  ASSERT_EQ(manager_.CreateStreaming(&sound, "loop.wav", 0, DS3DALG_DEFAULT, 2, kBlock, event), S_OK);
  ASSERT_EQ(sound->Play(0, DSBPLAY_LOOPING), S_OK);
  std::vector<float> out;
  for (int block = 0; block < 6; ++block) {
    const std::vector<float> part = Pump(kBlockFrames);
    out.insert(out.end(), part.begin(), part.end());
    ASSERT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    ASSERT_EQ(sound->HandleNotification(TRUE), S_OK);
  }
  EXPECT_TRUE(sound->IsSoundPlaying());
  // The first two blocks are the buffer's first filling: the wave, then
  // silence. From the third block on the refills loop the wave seamlessly
  // from its start.
  const size_t blockSamples = static_cast<size_t>(kBlockFrames) * 2;
  for (size_t i = 0; i < samples.size(); ++i)
    ASSERT_EQ(static_cast<int>(std::lround(out[i] * 32768.0f)), samples[i]) << "sample " << i;
  for (size_t i = samples.size(); i < 2 * blockSamples; ++i) ASSERT_EQ(out[i], 0.0f) << i;
  for (size_t i = 2 * blockSamples; i < out.size(); ++i) {
    const size_t n = (i - 2 * blockSamples) % samples.size();
    ASSERT_EQ(static_cast<int>(std::lround(out[i] * 32768.0f)), samples[n]) << "sample " << i;
  }
  delete sound;
  CloseHandle(event);
}

TEST_F(StreamingSoundTest, LoopedWaveWithoutDataEndsInsteadOfSpinning) {
  InitializeManager();
  WriteFile("silent.wav", WaveBytes(Format(2, 16, 44100), {}));
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  StreamingBufferedSound* sound = nullptr;
  ASSERT_EQ(manager_.CreateStreaming(&sound, "silent.wav", 0, DS3DALG_DEFAULT, 4, kBlock, event), S_OK);
  ASSERT_EQ(sound->Play(0, DSBPLAY_LOOPING), S_OK);
  Pump(kBlockFrames);
  EXPECT_EQ(sound->HandleNotification(TRUE), S_OK);
  EXPECT_TRUE(sound->fillNextWithSilence);
  EXPECT_FALSE(sound->IsSoundPlaying());
  // Reset starts over: counters cleared, the buffer at its start.
  EXPECT_EQ(sound->Reset(), S_OK);
  EXPECT_FALSE(sound->fillNextWithSilence);
  EXPECT_EQ(sound->nextWriteOffset, 0u);
  delete sound;
  CloseHandle(event);
}

TEST_F(StreamingSoundTest, CreationRefusesMissingArguments) {
  StreamingBufferedSound* sound = nullptr;
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  EXPECT_EQ(manager_.CreateStreaming(&sound, "x.wav", 0, DS3DALG_DEFAULT, 4, kBlock, event), CO_E_NOTINITIALIZED);
  InitializeManager();
  EXPECT_EQ(manager_.CreateStreaming(&sound, "x.wav", 0, DS3DALG_DEFAULT, 4, kBlock, nullptr), E_INVALIDARG);
  EXPECT_EQ(manager_.CreateStreaming(&sound, nullptr, 0, DS3DALG_DEFAULT, 4, kBlock, event), E_INVALIDARG);
  // A file that is not there gives no format for the buffer.
  const size_t boxes = boxes_.size();
  EXPECT_EQ(manager_.CreateStreaming(&sound, "x.wav", 0, DS3DALG_DEFAULT, 4, kBlock, event), E_INVALIDARG);
  EXPECT_EQ(boxes_.size(), boxes) << "refused quietly";
  EXPECT_EQ(sound, nullptr);
  CloseHandle(event);
}

}  // namespace
}  // namespace sound_test

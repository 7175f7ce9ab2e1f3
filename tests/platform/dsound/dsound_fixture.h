// A DirectSound object on SDL's dummy driver, buffer helpers and the offline mixer for the DirectSound tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/dsound/audio_device.h"
#include "platform/dsound/dsound.h"

namespace dsound_test {

// Little-endian bytes of 16-bit samples.
std::vector<uint8_t> Pcm16(std::initializer_list<int> samples);
std::vector<uint8_t> Pcm16(const std::vector<int>& samples);

WAVEFORMATEX Format(int channels, int bits, int rate);

// Writes `data` at `offset` through Lock and Unlock.
void Write(IDirectSoundBuffer* buffer, DWORD offset, const std::vector<uint8_t>& data);

// Uses SDL's dummy driver unless SDL_AUDIODRIVER is already set.
void UseDummyDriverUnlessSet();

class DirectSoundTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A secondary buffer released by TearDown; fails the test when refused.
  IDirectSoundBuffer* Make(int channels, int bits, int rate, DWORD bytes, DWORD flags = 0);
  // Makes a buffer holding exactly `data`.
  IDirectSoundBuffer* MakeWith(int channels, int bits, int rate, const std::vector<uint8_t>& data, DWORD flags = 0);
  HRESULT TryCreate(const WAVEFORMATEX* format, DWORD bytes, DWORD flags);

  static DWORD PlayCursor(IDirectSoundBuffer* buffer);
  static DWORD Status(IDirectSoundBuffer* buffer);

  // Mixes `frames` stereo frames offline.
  static std::vector<float> Pump(int frames);

  IDirectSound* ds_ = nullptr;
  std::vector<IDirectSoundBuffer*> buffers_;
};

}  // namespace dsound_test

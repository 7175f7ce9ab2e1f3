// Wave files in a scratch folder, a DirectSound 8 device on the dummy driver, and captured error boxes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/sound_buffer_manager.h"
#include "platform/dsound/audio_device.h"
#include "platform/dsound/dsound.h"
#include "tests/support/temp_folder.h"

namespace sound_test {

WAVEFORMATEX Format(int channels, int bits, int rate);

// The bytes of a RIFF WAVE file: "fmt " (16 bytes for PCM), the chunks
// given as extra (whole chunks, placed before "data"), then "data".
std::vector<uint8_t> WaveBytes(const WAVEFORMATEX& format, const std::vector<uint8_t>& data,
                               const std::vector<uint8_t>& extra = {});

// Little-endian 16-bit samples.
std::vector<uint8_t> Pcm16(const std::vector<int>& samples);

// The bytes of a buffer, read through Lock.
std::vector<uint8_t> BufferBytes(IDirectSoundBuffer* buffer, DWORD size);

// A scratch folder as the working directory, error boxes captured rather
// than shown, and the offline mixer taken over.
class SoundTest : public ::testing::Test {
 public:
  // Mixes `frames` stereo frames offline.
  static std::vector<float> Pump(int frames);

 protected:
  void SetUp() override;
  void TearDown() override;

  std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> ReadFile(const std::string& name) const;
  // Opens the sound device through the manager.
  void InitializeManager();

  std::filesystem::path root_;
  std::vector<std::string> boxes_;
  SoundBufferManager manager_;

 private:
  std::unique_ptr<test_support::TempFolder> scratch_;
};

}  // namespace sound_test

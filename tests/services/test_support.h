// Helpers for the services tests: a scratch folder to work in, test-made files, sound archives, WAV and Ogg data, and
// the mixer pump.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace services_test {

using Bytes = std::vector<uint8_t>;

// A fresh scratch folder that becomes the working directory; the old
// working directory comes back and the folder is removed at destruction.
class ScratchDir {
 public:
  ScratchDir() {
    folder_.Enter();
    path_ = folder_.str();
  }
  const std::string& path() const { return path_; }

 private:
  test_support::TempFolder folder_{"korvash-services"};
  std::string path_;
};

void WriteFile(const std::string& path, const Bytes& bytes);
void WriteText(const std::string& path, const std::string& text);
Bytes ReadFile(const std::string& path);

void PutU16(Bytes& out, uint32_t value);
void PutU32(Bytes& out, uint32_t value);

// A canonical 44-byte-header PCM WAV file holding `data`.
Bytes MakeWav(int channels, int bits, int rate, const Bytes& data);
// `frames` 16-bit frames of the same value on every channel.
Bytes ConstantPcm16(int channels, int frames, int16_t value);

// One sample of the archive: format and data.
struct ArchiveSamplePlan {
  int rate = 22050;
  int bits = 16;
  Bytes data;
};
// One index entry: its name, first sample number and variant count.
struct ArchiveEntryPlan {
  std::string name;
  int32_t firstSample = 0;
  int32_t variantCount = 1;
};
// Builds "hdr" and "rus" from the entries and samples.
void MakeArchive(const std::vector<ArchiveEntryPlan>& entries, const std::vector<ArchiveSamplePlan>& samples,
                 Bytes* hdr, Bytes* rus);

// An Ogg Vorbis file of a sine tone, made with libvorbisenc.
Bytes MakeOggSine(int channels, int rate, int frames, float frequency, float amplitude);

// Mixes `frames` stereo frames through the platform's test pump.
std::vector<float> Pump(int frames);
// The largest absolute sample value.
float Peak(const std::vector<float>& samples);

}  // namespace services_test

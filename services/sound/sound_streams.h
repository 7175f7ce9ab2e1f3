// Music streams: the abstract stream, headerless PCM and canonical PCM WAV files, and their factories.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "services/yfile.h"

class YStreamSource;

class YSoundStream {
 public:
  YSoundStream() = default;
  virtual ~YSoundStream() = default;
  YSoundStream(const YSoundStream&) = delete;
  YSoundStream& operator=(const YSoundStream&) = delete;

  virtual void GetFormat(int* channels, int* bits, int* rate) = 0;
  // Bytes delivered: 0 at the end, negative on a decoding error.
  virtual int Read(uint8_t* destination, uint32_t length) = 0;
  // Fills with silence (zero bytes; 0x80 for 8-bit data).
  virtual void FillSilence(uint8_t* destination, uint32_t length);
  // True when the stream is back at its first sample.
  virtual bool Rewind() = 0;
  virtual bool Open(const char* path) {
    (void)path;
    return false;
  }
};

// Headerless PCM in the format the creator states.
class YPcmStream : public YSoundStream {
 public:
  YPcmStream(int channels, int bits, int rate) : channels(channels), bits(bits), rate(rate) {}
  ~YPcmStream() override;

  void GetFormat(int* c, int* b, int* r) override;
  // Whole sample frames only; a partial frame at the end is dropped.
  int Read(uint8_t* destination, uint32_t length) override;
  void FillSilence(uint8_t* destination, uint32_t length) override;
  bool Rewind() override;
  bool Open(const char* path) override;

  std::unique_ptr<YFile> file;
  int channels;
  int bits;
  int rate;

 protected:
  uint32_t dataStart_ = 0;
};

// The format of a canonical 44-byte PCM WAV header.
struct WavFormat {
  int channels = 0;
  int bits = 0;
  int rate = 0;
};

inline constexpr size_t kWavHeaderBytes = 44;

// Reads a canonical PCM WAV header ("RIFF", "WAVE", a 16-byte "fmt " block
// of format tag 1, then "data") from the first `size` bytes. False when the
// bytes are too few or a value does not match.
bool ParseWavHeader(const uint8_t* bytes, size_t size, WavFormat* format);
// Whether the mixer takes the format: 1 or 2 channels, 8 or 16 bits,
// 100 to 100 000 samples per second.
bool IsPlayablePcmFormat(int channels, int bits, int rate);

// A canonical PCM WAV file; the format comes from its header, the sound is
// every byte from offset 44 to the end of the file.
class YWavStream : public YPcmStream {
 public:
  YWavStream() : YPcmStream(0, 0, 0) {}
  bool Open(const char* path) override;
};

// New stream sources for the music file, or null (the stream is deleted).
YStreamSource* MakePcmStreamSource(const char* path, int channels, int bits, int rate, unsigned flags, int seconds);
YStreamSource* MakeWavStreamSource(const char* path, unsigned flags, int seconds);

// Headerless PCM and canonical WAV music streams over YFile, and the factories that wrap them in stream sources.
#include "services/sound/sound_streams.h"

#include <cstring>

#include "platform/win32/diagnostics.h"
#include "services/sound/sound_sources.h"
#include "services/sound/ysound.h"
#include "services/yfile.h"

namespace {

// Little-endian read done byte by byte, so it works at any offset whatever the host byte order.
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

void YSoundStream::FillSilence(uint8_t* destination, uint32_t length) { std::memset(destination, 0, length); }

bool IsPlayablePcmFormat(int channels, int bits, int rate) {
  return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate >= 100 && rate <= 100000;
}

bool ParseWavHeader(const uint8_t* bytes, size_t size, WavFormat* format) {
  if (!bytes || size < kWavHeaderBytes) return false;
  // The canonical layout is checked at fixed offsets: "RIFF" at 0, "WAVE" at 8, "fmt " at 12,
  // format tag 1 at 20 and "data" at 36. Chunk sizes are not checked.
  if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0 ||
      std::memcmp(bytes + 12, "fmt ", 4) != 0 || ReadU16(bytes + 20) != 1 || std::memcmp(bytes + 36, "data", 4) != 0)
    return false;
  const uint32_t rate = ReadU32(bytes + 24);
  // Channels are read at offset 22, the rate at 24 and the bits at 34.
  format->channels = ReadU16(bytes + 22);
  format->bits = ReadU16(bytes + 34);
  // A rate above the int range becomes 0, which IsPlayablePcmFormat then rejects.
  format->rate = rate > 0x7FFFFFFFu ? 0 : static_cast<int>(rate);
  return true;
}

// ---- Headerless PCM -----------------------------------------------------------

YPcmStream::~YPcmStream() {
  if (file) file->Close();
}

void YPcmStream::GetFormat(int* c, int* b, int* r) {
  *c = channels;
  *b = bits;
  *r = rate;
}

int YPcmStream::Read(uint8_t* destination, uint32_t length) {
  if (!file) return 0;
  // Frame size in bytes, for example 4 for 16-bit stereo; it falls back to 1 when the stated
  // format gives no sensible frame.
  const uint32_t block = channels > 0 && bits >= 8 ? static_cast<uint32_t>(channels * bits / 8) : 1;
  // Requests are cut to whole frames, so with a 4-byte frame a length of 10 reads 8; a length
  // shorter than one frame returns 0, the same result as the end.
  const uint32_t wanted = length - length % block;
  if (wanted == 0) return 0;
  uint32_t got = file->Read(destination, wanted);
  // A partial frame can only be the file's last bytes: drop it.
  got -= got % block;
  return static_cast<int>(got);
}

void YPcmStream::FillSilence(uint8_t* destination, uint32_t length) {
  // 8-bit PCM is unsigned, so its silent midpoint is 0x80, while 16-bit silence is 0.
  std::memset(destination, bits == 8 ? 0x80 : 0x00, length);
}

bool YPcmStream::Rewind() {
  if (!file) return false;
  // The stream is rewound to the first sound byte, past any header, and reports success only when
  // Seek's result equals that offset.
  return file->Seek(static_cast<int32_t>(dataStart_), 0) == dataStart_;
}

bool YPcmStream::Open(const char* path) {
  file = std::make_unique<YFile>();
  if (!file->Open(path, 0)) {
    platform::DiagWarning("services", "cannot open the music file \"%s\"", path ? path : "");
    // Dropping the file makes Read return 0 and Rewind return false afterwards.
    file.reset();
    return false;
  }
  // Headerless data starts at offset 0.
  dataStart_ = 0;
  return true;
}

// ---- WAV --------------------------------------------------------------------

bool YWavStream::Open(const char* path) {
  if (!YPcmStream::Open(path)) return false;
  uint8_t header[kWavHeaderBytes];
  WavFormat format;
  // Reading the 44-byte header leaves the file at the first sound byte. On failure the file stays
  // open until the stream is deleted.
  if (file->Read(header, sizeof header) != sizeof header || !ParseWavHeader(header, sizeof header, &format)) {
    platform::DiagWarning("services", "\"%s\" is not a canonical PCM WAV file", path);
    return false;
  }
  if (!IsPlayablePcmFormat(format.channels, format.bits, format.rate)) {
    platform::DiagWarning("services", "\"%s\" has a format that cannot be played (%d channels, %d bits, %d Hz)", path,
                          format.channels, format.bits, format.rate);
    return false;
  }
  channels = format.channels;
  bits = format.bits;
  rate = format.rate;
  // This is where Rewind seeks to when the music loops.
  dataStart_ = kWavHeaderBytes;
  return true;
}

// ---- Factories ----------------------------------------------------------------

YStreamSource* MakePcmStreamSource(const char* path, int channels, int bits, int rate, unsigned flags, int seconds) {
  // CreateStreamSource takes the new stream and deletes it if the device is closed or Open fails.
  return YSound::Instance().CreateStreamSource(path, new YPcmStream(channels, bits, rate), flags, seconds);
}

YStreamSource* MakeWavStreamSource(const char* path, unsigned flags, int seconds) {
  return YSound::Instance().CreateStreamSource(path, new YWavStream(), flags, seconds);
}

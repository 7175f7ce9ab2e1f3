// Ogg Vorbis decoding through libvorbisfile, reading the file with YFile.
#include "services/sound/ogg_stream.h"

#include <climits>
#include <cstring>

#include "platform/win32/diagnostics.h"
#include "services/sound/sound_sources.h"
#include "services/sound/ysound.h"
#include "services/yfile.h"

size_t OggReadCallback(void* destination, size_t size, size_t count, void* file) {
  const unsigned long long bytes = static_cast<unsigned long long>(size) * count;
  if (bytes == 0) return 0;
  const uint32_t wanted = bytes > 0x7FFFFFFFull ? 0x7FFFFFFFu : static_cast<uint32_t>(bytes);
  return static_cast<YFile*>(file)->Read(destination, wanted);
}

int OggSeekCallback(void* file, ogg_int64_t offset, int origin) {
  // Positions beyond 32 bits are not supported: the seek fails.
  if (offset < INT32_MIN || offset > INT32_MAX) return -1;
  const uint32_t position = static_cast<YFile*>(file)->Seek(static_cast<int32_t>(offset), origin);
  return position == 0xFFFFFFFFu ? -1 : static_cast<int>(position & 0x7FFFFFFF);
}

int OggCloseCallback(void* file) {
  // The stream closes the file itself.
  static_cast<YFile*>(file)->Seek(0, 0);
  return 0;
}

long OggTellCallback(void* file) { return static_cast<long>(static_cast<YFile*>(file)->Tell()); }

YOggStream::YOggStream() { std::memset(&decoder, 0, sizeof decoder); }

YOggStream::~YOggStream() {
  if (decoderOpen_) ov_clear(&decoder);
  if (file) file->Close();
}

void YOggStream::GetFormat(int* channels, int* bits, int* rate) {
  *channels = 0;
  *bits = 16;
  *rate = 0;
  if (!decoderOpen_) return;
  if (vorbis_info* info = ov_info(&decoder, -1)) {
    *channels = info->channels;
    *rate = info->rate > INT_MAX ? 0 : static_cast<int>(info->rate);
  }
}

int YOggStream::Read(uint8_t* destination, uint32_t length) {
  if (!decoderOpen_) return -1;
  const int wanted = length > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(length);
  int section = 0;
  const long got = ov_read(&decoder, reinterpret_cast<char*>(destination), wanted, 0, 2, 1, &section);
  if (got < 0) {
    lastError = static_cast<int>(got);
    return -1;
  }
  return static_cast<int>(got);
}

bool YOggStream::Rewind() {
  if (!decoderOpen_) return false;
  lastError = ov_pcm_seek(&decoder, 0);
  return lastError == 0;
}

bool YOggStream::Open(const char* path) {
  file = std::make_unique<YFile>();
  if (!file->Open(path, 0)) {
    platform::DiagWarning("services", "cannot open the music file \"%s\"", path ? path : "");
    file.reset();
    return false;
  }
  const ov_callbacks callbacks = {&OggReadCallback, &OggSeekCallback, &OggCloseCallback, &OggTellCallback};
  lastError = ov_open_callbacks(file.get(), &decoder, nullptr, 0, callbacks);
  if (lastError != 0) {
    // libvorbisfile has released what it made.
    openFailed = true;
    platform::DiagWarning("services", "\"%s\" is not an Ogg Vorbis file libvorbisfile can decode (error %d)", path,
                          lastError);
    return false;
  }
  decoderOpen_ = true;
  int channels = 0, bits = 0, rate = 0;
  GetFormat(&channels, &bits, &rate);
  if (!IsPlayablePcmFormat(channels, bits, rate)) {
    platform::DiagWarning("services", "\"%s\" has a format that cannot be played (%d channels, %d Hz)", path, channels,
                          rate);
    return false;
  }
  return true;
}

YStreamSource* MakeOggStreamSource(const char* path, unsigned flags) {
  return YSound::Instance().CreateStreamSource(path, new YOggStream(), flags, 1);
}

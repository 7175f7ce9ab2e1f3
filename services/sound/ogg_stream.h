// The Ogg Vorbis music stream, decoded by libvorbisfile from a YFile through our own callbacks.
#pragma once

#include <memory>

#include <vorbis/vorbisfile.h>

#include "services/sound/sound_streams.h"

class YOggStream : public YSoundStream {
 public:
  YOggStream();
  ~YOggStream() override;

  // The first logical stream's channels and rate; always 16 bits.
  void GetFormat(int* channels, int* bits, int* rate) override;
  // 16-bit signed little-endian PCM; -1 on a decoding error.
  int Read(uint8_t* destination, uint32_t length) override;
  bool Rewind() override;
  bool Open(const char* path) override;

  int lastError = 0;
  std::unique_ptr<YFile> file;
  OggVorbis_File decoder;
  bool openFailed = false;

 private:
  bool decoderOpen_ = false;
};

// The data-source callbacks over a YFile (the datasource pointer).
size_t OggReadCallback(void* destination, size_t size, size_t count, void* file);
int OggSeekCallback(void* file, ogg_int64_t offset, int origin);
int OggCloseCallback(void* file);
long OggTellCallback(void* file);

// A new stream source for an Ogg Vorbis file with a 1-second ring, or null.
YStreamSource* MakeOggStreamSource(const char* path, unsigned flags);

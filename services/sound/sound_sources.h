// Sound sources: what a channel plays. A static source owns one buffer with a whole sample; a stream source refills a
// ring.
#pragma once

#include <cstdint>

#include "platform/dsound/dsound.h"

class YSoundChannel;
class YSoundStream;

class YSoundSource {
 public:
  // Source flags.
  static constexpr unsigned kLoop = 1;
  static constexpr unsigned kStream = 2;

  YSoundSource() = default;
  // Stops the channel this source plays on.
  virtual ~YSoundSource();
  YSoundSource(const YSoundSource&) = delete;
  YSoundSource& operator=(const YSoundSource&) = delete;

  // Gives the channel a buffer of its own, ready to play; true on success.
  virtual bool AcquireBuffer(IDirectSoundBuffer** buffer) = 0;
  // Tops up the channel's buffer; returns 1.
  virtual int Refill(IDirectSoundBuffer* buffer) = 0;
  // The source's own buffer list, or null.
  virtual IDirectSoundBuffer** GetBuffers() { return nullptr; }

  virtual unsigned Flags() const = 0;

  YSoundChannel* channel = nullptr;
};

class YStaticSource : public YSoundSource {
 public:
  // Takes over the buffer's reference.
  YStaticSource(IDirectSoundBuffer* buffer, unsigned flags) : flags(flags), buffer(buffer) {}
  ~YStaticSource() override;

  // A duplicate of the sample's buffer for the channel.
  bool AcquireBuffer(IDirectSoundBuffer** out) override;
  int Refill(IDirectSoundBuffer*) override { return 1; }
  IDirectSoundBuffer** GetBuffers() override { return &buffer; }
  unsigned Flags() const override { return flags; }

  unsigned flags;
  IDirectSoundBuffer* buffer;
};

class YStreamSource : public YSoundSource {
 public:
  // Takes ownership of the (opened) stream.
  YStreamSource(YSoundStream* stream, unsigned flags, int seconds)
      : flags(flags | kStream), stream(stream), bufferSeconds(seconds) {}
  ~YStreamSource() override;

  // Makes a ring of bufferSeconds of the stream's format and fills half of it.
  bool AcquireBuffer(IDirectSoundBuffer** out) override;
  // Fills the ring from the last write position up to the play position,
  // at most half the ring, in whole sample frames.
  int Refill(IDirectSoundBuffer* buffer) override;
  unsigned Flags() const override { return flags; }

  // Fills length bytes from the stream, rewinding it at its end when the
  // source loops; silence after the end or an error. 1 when filled with
  // sound throughout, else 0.
  virtual int ReadLooped(YSoundStream* stream, uint8_t* destination, uint32_t length);

  unsigned flags;
  YSoundStream* stream;
  uint32_t bufferBytes = 0;
  int bufferSeconds;
  uint32_t writePosition = 0;
  uint32_t blockAlign = 1;
  bool ownsStream = true;
};

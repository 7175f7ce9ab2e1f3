// Static and stream sources: duplicating a sample's buffer for a channel, and the ring refill of a stream.
#include "services/sound/sound_sources.h"

#include <cstdint>

#include "services/sound/sound_streams.h"
#include "services/sound/ysound.h"

// Stopping the channel also clears the channel's source pointer and this source's channel link, so
// no channel keeps pointing at a source being destroyed.
YSoundSource::~YSoundSource() {
  if (channel) channel->Stop();
}

YStaticSource::~YStaticSource() {
  // The channel's duplicate is stopped and released before this source releases the original
  // buffer it took over.
  if (channel) channel->Stop();
  if (buffer) buffer->Release();
  buffer = nullptr;
}

bool YStaticSource::AcquireBuffer(IDirectSoundBuffer** out) {
  YSound& device = YSound::Instance();
  *out = nullptr;
  if (!device.IsOpen() || !buffer) return false;
  // Each channel gets its own duplicate of the sample's buffer, so several channels can play one
  // sample, each with its own position, volume and pan; the result is kept in the device's
  // lastResult.
  device.lastResult = device.directSound->DuplicateSoundBuffer(buffer, out);
  // Success needs both a non-negative result and a non-null duplicate.
  return device.lastResult >= 0 && *out;
}

YStreamSource::~YStreamSource() {
  if (channel) channel->Stop();
  if (ownsStream) delete stream;
  stream = nullptr;
}

bool YStreamSource::AcquireBuffer(IDirectSoundBuffer** out) {
  *out = nullptr;
  int channels = 0;
  int bits = 0;
  int rate = 0;
  stream->GetFormat(&channels, &bits, &rate);
  if (!IsPlayablePcmFormat(channels, bits, rate) || bufferSeconds <= 0) return false;
  // The ring holds bufferSeconds of sound; for example 22050 Hz, 16 bits, 2 channels and 2 seconds
  // give 22050*2*2*2 = 176400 bytes and a blockAlign of 4. The 64-bit product cannot overflow
  // before it is checked against DSBSIZE_MAX.
  const uint64_t bytes = static_cast<uint64_t>(rate) * static_cast<uint64_t>(bits / 8) *
                         static_cast<uint64_t>(channels) * static_cast<uint64_t>(bufferSeconds);
  if (bytes == 0 || bytes > DSBSIZE_MAX) return false;
  bufferBytes = static_cast<uint32_t>(bytes);
  blockAlign = static_cast<uint32_t>(channels * bits / 8);
  *out = YSound::Instance().CreateBuffer(bufferBytes, channels, bits, rate, YSound::kStreamCaps);
  if (!*out) return false;
  writePosition = 0;
  // With writePosition 0 and the play position at 0, Refill treats the whole ring as free and caps
  // it to half, so the first 88200 of 176400 bytes are filled before play starts.
  Refill(*out);
  return true;
}

int YStreamSource::Refill(IDirectSoundBuffer* buffer) {
  if (!buffer || bufferBytes == 0) return 1;
  DWORD play = 0;
  DWORD write = 0;
  if (buffer->GetCurrentPosition(&play, &write) < 0) return 1;
  // The free span runs from the last write up to the play cursor, wrapping round the ring. For
  // example, with a 176400-byte ring, writePosition 88200 and play 10000, n = -78200 + 176400 =
  // 98200, which is then capped to 88200.
  int64_t n = static_cast<int64_t>(play) - static_cast<int64_t>(writePosition);
  if (n <= 0) n += bufferBytes;
  if (n > static_cast<int64_t>(bufferBytes >> 1)) n = bufferBytes >> 1;
  // Whole sample frames only, so the channels never swap.
  n -= n % blockAlign;
  if (n <= 0) return 1;
  void* part1 = nullptr;
  void* part2 = nullptr;
  DWORD bytes1 = 0;
  DWORD bytes2 = 0;
  // The locked span may cross the end of the ring, in which case the second part holds the bytes
  // from offset 0.
  if (buffer->Lock(writePosition, static_cast<DWORD>(n), &part1, &bytes1, &part2, &bytes2, 0) < 0) return 1;
  if (part1 && bytes1) ReadLooped(stream, static_cast<uint8_t*>(part1), bytes1);
  if (part2 && bytes2) ReadLooped(stream, static_cast<uint8_t*>(part2), bytes2);
  // The position advances by n modulo the ring size. The method returns 1 on every path, including
  // a failed lock or position query.
  writePosition = static_cast<uint32_t>((writePosition + static_cast<uint64_t>(n)) % bufferBytes);
  buffer->Unlock(part1, bytes1, part2, bytes2);
  return 1;
}

int YStreamSource::ReadLooped(YSoundStream* from, uint8_t* destination, uint32_t length) {
  uint32_t done = 0;
  while (done < length) {
    int r = from->Read(destination + done, length - done);
    // A read of 0 is the end of the stream; only a looping source rewinds and tries again,
    // otherwise the rest becomes silence.
    if (r == 0 && (flags & kLoop)) {
      // A read of nothing right after a rewind means an empty stream: end.
      r = from->Rewind() ? from->Read(destination + done, length - done) : 0;
    }
    // An end without looping, a failed rewind or a negative (error) result fills the remaining
    // bytes with the stream's silence and reports 0.
    if (r < 1) {
      from->FillSilence(destination + done, length - done);
      return 0;
    }
    done += static_cast<uint32_t>(r);
  }
  return 1;
}

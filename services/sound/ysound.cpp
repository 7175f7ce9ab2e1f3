// The sound device: opening DirectSound, making buffers and sources, channels and the refill pass.
#include "services/sound/ysound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/win32/clock.h"
#include "services/sound/sound_sources.h"
#include "services/sound/sound_streams.h"
#include "services/yfile.h"

LONG ConvertVolume(float volume) {
  // The comparison also fails for NaN, so any volume of at most 1/1024 or NaN maps to -10000.
  if (!(volume > 0.0009765625f)) return -10000;
  // Large volumes are not clamped to 0; only kept inside the integer range.
  return static_cast<LONG>(std::min(1000.0 * std::log2(static_cast<double>(volume)), 2.0e9));
}

LONG ConvertPan(float pan, bool reverse) {
  if (std::isnan(pan)) return 0;
  // The pan is scaled by 10000 and clamped, so 0.25 gives 2500 and 3 gives 10000; reverse swaps
  // the sides.
  const double scaled = std::clamp(static_cast<double>(reverse ? -pan : pan) * 10000.0, -10000.0, 10000.0);
  return static_cast<LONG>(scaled);
}

// ---- Channels ----------------------------------------------------------------

YSoundChannel::~YSoundChannel() { Stop(); }

int YSoundChannel::Play(YSoundSource* newSource, float linearVolume, float linearPan, int /*unused*/) {
  // Stream sources always play looping, because their ring is refilled in place while the play
  // cursor keeps going round it.
  const bool loop = newSource && (newSource->Flags() & (YSoundSource::kLoop | YSoundSource::kStream)) != 0;
  return PlayWithFlags(newSource, linearVolume, linearPan, loop ? DSBPLAY_LOOPING : 0);
}

int YSoundChannel::PlayWithFlags(YSoundSource* newSource, float linearVolume, float linearPan, DWORD playFlags) {
  YSound& device = YSound::Instance();
  if (!device.IsOpen()) {
    device.errorCode = kSoundDeviceClosed;
    return 0;
  }
  // Whatever played before is stopped first, so a Play that fails after this point leaves the
  // channel free.
  Stop();
  if (!newSource) {
    device.errorCode = kSoundNoSource;
    return 0;
  }
  // The device-level check refuses to play when the device's minimum volume is not below the
  // master volume.
  if (device.minimumVolume >= device.masterVolume) {
    device.errorCode = kSoundVolumeTooLow;
    return 0;
  }
  const LONG v = ConvertVolume(linearVolume);
  // This check uses the channel's own minimum: a volume at or below it does not start at all.
  if (v <= minimumVolume) {
    device.errorCode = kSoundVolumeTooLow;
    return 0;
  }
  volume = v;
  pan = ConvertPan(linearPan, false);
  // AcquireBuffer writes directly into this channel's buffer member.
  if (!newSource->AcquireBuffer(&buffer) || !buffer) {
    buffer = nullptr;
    device.errorCode = kSoundNoBufferFromSource;
    return 0;
  }
  buffer->SetVolume(volume);
  buffer->SetPan(pan);
  device.lastResult = buffer->Play(0, 0, playFlags);
  if (device.lastResult < 0) {
    // Released once and forgotten, so a later Stop cannot release it again.
    buffer->Release();
    buffer = nullptr;
    device.errorCode = kSoundPlayFailed;
    return 0;
  }
  // The channel and the source are linked both ways. startTick lets Update skip the is-playing
  // check for the first 300 ms.
  newSource->channel = this;
  source = newSource;
  startTick = GetTickCount();
  return 1;
}

void YSoundChannel::Stop() {
  // The buffer is stopped and released only while the device is open.
  if (YSound::Instance().IsOpen() && buffer) {
    buffer->Stop();
    buffer->Release();
    buffer = nullptr;
  }
  if (source) {
    source->channel = nullptr;
    source = nullptr;
  }
}

void YSoundChannel::SetVolume(float linear) {
  if (!buffer) return;
  const LONG v = ConvertVolume(linear);
  if (v == volume) return;
  volume = v;
  // The new volume is stored even when it drops below the channel's minimum; in that case the
  // channel stops instead of being set.
  if (v < minimumVolume) {
    Stop();
  } else {
    buffer->SetVolume(v);
  }
}

void YSoundChannel::SetPan(float linear) {
  if (!buffer) return;
  const LONG p = ConvertPan(linear, false);
  if (p == pan) return;
  buffer->SetPan(p);
  pan = p;
}

void YSoundChannel::SetMinimumVolume(float linear) {
  if (!YSound::Instance().IsOpen()) return;
  const LONG v = ConvertVolume(linear);
  if (v == minimumVolume) return;
  minimumVolume = v;
  // Raising the minimum above the channel's current volume stops the channel.
  if (volume < v) Stop();
}

// ---- Device --------------------------------------------------------------------

YSound& YSound::Instance() {
  // A function-local static, so the device object is built on the first call.
  static YSound device;
  return device;
}

YSound::~YSound() { Shutdown(); }

bool YSound::Init(HWND window, int count) {
  // Shutting down first releases any earlier device and channels, so Init can run again.
  Shutdown();
  if (DirectSoundCreate(nullptr, &directSound, nullptr) < 0 || !directSound) {
    directSound = nullptr;
    errorCode = kSoundCreateFailed;
    return false;
  }
  // Priority level lets the primary buffer's format be set below.
  if (directSound->SetCooperativeLevel(window, DSSCL_PRIORITY) < 0) {
    directSound->Release();
    directSound = nullptr;
    errorCode = kSoundCooperativeLevelFailed;
    return false;
  }
  DSBUFFERDESC description{};
  description.dwSize = sizeof description;
  description.dwFlags = DSBCAPS_PRIMARYBUFFER;
  if (directSound->CreateSoundBuffer(&description, &primaryBuffer, nullptr) < 0 || !primaryBuffer) {
    primaryBuffer = nullptr;
    directSound->Release();
    directSound = nullptr;
    errorCode = kSoundPrimaryBufferFailed;
    return false;
  }
  // The code asks for 22050 Hz, 16-bit stereo and falls back to mono (2-byte frames, 22050*2 =
  // 44100 bytes a second); the result of the fallback is not checked.
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = 22050;
  format.wBitsPerSample = 16;
  format.nBlockAlign = 4;
  format.nAvgBytesPerSec = 22050 * 4;
  if (primaryBuffer->SetFormat(&format) < 0) {
    format.nChannels = 1;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 44100;
    primaryBuffer->SetFormat(&format);
  }
  // Starting the update clock here makes the first Update wait at least 100 ms.
  lastUpdateTick = GetTickCount();
  primaryBuffer->Play(0, 0, DSBPLAY_LOOPING);
  // A negative count gives zero channels.
  channelCount = std::max(count, 0);
  channels.reset(new YSoundChannel[static_cast<size_t>(channelCount)]);
  return true;
}

void YSound::Shutdown() {
  // Each channel stops (and releases its buffer) while the device is open.
  for (int i = 0; i < channelCount; ++i) channels[i].Stop();
  // The channels are freed before the buffers and the device they used.
  channels.reset();
  channelCount = 0;
  if (primaryBuffer) primaryBuffer->Release();
  primaryBuffer = nullptr;
  if (directSound) directSound->Release();
  directSound = nullptr;
}

IDirectSoundBuffer* YSound::CreateBuffer(uint32_t size, int channelsWanted, int bits, int rate, DWORD caps) {
  if (!IsOpen()) {
    errorCode = kSoundDeviceClosed;
    return nullptr;
  }
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(channelsWanted);
  format.nSamplesPerSec = static_cast<DWORD>(rate);
  format.wBitsPerSample = static_cast<WORD>(bits);
  // For example, 16-bit stereo gives a block of 4 bytes and, at 22050 Hz, 88200 bytes a second.
  format.nBlockAlign = static_cast<WORD>(bits * channelsWanted / 8);
  format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
  format.cbSize = 0;
  DSBUFFERDESC description{};
  description.dwSize = sizeof description;
  description.dwFlags = caps;
  description.dwBufferBytes = size;
  description.lpwfxFormat = &format;
  description.guid3DAlgorithm = DS3DALG_NO_VIRTUALIZATION;
  IDirectSoundBuffer* buffer = nullptr;
  lastResult = directSound->CreateSoundBuffer(&description, &buffer, nullptr);
  if (lastResult < 0 || !buffer) {
    errorCode = kSoundCreateBufferFailed;
    return nullptr;
  }
  return buffer;
}

YStaticSource* YSound::CreateStatic(uint32_t size, int channelsWanted, int bits, int rate, unsigned flags,
                                    const std::function<void(void* part, DWORD bytes)>& fill) {
  if (!IsOpen()) {
    errorCode = kSoundDeviceClosed;
    return nullptr;
  }
  IDirectSoundBuffer* buffer = CreateBuffer(size, channelsWanted, bits, rate, kSampleCaps);
  if (!buffer) return nullptr;
  void* part1 = nullptr;
  void* part2 = nullptr;
  DWORD bytes1 = 0;
  DWORD bytes2 = 0;
  // The whole buffer is locked, so fill may be called once or twice, for each non-empty part.
  lastResult = buffer->Lock(0, size, &part1, &bytes1, &part2, &bytes2, 0);
  if (lastResult < 0) {
    errorCode = kSoundLockFailed;
    buffer->Release();
    return nullptr;
  }
  if (part1 && bytes1) fill(part1, bytes1);
  if (part2 && bytes2) fill(part2, bytes2);
  buffer->Unlock(part1, bytes1, part2, bytes2);
  // On success the source holds the buffer's only reference from here on.
  return new YStaticSource(buffer, flags);
}

YStaticSource* YSound::CreateStaticFromFile(YFile& file, uint32_t size, int channelsWanted, int bits, int rate,
                                            unsigned flags) {
  // Whatever the file does not deliver stays silence.
  const int silence = bits == 8 ? 0x80 : 0x00;
  return CreateStatic(size, channelsWanted, bits, rate, flags, [&](void* part, DWORD bytes) {
    // Read returns the bytes actually read, and the rest of the part is padded with silence; the
    // file is captured by reference and used only during this call.
    const uint32_t got = file.Read(part, bytes);
    std::memset(static_cast<uint8_t*>(part) + got, silence, bytes - got);
  });
}

YStaticSource* YSound::CreateStaticFromMemory(const void* data, uint32_t size, int channelsWanted, int bits, int rate,
                                              unsigned flags) {
  const uint8_t* next = static_cast<const uint8_t*>(data);
  // next is shared by both fill calls, so the second part continues where the first stopped; data
  // must hold size bytes.
  return CreateStatic(size, channelsWanted, bits, rate, flags, [&](void* part, DWORD bytes) {
    std::memcpy(part, next, bytes);
    next += bytes;
  });
}

YStreamSource* YSound::CreateStreamSource(const char* path, YSoundStream* stream, unsigned flags, int seconds) {
  // Every failure below deletes the stream. On success the new source owns it, since ownsStream
  // defaults to true.
  if (!stream) return nullptr;
  if (!IsOpen()) {
    errorCode = kSoundDeviceClosed;
    delete stream;
    return nullptr;
  }
  if (!stream->Open(path)) {
    delete stream;
    return nullptr;
  }
  return new YStreamSource(stream, flags, seconds);
}

int YSound::FindFreeChannel() {
  for (int i = 0; i < channelCount; ++i)
    if (!channels[i].source) return i;
  errorCode = kSoundNoFreeChannel;
  return -1;
}

int YSound::PlaySource(YSoundSource* source, float volume, float pan, int unused) {
  if (!IsOpen()) {
    errorCode = kSoundDeviceClosed;
    return 0;
  }
  const int i = FindFreeChannel();
  if (i < 0) {
    errorCode = kSoundNoFreeChannel;
    return 0;
  }
  return channels[i].Play(source, volume, pan, unused);
}

int YSound::PlaySourceEx(YSoundSource* source, float volume, float pan, int unused1, int /*unused2*/) {
  // The second unused argument is dropped.
  return PlaySource(source, volume, pan, unused1);
}

void YSound::StopAll() {
  for (int i = 0; i < channelCount; ++i) channels[i].Stop();
}

void YSound::StopChannel(int index) {
  // Out-of-range indexes and a closed device are ignored.
  if (IsOpen() && index >= 0 && index < channelCount) channels[index].Stop();
}

void YSound::SetMasterVolume(float linear) {
  const LONG v = ConvertVolume(linear);
  if (v == masterVolume) return;
  masterVolume = v;
  // A master volume below the device's minimum stops every channel and leaves the primary buffer's
  // volume unchanged.
  if (v < minimumVolume) {
    StopAll();
  } else if (primaryBuffer) {
    primaryBuffer->SetVolume(v);
  }
}

void YSound::SetMinimumVolume(float linear) {
  const LONG v = ConvertVolume(linear);
  if (v == minimumVolume) return;
  minimumVolume = v;
  if (masterVolume < v) StopAll();
}

bool YSound::IsSourcePlaying(const YSoundSource* source) const {
  for (int i = 0; i < channelCount; ++i)
    if (channels[i].source == source) return source != nullptr;
  return false;
}

void YSound::Update() {
  if (!IsOpen()) return;
  const uint32_t now = GetTickCount();
  // Unsigned subtraction stays right across a tick wrap. With the last update at 1000, a tick of
  // 1099 is skipped and 1100 runs.
  if (now - lastUpdateTick <= 99) return;
  lastUpdateTick = now;
  for (int i = 0; i < channelCount; ++i) {
    YSoundChannel& channel = channels[i];
    if (!channel.source) continue;
    // Static sources do nothing here; stream sources top up their ring.
    channel.source->Refill(channel.buffer);
    // Only channels started more than 299 ms ago are checked. A channel whose buffer is gone or no
    // longer reports playing is stopped, which frees it for FindFreeChannel.
    if (now - channel.startTick > 299) {
      DWORD status = 0;
      if (channel.buffer) channel.buffer->GetStatus(&status);
      if (!(status & DSBSTATUS_PLAYING)) channel.Stop();
    }
  }
}

// Deleting a source stops the channel it plays on, through its destructor.
void YSound::DestroySource(YSoundSource* source) { delete source; }

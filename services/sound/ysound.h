// YSound, the sound device: DirectSound, the primary buffer and the channels that sound sources play on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/dsound/dsound.h"

class YFile;
class YSoundSource;
class YSoundStream;
class YStaticSource;
class YStreamSource;

// DirectSound volume (hundredths of a decibel) of a linear volume:
// -10000 at or below 1/1024, else 1000 x log2(v) truncated toward zero.
LONG ConvertVolume(float volume);
// DirectSound pan of a pan from -1 (left) to 1 (right), negated with
// reverse: x 10000, truncated toward zero, clamped to -10000..10000.
LONG ConvertPan(float pan, bool reverse);

// The last failure the device recorded (YSound::errorCode).
enum YSoundError : int {
  kSoundNoError = 0,
  kSoundCreateFailed = 1,
  kSoundCooperativeLevelFailed = 2,
  kSoundPrimaryBufferFailed = 3,
  kSoundNoBufferFromSource = 4,
  kSoundPlayFailed = 5,
  kSoundNoSource = 6,
  kSoundDeviceClosed = 7,
  kSoundVolumeTooLow = 8,
  kSoundCreateBufferFailed = 9,
  kSoundLockFailed = 10,
  kSoundNoFreeChannel = 11,
};

// One playing voice: the source playing on it and the buffer it plays.
class YSoundChannel {
 public:
  YSoundChannel() = default;
  ~YSoundChannel();
  YSoundChannel(const YSoundChannel&) = delete;
  YSoundChannel& operator=(const YSoundChannel&) = delete;

  // Stops what plays here, then plays the source at the linear volume and
  // pan. 1 when it plays, 0 otherwise (the reason in the device's errorCode).
  int Play(YSoundSource* source, float volume, float pan, int unused);
  // As Play, with the DirectSound play flags given instead of taken from
  // the source.
  int PlayWithFlags(YSoundSource* source, float volume, float pan, DWORD playFlags);
  // Stops and releases the buffer and frees the channel.
  void Stop();
  // Changes the playing sound's volume; below the channel's minimum it stops.
  void SetVolume(float linear);
  void SetPan(float pan);
  // Volumes at or below the minimum are not played; a quieter sound stops.
  void SetMinimumVolume(float linear);

  YSoundSource* source = nullptr;
  LONG volume = -10000;
  LONG pan = 0;
  LONG minimumVolume = -10000;
  IDirectSoundBuffer* buffer = nullptr;
  uint32_t startTick = 0;
};

class YSound {
 public:
  // The process-wide device, made on first use and shut down at exit.
  static YSound& Instance();

  YSound() = default;
  ~YSound();
  YSound(const YSound&) = delete;
  YSound& operator=(const YSound&) = delete;

  // Opens DirectSound for the window with `count` channels; starts over
  // when already open. False on failure (errorCode says where).
  bool Init(HWND window, int count);
  void Shutdown();
  bool IsOpen() const { return directSound != nullptr; }

  // Kinds of secondary buffer: samples keep 3-D control; stream rings get
  // volume and pan control so the music volume applies.
  static constexpr DWORD kSampleCaps = DSBCAPS_CTRL3D;
  static constexpr DWORD kStreamCaps = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN;

  // A new secondary PCM buffer, or null.
  IDirectSoundBuffer* CreateBuffer(uint32_t size, int channels, int bits, int rate, DWORD caps = kSampleCaps);
  // A static source whose buffer is filled with `size` bytes from the
  // file's current position (silence where the file ends early), or null.
  YStaticSource* CreateStaticFromFile(YFile& file, uint32_t size, int channels, int bits, int rate, unsigned flags);
  // A static source whose buffer holds a copy of `size` bytes of data.
  YStaticSource* CreateStaticFromMemory(const void* data, uint32_t size, int channels, int bits, int rate,
                                        unsigned flags);
  // A static source of `size` bytes whose buffer `fill` writes, part by
  // part (pointer, length), or null.
  YStaticSource* CreateStatic(uint32_t size, int channels, int bits, int rate, unsigned flags,
                              const std::function<void(void* part, DWORD bytes)>& fill);
  // Opens the stream (whose ownership passes to the call) and wraps it in a
  // stream source, or deletes it and returns null.
  YStreamSource* CreateStreamSource(const char* path, YSoundStream* stream, unsigned flags, int seconds);

  // The first channel without a source, or -1.
  int FindFreeChannel();
  // Plays the source on a free channel; 1 when it plays.
  int PlaySource(YSoundSource* source, float volume, float pan, int unused);
  int PlaySourceEx(YSoundSource* source, float volume, float pan, int unused1, int unused2);
  void StopAll();
  void StopChannel(int index);
  // The master volume: below the minimum everything stops, else it is the
  // primary buffer's volume.
  void SetMasterVolume(float linear);
  void SetMinimumVolume(float linear);
  bool IsSourcePlaying(const YSoundSource* source) const;
  // Refills the playing sources at most every 100 ms and frees channels
  // whose one-shot sound has ended.
  void Update();
  // Deletes the source (null is ignored).
  void DestroySource(YSoundSource* source);

  uint32_t lastUpdateTick = 0;
  IDirectSound* directSound = nullptr;
  IDirectSoundBuffer* primaryBuffer = nullptr;
  int errorCode = kSoundNoError;
  HRESULT lastResult = S_OK;
  int channelCount = 0;
  std::unique_ptr<YSoundChannel[]> channels;
  LONG masterVolume = 0;
  LONG minimumVolume = -10000;
};

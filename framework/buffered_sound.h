// BufferedSound: one wave played through one or more DirectSound buffers that share its data.
#pragma once

#include "framework/riff_wave_file.h"
#include "platform/dsound/dsound.h"

class BufferedSound {
 public:
  // Takes over the buffers (their references) and the wave file; fills the
  // first buffer with the wave (duplicates share its memory) and rewinds
  // every buffer.
  BufferedSound(IDirectSoundBuffer** buffers, DWORD bufferSize, DWORD bufferCount, RiffWaveFile* waveFile);
  virtual ~BufferedSound();
  BufferedSound(const BufferedSound&) = delete;
  BufferedSound& operator=(const BufferedSound&) = delete;

  // Fills the buffer from the start of the wave; what the wave does not
  // fill is silence, or with repeatWhenLarger the wave again and again.
  HRESULT FillBufferWithSound(IDirectSoundBuffer* buffer, BOOL repeatWhenLarger);
  // Restores a lost buffer (S_OK, *restored TRUE); S_FALSE when it was not lost.
  HRESULT RestoreBuffer(IDirectSoundBuffer* buffer, BOOL* restored);
  // The first buffer not playing; when all play, a random one.
  IDirectSoundBuffer* GetFreeBuffer();
  IDirectSoundBuffer* GetBuffer(DWORD index);
  HRESULT Get3DBufferInterface(DWORD index, IDirectSound3DBuffer** buffer3D);

  HRESULT Play(DWORD priority, DWORD flags);
  HRESULT Stop();
  HRESULT Reset();
  BOOL IsSoundPlaying();

  DWORD bufferSize;
  RiffWaveFile* waveFile;
  DWORD bufferCount;
  IDirectSoundBuffer** buffers;

 protected:
  // The byte that sounds like nothing in the wave's format.
  uint8_t SilenceByte() const;
};

// Restoring a lost buffer is tried this many times before giving up.
inline constexpr int kMaxRestoreAttempts = 10;

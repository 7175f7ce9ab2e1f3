// SoundBufferManager: opens DirectSound 8 and makes buffered and streaming sounds from wave files and memory.
#pragma once

#include "framework/buffered_sound.h"
#include "framework/streaming_buffered_sound.h"
#include "platform/dsound/dsound.h"

class SoundBufferManager {
 public:
  SoundBufferManager() = default;
  ~SoundBufferManager();
  SoundBufferManager(const SoundBufferManager&) = delete;
  SoundBufferManager& operator=(const SoundBufferManager&) = delete;

  // Opens the default sound device for the window at the cooperative level
  // and sets the primary buffer's format.
  HRESULT Initialize(HWND window, DWORD cooperativeLevel, WORD primaryChannels, DWORD primaryFrequency,
                     WORD primaryBitsPerSample);
  HRESULT SetPrimaryBufferFormat(WORD channels, DWORD frequency, WORD bitsPerSample);
  // The device's 3-D listener (the caller releases it).
  HRESULT Get3DListener(IDirectSound3DListener** listener);

  // A sound of bufferCount buffers (the first made from the wave, the others
  // duplicates of it) over the wave file's data.
  HRESULT CreateFromFile(BufferedSound** sound, const char* fileName, DWORD creationFlags, GUID algorithm3D,
                         DWORD bufferCount);
  // The same over wave data in the caller's memory with the caller's format
  // (both must outlive the sound).
  HRESULT CreateFromMemory(BufferedSound** sound, uint8_t* data, DWORD dataSize, WAVEFORMATEX* format,
                           DWORD creationFlags, GUID algorithm3D, DWORD bufferCount);
  // A streaming sound over a buffer of notifyCount blocks of notifySize
  // bytes; the event fires as each block has been played.
  HRESULT CreateStreaming(StreamingBufferedSound** sound, const char* fileName, DWORD creationFlags, GUID algorithm3D,
                          DWORD notifyCount, DWORD notifySize, HANDLE notifyEvent);

  IDirectSound8* directSound = nullptr;  // owned

 private:
  HRESULT CreateSound(BufferedSound** sound, RiffWaveFile* waveFile, DWORD bufferBytes, WAVEFORMATEX* format,
                      DWORD creationFlags, GUID algorithm3D, DWORD bufferCount, bool fromMemory);
};

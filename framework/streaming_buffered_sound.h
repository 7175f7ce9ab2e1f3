// StreamingBufferedSound: a wave longer than its one buffer, refilled block by block as position notifications fire.
#pragma once

#include "framework/buffered_sound.h"

class StreamingBufferedSound : public BufferedSound {
 public:
  StreamingBufferedSound(IDirectSoundBuffer* buffer, DWORD bufferSize, RiffWaveFile* waveFile, DWORD notifySize);
  ~StreamingBufferedSound() override = default;

  // Called whenever the notification event fires (from any one thread):
  // refills the block just played with the next wave data; at the wave's
  // end, with silence (or, looped, the wave from its start), and stops the
  // buffer once the whole wave has been played.
  HRESULT HandleNotification(BOOL looped);
  // Back to the start of the wave and of the buffer.
  HRESULT Reset();

  DWORD lastPlayPosition = 0;
  DWORD playProgress = 0;
  DWORD notifySize;
  DWORD nextWriteOffset = 0;
  BOOL fillNextWithSilence = FALSE;
};

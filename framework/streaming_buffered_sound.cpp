// The streaming refill: one notification block at a time, looping or ending in silence, and the played-bytes count.
#include "framework/streaming_buffered_sound.h"

#include <cstring>

#include "framework/sound_trace.h"

StreamingBufferedSound::StreamingBufferedSound(IDirectSoundBuffer* buffer, DWORD size, RiffWaveFile* wave,
                                               DWORD blockSize)
    : BufferedSound(&buffer, size, 1, wave), notifySize(blockSize) {}

HRESULT StreamingBufferedSound::HandleNotification(BOOL looped) {
  if (!buffers || !waveFile) return CO_E_NOTINITIALIZED;
  IDirectSoundBuffer* buffer = buffers[0];
  BOOL restored = FALSE;
  HRESULT hr = RestoreBuffer(buffer, &restored);
  if (FAILED(hr)) return SOUND_TRACE("RestoreBuffer", hr);
  if (restored) return FillBufferWithSound(buffer, FALSE);

  void* part1 = nullptr;
  void* part2 = nullptr;
  DWORD size1 = 0, size2 = 0;
  hr = buffer->Lock(nextWriteOffset, notifySize, &part1, &size1, &part2, &size2, 0);
  if (FAILED(hr)) return SOUND_TRACE("Lock", hr);
  if (part2) {
    // Blocks never straddle the buffer's end.
    buffer->Unlock(part1, size1, part2, size2);
    return E_UNEXPECTED;
  }
  auto* bytes = static_cast<uint8_t*>(part1);
  if (fillNextWithSilence) {
    std::memset(bytes, SilenceByte(), size1);
  } else {
    DWORD read = 0;
    hr = waveFile->Read(bytes, size1, &read);
    if (FAILED(hr)) {
      buffer->Unlock(part1, size1, nullptr, 0);
      return SOUND_TRACE("Read", hr);
    }
    if (read < size1) {
      if (looped) {
        DWORD filled = read;
        while (filled < size1) {
          hr = waveFile->ResetFile();
          if (FAILED(hr)) {
            buffer->Unlock(part1, size1, nullptr, 0);
            return SOUND_TRACE("ResetFile", hr);
          }
          hr = waveFile->Read(bytes + filled, size1 - filled, &read);
          if (FAILED(hr)) {
            buffer->Unlock(part1, size1, nullptr, 0);
            return SOUND_TRACE("Read", hr);
          }
          if (read == 0) {
            // A wave without data cannot loop: end the sound instead.
            std::memset(bytes + filled, SilenceByte(), size1 - filled);
            fillNextWithSilence = TRUE;
            break;
          }
          filled += read;
        }
      } else {
        std::memset(bytes + read, SilenceByte(), size1 - read);
        fillNextWithSilence = TRUE;
      }
    }
  }
  buffer->Unlock(part1, size1, nullptr, 0);

  DWORD position = 0;
  hr = buffer->GetCurrentPosition(&position, nullptr);
  if (FAILED(hr)) return SOUND_TRACE("GetCurrentPosition", hr);
  const DWORD played =
      position < lastPlayPosition ? bufferSize - lastPlayPosition + position : position - lastPlayPosition;
  playProgress += played;
  lastPlayPosition = position;

  if (fillNextWithSilence && playProgress >= waveFile->GetSize()) buffer->Stop();

  nextWriteOffset = (nextWriteOffset + notifySize) % bufferSize;
  return S_OK;
}

HRESULT StreamingBufferedSound::Reset() {
  if (!buffers || !buffers[0] || !waveFile) return CO_E_NOTINITIALIZED;
  lastPlayPosition = 0;
  playProgress = 0;
  nextWriteOffset = 0;
  fillNextWithSilence = FALSE;
  BOOL restored = FALSE;
  HRESULT hr = RestoreBuffer(buffers[0], &restored);
  if (FAILED(hr)) return SOUND_TRACE("RestoreBuffer", hr);
  if (restored) {
    hr = FillBufferWithSound(buffers[0], FALSE);
    if (FAILED(hr)) return SOUND_TRACE("FillBufferWithSound", hr);
  }
  waveFile->ResetFile();
  return buffers[0]->SetCurrentPosition(0);
}

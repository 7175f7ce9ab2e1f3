// Buffered sounds: filling from the wave with silence or repeats, restoring lost buffers, picking a free buffer.
#include "framework/buffered_sound.h"

#include <cstdlib>
#include <cstring>

#include "framework/sound_trace.h"
#include "platform/win32/synchronization.h"

BufferedSound::BufferedSound(IDirectSoundBuffer** sourceBuffers, DWORD size, DWORD count, RiffWaveFile* wave)
    : bufferSize(size), waveFile(wave), bufferCount(count), buffers(new IDirectSoundBuffer*[count]) {
  for (DWORD i = 0; i < count; ++i) buffers[i] = sourceBuffers[i];
  FillBufferWithSound(buffers[0], FALSE);
  for (DWORD i = 0; i < count; ++i) buffers[i]->SetCurrentPosition(0);
}

BufferedSound::~BufferedSound() {
  for (DWORD i = 0; i < bufferCount; ++i)
    if (buffers[i]) buffers[i]->Release();
  delete[] buffers;
  delete waveFile;
}

uint8_t BufferedSound::SilenceByte() const {
  return waveFile && waveFile->format && waveFile->format->wBitsPerSample == 8 ? 128 : 0;
}

HRESULT BufferedSound::FillBufferWithSound(IDirectSoundBuffer* buffer, BOOL repeatWhenLarger) {
  if (!buffer) return CO_E_NOTINITIALIZED;
  HRESULT hr = RestoreBuffer(buffer, nullptr);
  if (FAILED(hr)) return SOUND_TRACE("RestoreBuffer", hr);
  void* locked = nullptr;
  DWORD lockedSize = 0;
  hr = buffer->Lock(0, bufferSize, &locked, &lockedSize, nullptr, nullptr, 0);
  if (FAILED(hr)) return SOUND_TRACE("Lock", hr);
  auto* bytes = static_cast<uint8_t*>(locked);
  waveFile->ResetFile();
  DWORD read = 0;
  hr = waveFile->Read(bytes, lockedSize, &read);
  if (FAILED(hr)) {
    buffer->Unlock(locked, lockedSize, nullptr, 0);
    return SOUND_TRACE("Read", hr);
  }
  if (read == 0) {
    std::memset(bytes, SilenceByte(), lockedSize);
  } else if (read < lockedSize) {
    if (repeatWhenLarger) {
      DWORD filled = read;
      const char* failedStep = nullptr;
      while (filled < lockedSize) {
        hr = waveFile->ResetFile();
        if (FAILED(hr)) {
          failedStep = "ResetFile";
          break;
        }
        hr = waveFile->Read(bytes + filled, lockedSize - filled, &read);
        if (FAILED(hr)) {
          failedStep = "Read";
          break;
        }
        if (read == 0) break;
        filled += read;
      }
      if (failedStep) {
        buffer->Unlock(locked, lockedSize, nullptr, 0);
        return SOUND_TRACE(failedStep, hr);
      }
      if (filled < lockedSize) std::memset(bytes + filled, SilenceByte(), lockedSize - filled);
    } else {
      std::memset(bytes + read, SilenceByte(), lockedSize - read);
    }
  }
  buffer->Unlock(locked, lockedSize, nullptr, 0);
  return S_OK;
}

HRESULT BufferedSound::RestoreBuffer(IDirectSoundBuffer* buffer, BOOL* restored) {
  if (!buffer) return CO_E_NOTINITIALIZED;
  if (restored) *restored = FALSE;
  DWORD status = 0;
  HRESULT hr = buffer->GetStatus(&status);
  if (FAILED(hr)) return SOUND_TRACE("GetStatus", hr);
  if (!(status & DSBSTATUS_BUFFERLOST)) return S_FALSE;
  // The device may still belong to another program: try again a little
  // later, a bounded number of times.
  for (int attempt = 0; attempt < kMaxRestoreAttempts; ++attempt) {
    hr = buffer->Restore();
    if (hr != DSERR_BUFFERLOST) break;
    Sleep(10);
  }
  if (FAILED(hr)) return hr;
  if (restored) *restored = TRUE;
  return S_OK;
}

IDirectSoundBuffer* BufferedSound::GetFreeBuffer() {
  if (!buffers || bufferCount == 0) return nullptr;
  for (DWORD i = 0; i < bufferCount; ++i) {
    DWORD status = 0;
    buffers[i]->GetStatus(&status);
    if (!(status & DSBSTATUS_PLAYING)) return buffers[i];
  }
  return buffers[static_cast<DWORD>(std::rand()) % bufferCount];
}

IDirectSoundBuffer* BufferedSound::GetBuffer(DWORD index) {
  if (!buffers || index >= bufferCount) return nullptr;
  return buffers[index];
}

HRESULT BufferedSound::Get3DBufferInterface(DWORD index, IDirectSound3DBuffer** buffer3D) {
  if (!buffers) return CO_E_NOTINITIALIZED;
  if (index >= bufferCount || !buffer3D) return E_INVALIDARG;
  *buffer3D = nullptr;
  return buffers[index]->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(buffer3D));
}

HRESULT BufferedSound::Play(DWORD priority, DWORD flags) {
  if (!buffers) return CO_E_NOTINITIALIZED;
  IDirectSoundBuffer* buffer = GetFreeBuffer();
  if (!buffer) return SOUND_TRACE("GetFreeBuffer", E_FAIL);
  BOOL restored = FALSE;
  HRESULT hr = RestoreBuffer(buffer, &restored);
  if (FAILED(hr)) return SOUND_TRACE("RestoreBuffer", hr);
  if (restored) {
    hr = FillBufferWithSound(buffer, FALSE);
    if (FAILED(hr)) return SOUND_TRACE("FillBufferWithSound", hr);
    Reset();
  }
  return buffer->Play(0, priority, flags);
}

HRESULT BufferedSound::Stop() {
  if (!buffers) return CO_E_NOTINITIALIZED;
  HRESULT hr = S_OK;
  for (DWORD i = 0; i < bufferCount; ++i) hr |= buffers[i]->Stop();
  return hr;
}

HRESULT BufferedSound::Reset() {
  if (!buffers) return CO_E_NOTINITIALIZED;
  HRESULT hr = S_OK;
  for (DWORD i = 0; i < bufferCount; ++i) hr |= buffers[i]->SetCurrentPosition(0);
  return hr;
}

BOOL BufferedSound::IsSoundPlaying() {
  if (!buffers) return FALSE;
  for (DWORD i = 0; i < bufferCount; ++i) {
    DWORD status = 0;
    buffers[i]->GetStatus(&status);
    if (status & DSBSTATUS_PLAYING) return TRUE;
  }
  return FALSE;
}

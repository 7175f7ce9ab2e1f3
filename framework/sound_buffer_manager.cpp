// Opening DirectSound 8, the primary format, the listener, and making sounds from files, memory and streams.
#include "framework/sound_buffer_manager.h"

#include <memory>
#include <new>
#include <vector>

#include "framework/sound_trace.h"

SoundBufferManager::~SoundBufferManager() {
  if (directSound) directSound->Release();
  directSound = nullptr;
}

HRESULT SoundBufferManager::Initialize(HWND window, DWORD cooperativeLevel, WORD primaryChannels,
                                       DWORD primaryFrequency, WORD primaryBitsPerSample) {
  if (directSound) directSound->Release();
  directSound = nullptr;
  HRESULT hr = DirectSoundCreate8(nullptr, &directSound, nullptr);
  if (FAILED(hr)) return SOUND_TRACE("DirectSoundCreate8", hr);
  hr = directSound->SetCooperativeLevel(window, cooperativeLevel);
  if (FAILED(hr)) return SOUND_TRACE("SetCooperativeLevel", hr);
  hr = SetPrimaryBufferFormat(primaryChannels, primaryFrequency, primaryBitsPerSample);
  if (FAILED(hr)) return SOUND_TRACE("SetPrimaryBufferFormat", hr);
  return S_OK;
}

HRESULT SoundBufferManager::SetPrimaryBufferFormat(WORD channels, DWORD frequency, WORD bitsPerSample) {
  if (!directSound) return CO_E_NOTINITIALIZED;
  DSBUFFERDESC description{};
  description.dwSize = sizeof(DSBUFFERDESC);
  description.dwFlags = DSBCAPS_PRIMARYBUFFER;
  IDirectSoundBuffer* primary = nullptr;
  HRESULT hr = directSound->CreateSoundBuffer(&description, &primary, nullptr);
  if (FAILED(hr)) return SOUND_TRACE("CreateSoundBuffer", hr);
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = channels;
  format.nSamplesPerSec = frequency;
  format.wBitsPerSample = bitsPerSample;
  format.nBlockAlign = static_cast<WORD>(bitsPerSample / 8 * channels);
  format.nAvgBytesPerSec = frequency * format.nBlockAlign;
  format.cbSize = 0;
  hr = primary->SetFormat(&format);
  primary->Release();
  if (FAILED(hr)) return SOUND_TRACE("SetFormat", hr);
  return S_OK;
}

HRESULT SoundBufferManager::Get3DListener(IDirectSound3DListener** listener) {
  if (!listener) return E_INVALIDARG;
  if (!directSound) return CO_E_NOTINITIALIZED;
  *listener = nullptr;
  DSBUFFERDESC description{};
  description.dwSize = sizeof(DSBUFFERDESC);
  description.dwFlags = DSBCAPS_CTRL3D | DSBCAPS_PRIMARYBUFFER;
  IDirectSoundBuffer* primary = nullptr;
  HRESULT hr = directSound->CreateSoundBuffer(&description, &primary, nullptr);
  if (FAILED(hr)) return SOUND_TRACE("CreateSoundBuffer", hr);
  hr = primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(listener));
  primary->Release();
  if (FAILED(hr)) return SOUND_TRACE("QueryInterface", hr);
  return S_OK;
}

HRESULT SoundBufferManager::CreateSound(BufferedSound** sound, RiffWaveFile* waveFile, DWORD bufferBytes,
                                        WAVEFORMATEX* format, DWORD creationFlags, GUID algorithm3D, DWORD bufferCount,
                                        bool fromMemory) {
  std::unique_ptr<RiffWaveFile> wave(waveFile);
  std::vector<IDirectSoundBuffer*> buffers;
  try {
    buffers.assign(bufferCount, nullptr);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  auto releaseAll = [&buffers] {
    for (IDirectSoundBuffer* buffer : buffers)
      if (buffer) buffer->Release();
  };
  DSBUFFERDESC description{};
  description.dwSize = sizeof(DSBUFFERDESC);
  description.dwFlags = creationFlags;
  description.dwBufferBytes = bufferBytes;
  description.guid3DAlgorithm = algorithm3D;
  description.lpwfxFormat = format;
  HRESULT hr = directSound->CreateSoundBuffer(&description, &buffers[0], nullptr);
  // Another 3-D algorithm stood in for the one asked for: worth telling the caller.
  const HRESULT result = !fromMemory && hr == DS_NO_VIRTUALIZATION ? DS_NO_VIRTUALIZATION : S_OK;
  if (FAILED(hr)) {
    buffers[0] = nullptr;
    if (fromMemory || hr != DSERR_BUFFERTOOSMALL) SOUND_TRACE("CreateSoundBuffer", hr);
    return hr;
  }
  for (DWORD i = 1; i < bufferCount; ++i) {
    hr = directSound->DuplicateSoundBuffer(buffers[0], &buffers[i]);
    if (FAILED(hr)) {
      buffers[i] = nullptr;
      releaseAll();
      return SOUND_TRACE("DuplicateSoundBuffer", hr);
    }
  }
  *sound = new (std::nothrow) BufferedSound(buffers.data(), bufferBytes, bufferCount, wave.get());
  if (!*sound) {
    releaseAll();
    return E_OUTOFMEMORY;
  }
  wave.release();
  return result;
}

HRESULT SoundBufferManager::CreateFromFile(BufferedSound** sound, const char* fileName, DWORD creationFlags,
                                           GUID algorithm3D, DWORD bufferCount) {
  if (!directSound) return CO_E_NOTINITIALIZED;
  if (!fileName || !sound || bufferCount == 0) return E_INVALIDARG;
  auto* wave = new (std::nothrow) RiffWaveFile();
  if (!wave) return E_OUTOFMEMORY;
  wave->Open(fileName, nullptr, kWaveFileRead);
  if (wave->GetSize() == 0) {
    delete wave;
    return E_FAIL;
  }
  return CreateSound(sound, wave, wave->GetSize(), wave->format, creationFlags, algorithm3D, bufferCount, false);
}

HRESULT SoundBufferManager::CreateFromMemory(BufferedSound** sound, uint8_t* data, DWORD dataSize, WAVEFORMATEX* format,
                                             DWORD creationFlags, GUID algorithm3D, DWORD bufferCount) {
  if (!directSound) return CO_E_NOTINITIALIZED;
  if (!data || !sound || bufferCount == 0) return E_INVALIDARG;
  auto* wave = new (std::nothrow) RiffWaveFile();
  if (!wave) return E_OUTOFMEMORY;
  wave->OpenFromMemory(data, dataSize, format, kWaveFileRead);
  return CreateSound(sound, wave, dataSize, format, creationFlags, algorithm3D, bufferCount, true);
}

HRESULT SoundBufferManager::CreateStreaming(StreamingBufferedSound** sound, const char* fileName, DWORD creationFlags,
                                            GUID algorithm3D, DWORD notifyCount, DWORD notifySize, HANDLE notifyEvent) {
  if (!directSound) return CO_E_NOTINITIALIZED;
  if (!fileName || !sound || !notifyEvent) return E_INVALIDARG;
  const uint64_t bufferBytes = static_cast<uint64_t>(notifySize) * notifyCount;
  if (bufferBytes > 0xFFFFFFFFu) return E_INVALIDARG;
  std::unique_ptr<RiffWaveFile> wave(new (std::nothrow) RiffWaveFile());
  if (!wave) return E_OUTOFMEMORY;
  wave->Open(fileName, nullptr, kWaveFileRead);

  DSBUFFERDESC description{};
  description.dwSize = sizeof(DSBUFFERDESC);
  description.dwFlags = creationFlags | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GETCURRENTPOSITION2;
  description.dwBufferBytes = static_cast<DWORD>(bufferBytes);
  description.guid3DAlgorithm = algorithm3D;
  description.lpwfxFormat = wave->format;
  IDirectSoundBuffer* buffer = nullptr;
  HRESULT hr = directSound->CreateSoundBuffer(&description, &buffer, nullptr);
  if (FAILED(hr)) {
    if (hr == DSERR_BADFORMAT || hr == E_INVALIDARG) return SOUND_TRACE_QUIET("CreateSoundBuffer", hr);
    return SOUND_TRACE("CreateSoundBuffer", hr);
  }

  IDirectSoundNotify* notify = nullptr;
  hr = buffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify));
  if (FAILED(hr)) {
    buffer->Release();
    return SOUND_TRACE("QueryInterface", hr);
  }
  std::unique_ptr<DSBPOSITIONNOTIFY[]> positions(new (std::nothrow) DSBPOSITIONNOTIFY[notifyCount]);
  if (!positions) {
    notify->Release();
    buffer->Release();
    return E_OUTOFMEMORY;
  }
  // The last byte of each block.
  for (DWORD i = 0; i < notifyCount; ++i) {
    positions[i].dwOffset = notifySize * i + notifySize - 1;
    positions[i].hEventNotify = notifyEvent;
  }
  hr = notify->SetNotificationPositions(notifyCount, positions.get());
  notify->Release();
  if (FAILED(hr)) {
    buffer->Release();
    return SOUND_TRACE("SetNotificationPositions", hr);
  }
  *sound = new (std::nothrow) StreamingBufferedSound(buffer, static_cast<DWORD>(bufferBytes), wave.get(), notifySize);
  if (!*sound) {
    buffer->Release();
    return E_OUTOFMEMORY;
  }
  wave.release();
  return S_OK;
}

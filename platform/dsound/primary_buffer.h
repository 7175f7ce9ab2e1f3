// The primary DirectSound buffer: it only records its format and play flags; the device's own format rules.
#pragma once

#include <atomic>

#include "platform/dsound/dsound.h"

namespace platform::audio {

class PrimaryBuffer final : public IDirectSoundBuffer {
 public:
  // Takes a device user of its own.
  static HRESULT Create(IDirectSoundBuffer** buffer);

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) override;
  HRESULT GetStatus(LPDWORD status) override;
  HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* audioPtr1, LPDWORD audioBytes1, LPVOID* audioPtr2,
               LPDWORD audioBytes2, DWORD flags) override;
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD newPosition) override;
  HRESULT SetFormat(LPCWAVEFORMATEX format) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT SetPan(LONG pan) override;
  HRESULT Stop() override;
  HRESULT Unlock(LPVOID audioPtr1, DWORD audioBytes1, LPVOID audioPtr2, DWORD audioBytes2) override;

 private:
  PrimaryBuffer() = default;
  ~PrimaryBuffer() override;

  std::atomic<ULONG> references_{1};
  WAVEFORMATEX format_{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
  DWORD status_ = 0;
};

}  // namespace platform::audio

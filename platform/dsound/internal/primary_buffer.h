// The primary DirectSound buffer: it only records its format and play flags; the device's own format rules.
#pragma once

#include "platform/internal_only.h"

#include <atomic>

#include "platform/dsound/dsound.h"

namespace platform::audio {

// A primary buffer made with DSBCAPS_CTRL3D also hands out the device's
// listener; all such buffers share that one listener.
class PrimaryBuffer final : public IDirectSoundBuffer, public IDirectSound3DListener {
 public:
  // Takes a device user of its own.
  static HRESULT Create(DWORD flags, IDirectSoundBuffer** buffer);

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

  HRESULT GetAllParameters(LPDS3DLISTENER parameters) override;
  HRESULT GetDistanceFactor(D3DVALUE* factor) override;
  HRESULT GetDopplerFactor(D3DVALUE* factor) override;
  HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top) override;
  HRESULT GetPosition(D3DVECTOR* position) override;
  HRESULT GetRolloffFactor(D3DVALUE* factor) override;
  HRESULT GetVelocity(D3DVECTOR* velocity) override;
  HRESULT SetAllParameters(LPCDS3DLISTENER parameters, DWORD apply) override;
  HRESULT SetDistanceFactor(D3DVALUE factor, DWORD apply) override;
  HRESULT SetDopplerFactor(D3DVALUE factor, DWORD apply) override;
  HRESULT SetOrientation(D3DVALUE xFront, D3DVALUE yFront, D3DVALUE zFront, D3DVALUE xTop, D3DVALUE yTop, D3DVALUE zTop,
                         DWORD apply) override;
  HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
  HRESULT SetRolloffFactor(D3DVALUE factor, DWORD apply) override;
  HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
  HRESULT CommitDeferredSettings() override;

 private:
  explicit PrimaryBuffer(DWORD flags) : flags_(flags) {}
  // Stores the fields of `values` named by `fields`, now or deferred.
  static HRESULT Store(const DS3DLISTENER& values, unsigned fields, DWORD apply);
  ~PrimaryBuffer() override;

  std::atomic<ULONG> references_{1};
  const DWORD flags_;
  WAVEFORMATEX format_{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
  DWORD status_ = 0;
};

}  // namespace platform::audio

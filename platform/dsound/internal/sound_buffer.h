// Secondary DirectSound buffers: PCM data the mixer plays, with volume, pan and 3-D control.
#pragma once

#include "platform/internal_only.h"

#include <atomic>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/dsound/voice_mixer.h"

namespace platform::audio {

// Whether a PCM format's fields agree: channels, bits (whole bytes) and rate
// not 0, nBlockAlign = channels × bits / 8 and nAvgBytesPerSec not 0. Other
// tags are left to IsPlayableFormat.
bool IsWellFormedFormat(const WAVEFORMATEX& format);

// Whether the mixer plays this format: PCM, 1 or 2 channels, 8 (unsigned) or
// 16 (signed) bits, 100 to 100 000 samples per second.
bool IsPlayableFormat(const WAVEFORMATEX& format);

// One secondary buffer. Its interfaces share one reference count; the 3-D
// interface is handed out only for DSBCAPS_CTRL3D buffers, the notification
// interface only for DSBCAPS_CTRLPOSITIONNOTIFY ones.
class SoundBuffer final : public IDirectSoundBuffer, public IDirectSound3DBuffer, public IDirectSoundNotify {
 public:
  // Checks the description (secondary buffers only) and makes a buffer of
  // silence. DSERR_INVALIDPARAM (E_INVALIDARG) for a malformed format,
  // DSERR_BADFORMAT for a format or size the mixer does not take; a size
  // that ends in a part block is rounded up to a whole one.
  static HRESULT Create(const DSBUFFERDESC& description, IDirectSoundBuffer** buffer);
  // A new buffer sharing this one's data, stopped at position 0.
  HRESULT Duplicate(IDirectSoundBuffer** buffer);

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

  HRESULT GetAllParameters(LPDS3DBUFFER parameters) override;
  HRESULT SetAllParameters(LPCDS3DBUFFER parameters, DWORD apply) override;

  // Replaces the notification points; only while the buffer is stopped
  // (DSERR_INVALIDCALL otherwise). Offsets below the buffer's size or
  // DSBPN_OFFSETSTOP, each with an event; a count of 0 removes them all.
  HRESULT SetNotificationPositions(DWORD count, LPCDSBPOSITIONNOTIFY positions) override;

 private:
  SoundBuffer(DWORD flags, DWORD bytes, const Voice& format);
  ~SoundBuffer() override;

  // Byte offsets of the play and write cursors; the caller holds the mutex.
  DWORD PlayCursorLocked() const;
  DWORD WriteCursorLocked() const;

  // Whether deferred 3-D settings were stored and have since been
  // committed (then they become the reported ones); the caller holds the
  // device mutex.
  bool CommitDeferredSeen();

  std::atomic<ULONG> references_{1};
  const DWORD flags_;
  const DWORD bytes_;
  Voice voice_;  // guarded by the device mutex
  DS3DBUFFER parameters_{};
  bool deferredStored_ = false;  // guarded by the device mutex

  // The current Lock: the caller writes into staging_, which Unlock copies in.
  std::vector<uint8_t> staging_;
  bool locked_ = false;
  DWORD lockOffset_ = 0;
  DWORD lockFirst_ = 0;
  DWORD lockSecond_ = 0;
};

}  // namespace platform::audio

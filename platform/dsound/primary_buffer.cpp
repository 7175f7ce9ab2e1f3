// The primary buffer: SetFormat records the format, Play and Stop record the state, nothing else is offered.
#include "platform/dsound/internal/primary_buffer.h"

#include "platform/dsound/audio_device.h"
#include "platform/dsound/internal/sound_buffer.h"

namespace platform::audio {

HRESULT PrimaryBuffer::Create(DWORD flags, IDirectSoundBuffer** buffer) {
  if (!AudioDevice::Instance().Acquire()) return DSERR_NODRIVER;
  *buffer = new PrimaryBuffer(flags);
  return DS_OK;
}

PrimaryBuffer::~PrimaryBuffer() { AudioDevice::Instance().Release(); }

HRESULT PrimaryBuffer::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (riid == IID_IDirectSoundBuffer)
    *object = static_cast<IDirectSoundBuffer*>(this);
  else if (riid == IID_IDirectSound3DListener && (flags_ & DSBCAPS_CTRL3D))
    *object = static_cast<IDirectSound3DListener*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG PrimaryBuffer::AddRef() { return ++references_; }

ULONG PrimaryBuffer::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT PrimaryBuffer::GetStatus(LPDWORD status) {
  if (!status) return DSERR_INVALIDPARAM;
  *status = status_;
  return DS_OK;
}

HRESULT PrimaryBuffer::Play(DWORD reserved, DWORD /*priority*/, DWORD flags) {
  if (reserved != 0) return DSERR_INVALIDPARAM;
  // The device always runs; this only records the state.
  status_ = DSBSTATUS_PLAYING | ((flags & DSBPLAY_LOOPING) ? DSBSTATUS_LOOPING : 0);
  return DS_OK;
}

HRESULT PrimaryBuffer::Stop() {
  status_ = 0;
  return DS_OK;
}

HRESULT PrimaryBuffer::SetFormat(LPCWAVEFORMATEX format) {
  if (!format || !IsWellFormedFormat(*format)) return DSERR_INVALIDPARAM;
  if (!IsPlayableFormat(*format)) return DSERR_BADFORMAT;
  // Recorded only: the device mixes at its own rate whatever is set here.
  format_ = *format;
  return DS_OK;
}

// The primary buffer's data, cursors and gains are not offered.
HRESULT PrimaryBuffer::GetCurrentPosition(LPDWORD, LPDWORD) { return DSERR_INVALIDCALL; }
HRESULT PrimaryBuffer::Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) { return DSERR_INVALIDCALL; }
HRESULT PrimaryBuffer::Unlock(LPVOID, DWORD, LPVOID, DWORD) { return DSERR_INVALIDCALL; }
HRESULT PrimaryBuffer::SetCurrentPosition(DWORD) { return DSERR_INVALIDCALL; }
HRESULT PrimaryBuffer::SetVolume(LONG) { return DSERR_CONTROLUNAVAIL; }
HRESULT PrimaryBuffer::SetPan(LONG) { return DSERR_CONTROLUNAVAIL; }

}  // namespace platform::audio

// The listener part of the primary buffer: the device's listener parameters, set at once or deferred until a commit.
#include <cmath>
#include <mutex>

#include "platform/dsound/audio_device.h"
#include "platform/dsound/internal/primary_buffer.h"

namespace platform::audio {
namespace {

bool IsFinite(const D3DVECTOR& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool InRange(float value, float low, float high) { return std::isfinite(value) && value >= low && value <= high; }

// Front and top must be usable as a frame: non-zero and not parallel.
bool IsValidOrientation(const D3DVECTOR& front, const D3DVECTOR& top) {
  if (!IsFinite(front) || !IsFinite(top)) return false;
  const D3DVECTOR cross = {top.y * front.z - top.z * front.y, top.z * front.x - top.x * front.z,
                           top.x * front.y - top.y * front.x};
  return cross.x * cross.x + cross.y * cross.y + cross.z * cross.z > 0.0f;
}

void CopyFields(DS3DLISTENER& to, const DS3DLISTENER& from, unsigned fields) {
  if (fields & kListenerPosition) to.vPosition = from.vPosition;
  if (fields & kListenerVelocity) to.vVelocity = from.vVelocity;
  if (fields & kListenerOrientation) {
    to.vOrientFront = from.vOrientFront;
    to.vOrientTop = from.vOrientTop;
  }
  if (fields & kListenerDistanceFactor) to.flDistanceFactor = from.flDistanceFactor;
  if (fields & kListenerRolloffFactor) to.flRolloffFactor = from.flRolloffFactor;
  if (fields & kListenerDopplerFactor) to.flDopplerFactor = from.flDopplerFactor;
}

DS3DLISTENER Current() {
  AudioDevice& device = AudioDevice::Instance();
  std::lock_guard<std::mutex> lock(device.Mutex());
  return device.ListenerLocked().current;
}

}  // namespace

HRESULT PrimaryBuffer::Store(const DS3DLISTENER& values, unsigned fields, DWORD apply) {
  if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED) return DSERR_INVALIDPARAM;
  AudioDevice& device = AudioDevice::Instance();
  std::lock_guard<std::mutex> lock(device.Mutex());
  ListenerState& listener = device.ListenerLocked();
  if (apply == DS3D_DEFERRED) {
    CopyFields(listener.deferred, values, fields);
    listener.deferredFields |= fields;
  } else {
    CopyFields(listener.current, values, fields);
  }
  return DS_OK;
}

HRESULT PrimaryBuffer::GetAllParameters(LPDS3DLISTENER parameters) {
  if (!parameters || parameters->dwSize != sizeof(DS3DLISTENER)) return DSERR_INVALIDPARAM;
  *parameters = Current();
  return DS_OK;
}

HRESULT PrimaryBuffer::GetDistanceFactor(D3DVALUE* factor) {
  if (!factor) return DSERR_INVALIDPARAM;
  *factor = Current().flDistanceFactor;
  return DS_OK;
}

HRESULT PrimaryBuffer::GetDopplerFactor(D3DVALUE* factor) {
  if (!factor) return DSERR_INVALIDPARAM;
  *factor = Current().flDopplerFactor;
  return DS_OK;
}

HRESULT PrimaryBuffer::GetOrientation(D3DVECTOR* front, D3DVECTOR* top) {
  if (!front || !top) return DSERR_INVALIDPARAM;
  const DS3DLISTENER current = Current();
  *front = current.vOrientFront;
  *top = current.vOrientTop;
  return DS_OK;
}

HRESULT PrimaryBuffer::GetPosition(D3DVECTOR* position) {
  if (!position) return DSERR_INVALIDPARAM;
  *position = Current().vPosition;
  return DS_OK;
}

HRESULT PrimaryBuffer::GetRolloffFactor(D3DVALUE* factor) {
  if (!factor) return DSERR_INVALIDPARAM;
  *factor = Current().flRolloffFactor;
  return DS_OK;
}

HRESULT PrimaryBuffer::GetVelocity(D3DVECTOR* velocity) {
  if (!velocity) return DSERR_INVALIDPARAM;
  *velocity = Current().vVelocity;
  return DS_OK;
}

HRESULT PrimaryBuffer::SetAllParameters(LPCDS3DLISTENER parameters, DWORD apply) {
  if (!parameters || parameters->dwSize != sizeof(DS3DLISTENER)) return DSERR_INVALIDPARAM;
  if (!IsFinite(parameters->vPosition) || !IsFinite(parameters->vVelocity) ||
      !IsValidOrientation(parameters->vOrientFront, parameters->vOrientTop) ||
      !InRange(parameters->flDistanceFactor, DS3D_MINDISTANCEFACTOR, DS3D_MAXDISTANCEFACTOR) ||
      !InRange(parameters->flRolloffFactor, DS3D_MINROLLOFFFACTOR, DS3D_MAXROLLOFFFACTOR) ||
      !InRange(parameters->flDopplerFactor, DS3D_MINDOPPLERFACTOR, DS3D_MAXDOPPLERFACTOR))
    return DSERR_INVALIDPARAM;
  return Store(*parameters, ~0u, apply);
}

HRESULT PrimaryBuffer::SetDistanceFactor(D3DVALUE factor, DWORD apply) {
  if (!InRange(factor, DS3D_MINDISTANCEFACTOR, DS3D_MAXDISTANCEFACTOR)) return DSERR_INVALIDPARAM;
  DS3DLISTENER values{};
  values.flDistanceFactor = factor;
  return Store(values, kListenerDistanceFactor, apply);
}

HRESULT PrimaryBuffer::SetDopplerFactor(D3DVALUE factor, DWORD apply) {
  if (!InRange(factor, DS3D_MINDOPPLERFACTOR, DS3D_MAXDOPPLERFACTOR)) return DSERR_INVALIDPARAM;
  DS3DLISTENER values{};
  values.flDopplerFactor = factor;
  return Store(values, kListenerDopplerFactor, apply);
}

HRESULT PrimaryBuffer::SetOrientation(D3DVALUE xFront, D3DVALUE yFront, D3DVALUE zFront, D3DVALUE xTop, D3DVALUE yTop,
                                      D3DVALUE zTop, DWORD apply) {
  DS3DLISTENER values{};
  values.vOrientFront = {xFront, yFront, zFront};
  values.vOrientTop = {xTop, yTop, zTop};
  if (!IsValidOrientation(values.vOrientFront, values.vOrientTop)) return DSERR_INVALIDPARAM;
  return Store(values, kListenerOrientation, apply);
}

HRESULT PrimaryBuffer::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
  DS3DLISTENER values{};
  values.vPosition = {x, y, z};
  if (!IsFinite(values.vPosition)) return DSERR_INVALIDPARAM;
  return Store(values, kListenerPosition, apply);
}

HRESULT PrimaryBuffer::SetRolloffFactor(D3DVALUE factor, DWORD apply) {
  if (!InRange(factor, DS3D_MINROLLOFFFACTOR, DS3D_MAXROLLOFFFACTOR)) return DSERR_INVALIDPARAM;
  DS3DLISTENER values{};
  values.flRolloffFactor = factor;
  return Store(values, kListenerRolloffFactor, apply);
}

HRESULT PrimaryBuffer::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
  DS3DLISTENER values{};
  values.vVelocity = {x, y, z};
  if (!IsFinite(values.vVelocity)) return DSERR_INVALIDPARAM;
  return Store(values, kListenerVelocity, apply);
}

HRESULT PrimaryBuffer::CommitDeferredSettings() {
  AudioDevice& device = AudioDevice::Instance();
  std::lock_guard<std::mutex> lock(device.Mutex());
  ListenerState& listener = device.ListenerLocked();
  CopyFields(listener.current, listener.deferred, listener.deferredFields);
  listener.deferredFields = 0;
  // The 3-D buffers' deferred settings take effect with the listener's.
  device.CommitDeferredLocked();
  return DS_OK;
}

}  // namespace platform::audio

// Secondary buffers: creation checks, play state, cursors, two-part locking through a staging copy, gains, 3-D.
#include "platform/dsound/internal/sound_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/dsound/audio_device.h"

namespace platform::audio {
namespace {

constexpr GUID kIID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

DS3DBUFFER DefaultParameters() {
  DS3DBUFFER p{};
  p.dwSize = sizeof(DS3DBUFFER);
  p.dwInsideConeAngle = DS3D_DEFAULTCONEANGLE;
  p.dwOutsideConeAngle = DS3D_DEFAULTCONEANGLE;
  p.vConeOrientation = {0.0f, 0.0f, 1.0f};
  p.lConeOutsideVolume = DS3D_DEFAULTCONEOUTSIDEVOLUME;
  p.flMinDistance = DS3D_DEFAULTMINDISTANCE;
  p.flMaxDistance = DS3D_DEFAULTMAXDISTANCE;
  p.dwMode = DS3DMODE_NORMAL;
  return p;
}

bool IsFinite(const D3DVECTOR& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsValidDistance(float d) { return std::isfinite(d) && d > 0.0f; }

}  // namespace

bool IsWellFormedFormat(const WAVEFORMATEX& format) {
  if (format.wFormatTag != WAVE_FORMAT_PCM) return true;  // judged by IsPlayableFormat
  return format.nChannels != 0 && format.wBitsPerSample != 0 && format.wBitsPerSample % 8 == 0 &&
         format.nSamplesPerSec != 0 && format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8 &&
         format.nAvgBytesPerSec != 0;
}

bool IsPlayableFormat(const WAVEFORMATEX& format) {
  return format.wFormatTag == WAVE_FORMAT_PCM && (format.nChannels == 1 || format.nChannels == 2) &&
         (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) && format.nSamplesPerSec >= 100 &&
         format.nSamplesPerSec <= 100000;
}

HRESULT SoundBuffer::Create(const DSBUFFERDESC& description, IDirectSoundBuffer** buffer) {
  const WAVEFORMATEX* format = description.lpwfxFormat;
  if (!format || !IsWellFormedFormat(*format)) return DSERR_INVALIDPARAM;
  if (!IsPlayableFormat(*format)) return DSERR_BADFORMAT;
  Voice shape;
  shape.channels = format->nChannels;
  shape.bits = format->wBitsPerSample;
  shape.rate = format->nSamplesPerSec;
  shape.blockAlign = static_cast<uint32_t>(shape.channels * shape.bits / 8);
  shape.step = StepForRate(shape.rate);
  if (description.dwBufferBytes < DSBSIZE_MIN || description.dwBufferBytes > DSBSIZE_MAX) return DSERR_BADFORMAT;
  // The size holds whole blocks: a part block is rounded up.
  const DWORD bytes = (description.dwBufferBytes + shape.blockAlign - 1) / shape.blockAlign * shape.blockAlign;
  shape.frames = bytes / shape.blockAlign;
  shape.is3D = (description.dwFlags & DSBCAPS_CTRL3D) != 0;
  try {
    // A new buffer holds silence.
    shape.data = std::make_shared<std::vector<uint8_t>>(bytes, shape.bits == 8 ? 0x80 : 0x00);
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  if (!AudioDevice::Instance().Acquire()) return DSERR_NODRIVER;
  *buffer = new SoundBuffer(description.dwFlags, bytes, shape);
  return DS_OK;
}

HRESULT SoundBuffer::Duplicate(IDirectSoundBuffer** buffer) {
  if (!AudioDevice::Instance().Acquire()) return DSERR_NODRIVER;
  Voice shape;
  {
    std::lock_guard<std::mutex> lock(AudioDevice::Instance().Mutex());
    shape = voice_;
  }
  shape.playing = false;
  shape.looping = false;
  shape.cursor = 0;
  shape.notifications.clear();  // a duplicate has none of its own yet
  shape.deferredPending = false;
  auto* copy = new SoundBuffer(flags_, bytes_, shape);
  copy->parameters_ = parameters_;
  *buffer = copy;
  return DS_OK;
}

SoundBuffer::SoundBuffer(DWORD flags, DWORD bytes, const Voice& format)
    : flags_(flags), bytes_(bytes), voice_(format), parameters_(DefaultParameters()) {
  AudioDevice::Instance().AddVoice(&voice_);
}

SoundBuffer::~SoundBuffer() {
  AudioDevice::Instance().RemoveVoice(&voice_);
  AudioDevice::Instance().Release();
}

HRESULT SoundBuffer::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (riid == kIID_IUnknown || riid == IID_IDirectSoundBuffer) {
    *object = static_cast<IDirectSoundBuffer*>(this);
  } else if (riid == IID_IDirectSound3DBuffer && (flags_ & DSBCAPS_CTRL3D)) {
    *object = static_cast<IDirectSound3DBuffer*>(this);
  } else if (riid == IID_IDirectSoundNotify && (flags_ & DSBCAPS_CTRLPOSITIONNOTIFY)) {
    *object = static_cast<IDirectSoundNotify*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG SoundBuffer::AddRef() { return ++references_; }

ULONG SoundBuffer::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

DWORD SoundBuffer::PlayCursorLocked() const { return static_cast<DWORD>(voice_.cursor >> 32) * voice_.blockAlign; }

DWORD SoundBuffer::WriteCursorLocked() const {
  const DWORD play = PlayCursorLocked();
  if (!voice_.playing) return play;
  // One device callback ahead of the play cursor, in whole blocks.
  const uint64_t ahead = (static_cast<uint64_t>(kCallbackFrames) * voice_.rate + kDeviceRate - 1) / kDeviceRate;
  const uint64_t ring = static_cast<uint64_t>(voice_.frames) * voice_.blockAlign;
  return static_cast<DWORD>((play + ahead * voice_.blockAlign) % ring);
}

HRESULT SoundBuffer::GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) {
  if (!playCursor && !writeCursor) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(AudioDevice::Instance().Mutex());
  if (playCursor) *playCursor = PlayCursorLocked();
  if (writeCursor) *writeCursor = WriteCursorLocked();
  return DS_OK;
}

HRESULT SoundBuffer::GetStatus(LPDWORD status) {
  if (!status) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(AudioDevice::Instance().Mutex());
  *status = 0;
  if (voice_.playing) *status = DSBSTATUS_PLAYING | (voice_.looping ? DSBSTATUS_LOOPING : 0);
  return DS_OK;
}

HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* audioPtr1, LPDWORD audioBytes1, LPVOID* audioPtr2,
                          LPDWORD audioBytes2, DWORD flags) {
  if (!audioPtr1 || !audioBytes1) return DSERR_INVALIDPARAM;
  if (locked_) return DSERR_INVALIDCALL;
  if (flags & DSBLOCK_ENTIREBUFFER) bytes = bytes_;
  if (flags & DSBLOCK_FROMWRITECURSOR) {
    std::lock_guard<std::mutex> lock(AudioDevice::Instance().Mutex());
    offset = WriteCursorLocked();
  }
  if (offset >= bytes_ || bytes == 0 || bytes > bytes_) return DSERR_INVALIDPARAM;
  const DWORD first = std::min(bytes, bytes_ - offset);
  // Without a second pointer only the part up to the end is locked.
  const DWORD second = audioPtr2 ? bytes - first : 0;
  try {
    staging_.resize(static_cast<size_t>(first) + second);
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  {
    // The staging copy starts as the buffer's current contents.
    std::lock_guard<std::mutex> lock(AudioDevice::Instance().Mutex());
    const uint8_t* data = voice_.data->data();
    std::memcpy(staging_.data(), data + offset, first);
    if (second) std::memcpy(staging_.data() + first, data, second);
  }
  locked_ = true;
  lockOffset_ = offset;
  lockFirst_ = first;
  lockSecond_ = second;
  *audioPtr1 = staging_.data();
  *audioBytes1 = first;
  if (audioPtr2) *audioPtr2 = second ? staging_.data() + first : nullptr;
  if (audioBytes2) *audioBytes2 = second;
  return DS_OK;
}

HRESULT SoundBuffer::Unlock(LPVOID audioPtr1, DWORD audioBytes1, LPVOID audioPtr2, DWORD audioBytes2) {
  if (!locked_) return DSERR_INVALIDCALL;
  if (audioPtr1 != staging_.data()) return DSERR_INVALIDPARAM;
  if (audioPtr2 && audioPtr2 != staging_.data() + lockFirst_) return DSERR_INVALIDPARAM;
  const DWORD first = std::min(audioBytes1, lockFirst_);
  const DWORD second = audioPtr2 ? std::min(audioBytes2, lockSecond_) : 0;
  {
    std::lock_guard<std::mutex> lock(AudioDevice::Instance().Mutex());
    uint8_t* data = voice_.data->data();
    std::memcpy(data + lockOffset_, staging_.data(), first);
    if (second) std::memcpy(data, staging_.data() + lockFirst_, second);
  }
  locked_ = false;
  return DS_OK;
}

HRESULT SoundBuffer::Play(DWORD reserved, DWORD /*priority*/, DWORD flags) {
  if (reserved != 0) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(AudioDevice::Instance().Mutex());
  // On a playing buffer only the loop flag changes; it does not restart.
  voice_.looping = (flags & DSBPLAY_LOOPING) != 0;
  voice_.playing = true;
  return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD newPosition) {
  if (newPosition >= bytes_) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(AudioDevice::Instance().Mutex());
  uint32_t frame = newPosition / voice_.blockAlign;
  if (frame >= voice_.frames) frame = 0;  // inside a trailing partial block
  voice_.cursor = static_cast<uint64_t>(frame) << 32;
  return DS_OK;
}

HRESULT SoundBuffer::SetFormat(LPCWAVEFORMATEX /*format*/) {
  // Only the primary buffer's format can be set.
  return DSERR_INVALIDCALL;
}

HRESULT SoundBuffer::SetVolume(LONG volume) {
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  const float gain = VolumeToGain(volume);
  std::lock_guard<std::mutex> lock(AudioDevice::Instance().Mutex());
  voice_.volumeGain = gain;
  return DS_OK;
}

HRESULT SoundBuffer::SetPan(LONG pan) {
  if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  float left, right;
  PanToGains(pan, left, right);
  std::lock_guard<std::mutex> lock(AudioDevice::Instance().Mutex());
  voice_.panLeft = left;
  voice_.panRight = right;
  return DS_OK;
}

HRESULT SoundBuffer::Stop() {
  std::lock_guard<std::mutex> lock(AudioDevice::Instance().Mutex());
  const bool wasPlaying = voice_.playing;
  voice_.playing = false;  // the position stays where it is
  if (wasPlaying) SignalNotifications(voice_, 0, 0, true);
  return DS_OK;
}

bool SoundBuffer::CommitDeferredSeen() {
  // Deferred settings stored here and no longer pending were committed.
  if (!deferredStored_ || voice_.deferredPending) return false;
  deferredStored_ = false;
  return true;
}

HRESULT SoundBuffer::SetNotificationPositions(DWORD count, LPCDSBPOSITIONNOTIFY positions) {
  if (count > 0 && !positions) return DSERR_INVALIDPARAM;
  std::vector<NotifyPoint> points;
  try {
    points.reserve(count);
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  for (DWORD i = 0; i < count; ++i) {
    const DSBPOSITIONNOTIFY& p = positions[i];
    if (!p.hEventNotify || (p.dwOffset != DSBPN_OFFSETSTOP && p.dwOffset >= bytes_)) return DSERR_INVALIDPARAM;
    points.push_back({p.dwOffset, p.hEventNotify});
  }
  std::sort(points.begin(), points.end(),
            [](const NotifyPoint& a, const NotifyPoint& b) { return a.offset < b.offset; });
  std::lock_guard<std::mutex> lock(AudioDevice::Instance().Mutex());
  if (voice_.playing) return DSERR_INVALIDCALL;
  voice_.notifications.swap(points);
  return DS_OK;
}

HRESULT SoundBuffer::GetAllParameters(LPDS3DBUFFER parameters) {
  if (!parameters || parameters->dwSize != sizeof(DS3DBUFFER)) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(AudioDevice::Instance().Mutex());
  if (CommitDeferredSeen()) parameters_ = voice_.deferred;
  *parameters = parameters_;
  return DS_OK;
}

HRESULT SoundBuffer::SetAllParameters(LPCDS3DBUFFER parameters, DWORD apply) {
  if (!parameters || parameters->dwSize != sizeof(DS3DBUFFER)) return DSERR_INVALIDPARAM;
  if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED) return DSERR_INVALIDPARAM;
  if (!IsFinite(parameters->vPosition) || !IsValidDistance(parameters->flMinDistance) ||
      !IsValidDistance(parameters->flMaxDistance) || parameters->dwMode > DS3DMODE_DISABLE)
    return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(AudioDevice::Instance().Mutex());
  // Deferred settings wait for the listener's CommitDeferredSettings.
  if (apply == DS3D_DEFERRED) {
    voice_.deferred = *parameters;
    voice_.deferredPending = true;
    deferredStored_ = true;
    return DS_OK;
  }
  // Settings still deferred stay pending and win at the commit.
  CommitDeferredSeen();
  parameters_ = *parameters;
  voice_.position = parameters->vPosition;
  voice_.minDistance = parameters->flMinDistance;
  voice_.maxDistance = parameters->flMaxDistance;
  voice_.mode = parameters->dwMode;
  return DS_OK;
}

}  // namespace platform::audio

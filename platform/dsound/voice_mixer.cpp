// The gain rules of volume, pan and 3-D position, and linear-resampling mixing of one voice.
#include "platform/dsound/voice_mixer.h"

#include <cmath>
#include <cstring>

#include "platform/dsound/audio_device.h"
#include "platform/win32/synchronization.h"

namespace platform::audio {

float VolumeToGain(LONG volume) {
  if (volume <= DSBVOLUME_MIN) return 0.0f;
  if (volume >= DSBVOLUME_MAX) return 1.0f;
  return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

void PanToGains(LONG pan, float& left, float& right) {
  left = 1.0f;
  right = 1.0f;
  if (pan > 0) left = VolumeToGain(-pan);
  if (pan < 0) right = VolumeToGain(pan);
}

void SpatialGains(const D3DVECTOR& position, float minDistance, float maxDistance, float& left, float& right,
                  float rolloff) {
  const float distance = std::sqrt(position.x * position.x + position.y * position.y + position.z * position.z);
  const float clamped = std::fmax(minDistance, std::fmin(distance, maxDistance));
  const float gain =
      rolloff == 1.0f ? minDistance / clamped : minDistance / (minDistance + rolloff * (clamped - minDistance));
  left = gain;
  right = gain;
  if (distance <= 0.0f) return;
  const float side = position.x / distance;
  const float farScale = (1.0f - std::fabs(side)) + 0.25f * std::fabs(side);
  if (side > 0.0f) left *= farScale;
  if (side < 0.0f) right *= farScale;
}

D3DVECTOR ToListenerSpace(const Listener& listener, const D3DVECTOR& position) {
  auto dot = [](const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  auto normal = [&](D3DVECTOR v) {
    const float length = std::sqrt(dot(v, v));
    if (length > 0.0f) v = {v.x / length, v.y / length, v.z / length};
    return v;
  };
  const D3DVECTOR front = normal(listener.front);
  // The top vector is made perpendicular to the front one.
  const float along = dot(listener.top, front);
  const D3DVECTOR top =
      normal({listener.top.x - along * front.x, listener.top.y - along * front.y, listener.top.z - along * front.z});
  // Left-handed, as Direct3D: right = top x front.
  const D3DVECTOR right = {top.y * front.z - top.z * front.y, top.z * front.x - top.x * front.z,
                           top.x * front.y - top.y * front.x};
  const D3DVECTOR relative = {position.x - listener.position.x, position.y - listener.position.y,
                              position.z - listener.position.z};
  return {dot(relative, right), dot(relative, top), dot(relative, front)};
}

bool CommitDeferred(Voice& voice) {
  if (!voice.deferredPending) return false;
  voice.position = voice.deferred.vPosition;
  voice.minDistance = voice.deferred.flMinDistance;
  voice.maxDistance = voice.deferred.flMaxDistance;
  voice.mode = voice.deferred.dwMode;
  voice.deferredPending = false;
  return true;
}

void SignalNotifications(const Voice& voice, uint64_t from, uint64_t to, bool stopped) {
  for (const NotifyPoint& point : voice.notifications) {
    if (point.offset == DSBPN_OFFSETSTOP) {
      if (stopped) SetEvent(point.event);
    } else if (point.offset >= from && point.offset < to) {
      SetEvent(point.event);
    }
  }
}

uint64_t StepForRate(uint32_t rate) { return (static_cast<uint64_t>(rate) << 32) / kDeviceRate; }

namespace {

template <int Bits, int Channels>
inline void ReadFrame(const uint8_t* data, uint32_t frame, float& left, float& right) {
  if constexpr (Bits == 8) {
    const uint8_t* p = data + static_cast<size_t>(frame) * Channels;
    left = (static_cast<int>(p[0]) - 128) * (1.0f / 128.0f);
    right = Channels == 2 ? (static_cast<int>(p[1]) - 128) * (1.0f / 128.0f) : left;
  } else {
    const uint8_t* p = data + static_cast<size_t>(frame) * Channels * 2;
    int16_t sample;
    std::memcpy(&sample, p, 2);
    left = sample * (1.0f / 32768.0f);
    if constexpr (Channels == 2) {
      std::memcpy(&sample, p + 2, 2);
      right = sample * (1.0f / 32768.0f);
    } else {
      right = left;
    }
  }
}

template <int Bits, int Channels>
void MixTyped(Voice& voice, float* out, int frames, float gainLeft, float gainRight, bool downmix) {
  const uint8_t* data = voice.data->data();
  const uint32_t count = voice.frames;
  const uint64_t end = static_cast<uint64_t>(count) << 32;
  uint64_t cursor = voice.cursor;
  for (int i = 0; i < frames; ++i) {
    const uint32_t frame = static_cast<uint32_t>(cursor >> 32);
    const float t = static_cast<float>(cursor & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
    uint32_t next = frame + 1;
    if (next >= count) next = voice.looping ? 0 : frame;
    float l0, r0, l1, r1;
    ReadFrame<Bits, Channels>(data, frame, l0, r0);
    ReadFrame<Bits, Channels>(data, next, l1, r1);
    float left = l0 + (l1 - l0) * t;
    float right = r0 + (r1 - r0) * t;
    if (downmix) left = right = 0.5f * (left + right);
    out[2 * i] += left * gainLeft;
    out[2 * i + 1] += right * gainRight;
    cursor += voice.step;
    if (cursor >= end) {
      if (voice.looping) {
        cursor %= end;
      } else {
        voice.playing = false;
        cursor = 0;
        break;
      }
    }
  }
  voice.cursor = cursor;
}

}  // namespace

namespace {

// Sets the events of what one mix played: the cursor went from `before` to
// the voice's cursor, having advanced `advance` (32.32 frames) unless it
// stopped at the end.
void NotifyPlayed(const Voice& voice, uint64_t before, uint64_t advance) {
  if (voice.notifications.empty()) return;
  const uint64_t block = voice.blockAlign;
  const uint64_t from = (before >> 32) * block;
  if (!voice.playing) {  // a one-shot buffer played to its end
    SignalNotifications(voice, from, UINT64_MAX, true);
    return;
  }
  const uint64_t to = (voice.cursor >> 32) * block;
  const uint64_t framesPassed = ((before & 0xFFFFFFFFu) + advance) >> 32;
  if (framesPassed >= voice.frames) {
    SignalNotifications(voice, 0, UINT64_MAX, false);  // a whole lap or more
  } else if (to >= from) {
    SignalNotifications(voice, from, to, false);
  } else {  // wrapped round the end
    SignalNotifications(voice, from, UINT64_MAX, false);
    SignalNotifications(voice, 0, to, false);
  }
}

}  // namespace

void MixVoice(Voice& voice, float* out, int frames, float masterGain, const Listener& listener) {
  if (!voice.playing || voice.frames == 0 || !voice.data) return;
  const uint64_t before = voice.cursor;
  float left = masterGain * voice.volumeGain * voice.panLeft;
  float right = masterGain * voice.volumeGain * voice.panRight;
  bool downmix = false;
  if (voice.is3D && voice.mode != DS3DMODE_DISABLE) {
    // The default listener sits at the origin, so head-relative and normal
    // positions are heard the same.
    float spatialLeft, spatialRight;
    const D3DVECTOR heard =
        voice.mode == DS3DMODE_HEADRELATIVE ? voice.position : ToListenerSpace(listener, voice.position);
    SpatialGains(heard, voice.minDistance, voice.maxDistance, spatialLeft, spatialRight, listener.rolloff);
    left *= spatialLeft;
    right *= spatialRight;
    downmix = voice.channels == 2;
  }
  if (voice.bits == 8) {
    if (voice.channels == 1)
      MixTyped<8, 1>(voice, out, frames, left, right, downmix);
    else
      MixTyped<8, 2>(voice, out, frames, left, right, downmix);
  } else {
    if (voice.channels == 1)
      MixTyped<16, 1>(voice, out, frames, left, right, downmix);
    else
      MixTyped<16, 2>(voice, out, frames, left, right, downmix);
  }
  NotifyPlayed(voice, before, voice.step * static_cast<uint64_t>(frames));
}

}  // namespace platform::audio

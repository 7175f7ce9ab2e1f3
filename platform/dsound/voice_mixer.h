// One playing sound as the mixer sees it, the gain rules, and the routine that adds a voice into the output.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dsound/dsound.h"

namespace platform::audio {

// A position notification of a buffer: the event set when the play cursor
// passes the byte at `offset` (or, for DSBPN_OFFSETSTOP, when it stops).
struct NotifyPoint {
  DWORD offset;
  HANDLE event;
};

// The device's listener as the mixer uses it.
struct Listener {
  D3DVECTOR position{0.0f, 0.0f, 0.0f};
  D3DVECTOR front{0.0f, 0.0f, 1.0f};
  D3DVECTOR top{0.0f, 1.0f, 0.0f};
  float rolloff = DS3D_DEFAULTROLLOFFFACTOR;
};

// The mixer's state of one secondary buffer. Every field is guarded by the
// device mutex (AudioDevice::Mutex).
struct Voice {
  std::shared_ptr<std::vector<uint8_t>> data;  // shared by duplicates
  int channels = 1;
  int bits = 16;
  uint32_t rate = 22050;
  uint32_t blockAlign = 2;
  uint32_t frames = 0;  // whole blocks in the buffer
  uint64_t step = 0;    // buffer frames per device frame, 32.32 fixed point
  uint64_t cursor = 0;  // next frame to play, 32.32 fixed point

  bool playing = false;
  bool looping = false;

  float volumeGain = 1.0f;  // from SetVolume
  float panLeft = 1.0f;     // from SetPan
  float panRight = 1.0f;

  bool is3D = false;  // created with DSBCAPS_CTRL3D
  D3DVECTOR position{0.0f, 0.0f, 0.0f};
  float minDistance = DS3D_DEFAULTMINDISTANCE;
  float maxDistance = DS3D_DEFAULTMAXDISTANCE;
  DWORD mode = DS3DMODE_NORMAL;

  std::vector<NotifyPoint> notifications;  // sorted by offset, stop points last

  // 3-D settings made with DS3D_DEFERRED, waiting for the listener's
  // CommitDeferredSettings.
  bool deferredPending = false;
  DS3DBUFFER deferred{};
};

// Applies a voice's deferred 3-D settings (the caller holds the device
// mutex); false when it had none.
bool CommitDeferred(Voice& voice);

// Sets the events of the notification points in the bytes [from, to) of the
// buffer, and those of DSBPN_OFFSETSTOP when `stopped`.
void SignalNotifications(const Voice& voice, uint64_t from, uint64_t to, bool stopped);

// Linear gain of a volume in hundredths of a decibel (-10000 is silence).
float VolumeToGain(LONG volume);

// Channel gains of a pan in hundredths of a decibel: the channel opposite the
// pan's side is attenuated by |pan|; +-10000 silences it.
void PanToGains(LONG pan, float& left, float& right);

// Channel gains of a 3-D source heard by the default listener (at the origin,
// facing +z, +x to the right): distance gain min / max(min, min(dist, max)) on
// both channels; with s = x / dist, the near channel keeps that gain and the
// far one is scaled by (1 - |s|) + 0.25 |s|.
// A rolloff factor r other than 1 makes the distance gain
// min / (min + r (clamped distance - min)).
void SpatialGains(const D3DVECTOR& position, float minDistance, float maxDistance, float& left, float& right,
                  float rolloff = DS3D_DEFAULTROLLOFFFACTOR);

// A source position as the listener hears it: relative to its position,
// in its frame (+x right, +y top, +z front).
D3DVECTOR ToListenerSpace(const Listener& listener, const D3DVECTOR& position);

// Buffer frames advanced per device frame, 32.32 fixed point.
uint64_t StepForRate(uint32_t rate);

// Adds `frames` stereo frames of the voice into `out` (interleaved), resampled
// linearly, scaled by masterGain and the voice's gains, and advances its
// cursor. A one-shot voice that reaches its end stops and rewinds to 0; a
// looping one wraps. Notification events of the bytes played are set.
void MixVoice(Voice& voice, float* out, int frames, float masterGain, const Listener& listener = Listener{});

}  // namespace platform::audio

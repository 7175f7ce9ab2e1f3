// One playing sound as the mixer sees it, the gain rules, and the routine that adds a voice into the output.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dsound/dsound.h"

namespace platform::audio {

// The mixer's state of one secondary buffer. Every field is guarded by the
// device mutex (AudioDevice::Mutex).
struct Voice {
  std::shared_ptr<std::vector<uint8_t>> data;  // shared by duplicates
  int channels = 1;
  int bits = 16;
  uint32_t rate = 22050;
  uint32_t blockAlign = 2;
  uint32_t frames = 0;      // whole blocks in the buffer
  uint64_t step = 0;        // buffer frames per device frame, 32.32 fixed point
  uint64_t cursor = 0;      // next frame to play, 32.32 fixed point

  bool playing = false;
  bool looping = false;

  float volumeGain = 1.0f;  // from SetVolume
  float panLeft = 1.0f;     // from SetPan
  float panRight = 1.0f;

  bool is3D = false;        // created with DSBCAPS_CTRL3D
  D3DVECTOR position{0.0f, 0.0f, 0.0f};
  float minDistance = DS3D_DEFAULTMINDISTANCE;
  float maxDistance = DS3D_DEFAULTMAXDISTANCE;
  DWORD mode = DS3DMODE_NORMAL;
};

// Linear gain of a volume in hundredths of a decibel (-10000 is silence).
float VolumeToGain(LONG volume);

// Channel gains of a pan in hundredths of a decibel: the channel opposite the
// pan's side is attenuated by |pan|; +-10000 silences it.
void PanToGains(LONG pan, float& left, float& right);

// Channel gains of a 3-D source heard by the default listener (at the origin,
// facing +z, +x to the right): distance gain min / max(min, min(dist, max)) on
// both channels; with s = x / dist, the near channel keeps that gain and the
// far one is scaled by (1 - |s|) + 0.25 |s|.
void SpatialGains(const D3DVECTOR& position, float minDistance, float maxDistance, float& left, float& right);

// Buffer frames advanced per device frame, 32.32 fixed point.
uint64_t StepForRate(uint32_t rate);

// Adds `frames` stereo frames of the voice into `out` (interleaved), resampled
// linearly, scaled by masterGain and the voice's gains, and advances its
// cursor. A one-shot voice that reaches its end stops and rewinds to 0; a
// looping one wraps.
void MixVoice(Voice& voice, float* out, int frames, float masterGain);

}  // namespace platform::audio

// The process-wide SDL audio output that every DirectSound object shares, and the hook that mixes for tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/dsound/voice_mixer.h"

namespace platform::audio {

inline constexpr int kDeviceRate = 44100;
inline constexpr int kDeviceChannels = 2;
// Frames per SDL callback: small, so play cursors move between the sound
// library's refill passes.
inline constexpr int kCallbackFrames = 512;

// The device's listener: its parameters, and the ones set with
// DS3D_DEFERRED that wait for CommitDeferredSettings (deferredFields says
// which, as ListenerField bits).
struct ListenerState {
  DS3DLISTENER current;
  DS3DLISTENER deferred;
  unsigned deferredFields = 0;
  ListenerState();
  Listener ForMixing() const {
    return {current.vPosition, current.vOrientFront, current.vOrientTop, current.flRolloffFactor};
  }
};

enum ListenerField : unsigned {
  kListenerPosition = 1,
  kListenerVelocity = 2,
  kListenerOrientation = 4,
  kListenerDistanceFactor = 8,
  kListenerRolloffFactor = 16,
  kListenerDopplerFactor = 32,
};

// The SDL audio device (44 100 Hz, stereo, float32) and the list of voices it
// mixes. One instance, created on first use and never destroyed, so buffers
// that outlive static destruction stay safe. The device opens with its first
// user (the IDirectSound object or a buffer) and closes with its last.
class AudioDevice {
 public:
  static AudioDevice& Instance();

  // Adds a user, opening the device for the first one. False when no device
  // could be opened (nothing changes then).
  bool Acquire();
  // Drops a user; the last one closes the device.
  void Release();
  bool IsOpen() const { return device_ != 0; }

  // Guards every Voice and the voice list.
  std::mutex& Mutex() { return mutex_; }
  // Both take the mutex themselves.
  void AddVoice(Voice* voice);
  void RemoveVoice(Voice* voice);

  // The listener that 3-D voices are heard by. The caller holds the mutex.
  ListenerState& ListenerLocked() { return listener_; }
  // Applies every voice's deferred 3-D settings; the caller holds the mutex.
  void CommitDeferredLocked() {
    for (Voice* voice : voices_) CommitDeferred(*voice);
  }

  // Mixes `frames` interleaved stereo frames into `out` (overwritten). The
  // caller holds the mutex.
  void MixLocked(float* out, int frames);

  // Called by the SDL callback: mixes unless tests have taken over.
  void FillFromCallback(float* out, int frames);

  void SetFocused(bool focused) { focused_.store(focused); }
  // Called by PumpForTest: from then on until the device closes, the SDL
  // callback writes silence and only PumpForTest advances the voices.
  void TakeOverForTest() { testMode_.store(true); }

 private:
  AudioDevice();

  std::mutex mutex_;
  std::vector<Voice*> voices_;
  ListenerState listener_;
  uint32_t device_ = 0;  // SDL_AudioDeviceID, 0 when closed
  int users_ = 0;        // touched on the game's thread only
  std::atomic<bool> focused_{true};
  std::atomic<bool> testMode_{false};
};

// Mixes `frames` stereo frames synchronously into out[0 .. 2 * frames),
// exactly as the device callback would, and advances every playing buffer.
// Any call, even of 0 frames, takes the mixing over from the device until it
// closes, so tests call it once before they start buffers.
void PumpForTest(int frames, float* out);

// Whether the SDL audio device is open (some DirectSound object is alive).
bool IsDeviceOpenForTest();

// While set (not null), DirectSoundCreate hands out whatever maker makes,
// with its result, instead of opening the device; tests use it to stand in
// a DirectSound object of their own.
using DirectSoundMaker = HRESULT (*)(LPDIRECTSOUND* directSound);
void SetDirectSoundMakerForTest(DirectSoundMaker maker);

}  // namespace platform::audio

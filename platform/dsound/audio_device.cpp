// The SDL audio output: opening and closing with its users, the callback, focus muting and the test pump.
#include "platform/dsound/audio_device.h"

#include <SDL.h>

#include <algorithm>

#include "platform/dsound/voice_mixer.h"
#include "platform/win32/diagnostics.h"
#include "platform/win32/internal/window_bridge.h"

namespace platform::audio {
namespace {

void OnFocusChanged(bool focused) { AudioDevice::Instance().SetFocused(focused); }

void SDLCALL AudioCallback(void* userdata, Uint8* stream, int length) {
  auto* device = static_cast<AudioDevice*>(userdata);
  device->FillFromCallback(reinterpret_cast<float*>(stream),
                           length / static_cast<int>(sizeof(float) * kDeviceChannels));
}

}  // namespace

ListenerState::ListenerState() {
  current = DS3DLISTENER{};
  current.dwSize = sizeof(DS3DLISTENER);
  current.vOrientFront = {0.0f, 0.0f, 1.0f};
  current.vOrientTop = {0.0f, 1.0f, 0.0f};
  current.flDistanceFactor = DS3D_DEFAULTDISTANCEFACTOR;
  current.flRolloffFactor = DS3D_DEFAULTROLLOFFFACTOR;
  current.flDopplerFactor = DS3D_DEFAULTDOPPLERFACTOR;
  deferred = current;
}

AudioDevice& AudioDevice::Instance() {
  // Deliberately never destroyed: see the class comment.
  static AudioDevice* instance = new AudioDevice();
  return *instance;
}

AudioDevice::AudioDevice() { platform::AddFocusListener(&OnFocusChanged); }

bool AudioDevice::Acquire() {
  if (users_ == 0) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      platform::DiagError("dsound", "no audio device (%s)", SDL_GetError());
      return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kDeviceRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = kDeviceChannels;
    wanted.samples = kCallbackFrames;
    wanted.callback = &AudioCallback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (id == 0) {
      platform::DiagError("dsound", "cannot open the audio device (%s)", SDL_GetError());
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    device_ = id;
    testMode_.store(false);
    SDL_PauseAudioDevice(id, 0);
    platform::DiagInfo("dsound", "audio device open: driver %s, %d Hz, %d channels, %d frames a period",
                       SDL_GetCurrentAudioDriver(), obtained.freq, obtained.channels, obtained.samples);
  }
  ++users_;
  return true;
}

void AudioDevice::Release() {
  if (users_ == 0 || --users_ > 0) return;
  // Not under mutex_: closing waits for a callback that may be waiting for it.
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  testMode_.store(false);
}

void AudioDevice::AddVoice(Voice* voice) {
  std::lock_guard<std::mutex> lock(mutex_);
  voices_.push_back(voice);
}

void AudioDevice::RemoveVoice(Voice* voice) {
  std::lock_guard<std::mutex> lock(mutex_);
  voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

void AudioDevice::MixLocked(float* out, int frames) {
  std::fill(out, out + static_cast<size_t>(frames) * kDeviceChannels, 0.0f);
  // Without focus everything is mixed at gain 0, so cursors keep running.
  const float master = focused_.load() ? 1.0f : 0.0f;
  const Listener listener = listener_.ForMixing();
  for (Voice* voice : voices_)
    if (voice->playing) MixVoice(*voice, out, frames, master, listener);
  for (size_t i = 0, n = static_cast<size_t>(frames) * kDeviceChannels; i < n; ++i)
    out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioDevice::FillFromCallback(float* out, int frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Checked under the lock, so no callback mixes after a test pump has begun.
  if (testMode_.load()) {
    std::fill(out, out + static_cast<size_t>(frames) * kDeviceChannels, 0.0f);
    return;
  }
  MixLocked(out, frames);
}

void PumpForTest(int frames, float* out) {
  AudioDevice& device = AudioDevice::Instance();
  device.TakeOverForTest();
  std::lock_guard<std::mutex> lock(device.Mutex());
  if (frames <= 0) return;
  device.MixLocked(out, frames);
}

bool IsDeviceOpenForTest() { return AudioDevice::Instance().IsOpen(); }

}  // namespace platform::audio

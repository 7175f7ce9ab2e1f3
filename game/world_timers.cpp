// Timer walks of the screen flashes and the numbers of the world's clocks and recoil.
#include "game/world_timers.h"

namespace {

// Timer rates and limits of the screen flashes (timer units per second).
constexpr float kHitFlashRate = 2000.0f;
constexpr float kHitFlashEnd = 6000.0f;
constexpr float kGlareRate = 380.0f;
constexpr float kGlareEnd = 800.0f;
constexpr float kGlareDrawScale = 1.5f;
constexpr float kFadeRate = 150.0f;

// The train and the camera path reach their full speed-up after this many seconds of play.
constexpr float kSpeedUpSeconds = 200.0f;
// Recoil: the camera's height moves by this much per 1/30 s step of the burst.
constexpr float kRecoilPerStep = 0.022f;

void EraseAt(std::vector<float>& timers, size_t index) {
  timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace

float SpeedFactor(float time, float startTime) {
  float factor = (time - startTime) / kSpeedUpSeconds;
  return factor > 1.0f ? 1.0f : factor;
}

float RecoilChange(float burstTicks, float elapsed) {
  const float step = 2.0f * elapsed * 30.0f;
  const float change = kRecoilPerStep * step;
  if (burstTicks < 1000.0f) return change;
  if (burstTicks > 1000.0f && burstTicks < 2000.0f) return -change;
  if (burstTicks > 2000.0f && burstTicks < 3000.0f) return change;
  if (burstTicks > 3000.0f && burstTicks < 4000.0f) return -change;
  return 0.0f;
}

void AgeHitFlashes(std::vector<float>& timers, bool stopped, float elapsed, ScreenFlash* flash,
                   IDirect3DDevice8* device) {
  if (stopped) {
    timers.clear();
    return;
  }
  for (size_t i = 0; i < timers.size();) {
    timers[i] += elapsed * kHitFlashRate;
    if (flash) flash->RenderBurst(device, timers[i]);
    if (timers[i] >= kHitFlashEnd) {
      EraseAt(timers, i);
    } else {
      ++i;
    }
  }
}

int AgeGlare(std::vector<float>& timers, float elapsed, ScreenFlash* flash, IDirect3DDevice8* device) {
  int ended = 0;
  for (size_t i = 0; i < timers.size();) {
    if (timers[i] < kGlareEnd) timers[i] += elapsed * kGlareRate;
    if (flash) flash->RenderGlare(device, kGlareDrawScale * timers[i]);
    // A timer that lands exactly on the end would otherwise neither grow nor end.
    if (timers[i] >= kGlareEnd) {
      EraseAt(timers, i);
      ++ended;
    } else {
      ++i;
    }
  }
  return ended;
}

void AgeFade(std::vector<float>& timers, float elapsed, ScreenFlash* flash, IDirect3DDevice8* device) {
  for (size_t i = 0; i < timers.size(); ++i) {
    timers[i] -= elapsed * kFadeRate;
    if (timers[i] < 0.0f) {
      EraseAt(timers, i);
      return;
    }
    if (flash) flash->RenderFade(device, timers[i]);
  }
}

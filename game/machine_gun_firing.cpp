// MachineGun: the burst clock, the shot gate and the shot sound's voices.
#include "game/machine_gun.h"

#include <string>

#include "services/sound/sound_facade.h"

namespace {

constexpr float kTicksPerSecond = 4800.0f;
constexpr float kBurstSpeed = 3.0f;     // the burst clock runs at three times real speed
constexpr float kBurstTicks = 4320.0f;  // 0.3 seconds
constexpr int kFirstShotTick = 1000;
constexpr int kShotSpacing = 2000;
constexpr int kShotsPerBurst = 2;

const char kShotSound[] = "shotpulemet";

// The shot sound on the first voice that is not playing: the sample itself,
// its copy "_d1", then eight copies "_d" followed by the characters 1 to 8.
// When all ten voices are busy the shot is silent.
void PlayShotOnFreeVoice() {
  if (!SoundIsPlaying(kShotSound)) {
    SoundLoadSample(kShotSound);
    SoundPlay(kShotSound, 0, 0);
    return;
  }
  std::string key = std::string(kShotSound) + "_d1";
  for (int copy = 0; copy <= 8; ++copy) {
    if (copy > 0) key = std::string(kShotSound) + "_d" + static_cast<char>(copy);
    if (!SoundIsPlaying(key.c_str())) {
      SoundLoadSample(key.c_str());
      SoundPlay(key.c_str(), 0, 0);
      return;
    }
  }
}

}  // namespace

void MachineGun::UpdateFiring(BYTE sound, BYTE paused) {
  if (!model) return;
  AnimatedModel& burst = *model;

  if (burst.finished && fireRequest) {
    burst.finished = 0;
    burst.playing = 1;
    burst.time = 0.0f;
    shotSounded = 0;
    nextShotTick = kFirstShotTick;
    shotIndex = 1;
    lastShot = 1;
  }
  if (!burst.playing) return;

  burst.time += kBurstSpeed * frameTime * kTicksPerSecond;
  if (burst.time <= kBurstTicks) {
    burst.SetAnimationTime(burst.time);
  } else {
    burst.finished = 1;
    burst.time = 0.0f;
    burst.playing = 0;
    burst.SetAnimationTime(0.0f);
  }

  if (static_cast<float>(nextShotTick) < burst.time && shotIndex != lastShot && shotIndex <= kShotsPerBurst) {
    shotSounded = 0;
    lastShot = shotIndex;
  }

  if (burst.time >= static_cast<float>(kFirstShotTick) && !shotSounded) {
    if (sound == 1 && paused == 0) {
      PlayShotOnFreeVoice();
    } else if (SoundIsPlaying(kShotSound)) {
      SoundStop(kShotSound);
      SoundRewind(kShotSound);
    }
    shotFired = 1;
    shotSounded = 1;
    shotIndex += 1;
    nextShotTick += kShotSpacing;
  }
}

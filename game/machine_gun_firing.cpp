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

// A new burst from `ticks` on its clock: its first shot comes at 1000 ticks,
// its second after 3000.
void MachineGun::StartBurst(float ticks) {
  model->finished = 0;
  model->playing = 1;
  model->time = ticks;
  shotSounded = 0;
  nextShotTick = kFirstShotTick;
  shotIndex = 1;
  lastShot = 1;
}

// Fires every shot of the running burst whose moment the clock has reached,
// in the burst's order: each with its sound and, through shotsFired, its
// bullet and flash.
void MachineGun::FireDueShots(BYTE sound, BYTE paused) {
  const float t = model->time;
  for (;;) {
    if (static_cast<float>(nextShotTick) < t && shotIndex != lastShot && shotIndex <= kShotsPerBurst) {
      shotSounded = 0;
      lastShot = shotIndex;
    }
    if (t < static_cast<float>(kFirstShotTick) || shotSounded) return;
    if (sound == 1 && paused == 0) {
      PlayShotOnFreeVoice();
    } else if (SoundIsPlaying(kShotSound)) {
      SoundStop(kShotSound);
      SoundRewind(kShotSound);
    }
    shotsFired.push_back(shotIndex);  // 1: left barrel, 2: right
    shotSounded = 1;
    shotIndex += 1;
    nextShotTick += kShotSpacing;
  }
}

void MachineGun::UpdateFiring(BYTE sound, BYTE paused) {
  burstEnded = 0;
  if (!model) return;
  AnimatedModel& burst = *model;

  if (burst.finished && fireRequest) StartBurst(0.0f);
  if (!burst.playing) return;

  burst.time += kBurstSpeed * frameTime * kTicksPerSecond;
  // A long frame can pass shot moments, a burst's end and, with the trigger
  // held, moments of the bursts after it: each shot fires in the frame its
  // moment falls in, whatever the frame's length.
  for (;;) {
    FireDueShots(sound, paused);
    if (burst.time <= kBurstTicks) {
      burst.SetAnimationTime(burst.time);
      return;
    }
    burstEnded = 1;
    if (!fireRequest) break;
    StartBurst(burst.time - kBurstTicks);
  }
  burst.finished = 1;
  burst.time = 0.0f;
  burst.playing = 0;
  burst.SetAnimationTime(0.0f);
}

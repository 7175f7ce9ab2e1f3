// The targets: shooting targets popping up on the train's points, side targets on their stretches of route, their
// throws and sounds.

#include "game/scene.h"
#include "game/scene_support.h"
#include "services/sound/sound_facade.h"

namespace {

// These are ticks of an appearance. nextThrowTick steps through 24349, 25078 and then 37000, the
// marker that ThrowDue never treats as due.
constexpr int32_t kFirstThrowTick = 24349;
constexpr int32_t kSecondThrowTick = 25078;
constexpr int32_t kNoThrowLeft = 37000;
// A side target leaving its stretch jumps here, 6720 ticks before the end of its appearance.
constexpr float kSideJump = 30000.0f;
constexpr float kLeaveSound = 33720.0f;
constexpr float kAppearanceEnd = 36720.0f;
// The pause is in ticks, because hitTimer gains frameTime * kTicksPerSecond each frame.
constexpr float kKnockDownPause = 8000.0f;
constexpr int kTunnelFirst = 342;  // no shooting target comes on while the route lies in here
constexpr int kTunnelLast = 660;
constexpr int kPoseDriver = 4;  // "limon1.x" poses every shooting target

// Route positions, ends included, inside which a shooting target on the point does not throw.
struct Window {
  int first, last;
};
// The windows {0, -1} are empty because first > last, so shooting targets on points 0 and 1 always
// throw.
constexpr Window kThrowWindows[Scene::kTrainPointCount] = {{0, -1},    {0, -1},    {410, 660}, {372, 620},
                                                           {392, 640}, {392, 640}, {342, 590}, {362, 600}};

// Route positions, ends included, on which each side target shows.
const std::vector<Window> kSideStretches[Scene::kSideTargetCount] = {
    {{220, 350}, {770, 900}, {1180, 1250}},
    {{680, 720}, {1370, 1420}},
};

const char* const kCopiedFrames[] = {"polySurface11", "polySurface8", "polySurface7",  "polySurface6",
                                     "polySurface5",  "polySurface1", "polySurface23", "nurbsCircle1"};

bool Inside(int position, const Window& window) { return position >= window.first && position <= window.last; }

// Ticks an appearing target advances in this frame: faster as the application time grows.
float AppearanceStep(float frameTime, float time) {
  // The speed-up is time / 100, capped at 0.5. For example, time 20 gives ×1.2, and any time of 50
  // or more gives ×1.5.
  float speedUp = time / 100.0f;
  if (speedUp > 0.5f) speedUp = 0.5f;
  return frameTime * kTicksPerSecond * (1.0f + speedUp);
}

// A throw is left and its moment has come. The tick that marks "no throw
// left" lies past the appearance's end, yet a long frame can reach it first.
bool ThrowDue(const TargetRecord& target, float time) {
  return target.nextThrowTick != kNoThrowLeft && static_cast<float>(target.nextThrowTick) <= time;
}

void StartAppearance(TargetRecord& target) {
  target.model->finished = 0;
  target.model->playing = 1;
  target.model->time = 0.0f;
  target.nextThrowTick = kFirstThrowTick;
}

}  // namespace

// Turns the target at the train point to face the eye, upright along the view's up point.
static bool PlaceTarget(Scene& scene, TargetRecord& target, int pointIndex, D3DXVECTOR3 eye, D3DXVECTOR3 up) {
  // When placement fails the target is not drawn, but its appearance still advances.
  if (pointIndex < 0 || static_cast<size_t>(pointIndex) >= scene.trainPoints.size()) return false;
  D3DXVECTOR3 position;
  if (!TrainPointPosition(scene.locomotiveModel, scene.trainPoints[pointIndex], 0.0f, &position)) return false;
  // The scene keeps the position and up of the last target placed.
  scene.workPosition = position;
  D3DXVECTOR3 toEye = eye - position;
  D3DXVec3Normalize(&toEye, &toEye);
  const D3DXVECTOR3 along = toEye * D3DXVec3Dot(&toEye, &up);
  // This is the negated part of up that is perpendicular to toEye. The y flip below turns the
  // model's +y back toward up.
  D3DXVECTOR3 upright = along - up;
  D3DXVec3Normalize(&upright, &upright);
  scene.workUp = upright;
  D3DXVECTOR3 across;
  D3DXVec3Cross(&across, &upright, &toEye);
  D3DXVec3Normalize(&across, &across);
  D3DXMATRIX basis;
  D3DXMatrixIdentity(&basis);
  basis._11 = across.x, basis._12 = across.y, basis._13 = across.z;
  basis._21 = upright.x, basis._22 = upright.y, basis._23 = upright.z;
  basis._31 = toEye.x, basis._32 = toEye.y, basis._33 = toEye.z;
  basis._41 = position.x, basis._42 = position.y, basis._43 = position.z;
  D3DXMATRIX flip;
  D3DXMatrixScaling(&flip, 1.0f, -1.0f, 1.0f);
  // D3DX row vectors apply the flip first, then the basis.
  D3DXMatrixMultiply(&target.model->translation, &flip, &basis);
  return true;
}

// Shows the target's throw: a flash at its hand and a projectile, both from its frame "nurbsCircle1".
static bool Throw(Scene& scene, TargetRecord& target, int32_t targetIndex, BYTE sideFlag, int32_t throwType,
                  D3DXVECTOR3 eye) {
  // Without this frame there is no projectile, no flash and no throw sound.
  ModelFrame* hand = FindFrame(target.model, "nurbsCircle1");
  if (!hand) return false;
  PlacedEffectEntry flash;
  flash.throwType = throwType;
  scene.SpawnProjectile(throwType, scene.time, hand->combinedMatrix, eye);
  flash.frame = 1;
  flash.age = 0.0f;
  flash.targetIndex = targetIndex;
  flash.sideFlag = sideFlag;
  scene.targetFlashEffects.push_back(flash);
  return true;
}

void Scene::UpdateShootingTargets(IDirect3DDevice8*, D3DXVECTOR3, float, D3DXVECTOR3 eye, D3DXVECTOR3 up, BYTE paused,
                                  float startTime, BYTE soundOn) {
  const int route = RoutePosition(locomotiveModel);
  // Every shooting target takes its pose from target 4's animation.
  AnimatedModel* driver =
      shootingTargets.size() > static_cast<size_t>(kPoseDriver) ? shootingTargets[kPoseDriver].model : nullptr;

  for (size_t i = 0; i < shootingTargets.size(); ++i) {
    TargetRecord& target = shootingTargets[i];
    AnimatedModel* model = target.model;
    if (!model) continue;
    if (model->hit == 0 && target.active) {
      const bool placed = PlaceTarget(*this, target, target.trainPoint, eye, up);
      // A finished model restarts its appearance, and the leave sound becomes due again.
      if (model->finished) {
        StartAppearance(target);
        target.leaveSoundPlayed = false;
        PlaySoundVoice("pes_limon", "pes_limon_d1", soundOn, paused);
      }
      if (model->playing) {
        if (!paused) model->time += AppearanceStep(frameTime, time);
        if (driver) {
          driver->SetAnimationTime(model->time);
          // The driver is set to this target's time and then its pose is copied, so each target
          // shows its own moment of the same animation. The driver itself needs no copy.
          if (i != static_cast<size_t>(kPoseDriver))
            for (const char* name : kCopiedFrames) {
              ModelFrame* from = FindFrame(driver, name);
              ModelFrame* to = FindFrame(model, name);
              if (from && to) to->localMatrix = from->localMatrix;
            }
        }
        if (placed) model->Render();
        // Every throw moment the frame passed, in order; past the second
        // moment no throw is left, however far the frame carried the time.
        while (ThrowDue(target, model->time)) {
          const int point = target.trainPoint;
          // A target on a point whose window holds the route skips the throw, but its throw tick
          // still moves on.
          const bool inWindow = point >= 0 && point < kTrainPointCount && Inside(route, kThrowWindows[point]);
          if (!inWindow) {
            // The first throw is type 0 and plays no sound. The second is type 1 and plays
            // "shotlimon".
            const int32_t throwType = target.nextThrowTick == kFirstThrowTick ? 0 : 1;
            if (Throw(*this, target, static_cast<int32_t>(i), 0, throwType, eye) && throwType == 1)
              PlaySoundVoice("shotlimon", "shotlimon_d1", soundOn, paused);
          }
          target.nextThrowTick = target.nextThrowTick == kFirstThrowTick ? kSecondThrowTick : kNoThrowLeft;
        }
        // The sound plays once per appearance, at tick 33720.
        if (model->time >= kLeaveSound && !target.leaveSoundPlayed) {
          target.leaveSoundPlayed = true;
          PlaySoundVoice("dis_limon", "dis_limon_d1", soundOn, paused);
        }
        if (model->time >= kAppearanceEnd) {
          model->finished = 1;
          model->playing = 0;
          target.active = false;
          target.idle = true;
          // Ended targets join the back of the queue, so targets come on in turn.
          idleTargetQueue.push_back(static_cast<int32_t>(i));
        }
      }
    }
    // A hit target is put back in the queue 8000 ticks later.
    if (model->hit == 1) {
      target.hitTimer += frameTime * kTicksPerSecond;
      if (target.hitTimer >= kKnockDownPause) {
        model->time = 0.0f;
        model->playing = 0;
        model->finished = 1;
        model->hit = 0;
        target.hitTimer = 0.0f;
        target.active = false;
        target.idle = true;
        idleTargetQueue.push_back(static_cast<int32_t>(i));
      }
    }
  }

  // The next target comes on after an interval that shrinks from 3 to 2.1
  // seconds as the game goes on, never while the train is in the tunnel.
  const float x = (time - startTime) / 50.0f;
  // For example, the interval reaches its 0.7 floor (3 × 0.7 = 2.1 s) once x² ≥ 3/7, about 32.7 s
  // after startTime.
  float interval = 1.0f / (1.0f + x * x);
  if (interval < 0.7f) interval = 0.7f;
  if (time - lastActivationTime > 3.0f * interval && !idleTargetQueue.empty() &&
      (route < kTunnelFirst || route > kTunnelLast)) {
    // The queue front is removed even when its index is out of range, so a bad entry cannot block
    // the queue.
    const int32_t j = idleTargetQueue.front();
    if (j >= 0 && static_cast<size_t>(j) < shootingTargets.size()) {
      TargetRecord& target = shootingTargets[j];
      target.active = true;
      // Points from 2 up are searched, since side targets use the points at their own index. If no
      // point is free, the target keeps its old point.
      for (size_t q = 2; q < trainPoints.size(); ++q) {
        if (!trainPoints[q].free) continue;
        if (target.hasPoint) {
          if (static_cast<int32_t>(q) == target.trainPoint) continue;
          // The old point is freed only once a new one has been found.
          if (target.trainPoint >= 0 && static_cast<size_t>(target.trainPoint) < trainPoints.size())
            trainPoints[target.trainPoint].free = true;
        } else {
          target.hasPoint = true;
        }
        target.trainPoint = static_cast<int32_t>(q);
        trainPoints[q].free = false;
        break;
      }
      target.idle = false;
    }
    lastActivationTime = time;
    idleTargetQueue.erase(idleTargetQueue.begin());
  }
}

void Scene::UpdatePesTargets(IDirect3DDevice8*, D3DXVECTOR3, D3DXVECTOR3 eye, D3DXVECTOR3 up, BYTE paused,
                             BYTE soundOn) {
  const int route = RoutePosition(locomotiveModel);
  for (size_t i = 0; i < sideTargets.size() && i < static_cast<size_t>(kSideTargetCount); ++i) {
    TargetRecord& target = sideTargets[i];
    AnimatedModel* model = target.model;
    // Side target i uses train point i as its place and its flag of being taken.
    if (!model || i >= trainPoints.size()) continue;
    TrainPoint& point = trainPoints[i];

    bool onStretch = false;
    for (const Window& stretch : kSideStretches[i]) onStretch = onStretch || Inside(route, stretch);
    if (!onStretch) {
      // An idle target leaves its point free. A showing one keeps the point until it has played
      // out its end.
      if (model->time == 0.0f) {
        point.free = true;
      } else {
        // Leaving the stretch sends a showing target into the end of its appearance.
        if (model->time < kSideJump) {
          model->time = kSideJump;
          target.nextThrowTick = kNoThrowLeft;
        }
        point.free = false;
      }
      target.active = true;
    } else {
      point.free = false;
    }

    // A free point means the target is off its stretch and idle, so it is neither drawn nor
    // advanced.
    if (model->hit == 0 && !point.free && target.active) {
      const bool placed = PlaceTarget(*this, target, static_cast<int>(i), eye, up);
      if (model->finished) {
        StartAppearance(target);
        PlaySoundVoice("pes_limon", "pes_limon_d1", soundOn, paused);
      }
      if (model->playing) {
        if (!paused) model->time += AppearanceStep(frameTime, time);
        model->SetAnimationTime(model->time);
        if (placed) model->Render();
        if (ThrowDue(target, model->time)) {
          // Side targets use sideFlag 1 and their own index as throw type, and throw at most once
          // per appearance.
          Throw(*this, target, static_cast<int32_t>(i), 1, static_cast<int32_t>(i), eye);
          target.nextThrowTick = kNoThrowLeft;
        }
        if (model->time >= kAppearanceEnd) {
          model->finished = 1;
          model->playing = 0;
          target.active = false;
          target.idle = true;
          model->time = 0.0f;
        }
      }
    }
    // After an appearance active is false, so the same 8000-tick pause as after a hit passes
    // before the target may show again.
    if (model->hit == 1 || !target.active) {
      target.hitTimer += frameTime * kTicksPerSecond;
      if (target.hitTimer >= kKnockDownPause) {
        model->time = 0.0f;
        model->playing = 0;
        model->finished = 1;
        model->hit = 0;
        target.hitTimer = 0.0f;
        target.active = true;
        target.idle = true;
      }
    }
  }
}

// This only advances and draws a target that is already playing. It never throws or plays a sound.
void Scene::UpdatePesTarget(int32_t, int32_t index, BYTE paused) {
  if (index < 0 || static_cast<size_t>(index) >= sideTargets.size()) return;
  TargetRecord& target = sideTargets[index];
  AnimatedModel* model = target.model;
  if (!model || !model->playing) return;
  if (!paused) model->time += AppearanceStep(frameTime, time);
  model->SetAnimationTime(model->time);
  model->Render();
  if (model->time >= kAppearanceEnd) {
    model->finished = 1;
    model->playing = 0;
    target.active = false;
    target.idle = true;
    model->time = 0.0f;
  }
}

void Scene::PlaySoundVoice(const char* sampleName, std::string copyName, BYTE soundOn, BYTE paused) {
  // With sound off or while paused, the sample is silenced rather than left playing.
  if (!soundOn || paused) {
    SilenceSample(sampleName);
    return;
  }
  PlayOnFreeVoice(sampleName, copyName, 9);
}

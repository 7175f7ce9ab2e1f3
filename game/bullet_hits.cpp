// Bullets against the targets, the train and the scenery: score, explosions, ricochets and their sounds.
#include <cmath>

#include "game/machine_gun.h"
#include "game/scene.h"
#include "game/scene_support.h"

namespace {

constexpr int kTargetSteps = 40;
constexpr int kTrainSteps = 25;
constexpr float kSceneryReach = 0.5f;
constexpr float kSceneryHitDistance = 0.2f;
const char* const kTrainFrames[] = {"one", "two", "three", "four", "parovoz"};
const D3DXVECTOR3 kMuzzles[2] = {D3DXVECTOR3(-0.19f, -0.328f, -4.014f), D3DXVECTOR3(0.19f, -0.328f, -4.014f)};
// The most starting points one test walks a bullet's path with (a path of a bullet's
// whole life at a few frames a second takes about a hundred).
constexpr int kMostPathSteps = 128;

// Brings the ray into the frame's space and tests it against the frame's first
// mesh; the model's hit flag tells the result. False when there is nothing to
// test: no frame, no mesh, or a frame matrix without an inverse.
bool TestFrame(AnimatedModel* model, const char* frameName, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
               float stepLength, int stepCount) {
  ModelFrame* frame = FindFrame(model, frameName);
  ID3DXMesh* mesh = FirstMesh(frame);
  if (!mesh) return false;
  D3DXMATRIX inverse;
  if (!D3DXMatrixInverse(&inverse, nullptr, &frame->combinedMatrix)) return false;
  D3DXVECTOR3 localOrigin, localDirection;
  D3DXVec3TransformCoord(&localOrigin, &origin, &inverse);
  inverse._41 = inverse._42 = inverse._43 = 0.0f;
  D3DXVec3TransformCoord(&localDirection, &direction, &inverse);
  model->IntersectRay(mesh, localOrigin, localDirection, stepLength, stepCount);
  return true;
}

// How many starting points the path from `from` to `to` is tested from, so that
// no two are farther apart than `spacing`: 1 (only `to`) when the path is
// shorter than that.
int PathSteps(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float spacing) {
  const D3DXVECTOR3 path = to - from;
  const float length = D3DXVec3Length(&path);
  if (!(spacing > 0.0f) || !(length > spacing)) return 1;
  const float steps = std::ceil(length / spacing);
  return steps < static_cast<float>(kMostPathSteps) ? static_cast<int>(steps) : kMostPathSteps;
}

// Starting point `step` of `steps` on the path from `from` to `to`; the last is `to` itself.
D3DXVECTOR3 PathPoint(const D3DXVECTOR3& from, const D3DXVECTOR3& to, int step, int steps) {
  if (step >= steps) return to;
  return from + (to - from) * (static_cast<float>(step) / static_cast<float>(steps));
}

void PlacedEffect(std::vector<PlacedEffectEntry>& list, const D3DXVECTOR3& position) {
  PlacedEffectEntry entry;
  entry.frame = 1;
  entry.age = 0.0f;
  entry.position = position;
  list.push_back(entry);
}

}  // namespace

void Scene::TestBulletHits(IDirect3DDevice8*, D3DXVECTOR3, D3DXVECTOR3, BYTE soundOn, BYTE paused) {
  MachineGun* gun = MachineGun::Instance();
  const bool ricochetSound = soundOn && !stopped && !paused;
  for (ShotRecord& shot : gun->shots) {
    const D3DXVECTOR3 origin(shot.world._41, shot.world._42, shot.world._43);
    D3DXVECTOR3 direction;
    D3DXVec3TransformNormal(&direction, &shot.centre, &shot.world);
    const float stepLength = shot.radius;

    // The bullet's point on its path from the muzzle, for the scenery.
    const D3DXVECTOR3& muzzle = kMuzzles[shot.side == 1 ? 0 : 1];
    const D3DXVECTOR3 flown(muzzle.x + shot.flight._41, muzzle.y + shot.flight._42, muzzle.z + shot.flight._43);
    D3DXVECTOR3 point, start;
    D3DXVec3TransformCoord(&point, &flown, &shot.spawnMatrix);
    D3DXVec3TransformCoord(&start, &muzzle, &shot.spawnMatrix);

    // The whole path flown since the previous test is tested, not only where
    // the bullet is now: the rays against targets and the train start from
    // points along it no farther apart than the train's look-ahead (the
    // shorter one), the last where the bullet is; a bullet flying no farther
    // than that between two tests is tested from where it is, as before.
    const D3DXVECTOR3 before = shot.tested ? shot.testedOrigin : origin;
    const D3DXVECTOR3 pointBefore = shot.tested ? shot.testedPoint : point;
    shot.tested = true;
    shot.testedOrigin = origin;
    shot.testedPoint = point;
    if (shot.hit != 0) continue;
    const int steps = PathSteps(before, origin, kTrainSteps * stepLength * D3DXVec3Length(&direction));

    // Targets: shooting targets first, then the side targets; one target per bullet.
    for (int step = 1; step <= steps && shot.hit == 0; ++step) {
      const D3DXVECTOR3 from = PathPoint(before, origin, step, steps);
      for (int side = 0; side < 2; ++side) {
        std::vector<TargetRecord>& list = side ? sideTargets : shootingTargets;
        for (size_t c = 0; c < list.size(); ++c) {
          TargetRecord& target = list[c];
          AnimatedModel* model = target.model;
          if (!model || model->hit != 0 || shot.hit != 0 || !model->playing) continue;
          if (!TestFrame(model, target.hitFrameName, from, direction, stepLength, kTargetSteps)) continue;
          if (model->hit != 1) continue;
          shot.hit = 1;
          EffectEntry explosion;
          explosion.frame = 1;
          explosion.age = 0.0f;
          explosion.index = static_cast<int32_t>(c);
          explosion.sideFlag = static_cast<BYTE>(side);
          explosionEffects.push_back(explosion);
          target.wasHit = true;
          target.hitTimer = 0.0f;
          score += 1;
          if (side) target.active = false;
          if (soundOn && !paused)
            PlayOnFreeVoice("limon", "limon_d1", 9);
          else
            SilenceSample("limon");
        }
      }
    }

    // The train's cars; the ricochet shows where the ray that struck started.
    if (locomotiveModel)
      for (int step = 1; step <= steps && shot.hit == 0; ++step) {
        const D3DXVECTOR3 from = PathPoint(before, origin, step, steps);
        for (const char* frame : kTrainFrames) {
          if (shot.hit != 0) break;
          locomotiveModel->hit = 0;
          if (!TestFrame(locomotiveModel, frame, from, direction, stepLength, kTrainSteps)) continue;
          if (locomotiveModel->hit != 1) continue;
          shot.hit = 1;
          PlacedEffect(ricochetEffects, from);
          if (ricochetSound)
            PlayOnFreeVoice("pingbridge", "pingbridge_d1", 9);
          else
            SilenceSample("pingbridge");
        }
      }

    // The scenery: the two bridges and the ground, tested along the bullet's
    // path from the muzzle while the bullet is within the ground's sphere. The
    // ray starts at the previous test's point and reaches past the bullet by
    // 0.2 of its path from the muzzle; a strike behind the bullet shows where
    // it happened, one ahead of it at the bullet.
    if (shot.hit != 0 || !sceneryMeshes) continue;
    const MeshContainer* ground = sceneryMeshes->Container(2);
    if (!ground) continue;
    const float sphere = ground->radius + kSceneryReach;
    if (!(D3DXVec3Length(&point) < sphere) && !(D3DXVec3Length(&pointBefore) < sphere)) continue;
    const D3DXVECTOR3 path = point - start;
    const D3DXVECTOR3 sinceBefore = point - pointBefore;
    const float pathLength = D3DXVec3Length(&path);
    const float behind = pathLength > 0.0f ? D3DXVec3Length(&sinceBefore) / pathLength : 0.0f;
    const D3DXVECTOR3 meshOrigin(pointBefore.x, -pointBefore.y, pointBefore.z), meshDirection(path.x, -path.y, path.z);
    for (size_t k = 0; k < 3; ++k) {
      const MeshContainer* container = sceneryMeshes->Container(k);
      if (!container || !container->mesh) continue;
      BOOL met = FALSE;
      float distance = 0.0f;
      D3DXIntersect(container->mesh, &meshOrigin, &meshDirection, &met, nullptr, nullptr, nullptr, &distance, nullptr,
                    nullptr);
      if (!met || !(distance < behind + kSceneryHitDistance)) continue;
      const char* sample = k == 2 ? "pingsands" : "pingbridge";
      if (ricochetSound)
        PlayOnFreeVoice(sample, std::string(sample) + "_d1", 8);
      else
        SilenceSample(sample);
      shot.hit = 1;
      PlacedEffect(ricochetEffects, distance < behind ? pointBefore + path * distance : point);
    }
  }
}

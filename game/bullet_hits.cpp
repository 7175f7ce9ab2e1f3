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

    // Targets: shooting targets first, then the side targets; one target per bullet.
    for (int side = 0; side < 2; ++side) {
      std::vector<TargetRecord>& list = side ? sideTargets : shootingTargets;
      for (size_t c = 0; c < list.size(); ++c) {
        TargetRecord& target = list[c];
        AnimatedModel* model = target.model;
        if (!model || model->hit != 0 || shot.hit != 0 || !model->playing) continue;
        if (!TestFrame(model, target.hitFrameName, origin, direction, stepLength, kTargetSteps)) continue;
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

    // The train's cars.
    if (locomotiveModel)
      for (const char* frame : kTrainFrames) {
        if (shot.hit != 0) break;
        locomotiveModel->hit = 0;
        if (!TestFrame(locomotiveModel, frame, origin, direction, stepLength, kTrainSteps)) continue;
        if (locomotiveModel->hit != 1) continue;
        shot.hit = 1;
        PlacedEffect(ricochetEffects, origin);
        if (ricochetSound)
          PlayOnFreeVoice("pingbridge", "pingbridge_d1", 9);
        else
          SilenceSample("pingbridge");
      }

    // The scenery: the two bridges and the ground, tested along the bullet's
    // path from the muzzle while the bullet is within the ground's sphere.
    if (shot.hit != 0 || !sceneryMeshes) continue;
    const MeshContainer* ground = sceneryMeshes->Container(2);
    if (!ground) continue;
    const D3DXVECTOR3& muzzle = kMuzzles[shot.side == 1 ? 0 : 1];
    const D3DXVECTOR3 flown(muzzle.x + shot.flight._41, muzzle.y + shot.flight._42, muzzle.z + shot.flight._43);
    D3DXVECTOR3 point, start;
    D3DXVec3TransformCoord(&point, &flown, &shot.spawnMatrix);
    D3DXVec3TransformCoord(&start, &muzzle, &shot.spawnMatrix);
    const D3DXVECTOR3 path = point - start;
    const D3DXVECTOR3 meshOrigin(point.x, -point.y, point.z), meshDirection(path.x, -path.y, path.z);
    const float fromOrigin = D3DXVec3Length(&point);
    if (!(fromOrigin < ground->radius + kSceneryReach)) continue;
    for (size_t k = 0; k < 3; ++k) {
      const MeshContainer* container = sceneryMeshes->Container(k);
      if (!container || !container->mesh) continue;
      BOOL met = FALSE;
      float distance = 0.0f;
      D3DXIntersect(container->mesh, &meshOrigin, &meshDirection, &met, nullptr, nullptr, nullptr, &distance, nullptr,
                    nullptr);
      if (!met || !(distance < kSceneryHitDistance)) continue;
      const char* sample = k == 2 ? "pingsands" : "pingbridge";
      if (ricochetSound)
        PlayOnFreeVoice(sample, std::string(sample) + "_d1", 8);
      else
        SilenceSample(sample);
      shot.hit = 1;
      PlacedEffect(ricochetEffects, point);
    }
  }
}

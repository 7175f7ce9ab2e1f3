// The scene's billboard effects per frame: gun flashes, explosions drawn back to front among the smoke, ricochets,
// target flashes.
#include <algorithm>
#include <cmath>

#include "game/machine_gun.h"
#include "game/scene.h"
#include "game/scene_support.h"

namespace {

constexpr int kTicksPerPicture = 128;
constexpr float kExplosionLife = 45 * kTicksPerPicture;  // 5760
constexpr float kFlashLife = 23 * kTicksPerPicture;      // 2944
constexpr float kRicochetLife = 13 * kTicksPerPicture;   // 1664

const D3DXVECTOR3 kBarrels[2] = {D3DXVECTOR3(0.19f, -0.328f, -4.248f),    // 0: right
                                 D3DXVECTOR3(-0.19f, -0.328f, -4.248f)};  // 1: left
const D3DXVECTOR3 kHandFlashes[2] = {D3DXVECTOR3(-0.292f, 0.378f, 1.205f), D3DXVECTOR3(0.292f, 0.358f, 1.205f)};

float CameraDistance(const D3DXVECTOR3& p) {
  const D3DXVECTOR3 d = p - CameraPosition;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// -1 when a is farther from the camera than b, 1 when nearer, 0 when as far.
int CompareDistances(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const float da = CameraDistance(a), db = CameraDistance(b);
  if (da > db) return -1;
  if (da < db) return 1;
  return 0;
}

// Draws picture frame - 1, then moves on to the picture the entry's age has
// reached, so the next frame shows it: at any frame length an effect runs
// through its whole sequence over its life, skipping pictures where frames
// are longer than a picture.
template <typename Entry>
void DrawAndAdvance(BillboardAnim* anim, IDirect3DDevice8* device, Entry& entry, const D3DXVECTOR3& position,
                    const D3DXVECTOR3& eye, const D3DXVECTOR3& up) {
  if (anim && entry.frame >= 1 && static_cast<size_t>(entry.frame) <= anim->frameTextures.size())
    anim->Render(device, entry.frame - 1, position, eye, up);
  const int32_t reached = static_cast<int32_t>(entry.age / kTicksPerPicture) + 1;
  if (reached > entry.frame) entry.frame = reached;
}

}  // namespace

int CompareByCameraDistance(const void* a, const void* b) {
  return CompareDistances(static_cast<const DepthSortRecord*>(a)->position,
                          static_cast<const DepthSortRecord*>(b)->position);
}

int CompareByCameraDistance2(const void* a, const void* b) {
  return CompareDistances(static_cast<const PlacedEffectEntry*>(a)->position,
                          static_cast<const PlacedEffectEntry*>(b)->position);
}

void Scene::UpdateEffects(IDirect3DDevice8* device, D3DXVECTOR3, float, D3DXVECTOR3 eye, D3DXVECTOR3 up, BYTE) {
  const float ageStep = frameTime * kTicksPerSecond;
  MachineGun* gun = MachineGun::Instance();

  // A flash at the barrel of each shot that left the gun in this frame.
  for (int side : gun->shotsFired) {
    EffectEntry entry;
    entry.frame = 1;
    entry.age = 0.0f;
    entry.index = side == 1 ? 1 : 0;
    gunFlashEffects.push_back(entry);
  }

  // Explosions and smoke particles, farthest first, so the transparent squares overlap correctly.
  depthSortBuffer.clear();
  for (size_t i = 0; i < explosionEffects.size(); ++i) {
    EffectEntry& entry = explosionEffects[i];
    entry.age += ageStep;
    int point = -1;
    if (entry.sideFlag) {
      point = entry.index;
    } else if (entry.index >= 0 && static_cast<size_t>(entry.index) < shootingTargets.size()) {
      point = shootingTargets[entry.index].trainPoint;
    }
    D3DXVECTOR3 position;
    if (point >= 0 && static_cast<size_t>(point) < trainPoints.size() &&
        TrainPointPosition(locomotiveModel, trainPoints[point], 0.5f, &position)) {
      DepthSortRecord record;
      record.kind = 1;
      record.position = position;
      record.index = static_cast<int32_t>(i);
      depthSortBuffer.push_back(record);
    }
  }
  if (smoke)
    for (int k = 0; k < SmokeEmitter::kParticleCount; ++k) {
      DepthSortRecord record;
      record.kind = 0;
      record.position = smoke->particles[k].position;
      record.index = k;
      depthSortBuffer.push_back(record);
    }
  std::sort(depthSortBuffer.begin(), depthSortBuffer.end(),
            [](const DepthSortRecord& a, const DepthSortRecord& b) { return CompareByCameraDistance(&a, &b) < 0; });
  for (const DepthSortRecord& record : depthSortBuffer) {
    if (record.kind == 1) {
      EffectEntry& entry = explosionEffects[record.index];
      DrawAndAdvance(explosionBillboard.anim, device, entry, record.position, eye, up);
    } else if (smoke) {
      device->SetRenderState(D3DRS_FOGENABLE, FALSE);
      smoke->Render(device, eye, record.index);
      device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    }
  }
  // Removed after the pass, so every record still addresses its own entry; an
  // explosion with no place to be drawn runs out all the same.
  std::erase_if(explosionEffects, [](const EffectEntry& entry) { return entry.age >= kExplosionLife; });

  // Ricochets, farthest first among themselves.
  if (ricochetEffects.size() > 1)
    std::sort(
        ricochetEffects.begin(), ricochetEffects.end(),
        [](const PlacedEffectEntry& a, const PlacedEffectEntry& b) { return CompareByCameraDistance2(&a, &b) < 0; });
  for (size_t i = 0; i < ricochetEffects.size();) {
    PlacedEffectEntry& entry = ricochetEffects[i];
    entry.age += ageStep;
    DrawAndAdvance(ricochetBillboard.anim, device, entry, entry.position, eye, up);
    if (entry.age >= kRicochetLife)
      ricochetEffects.erase(ricochetEffects.begin() + i);
    else
      ++i;
  }

  // Gun flashes, each at the barrel that fired it.
  ModelFrame* gunFrame = GunFrame();
  for (size_t i = 0; i < gunFlashEffects.size();) {
    EffectEntry& entry = gunFlashEffects[i];
    entry.age += ageStep;
    if (gunFrame) {
      D3DXVECTOR3 position;
      D3DXVec3TransformCoord(&position, &kBarrels[entry.index == 1 ? 1 : 0], &gunFrame->combinedMatrix);
      DrawAndAdvance(flashBillboard.anim, device, entry, position, eye, up);
    }
    if (entry.age >= kFlashLife)
      gunFlashEffects.erase(gunFlashEffects.begin() + i);
    else
      ++i;
  }

  // Target flashes follow the throwing hand; drawn with the up vector turned over.
  const D3DXVECTOR3 down = -up;
  for (size_t i = 0; i < targetFlashEffects.size();) {
    PlacedEffectEntry& entry = targetFlashEffects[i];
    entry.age += ageStep;
    const std::vector<TargetRecord>& list = entry.sideFlag ? sideTargets : shootingTargets;
    AnimatedModel* model = entry.targetIndex >= 0 && static_cast<size_t>(entry.targetIndex) < list.size()
                               ? list[entry.targetIndex].model
                               : nullptr;
    ModelFrame* hand = model ? FindFrame(model, "nurbsCircle1") : nullptr;
    if (hand) {
      D3DXVec3TransformCoord(&entry.position, &kHandFlashes[entry.throwType == 1 ? 1 : 0], &hand->combinedMatrix);
      DrawAndAdvance(flashBillboard.anim, device, entry, entry.position, eye, down);
    }
    if (entry.age >= kFlashLife)
      targetFlashEffects.erase(targetFlashEffects.begin() + i);
    else
      ++i;
  }
}

// Projectiles thrown at the gun: spawning, straight flight, the counter hit once per projectile, expiry.
#include "game/scene.h"
#include "game/scene_support.h"

namespace {

constexpr float kSpeed = 300.04f;     // units per second
constexpr float kHitDistance = 3.0f;  // nearer than this to the gun point takes one from the counter
constexpr float kLifetime = 3.0f;     // seconds
const D3DXVECTOR3 kThrowPoints[2] = {D3DXVECTOR3(-0.29f, 0.35f, 1.205f), D3DXVECTOR3(0.29f, 0.35f, 1.205f)};
const D3DXVECTOR3 kGunPoint(0.0f, 0.0f, -1.619f);

// The distance of `point` from the nearest point of the segment from `from` to `to`.
float DistanceFromPath(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const D3DXVECTOR3& point) {
  const D3DXVECTOR3 path = to - from;
  const D3DXVECTOR3 toPoint = point - from;
  const float length2 = D3DXVec3Dot(&path, &path);
  float along = length2 > 0.0f ? D3DXVec3Dot(&toPoint, &path) / length2 : 0.0f;
  along = along < 0.0f ? 0.0f : along > 1.0f ? 1.0f : along;
  const D3DXVECTOR3 nearest = from + path * along;
  const D3DXVECTOR3 between = point - nearest;
  return D3DXVec3Length(&between);
}

}  // namespace

void Scene::SpawnProjectile(int32_t type, float time, D3DXMATRIX thrower, D3DXVECTOR3) {
  // Without the gun's frame there is nowhere to aim: nothing is thrown.
  ModelFrame* gun = GunFrame();
  if (!gun) return;
  Projectile projectile;
  projectile.thrower = thrower;
  projectile.spawnTime = time;
  projectile.armed = true;
  projectile.type = type;
  D3DXVec3TransformCoord(&projectile.target, &kGunPoint, &gun->combinedMatrix);
  projectiles.push_back(projectile);
}

HRESULT Scene::UpdateProjectile(IDirect3DDevice8*, int32_t index, float time, IDirect3DDevice8* drawDevice,
                                D3DXVECTOR3 eye, D3DXVECTOR3 up) {
  if (index < 0 || static_cast<size_t>(index) >= projectiles.size()) return 0;
  Projectile& p = projectiles[index];
  D3DXVECTOR3 start;
  D3DXVec3TransformCoord(&start, &kThrowPoints[p.type == 1 ? 1 : 0], &p.thrower);
  D3DXVECTOR3 direction = p.target - start;
  D3DXVec3Normalize(&direction, &direction);
  const float flown = time - p.spawnTime;
  const D3DXVECTOR3 position = start + direction * (kSpeed * flown);
  // The hit test covers the whole path flown since the previous update (or the
  // throw), so a long frame cannot carry the projectile past the gun point.
  const D3DXVECTOR3 before = start + direction * (kSpeed * p.flownBefore);
  p.flownBefore = flown;
  const float distance = DistanceFromPath(before, position, p.target);
  if (projectileBillboard.anim) projectileBillboard.anim->Render(drawDevice, 0, position, eye, up);
  if (distance < kHitDistance && p.armed && counter != 0) {
    hitFlashes.push_back(0.0f);
    p.armed = false;
    counter -= 1;
    if (counter == 0) {
      stopped = true;
      gameOverFlashes.push_back(0.0f);
    }
  }
  if (flown > kLifetime) projectiles.erase(projectiles.begin() + index);
  return 0;
}

// MachineGun: bullets leaving the gun, their flight and removal, and the crosshair.
#include "game/machine_gun.h"

#include <cmath>

namespace {

constexpr float kShotSpeed = 305.0f;
constexpr float kShotLifetime = 4.0f;  // seconds

}  // namespace

void MachineGun::EjectShot(float spawnTime, D3DXMATRIX placement, int side) {
  ShotRecord shot;
  shot.spawnMatrix = placement;
  shot.spawnTime = spawnTime;
  shot.side = side;
  shot.hit = 0;
  // Both bullets take the left mesh's hit sphere; a mesh that failed to load
  // has a zero sphere.
  if (leftBullet) {
    shot.centre = leftBullet->centre;
    shot.radius = leftBullet->radius;
  }
  D3DXMatrixIdentity(&shot.world);
  D3DXMatrixIdentity(&shot.flight);
  shots.push_back(shot);
}

HRESULT MachineGun::UpdateShot(int index, float now, IDirect3DDevice8* device) {
  ShotRecord& shot = shots[index];
  shotSpeed = kShotSpeed;
  shotAge = now - shot.spawnTime;
  // The bullet flies along the negative z axis of the gun's placement at
  // 305 x cos(182.7 degrees), about 304.68 units per second.
  const double distance = kShotSpeed * std::cos(182.7 * 3.14 / 180.0) * shotAge;
  shotOffset = D3DXVECTOR3(1.0f, -0.1f, static_cast<float>(distance));

  // A bullet that has hit stays where its last frame left it.
  D3DXMATRIX flight = shot.flight;
  if (!shot.hit) {
    D3DXMatrixTranslation(&flight, 0.0f, 0.0f, 0.0f);
    flight._43 += shotOffset.z;
  }
  D3DXMatrixMultiply(&shotWorld, &flight, &shot.spawnMatrix);
  device->SetTransform(D3DTS_WORLD, &shotWorld);
  XMesh* mesh = shot.side == 1 ? leftBullet : shot.side == 2 ? rightBullet : nullptr;
  if (mesh) mesh->Render(device);
  shot.world = shotWorld;
  shot.flight = flight;

  if (shotAge >= kShotLifetime || shot.hit == 1) {
    shotAge = 0.0f;
    shots.erase(shots.begin() + index);
  }
  return 0;
}

void MachineGun::DrawCrosshair(IDirect3DDevice8* device, D3DXVECTOR3 eye, D3DXVECTOR3 up) {
  // The crosshair sits at a fixed point of the gun's frame "pulemet"; a gun
  // model without that frame shows none.
  ModelFrame* frame = model ? FindFrame(model, "pulemet") : nullptr;
  if (!frame || !crosshair.anim) return;
  const D3DXVECTOR3 offset(0.0f, -0.03f, -1.619f);
  D3DXVECTOR3 point;
  D3DXVec3TransformCoord(&point, &offset, &frame->combinedMatrix);
  crosshair.anim->Render(device, 0, point, eye, up);
}

void MachineGun::RestoreDeviceResources(IDirect3DDevice8* device) {
  if (crosshair.anim) crosshair.anim->RestoreDeviceResources(device);
}

void MachineGun::ReleaseVolatileResources() {
  if (crosshair.anim) crosshair.anim->ReleaseVolatileResources();
}

void MachineGun::DestroyDeviceResources() {
  if (model) model->DestroyDeviceResources();
  if (leftBullet) leftBullet->DestroyDeviceResources();
  if (rightBullet) rightBullet->DestroyDeviceResources();
}

// MachineGun: loading, the per-frame update and draw, bullet flight and the crosshair.
#include "game/machine_gun.h"

#include <cmath>

MachineGun* MachineGun::Instance() {
  static MachineGun* gun = new MachineGun();
  return gun;
}

void MachineGun::Load(IDirect3DDevice8* device) {
  model = new AnimatedModel("pulemet_a.x", device);
  model->Load();
  D3DXMatrixIdentity(&model->translation);

  leftBullet = new XMesh();
  leftBullet->Load(device, "patron_l.x");
  rightBullet = new XMesh();
  rightBullet->Load(device, "patron_r.x");

  model->playing = 0;
  model->finished = 1;
  fireRequest = 0;
  shotsFired.clear();
  trigger = 0;

  crosshair.anim = new BillboardAnim();
  crosshair.frameNames.push_back("pricel.tga");
  crosshair.anim->Load(device, crosshair.frameNames, 0.03f, 0.03f, 0.0f);
}

void MachineGun::Reset() {
  fireRequest = 0;
  shotsFired.clear();
  trigger = 0;
}

void MachineGun::UpdateAndRender(IDirect3DDevice8* device, D3DXMATRIX placement, BYTE sound, BYTE paused) {
  shotsFired.clear();
  fireRequest = trigger;
  if (!paused) UpdateFiring(sound, paused);
  if (model) model->translation = placement;
  device->SetTransform(D3DTS_WORLD, &placement);
  for (int side : shotsFired) EjectShot(time, placement, side);
  fireRequest = 0;
  // UpdateShot may remove the bullet it draws; the one that moves into its
  // place is then drawn next, so each bullet is visited once.
  for (size_t i = 0; i < shots.size();) {
    const size_t before = shots.size();
    UpdateShot(static_cast<int>(i), time, device);
    if (shots.size() >= before) ++i;
  }
  if (model) model->Render();
}

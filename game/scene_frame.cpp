// The scene's frame: scenery, sky, fish and locomotive with its sound, then targets, effects, hits, projectiles and the
// aircraft.
#include "game/scene.h"

#include "game/machine_gun.h"
#include "game/scene_support.h"
#include "services/sound/sound_facade.h"

namespace {

void SetBlendStates(IDirect3DDevice8* device) {
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHAREF, 7);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
}

void SetOpaqueStates(IDirect3DDevice8* device) {
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
}

}  // namespace

void Scene::UpdateAndRender(IDirect3DDevice8* device, D3DXVECTOR3 look, float time, D3DXVECTOR3 eye, D3DXVECTOR3 up,
                            bool paused, float startTime, bool soundOn) {
  CameraPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);

  // The scenery model's frames first without depth writes, so the sky and the
  // surfaces drawn later still cover what lies behind them.
  SetBlendStates(device);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  if (sceneryModel) sceneryModel->RenderVisibleFrames();
  SetOpaqueStates(device);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);

  if (ModelFrame* camera = cameraModel ? FindFrame(cameraModel, "camera") : nullptr) {
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    D3DXVec3TransformCoord(&CameraPosition, &origin, &camera->combinedMatrix);
  }

  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device->SetTransform(D3DTS_WORLD, &MirrorY);
  if (skyMesh) skyMesh->Render(device);
  DrawFish(device);
  if (sceneryMeshes)
    for (size_t i = 0; i < 3; ++i) sceneryMeshes->Draw(device, i);
  if (sceneryModel) sceneryModel->translation = MirrorY;

  SetBlendStates(device);
  if (sceneryMeshes) {
    sceneryMeshes->Draw(device, 1);
    sceneryMeshes->Draw(device, 3);
  }
  if (sceneryModel) sceneryModel->RenderVisibleFrames();
  SetOpaqueStates(device);

  // The train is heard from the locomotive, as loud as the gun is near to it.
  if (soundOn && !stopped && !paused) {
    ModelFrame* gun = GunFrame();
    ModelFrame* engine = locomotiveModel ? FindFrame(locomotiveModel, "parovoz") : nullptr;
    if (gun && engine) {
      const D3DXVECTOR3 gunOffset(0.0f, 0.0f, -1.6f);
      D3DXVECTOR3 gunPoint, source;
      D3DXVec3TransformCoord(&gunPoint, &gunOffset, &gun->combinedMatrix);
      D3DXVec3TransformCoord(&source, &engine->sphereCentre, &engine->localMatrix);
      const D3DXVECTOR3 between = source - gunPoint;
      const float distance = D3DXVec3Length(&between);
      SoundLoadSample("train");
      SoundSet3DPosition(source, "train");
      SoundSet3DDistances(distance, 20.0f, 0.0f, 0.0f, 0, "train");
      SoundPlay("train", 0, 0);
    }
  } else {
    SilenceSample("train");
  }

  if (locomotiveModel) locomotiveModel->Render();

  UpdateShootingTargets(device, look, time, eye, up, paused, startTime, soundOn);
  UpdatePesTargets(device, look, eye, up, paused, soundOn);
  UpdateEffects(device, look, time, eye, up, paused);
  TestBulletHits(device, eye, up, soundOn, paused);

  // A projectile that expires is removed from the list; the one that moves
  // into its place is updated next, so each is updated once.
  for (size_t i = 0; i < projectiles.size();) {
    const size_t before = projectiles.size();
    UpdateProjectile(device, static_cast<int32_t>(i), this->time, device, eye, up);
    if (projectiles.size() == before) ++i;
  }

  if (soundOn && !stopped && !paused) {
    SoundLoadSample("airplane");
    SoundPlay("airplane", 0, 0);
  } else {
    SilenceSample("airplane");
  }
  if (!stopped && aircraftModel) aircraftModel->Render();
}

void Scene::DrawFish(IDirect3DDevice8*) {
  if (!fishModel) return;
  D3DXMATRIX turn, rotation;
  D3DXMatrixRotationYawPitchRoll(&turn, 30.0f, 363.0f, -354.0f);
  D3DXMatrixMultiply(&rotation, &MirrorY, &turn);

  D3DXMATRIX first;
  D3DXMatrixRotationYawPitchRoll(&first, 34.0f, 133.0f, -36.0f);
  first._41 = -6.0f;
  first._42 = 43.0f;
  first._43 = 26.0f;
  fishModel->rotation = rotation;
  fishModel->translation = first;
  fishModel->Render();

  D3DXMATRIX second = turn;
  second._41 = -4.0f;
  second._42 = -49.0f;
  second._43 = 1.0f;
  fishModel->rotation = rotation;
  fishModel->translation = second;
  fishModel->Render();
}

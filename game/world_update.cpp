// The world's update pass: model clocks with the speed factor, camera and locomotive frames, recoil and smoke.
#include "game/game_world.h"

#include "game/machine_gun.h"
#include "game/smoke_emitter.h"
#include "game/world_timers.h"

namespace {

// The chimney and a point above it, in the locomotive frame's space.
const D3DXVECTOR3 kChimney(0.0f, 3.519f, 1.402f);
const D3DXVECTOR3 kDraught(0.0f, 5.519f, 1.402f);

void Advance(AnimatedModel* model, float seconds) {
  if (model) model->AdvanceAnimation(seconds);
}

// A point of the locomotive frame in world space (the scene mirrors y).
D3DXVECTOR3 LocomotivePoint(const D3DXVECTOR3& point, const D3DXMATRIX& locomotive) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &point, &locomotive);
  out.y = -out.y;
  return out;
}

}  // namespace

HRESULT GameWorld::Update(IDirect3DDevice8* device, D3DXMATRIX aim, float elapsed, float time, float /*clientWidth*/) {
  if (!scene) return 0;
  const bool advancing = !paused || scene->stopped;
  if (advancing) {
    Advance(scene->aircraftModel, elapsed);
    scene->SetFrameTime(elapsed);
    speedFactor = SpeedFactor(time, startTime);
    Advance(scene->locomotiveModel, (speedFactor + 0.5f) * elapsed);
    Advance(scene->cameraModel, (speedFactor + 0.5f) * elapsed);
    scene->SetTime(time);
    Advance(scene->fishModel, elapsed);
    Advance(scene->sceneryModel, elapsed);
  }
  if (paused) scene->SetFrameTime(0.0f);
  if (scene->cameraModel) scene->cameraModel->UpdateMatrices();

  MachineGun* gun = MachineGun::Instance();
  gun->SetTime(time);

  // Without the named frames the view and the smoke keep their last
  // matrices (the identity until a frame has been found).
  if (ModelFrame* frame = FindFrame(scene->cameraModel, "camera")) cameraFrame = frame->combinedMatrix;
  if (ModelFrame* frame = FindFrame(scene->locomotiveModel, "parovoz")) locomotiveFrame = frame->localMatrix;
  D3DXMATRIX camera = cameraFrame;
  D3DXMatrixMultiply(&aimCamera, &aim, &camera);

  // The recoil follows the gun's bursts while they run: not while paused, and
  // not once the game has ended, when the gun stands still.
  if (gun->trigger && !paused && !scene->stopped) {
    AnimatedModel* gunModel = gun->model;
    if (gunModel) recoil.y += RecoilChange(gunModel->time, elapsed);
    camera._41 += recoil.x;
    camera._42 += recoil.y;
    camera._43 += recoil.z;
    // The recoil returns to rest at the end of every burst, also when a held
    // trigger started the next one in the same frame.
    if (!gunModel || gunModel->finished || gun->burstEnded) recoil = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  } else {
    recoil = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  }

  D3DXMatrixMultiply(&aimCamera, &aim, &camera);
  if (scene->aircraftModel) scene->aircraftModel->translation = aimCamera;
  gun->SetFrameTime(elapsed);

  const D3DXVECTOR3 chimney = LocomotivePoint(kChimney, locomotiveFrame);
  const D3DXVECTOR3 draught = LocomotivePoint(kDraught, locomotiveFrame);

  UpdateView(device, camera, aim);

  if (advancing && scene->smoke) {
    scene->smoke->SetEmitter(chimney);
    scene->smoke->Update(time, elapsed, draught, pausedSpan);
  }
  pausedSpan = 0.0f;
  return 0;
}

// The game world's creation, device-resource lifecycle and the start of a new game.
#include "game/game_world.h"

#include "game/machine_gun.h"
#include "game/smoke_emitter.h"

namespace {

// Every game begins this far into the locomotive's and the camera path's animations.
constexpr float kGameStartOffsetSeconds = 90.0f;

const D3DXVECTOR3 kSmokeStart(0.0f, 50.0f, 0.0f);

void ResetModelTime(AnimatedModel* model) {
  if (model) model->ResetAnimationTime();
}

void AdvanceModel(AnimatedModel* model, float seconds) {
  if (model) model->AdvanceAnimation(seconds);
}

void ReleaseBillboard(BillboardSlot& slot) {
  if (slot.anim) slot.anim->ReleaseVolatileResources();
}

}  // namespace

GameWorld* GameWorld::Instance() {
  static GameWorld* world = new GameWorld();
  return world;
}

HRESULT GameWorld::CreateDeviceResources(IDirect3DDevice8* device) {
  // A second build (the framework's fall-back to another device before the
  // game has started) replaces every object; the earlier ones are kept
  // alive, unused, until the process ends, as the first set would be.
  scene = new Scene();
  scene->Load(device);
  MachineGun::Instance()->Load(device);
  D3DXMatrixIdentity(&pushBack);
  scene->smoke = new SmokeEmitter(device, kSmokeStart);
  scoreDisplay = new ScoreDisplay();
  scoreDisplay->CreateDeviceResources(device);
  menu.CreateDeviceResources(device);
  overlay = 1;
  flash = new ScreenFlash();
  flash->CreateDeviceResources(device);
  paused = 0;
  aimInitialised = 0;
  logo = new ScreenSprite("Logo.tga", 64.0f, 64.0f, 0.0f, 0.0f);
  logo->CreateDeviceResources(device);
  creditLine = new ScreenSprite("Copyright_1.tga", 442.0f, 54.0f, 0.0f, 0.0f);
  creditLine->CreateDeviceResources(device);
  return 0;
}

HRESULT GameWorld::RestoreDeviceResources(IDirect3DDevice8* device, float width, float height) {
  if (scene) scene->RestoreDeviceResources(device, width, height);
  if (scoreDisplay) scoreDisplay->RestoreDeviceResources();
  menu.RestoreDeviceResources();
  if (flash) flash->SetSize(width, height);
  MachineGun::Instance()->RestoreDeviceResources(device);
  if (logo) logo->RestoreDeviceResources();
  if (creditLine) creditLine->RestoreDeviceResources();
  return 0;
}

HRESULT GameWorld::ReleaseVolatileResources() {
  if (scene) {
    ReleaseBillboard(scene->ricochetBillboard);
    ReleaseBillboard(scene->explosionBillboard);
    ReleaseBillboard(scene->flashBillboard);
    ReleaseBillboard(scene->projectileBillboard);
  }
  if (scoreDisplay) scoreDisplay->ReleaseVolatileResources();
  menu.ReleaseVolatileResources();
  MachineGun::Instance()->ReleaseVolatileResources();
  if (logo) logo->ReleaseVolatileResources();
  if (creditLine) creditLine->ReleaseVolatileResources();
  return 0;
}

HRESULT GameWorld::DestroyDeviceResources() {
  SmokeEmitter* smoke = scene ? scene->smoke : nullptr;
  if (scene) scene->DestroyDeviceResources();
  if (smoke) smoke->DestroyDeviceResources();
  if (scoreDisplay) scoreDisplay->DestroyDeviceResources();
  menu.DestroyDeviceResources();
  if (flash) flash->DestroyDeviceResources();
  if (logo) logo->DestroyDeviceResources();
  if (creditLine) creditLine->DestroyDeviceResources();
  // The scene outlives the emitter: it must not keep pointing at it, and
  // every later frame runs without smoke. Nothing could reach the emitter's
  // texture once the emitter is gone, so it goes with it.
  if (smoke && smoke->texture) {
    smoke->texture->Release();
    smoke->texture = nullptr;
  }
  delete smoke;
  if (scene) scene->smoke = nullptr;
  return 0;
}

void GameWorld::Reset(float time) {
  if (scene) scene->Reset(time);
  MachineGun::Instance()->Reset();
  if (scoreDisplay) scoreDisplay->Reset();
  overlay = 0;
  paused = 0;
  if (scene) {
    ResetModelTime(scene->aircraftModel);
    ResetModelTime(scene->locomotiveModel);
    ResetModelTime(scene->cameraModel);
    AdvanceModel(scene->locomotiveModel, kGameStartOffsetSeconds);
    AdvanceModel(scene->cameraModel, kGameStartOffsetSeconds);
  }
  D3DXMatrixIdentity(&pushBack);
  aimInitialised = 0;
  startTime = time;
  pauseStart = 0.0f;
  menu.Reset();
  rayDistance = 1.0f;
  firstHitTaken = 0;
  firstDistance = 1.0f;
}

HRESULT GameWorld::ResetModelAnimations() {
  if (scene) {
    ResetModelTime(scene->aircraftModel);
    ResetModelTime(scene->locomotiveModel);
    ResetModelTime(scene->cameraModel);
  }
  return 0;
}

// The scene's construction: loading its models, scenery, sky and billboards, a new game's reset, and its device
// resources.
#include "game/scene.h"

#include <cstdio>

// The identity matrix with y negated (_22 = -1); Load sets it to the same value again before any
// model copies it into its translation.
D3DXMATRIX MirrorY(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
// Stays at the origin until UpdateAndRender finds the camera frame; that function resets it to the
// origin at the start of each frame.
D3DXVECTOR3 CameraPosition(0.0f, 0.0f, 0.0f);

namespace {

// Picture names "<prefix>NNNN.tga" for the numbers first to last.
std::vector<std::string> NumberedPictures(const char* prefix, int first, int last) {
  // Example: ("p", 0, 22) gives "p0000.tga" to "p0022.tga", 23 names; first greater than last
  // gives an empty list. snprintf cuts any name longer than 31 characters.
  std::vector<std::string> names;
  for (int n = first; n <= last; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%04d.tga", prefix, n);
    names.push_back(name);
  }
  return names;
}

// Gives the slot a new animation that the slot owns until FreeSlot deletes it; `size` is used for
// both billboard dimensions.
void FillSlot(BillboardSlot& slot, IDirect3DDevice8* device, const std::vector<std::string>& names, float size) {
  slot.anim = new BillboardAnim();
  for (const std::string& name : names) slot.frameNames.push_back(name);
  slot.anim->Load(device, slot.frameNames, size, size, 0.0f);
}

// The caller owns the returned model; the scene deletes each model it keeps in its destructor.
AnimatedModel* LoadModel(const char* file, IDirect3DDevice8* device) {
  AnimatedModel* model = new AnimatedModel(file, device);
  model->Load();
  return model;
}

// The scene's own copy of the state every target takes at the start of a game.
void ResetTarget(TargetRecord& target) {
  target.hitTimer = 0.0f;
  target.wasHit = false;
  target.hitFrameName = "polySurface23";
  target.active = false;
  target.idle = true;
  // A target with no model only gets its record fields reset.
  if (AnimatedModel* model = target.model) {
    model->finished = 1;
    model->playing = 0;
    model->hit = 0;
    model->time = 0.0f;
  }
}

// Releases the volatile resources first, then each frame texture, then the animation itself; the
// pointer is set to null, so a second call returns at once.
void FreeSlot(BillboardSlot& slot) {
  if (!slot.anim) return;
  slot.anim->ReleaseVolatileResources();
  for (IDirect3DTexture8* texture : slot.anim->frameTextures)
    if (texture) texture->Release();
  delete slot.anim;
  slot.anim = nullptr;
}

}  // namespace

// Deleting a null pointer does nothing, so slots, models or meshes that Load never created are
// skipped.
Scene::~Scene() {
  for (BillboardSlot* slot : {&explosionBillboard, &projectileBillboard, &flashBillboard, &ricochetBillboard})
    FreeSlot(*slot);
  if (flash) flash->DestroyDeviceResources();
  delete flash;
  for (TargetRecord& target : shootingTargets) delete target.model;
  for (TargetRecord& target : sideTargets) delete target.model;
  for (AnimatedModel* model : {fishModel, aircraftModel, gunModel, locomotiveModel, sceneryModel, cameraModel})
    delete model;
  delete sceneryMeshes;
  delete skyMesh;
}

void Scene::Load(IDirect3DDevice8* device) {
  flash = new ScreenFlash();
  flash->CreateDeviceResources(device);

  // 23 gun-flash pictures, 13 ricochet pictures (f0000 to f0012) and 45 explosion pictures (a0001
  // to a0045); only the projectile uses a single picture.
  FillSlot(flashBillboard, device, NumberedPictures("p", 0, 22), 1.6f);
  FillSlot(projectileBillboard, device, {"pulia.tga"}, 0.5f);
  FillSlot(ricochetBillboard, device, NumberedPictures("f", 0, 12), 1.6f);
  FillSlot(explosionBillboard, device, NumberedPictures("a", 1, 45), 4.0f);

  // This must come before the models below, because each of them copies MirrorY into its
  // translation when it is loaded.
  D3DXMatrixIdentity(&MirrorY);
  MirrorY._22 = -1.0f;

  fishModel = LoadModel("fish.x", device);
  aircraftModel = LoadModel("samolet.x", device);

  // Eight entries, one for each of the kTrainPointCount points and in index order; points 3 and 4
  // share the same offset but are placed in different locomotive frames.
  static const struct {
    float x, y, z;
    const char* frame;
  } kPoints[kTrainPointCount] = {
      {0.6f, 1.66f, -0.04f, "two"},     {-0.6f, 1.66f, -0.004f, "two"}, {0.2f, 3.114f, 1.0f, "four"},
      {0.0f, 3.357f, 1.2f, "two"},      {0.0f, 3.357f, 1.2f, "three"},  {0.0f, 3.357f, -1.0f, "three"},
      {0.0f, 3.659f, -3.0f, "parovoz"}, {0.0f, 3.262f, 0.0f, "one"},
  };
  for (const auto& p : kPoints) {
    TrainPoint point;
    point.offset = D3DXVECTOR3(p.x, p.y, p.z);
    point.frameName = p.frame;
    trainPoints.push_back(point);
  }

  // The order of these files fixes the shooting target indices that Reset puts in idleTargetQueue.
  for (const char* file : {"limon2.x", "limon3.x", "limon4.x", "limon5.x", "limon1.x"}) {
    TargetRecord target;
    target.model = LoadModel(file, device);
    target.model->translation = MirrorY;
    shootingTargets.push_back(target);
  }
  for (const char* file : {"limon_l.x", "limon_r.x"}) {
    TargetRecord target;
    target.model = LoadModel(file, device);
    target.model->translation = MirrorY;
    sideTargets.push_back(target);
  }

  gunModel = LoadModel("pulemet.x", device);
  locomotiveModel = LoadModel("parovoz.x", device);
  locomotiveModel->translation = MirrorY;

  // "stay.x" is loaded twice: once as a flat mesh list, drawn by index each frame, and once as a
  // model whose frames can be shown or hidden.
  sceneryMeshes = new MeshContainerList();
  sceneryMeshes->Load(device, "stay.x");
  sceneryModel = LoadModel("stay.x", device);
  // A frame name the scenery model lacks is skipped.
  for (const char* name : {"vodopad1", "vodopad"})
    if (ModelFrame* frame = FindFrame(sceneryModel, name)) frame->visible = 1;
  for (const char* name : {"reka", "most_1", "most_2", "zemlia"})
    if (ModelFrame* frame = FindFrame(sceneryModel, name)) frame->visible = 0;

  skyMesh = new XMesh();
  skyMesh->Load(device, "nebo.x");

  cameraModel = LoadModel("camera.x", device);
  cameraModel->translation = MirrorY;

  // No game runs until Reset is called.
  stopped = true;
}

void Scene::Reset(float startTime) {
  score = 0;
  // Each armed projectile that reaches the gun takes one from the counter, and the game stops when
  // it reaches 0.
  counter = 100;
  stopped = false;
  lastActivationTime = startTime;
  time = 0.0f;
  // Nothing thrown in the last game flies on into this one: a projectile
  // held in flight while the menu showed would sweep its whole path at once.
  projectiles.clear();
  // Every point is marked free, both the shooting-target points and the side-target points 0 and
  // 1.
  for (TrainPoint& point : trainPoints) point.free = true;
  idleTargetQueue.clear();
  // The queue is refilled as 0, 1, 2, 3, 4, so shooting target 0 ("limon2.x") is the first to come
  // on.
  for (size_t i = 0; i < shootingTargets.size(); ++i) {
    ResetTarget(shootingTargets[i]);
    shootingTargets[i].hasPoint = false;
    idleTargetQueue.push_back(static_cast<int32_t>(i));
  }
  for (TargetRecord& target : sideTargets) ResetTarget(target);
}

// SetSize rewrites the flash rectangle to the new back-buffer size.
void Scene::RestoreDeviceResources(IDirect3DDevice8* device, float width, float height) {
  if (flash) flash->SetSize(width, height);
  for (BillboardSlot* slot : {&explosionBillboard, &flashBillboard, &ricochetBillboard, &projectileBillboard})
    if (slot->anim) slot->anim->RestoreDeviceResources(device);
}

// Releases only the device objects; the model, mesh and flash objects stay allocated until the
// destructor deletes them.
void Scene::DestroyDeviceResources() {
  for (AnimatedModel* model : {aircraftModel, gunModel})
    if (model) model->DestroyDeviceResources();
  if (sceneryMeshes) sceneryMeshes->DestroyDeviceResources();
  if (skyMesh) skyMesh->DestroyDeviceResources();
  for (AnimatedModel* model : {locomotiveModel, cameraModel, sceneryModel})
    if (model) model->DestroyDeviceResources();
  for (TargetRecord& target : shootingTargets)
    if (target.model) target.model->DestroyDeviceResources();
  for (TargetRecord& target : sideTargets)
    if (target.model) target.model->DestroyDeviceResources();
  if (fishModel) fishModel->DestroyDeviceResources();
  if (flash) flash->DestroyDeviceResources();
}

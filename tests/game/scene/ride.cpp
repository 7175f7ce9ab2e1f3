// The ride driver: the world's two passes over the scene and the gun, reduced to what the scene needs.
#include "tests/game/scene/ride.h"

#include <algorithm>
#include <cmath>

#include "game/machine_gun.h"
#include "game/smoke_emitter.h"

namespace scene_test {

namespace {

D3DXVECTOR3 Transform(const D3DXVECTOR3& p, const D3DXMATRIX& m) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &p, &m);
  return out;
}

}  // namespace

// Both camera matrices start as the identity, so AimAt and the aim product are defined before the
// first Frame. The smoke emitter made here is freed by the destructor.
Ride::Ride(IDirect3DDevice8* d, Scene* s) : device(d), scene(s) {
  D3DXMatrixIdentity(&camera);
  D3DXMatrixIdentity(&aimCamera);
  scene->smoke = new SmokeEmitter(device, D3DXVECTOR3(0.0f, 50.0f, 0.0f));
}

// Device resources and the texture are released before the emitter is deleted. The scene's pointer
// is then cleared so it never refers to freed memory.
Ride::~Ride() {
  if (scene->smoke) {
    scene->smoke->DestroyDeviceResources();
    if (scene->smoke->texture) scene->smoke->texture->Release();  // kept by the game until it ends
  }
  delete scene->smoke;
  scene->smoke = nullptr;
}

// Setting time and startTime together makes the speed ramp in Frame start from zero. The
// locomotive and camera, but not the aircraft, are then advanced 90 past their reset.
void Ride::Start(float t) {
  time = startTime = t;
  scene->Reset(t);
  MachineGun::Instance()->Reset();
  for (AnimatedModel* model : {scene->aircraftModel, scene->locomotiveModel, scene->cameraModel})
    if (model) model->ResetAnimationTime();
  for (AnimatedModel* model : {scene->locomotiveModel, scene->cameraModel})
    if (model) model->AdvanceAnimation(90.0f);
}

void Ride::Frame(float elapsed, const D3DXMATRIX& aim, bool fire, bool sound) {
  MachineGun* gun = MachineGun::Instance();
  time += elapsed;

  // The update pass.
  scene->aircraftModel->AdvanceAnimation(elapsed);
  scene->SetFrameTime(elapsed);
  // Speed ramps from 0 to 1 over 200 time units from Start, so the train and camera advance at 0.5
  // to 1.5 times elapsed. For example, 100 units in gives speed 0.5 and a multiplier of 1.0.
  const float speed = std::min((time - startTime) / 200.0f, 1.0f);
  scene->locomotiveModel->AdvanceAnimation((speed + 0.5f) * elapsed);
  scene->cameraModel->AdvanceAnimation((speed + 0.5f) * elapsed);
  scene->SetTime(time);
  scene->fishModel->AdvanceAnimation(elapsed);
  scene->sceneryModel->AdvanceAnimation(elapsed);
  // The camera model's matrices are updated before its frame's combinedMatrix is read below.
  scene->cameraModel->UpdateMatrices();
  gun->SetTime(time);
  D3DXMATRIX locomotive;
  D3DXMatrixIdentity(&locomotive);
  // If a frame is missing, camera keeps its last value and locomotive stays the identity.
  if (ModelFrame* frame = FindFrame(scene->cameraModel, "camera")) camera = frame->combinedMatrix;
  if (ModelFrame* frame = FindFrame(scene->locomotiveModel, "parovoz")) locomotive = frame->localMatrix;
  D3DXMatrixMultiply(&aimCamera, &aim, &camera);
  scene->aircraftModel->translation = aimCamera;
  gun->SetFrameTime(elapsed);
  D3DXVECTOR3 chimney = Transform(D3DXVECTOR3(0.0f, 3.519f, 1.402f), locomotive);
  D3DXVECTOR3 draught = Transform(D3DXVECTOR3(0.0f, 5.519f, 1.402f), locomotive);
  // The scene's placed effects use flipped y, as the explosion test does too.
  chimney.y = -chimney.y;
  draught.y = -draught.y;
  eye = Transform(D3DXVECTOR3(0.0f, 0.0f, 0.0f), camera);
  look = Transform(D3DXVECTOR3(0.0f, 0.0f, -1.0f), camera);
  up = Transform(D3DXVECTOR3(0.0f, 1.0f, 0.0f), camera);
  D3DXMATRIX lookAt, view;
  D3DXMatrixLookAtLH(&lookAt, &eye, &look, &up);
  // The aim turn is applied after the camera's look-at.
  D3DXMatrixMultiply(&view, &lookAt, &aim);
  device->SetTransform(D3DTS_VIEW, &view);
  if (scene->smoke) {
    scene->smoke->SetEmitter(chimney);
    scene->smoke->Update(time, elapsed, draught, 0.0f);
  }

  // The drawing pass.
  if (!scene->stopped) {
    gun->trigger = fire ? 1 : 0;
    gun->UpdateAndRender(device, aimCamera, sound ? 1 : 0, 0);
  }
  if (scene->smoke) {
    // Particles are sorted farthest from the eye first, the order the depth-sort tests expect for
    // drawing.
    const D3DXVECTOR3 from = eye;
    std::sort(std::begin(scene->smoke->particles), std::end(scene->smoke->particles),
              [&from](const SmokeParticle& a, const SmokeParticle& b) {
                const D3DXVECTOR3 da = a.position - from, db = b.position - from;
                return D3DXVec3Length(&da) > D3DXVec3Length(&db);
              });
  }
  scene->UpdateAndRender(device, look, time, eye, up, false, startTime, sound);
}

D3DXMATRIX Ride::AimAt(const D3DXVECTOR3& point) const {
  D3DXMATRIX toCamera;
  D3DXMATRIX aim;
  D3DXMatrixIdentity(&aim);
  // The identity is returned when the camera cannot be inverted or the point lies at its origin.
  if (!D3DXMatrixInverse(&toCamera, nullptr, &camera)) return aim;
  D3DXVECTOR3 d = Transform(point, toCamera);
  if (D3DXVec3Length(&d) == 0.0f) return aim;
  D3DXVec3Normalize(&d, &d);
  // The gun looks along -z; this aim turns it by pitch about x, then by yaw about y.
  const float limit = 30.0f * 3.14159265f / 180.0f;
  // Each angle is clamped to ±30°. A point straight ahead, d = (0, 0, -1), gives pitch 0 and yaw
  // atan2(0, 1) = 0, which is the identity. A point at d = (-1, 0, 0) gives a yaw of 90°, clamped
  // to 30°.
  const float pitch = std::clamp(std::asin(std::clamp(d.y, -1.0f, 1.0f)), -limit, limit);
  const float yaw = std::clamp(std::atan2(-d.x, -d.z), -limit, limit);
  D3DXMATRIX turnX, turnY;
  D3DXMatrixRotationX(&turnX, pitch);
  D3DXMatrixRotationY(&turnY, yaw);
  D3DXMatrixMultiply(&aim, &turnX, &turnY);
  return aim;
}

}  // namespace scene_test

// Frames of the ride drawn on the real device in a window: targets, an explosion, smoke, the aircraft and the
// waterfall, saved as PNG.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game/machine_gun.h"
#include "game/scene.h"
#include "platform/d3d8/d3d8.h"
#include "platform/win32/window.h"
#include "platform/win32/winmain.h"
#include "tests/game/scene/ride.h"
#include "tests/support/data_folder.h"
#include "tools/datalook/png_writer.h"

namespace scene_test {
namespace {

constexpr UINT kWidth = 640;
constexpr UINT kHeight = 480;
constexpr float kPi = 3.141592654f;

DWORD FloatBits(float f) {
  DWORD bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

class RideOnScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string& dir = test_support::DataFolder();
    if (dir.empty()) return;
    previous = std::filesystem::current_path().string();
    ASSERT_TRUE(platform::StartVideo());
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "RideOnScreen";
    ASSERT_NE(RegisterClassA(&wc), 0);
    window = CreateWindowExA(0, wc.lpszClassName, "Ride", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, kWidth,
                             kHeight, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = kWidth;
    params.BackBufferHeight = kHeight;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D16;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_MIXED_VERTEXPROCESSING, &params, &device), D3D_OK);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    MachineGun::Instance()->Load(device);
    MachineGun::Instance()->RestoreDeviceResources(device);
    scene = new Scene();
    scene->Load(device);
    scene->RestoreDeviceResources(device, static_cast<float>(kWidth), static_cast<float>(kHeight));
    SetDeviceStates();
  }
  static void TearDownTestSuite() {
    delete scene;
    scene = nullptr;
    if (device) device->Release();
    if (d3d) d3d->Release();
    if (window) DestroyWindow(window);
    device = nullptr;
    d3d = nullptr;
    window = nullptr;
    if (!previous.empty() && chdir(previous.c_str()) != 0) std::abort();
  }
  void SetUp() override {
    if (!scene) GTEST_SKIP() << test_support::kNoDataMessage;
  }

  // The lights, material, texture stages, fog and projection the game application sets on its device.
  static void SetDeviceStates() {
    D3DMATERIAL8 material{};
    material.Diffuse = material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    device->SetMaterial(&material);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    const struct {
      float ambient;
      bool aboutXOnly;
      float yaw, pitch, roll;
    } lights[3] = {
        {0.2f, true, 0.0f, -121.0f, 0.0f}, {0.2f, false, -360.0f, -42.0f, 1.9f}, {0.3f, false, -316.0f, 58.0f, 3.5f}};
    for (DWORD i = 0; i < 3; ++i) {
      D3DLIGHT8 light{};
      light.Type = D3DLIGHT_DIRECTIONAL;
      light.Diffuse.r = light.Diffuse.g = light.Diffuse.b = 1.0f;
      light.Ambient.r = light.Ambient.g = light.Ambient.b = lights[i].ambient;
      D3DXMATRIX rotation;
      if (lights[i].aboutXOnly)
        D3DXMatrixRotationX(&rotation, lights[i].pitch);
      else
        D3DXMatrixRotationYawPitchRoll(&rotation, lights[i].yaw, lights[i].pitch, lights[i].roll);
      const D3DXVECTOR3 forward(0.0f, 0.0f, -1.0f);
      D3DXVECTOR3 direction;
      D3DXVec3TransformCoord(&direction, &forward, &rotation);
      D3DXVec3Normalize(&direction, &direction);
      light.Direction = direction;
      device->SetLight(i, &light);
      device->LightEnable(i, TRUE);
    }
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, kPi / 7.0f, static_cast<float>(kWidth) / kHeight, 0.6f, 5000.0f);
    device->SetTransform(D3DTS_PROJECTION, &projection);
  }

  // One frame as the game draws it: clear, fog, the world's passes, present.
  static void DrawFrame(Ride& ride, float elapsed, const D3DXMATRIX& aim, bool fire) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF5987B3, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGCOLOR, 0xFF7CDCFF);
    device->SetRenderState(D3DRS_FOGSTART, FloatBits(35.0f));
    device->SetRenderState(D3DRS_FOGEND, FloatBits(90.0f));
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    ride.Frame(elapsed, aim, fire, false);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }

  // The window's picture after the last Present, saved under the build folder; distinct colours counted.
  static size_t Save(const std::string& name) {
    IDirect3DSurface8* surface = nullptr;
    EXPECT_EQ(device->CreateImageSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, &surface), D3D_OK);
    if (!surface) return 0;
    EXPECT_EQ(device->GetFrontBuffer(surface), D3D_OK);
    std::vector<uint8_t> rgb;
    std::set<DWORD> colours;
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(surface->LockRect(&locked, nullptr, 0))) {
      for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x) {
          DWORD p;
          std::memcpy(&p, static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
          rgb.push_back((p >> 16) & 0xFF);
          rgb.push_back((p >> 8) & 0xFF);
          rgb.push_back(p & 0xFF);
          colours.insert(p & 0xFFFFFF);
        }
      surface->UnlockRect();
    }
    surface->Release();
    EXPECT_TRUE(datalook::WritePng(std::string(SCENE_SHOT_DIR) + "/" + name, kWidth, kHeight, rgb));
    return colours.size();
  }

  // The pose driver alone up on train point `point`, `tick` into its appearance, its next throw at `nextThrow`; no
  // other target comes on.
  static TargetRecord& AloneUp(int point, float tick, int32_t nextThrow) {
    for (TargetRecord& other : scene->shootingTargets) other.active = false, other.model->playing = 0;
    TargetRecord& t = scene->shootingTargets[4];
    t.active = true;
    t.trainPoint = point;
    t.model->finished = 0;
    t.model->playing = 1;
    t.model->hit = 0;
    t.model->time = tick;
    t.nextThrowTick = nextThrow;
    scene->lastActivationTime = 1e9f;
    return t;
  }

  static void AdvanceRoute(float seconds) {
    scene->locomotiveModel->AdvanceAnimation(seconds);
    scene->cameraModel->AdvanceAnimation(seconds);
  }

  static inline HWND window = nullptr;
  static inline IDirect3D8* d3d = nullptr;
  static inline IDirect3DDevice8* device = nullptr;
  static inline Scene* scene = nullptr;
  static inline std::string previous;
};

// The aircraft's animation time, in seconds, at which it crosses the middle of the view.
float AircraftInView(AnimatedModel* aircraft) {
  D3DXMatrixIdentity(&aircraft->translation);
  float best = 0.0f, bestX = 1e9f;
  for (float t = 0.0f; t < 30.0f; t += 0.1f) {
    aircraft->SetAnimationTime(t * 4800.0f);
    aircraft->UpdateMatrices();
    ModelFrame* body = aircraft->roots && aircraft->roots->frame ? aircraft->roots->frame->firstChild : nullptr;
    if (!body) break;
    const D3DXMATRIX& m = body->combinedMatrix;
    if (m._43 < -20.0f && std::fabs(m._41) < bestX) bestX = std::fabs(m._41), best = t;
  }
  return best;
}

TEST_F(RideOnScreen, TargetsAnExplosionSmokeAndTheAircraft) {
  Ride ride(device, scene);
  ride.Start(60.0f);
  // On to route position 1390: fields and the quarry, open sky ahead, the right side target's stretch.
  AdvanceRoute(1389.0f * 216.0f / 4800.0f);
  D3DXMATRIX aim;
  D3DXMatrixIdentity(&aim);
  for (int i = 0; i < 70; ++i) DrawFrame(ride, 1.0f / 30.0f, aim, false);  // smoke builds up, targets come on
  // Three shooting targets up, one of them at its first throw; one knocked down, exploding.
  const int points[] = {7, 3, 5};
  for (int i = 0; i < 3; ++i) {
    TargetRecord& t = scene->shootingTargets[i];
    scene->trainPoints[t.trainPoint].free = true;
    t.active = true;
    t.trainPoint = points[i];
    scene->trainPoints[points[i]].free = false;
    t.model->finished = 0;
    t.model->playing = 1;
    t.model->hit = 0;
    t.model->time = i == 2 ? 24100.0f : 9000.0f + 2000.0f * i;
    t.nextThrowTick = 24349;
  }
  TargetRecord& down = scene->shootingTargets[3];
  down.active = false;
  down.trainPoint = 2;
  down.model->hit = 1;
  down.hitTimer = 0.0f;
  scene->explosionEffects.push_back(EffectEntry{10, 1200.0f, 3, 0});
  scene->lastActivationTime = 1e9f;
  scene->aircraftModel->ResetAnimationTime();
  scene->aircraftModel->AdvanceAnimation(AircraftInView(scene->aircraftModel) - 0.1f);
  for (int i = 0; i < 3; ++i) DrawFrame(ride, 1.0f / 30.0f, aim, i == 2);
  MachineGun::Instance()->trigger = 0;

  EXPECT_FALSE(scene->stopped);
  EXPECT_FALSE(scene->explosionEffects.empty());
  EXPECT_FALSE(scene->projectiles.empty()) << "the target at its first throw";
  EXPECT_FALSE(scene->trainPoints[1].free) << "the right side target on its stretch";
  EXPECT_GT(Save("ride_frame.png"), 2000u);
}

TEST_F(RideOnScreen, TheWaterfallAheadOnTheRight) {
  Ride ride(device, scene);
  ride.Start(60.0f);
  // Route position 700: the camera some 35 units before the waterfall.
  AdvanceRoute(699.0f * 216.0f / 4800.0f);
  D3DXMATRIX aim, yaw;
  D3DXMatrixRotationX(&aim, 0.05f);
  D3DXMatrixRotationY(&yaw, -0.45f);
  D3DXMatrixMultiply(&aim, &aim, &yaw);
  for (int i = 0; i < 6; ++i) DrawFrame(ride, 1.0f / 30.0f, aim, false);
  EXPECT_GT(Save("ride_waterfall.png"), 2000u);
}

// Where a world point shows on the screen, in pixels, through the ride's view and the game's projection.
D3DXVECTOR3 OnScreen(const D3DXVECTOR3& p, IDirect3DDevice8* device) {
  D3DXMATRIX view, projection, both;
  device->GetTransform(D3DTS_VIEW, &view);
  device->GetTransform(D3DTS_PROJECTION, &projection);
  D3DXMatrixMultiply(&both, &view, &projection);
  D3DXVECTOR3 clip;
  D3DXVec3TransformCoord(&clip, &p, &both);
  return D3DXVECTOR3((clip.x + 1.0f) * kWidth / 2, (1.0f - clip.y) * kHeight / 2, clip.z);
}

TEST_F(RideOnScreen, ATargetThrowsFirstWithTheHandOnTheViewersLeft) {
  Ride ride(device, scene);
  ride.Start(60.0f);
  AdvanceRoute(1389.0f * 216.0f / 4800.0f);
  D3DXMATRIX aim;
  D3DXMatrixIdentity(&aim);
  DrawFrame(ride, 1.0f / 30.0f, aim, false);
  // A target brought close: point 2 moved to the rear of its car, a few units before the camera.
  TrainPoint& point = scene->trainPoints[2];
  const D3DXVECTOR3 offset = point.offset;
  point.offset = D3DXVECTOR3(0.0f, 4.4f, -4.0f);
  TargetRecord& t = AloneUp(2, 24300.0f, 24349);
  scene->projectiles.clear();
  for (const auto& [tick, type] : {std::pair{24349.0f, 0}, std::pair{25078.0f, 1}}) {
    SCOPED_TRACE(tick);
    while (static_cast<int>(scene->projectiles.size()) <= type) DrawFrame(ride, 1.0f / 30.0f, aim, false);
    const Projectile& p = scene->projectiles.back();
    const D3DXVECTOR3 handPoint(type == 0 ? -0.29f : 0.29f, 0.35f, 1.205f);
    D3DXVECTOR3 hand, body;
    D3DXVec3TransformCoord(&hand, &handPoint, &p.thrower);
    ModelFrame* bodyFrame = FindFrame(t.model, "polySurface23");
    ASSERT_NE(bodyFrame, nullptr);
    const D3DXVECTOR3 middle(0.0f, 0.72f, 0.0f);
    D3DXVec3TransformCoord(&body, &middle, &bodyFrame->combinedMatrix);
    const float handX = OnScreen(hand, device).x, bodyX = OnScreen(body, device).x;
    if (type == 0) {
      EXPECT_LT(handX, bodyX - 5.0f) << "the first pip leaves from the viewer's left";
      EXPECT_GT(Save("ride_first_throw.png"), 1000u);
    } else {
      EXPECT_GT(handX, bodyX + 5.0f) << "the second pip leaves from the viewer's right";
    }
  }
  point.offset = offset;
}

// At ten frames a second a burst aimed at a target standing behind a car, seen
// from the gun, strikes the car as at sixty: sparks on the car, the target up.
TEST_F(RideOnScreen, AtTenFramesASecondABulletAtACarBeforeATargetRicochets) {
  Ride ride(device, scene);
  ride.Start(60.0f);
  AdvanceRoute(1389.0f * 216.0f / 4800.0f);
  D3DXMATRIX aim;
  D3DXMatrixIdentity(&aim);
  DrawFrame(ride, 1.0f / 30.0f, aim, false);
  TargetRecord& t = AloneUp(7, 10000.0f, 37000);  // point 7 stands behind a car, seen from the gun
  scene->ricochetEffects.clear();
  DrawFrame(ride, 0.1f, aim, false);
  ModelFrame* bodyFrame = FindFrame(t.model, "polySurface23");
  ASSERT_NE(bodyFrame, nullptr);
  const D3DXVECTOR3 middle(0.0f, 0.72f, 0.0f);
  D3DXVECTOR3 body;
  D3DXVec3TransformCoord(&body, &middle, &bodyFrame->combinedMatrix);
  aim = ride.AimAt(body);
  bool saved = false;
  for (int frame = 0; frame < 10; ++frame) {
    const bool struck = !scene->ricochetEffects.empty();
    DrawFrame(ride, 0.1f, aim, frame == 0);  // one burst: its two shots leave in the first three frames
    if (struck && !saved) saved = Save("ride_car_before_target.png") > 1000u;  // the sparks are drawn
  }
  MachineGun::Instance()->trigger = 0;
  EXPECT_TRUE(saved);
  EXPECT_EQ(scene->score, 0);
  EXPECT_EQ(t.model->hit, 0) << "the target behind the car stands";
  EXPECT_TRUE(scene->explosionEffects.empty());
}

}  // namespace
}  // namespace scene_test

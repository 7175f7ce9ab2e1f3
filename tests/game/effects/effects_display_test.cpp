// The effects on the real device under X with the generated data: flash grey levels by pixel probe, fading smoke, the
// score panel (screenshot kept) and the gun firing its bullets.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/screen_capture.h"

#include "assets/texture_cache.h"
#include "game/machine_gun.h"
#include "game/screen_flash.h"
#include "game/screens/score_display.h"
#include "game/smoke_emitter.h"
#include "tests/platform/d3d8/device_fixture.h"
#include "tests/support/data_folder.h"

namespace {

int Red(DWORD c) { return (c >> 16) & 0xFF; }
int Green(DWORD c) { return (c >> 8) & 0xFF; }
int Blue(DWORD c) { return c & 0xFF; }

class EffectsOnScreen : public d3d8_test::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    const std::string& dir = test_support::DataFolder();
    if (dir.empty()) {
      GTEST_SKIP() << test_support::kNoDataMessage;
    }
    previous_ = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override {
    TextureCache::Instance().ReleaseAll();
    if (!previous_.empty()) {
      EXPECT_EQ(chdir(previous_.c_str()), 0);
    }
    DeviceTest::TearDown();
  }
  // The texture stage and culling the game sets up for its frames.
  void GameStates() {
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  }
  void Begin(DWORD clear) {
    device_->BeginScene();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
  }
  std::vector<DWORD> BackBuffer(UINT width, UINT height) {
    return test_support::ReadFrontBuffer(device_, width, height);
  }
  // Writes the pixels as a PNG under the build folder.
  static void Save(const std::vector<DWORD>& pixels, UINT width, UINT height, const std::string& name) {
    test_support::SaveScreenPng(pixels, width, height, std::string(GAME_EFFECTS_SHOT_DIR) + "/" + name);
  }

  std::string previous_;
};

// Over a grey picture p = 128: burst result = s*s + p*(1 - s), glare
// s*s + p*s, fade p*s, tint 0x7F181A1E over p by its alpha; s = g / 255.
TEST_F(EffectsOnScreen, FlashesChangeThePictureByTheirGreyLevel) {
  ASSERT_EQ(CreateDevice(640, 480), D3D_OK);
  ScreenFlash flash;
  ASSERT_EQ(flash.CreateDeviceResources(device_), D3D_OK);
  flash.SetSize(640, 480);
  GameStates();
  struct Case {
    const char* name;
    int renderer;  // 0 burst, 1 glare, 2 fade, 3 tint
    float t;
    int red, green, blue;
  };
  auto burst = [](int g) {
    double s = g / 255.0;
    return int(std::lround(255 * s * s + 128 * (1 - s)));
  };
  auto glare = [](int g) {
    double s = g / 255.0;
    return int(std::min(255L, std::lround(255 * s * s + 128 * s)));
  };
  auto fade = [](int g) { return int(std::lround(128 * g / 255.0)); };
  auto tint = [](int c) { return int(std::lround(c * 127 / 255.0 + 128 * 128 / 255.0)); };
  const Case cases[] = {
      {"burst at its peak", 0, 50, burst(200), burst(200), burst(200)},
      {"burst at t 250", 0, 250, burst(100), burst(100), burst(100)},
      {"burst past its end", 0, 4000, 128, 128, 128},
      {"glare at its start", 1, 0, glare(200), glare(200), glare(200)},
      {"glare halved", 1, 240, glare(100), glare(100), glare(100)},
      {"fade half way", 2, 200, fade(128), fade(128), fade(128)},
      {"fade at black", 2, 400, 0, 0, 0},
      {"fade at its end", 2, 0, 128, 128, 128},
      {"tint", 3, 0, tint(0x18), tint(0x1A), tint(0x1E)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin(0xFF808080);
    switch (c.renderer) {
      case 0: flash.RenderBurst(device_, c.t); break;
      case 1: flash.RenderGlare(device_, c.t); break;
      case 2: flash.RenderFade(device_, c.t); break;
      default: flash.RenderTint(device_); break;
    }
    device_->EndScene();
    for (auto [x, y] : {std::pair{320, 240}, std::pair{2, 2}, std::pair{637, 477}}) {
      const DWORD p = Pixel(x, y);
      EXPECT_NEAR(Red(p), c.red, 3) << x << ", " << y;
      EXPECT_NEAR(Green(p), c.green, 3) << x << ", " << y;
      EXPECT_NEAR(Blue(p), c.blue, 3) << x << ", " << y;
    }
  }
  flash.DestroyDeviceResources();
}

// Fifty particles in a grid, youngest first, each drawn as its own square:
// every square shows, and the older a particle the darker its square.
TEST_F(EffectsOnScreen, SmokeDrawsFiftySquaresThatFadeWithAge) {
  ASSERT_EQ(CreateDevice(640, 480), D3D_OK);
  SmokeEmitter smoke(device_, D3DXVECTOR3(0, 0, 0));
  ASSERT_NE(smoke.texture, nullptr);
  D3DXMATRIX view, projection;
  const D3DXVECTOR3 eye(0, 0, -14), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 3.14159265f / 4, 640.0f / 480.0f, 1.0f, 100.0f);
  device_->SetTransform(D3DTS_VIEW, &view);
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  GameStates();
  Begin(0xFF000000);
  for (int i = 0; i < SmokeEmitter::kParticleCount; ++i) {
    SmokeParticle& p = smoke.particles[i];
    p.position = D3DXVECTOR3(-6.75f + 1.5f * (i % 10), 3.0f - 1.5f * (i / 10), 0.0f);
    p.age = i / 50.0f;
    p.size = 0.6f;
    EXPECT_EQ(smoke.Render(device_, eye, i), D3D_OK);
  }
  device_->EndScene();
  Save(BackBuffer(640, 480), 640, 480, "game_effects_smoke.png");
  // The centre of each square, projected.
  std::vector<int> brightness;
  for (int i = 0; i < SmokeEmitter::kParticleCount; ++i) {
    D3DXVECTOR3 clip, world = smoke.particles[i].position;
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    D3DXVec3TransformCoord(&clip, &world, &viewProjection);
    const int x = int(std::lround((clip.x + 1) * 320)), y = int(std::lround((1 - clip.y) * 240));
    int brightest = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) brightest = std::max(brightest, Red(Pixel(x + dx, y + dy)));
    brightness.push_back(brightest);
  }
  EXPECT_GT(brightness[0], 150);
  for (int i = 0; i < 40; ++i) EXPECT_GT(brightness[i], 0) << "particle " << i << " not drawn";
  for (int i = 5; i < 50; ++i) EXPECT_LE(brightness[i], brightness[i - 5] + 2) << "particle " << i;
  EXPECT_LT(brightness[49], brightness[0] / 20);
  smoke.DestroyDeviceResources();
  smoke.texture->Release();  // the game keeps it to the end of the process
}

// The score panel with "10" and the counter with "100" at the authored size:
// the digits lie at their layout places, the same picture at the same place
// for the same digit, and the screenshot is kept for the eye.
TEST_F(EffectsOnScreen, ScorePanelShowsTheDigitsAtTheirLayoutPlaces) {
  constexpr UINT kW = 1280, kH = 1024;
  ASSERT_EQ(CreateDevice(kW, kH), D3D_OK);
  ScoreDisplay display;
  display.CreateDeviceResources(device_);
  display.RestoreDeviceResources();
  auto frame = [&](int score, int counter) {
    Begin(0xFF304050);
    display.SetValues(score, counter);
    display.Render(float(kW), float(kH));
    device_->EndScene();
    return BackBuffer(kW, kH);
  };
  const std::vector<DWORD> shown = frame(10, 100);
  Save(shown, kW, kH, "game_effects_score_panel.png");
  const std::vector<DWORD> zeros = frame(0, 0);
  auto differs = [&](int left, int top) {  // pixels of a 42 x 61 digit cell that differ between the two frames
    int n = 0;
    for (int y = top; y < top + 61; ++y)
      for (int x = left; x < left + 42; ++x) n += shown[size_t(y) * kW + x] != zeros[size_t(y) * kW + x];
    return n;
  };
  const int top = 26;  // 25.5 rounded to the pixel grid
  // Score 10 against 0: "1" at w - 319 is new, "0" moved from w - 298 to w - 277.
  EXPECT_GT(differs(kW - 319, top), 200);
  EXPECT_GT(differs(kW - 277, top), 200);
  // Counter 100 against 0: "1" at 216 and "0" at 300 are new; the "0" at 258 is the same picture in the same place.
  EXPECT_GT(differs(216, top), 200);
  EXPECT_GT(differs(300, top), 200);
  EXPECT_EQ(differs(258, top), 0);
  // Nothing is drawn below the panels.
  for (int x = 0; x < int(kW); x += 97) EXPECT_EQ(shown[size_t(300) * kW + x] & 0xFFFFFF, 0x304050u) << x;
  // The digits are light on the panels: each cell has light pixels.
  for (int left : {int(kW) - 319, int(kW) - 277, 216, 258, 300}) {
    int light = 0;
    for (int y = top; y < top + 61; ++y)
      for (int x = left; x < left + 42; ++x) {
        const DWORD p = shown[size_t(y) * kW + x];
        light += Red(p) > 200 && Green(p) > 200 && Blue(p) > 200;
      }
    EXPECT_GT(light, 100) << left;
  }
  display.ReleaseVolatileResources();
  display.DestroyDeviceResources();
}

// The gun in the camera's place at the route's start: holding the trigger
// runs its firing animation, and its two bullets leave along the view.
TEST_F(EffectsOnScreen, TheGunFiresAndItsBulletsLeave) {
  ASSERT_EQ(CreateDevice(640, 480), D3D_OK);
  AnimatedModel camera("camera.x", device_);
  ASSERT_EQ(camera.Load(), D3D_OK);
  D3DXMatrixScaling(&camera.translation, 1, -1, 1);
  camera.SetAnimationTime(0);
  camera.UpdateMatrices();
  ModelFrame* eyeFrame = FindFrame(&camera, "camera");
  ASSERT_NE(eyeFrame, nullptr);
  const D3DXMATRIX placement = eyeFrame->combinedMatrix;
  D3DXVECTOR3 eye, look, up;
  const D3DXVECTOR3 origin(0, 0, 0), forward(0, 0, -1), upward(0, 1, 0);
  D3DXVec3TransformCoord(&eye, &origin, &placement);
  D3DXVec3TransformCoord(&look, &forward, &placement);
  D3DXVec3TransformNormal(&up, &upward, &placement);
  D3DXMATRIX view, projection;
  D3DXMatrixLookAtLH(&view, &eye, &look, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 2 * 12.85f * 3.14159265f / 180, 640.0f / 480.0f, 0.6f, 1500.0f);
  device_->SetTransform(D3DTS_VIEW, &view);
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);
  device_->SetRenderState(D3DRS_AMBIENT, 0xFFB3B3B3u);
  GameStates();

  MachineGun gun;
  gun.Load(device_);
  ASSERT_NE(FindFrame(gun.model, "pulemet"), nullptr);
  ASSERT_GT(gun.leftBullet->radius, 0.0f);
  float now = 1.0f;
  auto frame = [&](BYTE trigger) {
    now += 0.02f;
    gun.trigger = trigger;
    gun.SetTime(now);
    gun.SetFrameTime(0.02f);
    Begin(0xFF7CDCFF);
    gun.UpdateAndRender(device_, placement, 0, 0);
    device_->EndScene();
  };
  frame(0);
  const std::vector<DWORD> atRest = BackBuffer(640, 480);
  Save(atRest, 640, 480, "game_effects_gun_rest.png");
  // 288 ticks a frame: the first shot leaves in frame 4 (1152 ticks).
  std::vector<D3DXVECTOR3> bulletCentres;
  for (int k = 1; k <= 6; ++k) {
    frame(1);
    if (!gun.shots.empty()) {
      D3DXVECTOR3 c;
      D3DXVec3TransformCoord(&c, &gun.shots[0].centre, &gun.shots[0].world);
      bulletCentres.push_back(c);
    }
  }
  const std::vector<DWORD> firing = BackBuffer(640, 480);
  Save(firing, 640, 480, "game_effects_gun_firing.png");
  EXPECT_EQ(gun.model->playing, 1);
  size_t changed = 0;
  for (size_t i = 0; i < firing.size(); ++i) changed += firing[i] != atRest[i];
  EXPECT_GT(changed, 500u) << "the firing pose looks like the rest pose";
  // The first bullet moves away from the eye along the sight line, about 6.1 units a frame.
  ASSERT_EQ(bulletCentres.size(), 3u);
  D3DXVECTOR3 sight = look - eye;
  D3DXVec3Normalize(&sight, &sight);
  for (size_t i = 1; i < bulletCentres.size(); ++i) {
    const D3DXVECTOR3 step = bulletCentres[i] - bulletCentres[i - 1];
    EXPECT_NEAR(D3DXVec3Dot(&step, &sight), 304.68f * 0.02f, 0.05f) << i;
  }
  // Where they leave: each bullet mesh, placed where the gun stood, lies at
  // its barrel's muzzle (the points the muzzle flashes are drawn at).
  ModelFrame* barrel = FindFrame(gun.model, "pulemet");
  const struct {
    XMesh* mesh;
    D3DXVECTOR3 muzzle;
  } barrels[] = {{gun.leftBullet, {-0.19f, -0.328f, -4.248f}}, {gun.rightBullet, {0.19f, -0.328f, -4.248f}}};
  for (const auto& b : barrels) {
    D3DXVECTOR3 muzzle, bullet;
    D3DXVec3TransformCoord(&muzzle, &b.muzzle, &barrel->combinedMatrix);
    D3DXVec3TransformCoord(&bullet, &b.mesh->centre, &placement);
    const D3DXVECTOR3 apart = bullet - muzzle;
    EXPECT_LT(D3DXVec3Length(&apart), 0.2f) << b.muzzle.x;
  }
  const D3DXVECTOR3 fromEye = bulletCentres[0] - eye;
  EXPECT_LT(D3DXVec3Length(&fromEye), 10.0f);  // it starts at the gun
  gun.ReleaseVolatileResources();
  gun.DestroyDeviceResources();
  delete gun.model;
  delete gun.leftBullet;
  delete gun.rightBullet;
  for (IDirect3DTexture8* t : gun.crosshair.anim->frameTextures)
    if (t) t->Release();  // the game keeps them to the end of the process
  delete gun.crosshair.anim;
  camera.DestroyDeviceResources();
}

}  // namespace

// The whole world drawn on the real device under X with the generated data: the main menu, a game running, the
// pause, the game-over glare and the game-over overlay with its fade; a screenshot of each is kept.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/screen_capture.h"

#include "framework/d3d_utilities.h"
#include "game/game_world.h"
#include "game/machine_gun.h"
#include "tests/platform/d3d8/device_fixture.h"
#include "tests/support/data_folder.h"

namespace {

constexpr UINT kWidth = 640;
constexpr UINT kHeight = 480;

int Red(DWORD c) { return (c >> 16) & 0xFF; }
int Green(DWORD c) { return (c >> 8) & 0xFF; }
int Blue(DWORD c) { return c & 0xFF; }
int Brightness(DWORD c) { return Red(c) + Green(c) + Blue(c); }

DWORD FloatBits(float f) {
  DWORD bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

class WorldOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string& dir = test_support::DataFolder();
    if (dir.empty()) GTEST_SKIP() << test_support::kNoDataMessage;
    ASSERT_NE(d3d8_test::TestWindow(), nullptr);
    previous_ = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = kWidth;
    p.BackBufferHeight = kHeight;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = d3d8_test::TestWindow();
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    ASSERT_EQ(
        d3d_->CreateDevice(0, D3DDEVTYPE_HAL, d3d8_test::TestWindow(), D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device_),
        D3D_OK);
  }
  void TearDown() override {
    if (!previous_.empty()) {
      EXPECT_EQ(chdir(previous_.c_str()), 0);
    }
    // The game keeps its shared textures, gun and effect pictures to the end
    // of the process: the device lives as long.
  }

  // The fixed device state the game's application class sets after every restore.
  void GameDeviceState() {
    D3DMATERIAL8 material;
    MakeMaterial(material, 1.0f, 1.0f, 1.0f, 1.0f);
    device_->SetMaterial(&material);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    device_->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    device_->SetRenderState(D3DRS_ZENABLE, TRUE);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse.r = light.Diffuse.g = light.Diffuse.b = 1.0f;
    light.Ambient.r = light.Ambient.g = light.Ambient.b = 0.3f;
    light.Direction = D3DXVECTOR3(0.0f, -0.9988f, 0.0487f);
    device_->SetLight(0, &light);
    device_->LightEnable(0, TRUE);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, 0.448799f, float(kWidth) / float(kHeight), 0.6f, 5000.0f);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
  }

  // One application frame: the update, then the clear, the fog and the drawing pass, and the present.
  void Frame(GameWorld* world, float time, float elapsed) {
    D3DXMATRIX aim;
    D3DXMatrixIdentity(&aim);
    world->Update(device_, aim, elapsed, time, float(kWidth));
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF5987B3, 1.0f, 0);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device_->SetRenderState(D3DRS_FOGCOLOR, 0xFF7CDCFF);
    device_->SetRenderState(D3DRS_FOGSTART, FloatBits(35.0f));
    device_->SetRenderState(D3DRS_FOGEND, FloatBits(90.0f));
    device_->SetRenderState(D3DRS_FOGDENSITY, FloatBits(0.007f));
    device_->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    RECT client{0, 0, LONG(kWidth), LONG(kHeight)};
    world->UpdateAndRender(device_, time, elapsed, client, 320.0f, 240.0f, DisplayModeSize{800, 600});
    device_->EndScene();
    device_->Present(nullptr, nullptr, nullptr, nullptr);
  }

  std::vector<DWORD> Screen() { return test_support::ReadFrontBuffer(device_, kWidth, kHeight); }
  static void Save(const std::vector<DWORD>& pixels, const std::string& name) {
    test_support::SaveScreenPng(pixels, kWidth, kHeight, std::string(GAME_WORLD_SHOT_DIR) + "/" + name);
  }
  // Mean brightness (0 to 765) of a block of pixels.
  static int MeanBrightness(const std::vector<DWORD>& pixels, int left, int top, int right, int bottom) {
    long sum = 0, n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x, ++n) sum += Brightness(pixels[size_t(y) * kWidth + x]);
    return n ? int(sum / n) : 0;
  }

  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  std::string previous_;
};

TEST_F(WorldOnScreen, MenuGamePauseGlareAndGameOverEachLookAsTheyShould) {
  GameWorld* world = GameWorld::Instance();
  world->CreateDeviceResources(device_);
  GameDeviceState();
  world->RestoreDeviceResources(device_, float(kWidth), float(kHeight));

  // The main menu: its background covers the playfield.
  Frame(world, 1.0f, 0.02f);
  const std::vector<DWORD> menu = Screen();
  Save(menu, "world_1_main_menu.png");

  // A game: the train ride with the gun, the crosshair and the panels.
  world->Reset(2.0f);
  world->scene->stopped = false;
  world->menu.options->crosshair = 1;
  float t = 2.0f;
  for (int i = 0; i < 60; ++i) Frame(world, t += 0.05f, 0.05f);
  const std::vector<DWORD> playing = Screen();
  Save(playing, "world_2_playing.png");
  EXPECT_NE(menu, playing);

  // Paused: the same picture, darkened by the tint, with the pause overlay.
  world->paused = 1;
  world->overlay = 1;
  world->pauseStart = t;
  Frame(world, t += 0.05f, 0.05f);
  const std::vector<DWORD> paused = Screen();
  Save(paused, "world_3_paused.png");
  // Top middle of the playfield, away from the panels and the overlay's pictures.
  EXPECT_LT(MeanBrightness(paused, 280, 120, 360, 160), MeanBrightness(playing, 280, 120, 360, 160));
  world->paused = 0;
  world->overlay = 0;
  world->startTime += 0.05f;
  world->pausedSpan = 0.05f;

  // The counter runs out: the glare runs over the scene, the overlay stays away.
  world->scene->stopped = true;
  world->scene->gameOverFlashes.push_back(0.0f);
  world->menu.scorePending = 0;
  for (int i = 0; i < 8; ++i) Frame(world, t += 0.05f, 0.05f);
  const std::vector<DWORD> glare = Screen();
  Save(glare, "world_4_glare.png");
  EXPECT_EQ(world->overlay, 0);

  // The glare ends: the game-over overlay comes out of black.
  int frames = 0;
  while (!world->scene->gameOverFlashes.empty() && frames++ < 100) Frame(world, t += 0.05f, 0.05f);
  EXPECT_EQ(world->overlay, 1);
  EXPECT_EQ(world->menu.showGameOver, 1);
  ASSERT_EQ(world->fadeList.size(), 1u);
  const std::vector<DWORD> fadeStart = Screen();
  Save(fadeStart, "world_5_game_over_fading_in.png");
  for (int i = 0; i < 60; ++i) Frame(world, t += 0.05f, 0.05f);
  EXPECT_TRUE(world->fadeList.empty());
  const std::vector<DWORD> gameOver = Screen();
  Save(gameOver, "world_6_game_over.png");
  EXPECT_LT(MeanBrightness(fadeStart, 0, 0, kWidth, kHeight), MeanBrightness(gameOver, 0, 0, kWidth, kHeight));

  world->ReleaseVolatileResources();
  world->DestroyDeviceResources();
}

}  // namespace

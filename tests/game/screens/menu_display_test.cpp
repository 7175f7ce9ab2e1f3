// The menus drawn on the real device with the game's pictures, at 1280 x 1024 and 640 x 499, with screenshots kept.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/screen_capture.h"

#include "game/game_world.h"
#include "game/screens/menu_screen.h"
#include "platform/d3d8/d3d8.h"
#include "platform/win32/window.h"
#include "platform/win32/winmain.h"
#include "services/ini_settings.h"
#include "tests/game/screens/screens_test_support.h"
#include "tests/game/screens/test_world.h"
#include "tests/support/data_folder.h"

namespace {

constexpr D3DCOLOR kClear = 0xFF102030;  // what the game's scene would be under the pause

class MenuOnScreen : public screens_test::ScratchFolderTest, public ::testing::WithParamInterface<int> {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(platform::StartVideo());
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "MenuOnScreen";
    ASSERT_NE(RegisterClassA(&wc), 0);
    window = CreateWindowExA(0, wc.lpszClassName, "Menu", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 640, 480,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
  }
  static void TearDownTestSuite() {
    if (d3d) d3d->Release();
    if (window) DestroyWindow(window);
    d3d = nullptr;
    window = nullptr;
  }

  void SetUp() override {
    const std::string& data = test_support::DataFolder();
    if (data.empty()) GTEST_SKIP() << test_support::kNoDataMessage;
    ScratchFolderTest::SetUp();
    // The game's pictures, with a score table and settings of this test's own.
    std::filesystem::create_directory_symlink(std::filesystem::path(data) / "Textures", root_ / "Textures");
    // A full table, 95 down to 25.
    const char* const names[] = {"STOKER",  "ENGINEER",    "FIREMAN",   "GUARD",      "PORTER",
                                 "DRIVER",  "SIGNALMAN",   "CONDUCTOR", "BRAKEMAN",   "LAMPMAN",
                                 "SHUNTER", "WHEELTAPPER", "COALMAN",   "PLATELAYER", "TICKETCLERK"};
    std::string table;
    for (int i = 0; i < 15; ++i) table += std::to_string(95 - 5 * i) + " " + names[i] + "\r\n";
    Write("score.top", table);
    Write("korvash.ini",
          "[Game]\r\nResolution=0\r\nColorDepth=1\r\nFullscreen=0\r\nsound=1\r\nmusic=0\r\n"
          "invert_mouse=0\r\ncrosshair=1\r\n");
    ASSERT_TRUE(IniSetFile((root_ / "korvash.ini").c_str()));

    w = GetParam() == 0 ? 1280 : 640;
    h = GetParam() == 0 ? 1024 : 499;
    params = {};
    params.BackBufferWidth = w;
    params.BackBufferHeight = h;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D16;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_MIXED_VERTEXPROCESSING, &params, &device), D3D_OK);

    scene = screens_test::TestScene();
    scene->score = 0;
    scene->stopped = true;
    screens_test::currentWorld = world = new GameWorld();
    world->scene = scene;
    menu = &world->menu;
    menu->CreateDeviceResources(device);
    menu->RestoreDeviceResources();
    world->overlay = 1;
  }
  void TearDown() override {
    if (!device) return;
    menu->ReleaseVolatileResources();
    menu->DestroyDeviceResources();
    delete world;
    screens_test::currentWorld = nullptr;
    device->Release();
    device = nullptr;
    ScratchFolderTest::TearDown();
  }

  // One frame as the world draws it: the clear, then the menu.
  void Frame(float x, float y, BYTE clicked = 0, float time = 1.0f) {
    menu->clicked = clicked;
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    menu->UpdateAndRender(static_cast<float>(w), static_cast<float>(h), x, y, time,
                          {static_cast<int>(w), static_cast<int>(h)});
    ASSERT_EQ(device->EndScene(), D3D_OK);
  }
  std::vector<DWORD> Pixels() { return test_support::ReadFrontBuffer(device, w, h); }
  DWORD At(const std::vector<DWORD>& pixels, float x, float y) const {
    return pixels[static_cast<size_t>(y) * w + static_cast<size_t>(x)] & 0xFFFFFF;
  }
  // Keeps the frame as build/.../menu-screens/<name>-<w>x<h>.png and returns its pixels.
  std::vector<DWORD> Shot(const std::string& name) {
    std::vector<DWORD> pixels = Pixels();
    const std::filesystem::path folder = KORVASH_SCREENSHOT_DIR;
    test_support::SaveScreenPng(
        pixels, w, h, (folder / (name + "-" + std::to_string(w) + "x" + std::to_string(h) + ".png")).string());
    return pixels;
  }
  // Pixels that differ between two frames inside a rectangle.
  size_t Differences(const std::vector<DWORD>& a, const std::vector<DWORD>& b, float left, float top, float right,
                     float bottom) const {
    size_t n = 0;
    for (UINT y = static_cast<UINT>(top); y < static_cast<UINT>(bottom) && y < h; ++y)
      for (UINT x = static_cast<UINT>(left); x < static_cast<UINT>(right) && x < w; ++x)
        if (a[y * w + x] != b[y * w + x]) ++n;
    return n;
  }
  // Pixels inside a rectangle that are not the clear colour.
  size_t NotClear(const std::vector<DWORD>& a, float left, float top, float right, float bottom) const {
    size_t n = 0;
    for (UINT y = static_cast<UINT>(top); y < static_cast<UINT>(bottom) && y < h; ++y)
      for (UINT x = static_cast<UINT>(left); x < static_cast<UINT>(right) && x < w; ++x)
        if ((a[y * w + x] & 0xFFFFFF) != (kClear & 0xFFFFFF)) ++n;
    return n;
  }
  float S() const { return static_cast<float>(w) / 1280.0f; }

  static inline HWND window = nullptr;
  static inline IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  D3DPRESENT_PARAMETERS params{};
  UINT w = 1280, h = 1024;
  GameWorld* world = nullptr;
  Scene* scene = nullptr;
  MenuScreen* menu = nullptr;
};

TEST_P(MenuOnScreen, MainMenuAndItsPages) {
  const float s = S();
  const float column = static_cast<float>(w) / 2.0f;
  // Nothing hovered, then "options" (item 4, r = 5.4) under the cursor.
  Frame(5.0f, 5.0f);
  const std::vector<DWORD> idle = Pixels();
  EXPECT_NE(At(idle, 20.0f * s, 300.0f * s), kClear & 0xFFFFFF);  // the background covers the frame
  const float optionsY = 77.0f * 5.4f * s + 38.0f * s;
  Frame(column, optionsY);
  const std::vector<DWORD> hovered = Shot("main-menu");
  // The highlighted picture replaces the idle one in that row only.
  EXPECT_GT(Differences(idle, hovered, column - 170.0f * s, 77.0f * 5.4f * s, column + 170.0f * s, 77.0f * 6.4f * s),
            100u * s * s);
  // Above that row (below the first frame's cursor) nothing changed.
  EXPECT_EQ(Differences(idle, hovered, 0.0f, 45.0f, static_cast<float>(w), 77.0f * 5.4f * s - 2.0f), 0u);

  // Options: a click opens the page from the next frame; hover a row.
  Frame(column, optionsY, 1);
  ASSERT_EQ(menu->showOptions, 1);
  Frame(column, 280.0f * s + 10.0f * s);  // row 1, colour depth (on)
  Shot("options");
  menu->backByRightButton = 1;
  Frame(column, 5.0f);
  ASSERT_EQ(menu->showOptions, 0);

  Frame(column, 77.0f * 7.1f * s + 38.0f * s, 1);  // help
  ASSERT_EQ(menu->showHelp, 1);
  Frame(w - 100.0f * s, h - 60.0f * s);  // on the back button
  Shot("help");
  Frame(w - 100.0f * s, h - 60.0f * s, 1);
  ASSERT_EQ(menu->showHelp, 0);

  Frame(column, 77.0f * 8.8f * s + 38.0f * s, 1);  // credits
  ASSERT_EQ(menu->showCredits, 1);
  Frame(column, 5.0f);
  Shot("credits");
}

TEST_P(MenuOnScreen, PauseGameOverAndNameEntry) {
  const float s = S();
  Frame(static_cast<float>(w) / 2.0f, 77.0f * 2.5f * s, 1, 3.0f);  // start game
  ASSERT_EQ(world->overlay, 0);
  ASSERT_FALSE(scene->stopped);

  world->paused = 1;
  world->overlay = 1;
  world->pauseStart = 9.0f;
  Frame(100.0f * s, h - 60.0f * s);  // on resume
  const std::vector<DWORD> pause = Shot("pause");
  EXPECT_EQ(At(pause, w / 2.0f, 20.0f * s), kClear & 0xFFFFFF);  // the game shows through
  EXPECT_GT(NotClear(pause, w / 2.0f - 120.0f * s, h / 2.0f - 38.0f * s, w / 2.0f + 120.0f * s, h / 2.0f + 38.0f * s),
            500u * s * s);  // the pause picture

  // Main menu from the pause, start again, and the game ends with a low score.
  Frame(w - 100.0f * s, h - 60.0f * s, 1);
  ASSERT_EQ(menu->visible, 1);
  Frame(static_cast<float>(w) / 2.0f, 77.0f * 2.5f * s, 1, 20.0f);
  ASSERT_EQ(world->paused, 0);
  scene->score = 3;
  scene->stopped = true;
  world->overlay = 1;
  menu->showGameOver = 1;
  Frame(w - 100.0f * s, h - 60.0f * s);  // on main menu
  ASSERT_EQ(menu->showGameOver, 1);
  const std::vector<DWORD> over = Shot("game-over");
  EXPECT_NE(At(over, w / 2.0f, 20.0f * s), kClear & 0xFFFFFF);

  // Restart; this time the score enters the table and a name is typed.
  Frame(100.0f * s, h - 60.0f * s, 1, 40.0f);
  ASSERT_EQ(world->overlay, 0);
  scene->score = 92;
  scene->stopped = true;
  world->overlay = 1;
  menu->showGameOver = 1;
  Frame(5.0f, 5.0f);
  ASSERT_EQ(menu->nameEntryActive, 1);
  ASSERT_EQ(menu->topScores->editRank, 1);
  const float cursorX = w / 2.0f + 300.0f * s, cursorY = h / 2.0f + 200.0f * s;
  Frame(cursorX, cursorY);
  const std::vector<DWORD> empty = Pixels();
  for (int key : {int{'A'}, int{'N'}, int{'N'}, int{'A'}, int{'7'}}) menu->topScores->HandleKey(key);
  Frame(cursorX, cursorY);
  const std::vector<DWORD> typed = Shot("top-scores");
  // The typed name shows in the second row's name column, nowhere else.
  const float rowTop = 259.0f * h / 1024.0f, rowBottom = 304.0f * h / 1024.0f;
  EXPECT_GT(Differences(empty, typed, 0.2f * w, rowTop, 0.5f * w, rowBottom), 50u * s * s);
  EXPECT_EQ(Differences(empty, typed, 0.0f, 0.0f, static_cast<float>(w), rowTop - 4.0f), 0u);
  EXPECT_EQ(Differences(empty, typed, 0.0f, rowBottom + 4.0f, static_cast<float>(w), static_cast<float>(h)), 0u);
  menu->backByKey = 1;
  Frame(5.0f, 5.0f);
  EXPECT_EQ((*menu->topScores->editEntry)->second, "ANNA7");
}

TEST_P(MenuOnScreen, ADeviceResetLeavesEveryPictureDrawable) {
  const float s = S();
  Frame(static_cast<float>(w) / 2.0f, 77.0f * 3.7f * s + 38.0f * s, 1);  // top scores
  Frame(5.0f, 5.0f);
  const std::vector<DWORD> before = Pixels();
  IDirect3DTexture8* const background = menu->background->texture;
  menu->ReleaseVolatileResources();
  ASSERT_EQ(device->Reset(&params), D3D_OK);
  menu->RestoreDeviceResources();
  EXPECT_EQ(menu->background->texture, background);  // kept, not loaded again
  Frame(5.0f, 5.0f);
  EXPECT_EQ(Differences(before, Pixels(), 0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)), 0u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MenuOnScreen, ::testing::Values(0, 1), [](const ::testing::TestParamInfo<int>& info) {
  return info.param == 0 ? std::string("At1280x1024") : std::string("At640x499");
});

}  // namespace

// GameApp's hooks in a real window: device check, fixed device state, the message x state table, aim, slides, exits.
#include "game/game_app.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_world.h"
#include "game/machine_gun.h"
#include "platform/win32/cursor.h"
#include "platform/win32/keys.h"
#include "platform/win32/message_box.h"
#include "platform/win32/window.h"
#include "platform/win32/internal/window_bridge.h"
#include "platform/win32/winmain.h"
#include "services/ini_settings.h"
#include "services/ywindow.h"
#include "tests/support/fake_direct3d.h"
#include "tests/support/base_device.h"
#include "tests/support/temp_folder.h"

namespace {

// A device that records lights, transforms and render states, and can be
// told to refuse one light.
class RecordingDevice : public test_support::BaseDevice {
 public:
  struct LightCall {
    DWORD index;
    D3DLIGHT8 light;
  };
  std::vector<LightCall> lights;
  std::vector<DWORD> enabled;
  std::map<DWORD, D3DMATRIX> transforms;
  std::map<DWORD, DWORD> renderStates;
  int failSetLight = -1;
  int failLightEnable = -1;
  int viewTransforms = 0;

  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override {
    if (static_cast<int>(index) == failSetLight) return E_FAIL;
    lights.push_back({index, *light});
    return D3D_OK;
  }
  HRESULT LightEnable(DWORD index, BOOL) override {
    if (static_cast<int>(index) == failLightEnable) return E_FAIL;
    enabled.push_back(index);
    return D3D_OK;
  }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* m) override {
    transforms[static_cast<DWORD>(type)] = *m;
    if (type == D3DTS_VIEW) ++viewTransforms;
    return D3D_OK;
  }
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    renderStates[static_cast<DWORD>(state)] = value;
    return D3D_OK;
  }
};

// A device that records the frame's calls in order: "Clear", "BeginScene",
// "EndScene" and each render state; BeginScene answers as told.
class FrameDevice : public test_support::BaseDevice {
 public:
  struct ClearCall {
    DWORD count;
    const D3DRECT* rects;
    DWORD flags;
    D3DCOLOR colour;
    float z;
    DWORD stencil;
  };
  HRESULT beginResult = D3D_OK;
  std::vector<std::string> calls;
  std::vector<ClearCall> clears;

  static std::string State(D3DRENDERSTATETYPE state, DWORD value) {
    return "state " + std::to_string(state) + " = " + std::to_string(value);
  }
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override {
    calls.push_back("Clear");
    clears.push_back({count, rects, flags, colour, z, stencil});
    return D3D_OK;
  }
  HRESULT BeginScene() override {
    calls.push_back("BeginScene");
    return beginResult;
  }
  HRESULT EndScene() override {
    calls.push_back("EndScene");
    return D3D_OK;
  }
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    calls.push_back(State(state, value));
    return D3D_OK;
  }
};

DWORD Bits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

LRESULT TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (activeApp != nullptr) return activeApp->HandleMessage(hwnd, message, wParam, lParam);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The world is one per process: every test starts it from the state of a
// program whose world has not been loaded, and hands it objects it owns.
class GameAppTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(platform::StartVideo());
    WNDCLASSA wc{};
    wc.lpfnWndProc = TestWindowProc;
    wc.lpszClassName = "GameAppTest";
    RegisterClassA(&wc);
  }

  void SetUp() override {
    scratch_ = std::make_unique<test_support::TempFolder>("korvash_game_app");
    scratch_->Enter();
    folder_ = scratch_->str();

    platform::SetMessageBoxHook([this](HWND, const char* text, const char*, UINT) { boxes.push_back(text); });

    world = GameWorld::Instance();
    world->scene = nullptr;
    world->paused = 0;
    world->overlay = 0;
    world->pauseStart = 0.0f;
    world->startTime = 0.0f;
    world->pausedSpan = 0.0f;
    world->aimInitialised = 0;
    world->speedFactor = 0.0f;
    MenuScreen& menu = world->menu;
    menu.clicked = menu.visible = menu.exitHighlighted = menu.showTopScores = 0;
    menu.nameEntryActive = menu.showOptions = menu.showCredits = menu.showHelp = 0;
    menu.showGameOver = menu.backByKey = menu.backByRightButton = menu.scorePending = 0;
    menu.topScores = nullptr;
    menu.options = nullptr;
    gun = MachineGun::Instance();
    gun->trigger = 0;
    gun->fireRequest = 0;

    app = std::make_unique<GameApp>();
    app->mainWindow = CreateWindowExA(0, "GameAppTest", "Korvash", WS_VISIBLE | WS_CAPTION, 100, 80, 640, 499, nullptr,
                                      nullptr, nullptr, nullptr);
    ASSERT_NE(app->mainWindow, nullptr);
  }

  void TearDown() override {
    if (app && app->device != nullptr && !app->closing) {
      app->device->Release();
      app->device = nullptr;
    }
    if (app && platform::SdlWindowOf(app->mainWindow) != nullptr) DestroyWindow(app->mainWindow);
    app.reset();
    activeApp = nullptr;
    world->scene = nullptr;
    world->menu.topScores = nullptr;
    world->menu.options = nullptr;
    platform::SetMessageBoxHook(nullptr);
    scratch_.reset();
  }

  // The world as it is during play: a scene (not loaded) that runs, the menu's table and options.
  void Playing() {
    scene = std::make_unique<Scene>();
    scene->stopped = false;
    world->scene = scene.get();
    options = std::make_unique<OptionsScreen>();
    world->menu.options = options.get();
    topScores = std::make_unique<TopScores>();
    world->menu.topScores = topScores.get();
  }

  // A game running past the slides, its aim set up and the cursor at the aim centre.
  void AimingInAGame() {
    Playing();
    app->device = new RecordingDevice();
    app->started = 1;
    app->frameDelta = 0.02f;
    world->aimInitialised = 1;
    app->RecenterCursor();
  }

  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return app->HandleMessage(app->mainWindow, message, wParam, lParam);
  }

  // The pointer moved to the client point (x, y) as a real one moves: the
  // system's cursor is there, and the window is told unless another window
  // covers the game's there.
  void PointerTo(int x, int y, bool overTheGame = true) {
    POINT screen{x, y};
    ClientToScreen(app->mainWindow, &screen);
    SetCursorPos(screen.x, screen.y);
    if (overTheGame) Send(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  }

  // Where the system's cursor is, in client pixels.
  POINT PointerInClient() {
    POINT at{};
    GetCursorPos(&at);
    ScreenToClient(app->mainWindow, &at);
    return at;
  }

  std::unique_ptr<test_support::TempFolder> scratch_;
  std::string folder_;
  std::vector<std::string> boxes;
  GameWorld* world = nullptr;
  MachineGun* gun = nullptr;
  std::unique_ptr<GameApp> app;
  std::unique_ptr<Scene> scene;
  std::unique_ptr<OptionsScreen> options;
  std::unique_ptr<TopScores> topScores;
};

// ---- Before the world exists ----

TEST_F(GameAppTest, InputBeforeTheWorldIsLoadedNeitherFiresNorClosesNorCrashes) {
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  EXPECT_EQ(gun->trigger, 0);
  EXPECT_EQ(gun->fireRequest, 0);
  EXPECT_EQ(world->menu.clicked, 1);
  EXPECT_NE(platform::SdlWindowOf(app->mainWindow), nullptr) << "a stray exit flag closed the window";
  Send(WM_KEYUP, VK_RETURN);
  Send(WM_KEYUP, 'A');
  Send(WM_RBUTTONDOWN);
  Send(WM_KEYUP, VK_ESCAPE);
  EXPECT_EQ(world->paused, 0);
  EXPECT_EQ(world->menu.backByRightButton, 1);
  EXPECT_EQ(world->menu.backByKey, 1);
  EXPECT_EQ(app->OnLoopIteration(), S_OK);  // no options yet: no music to feed
}

// ---- Construction and the device check ----

TEST_F(GameAppTest, ConstructorSetsTheWindowAndCreatesTheWindowRecord) {
  EXPECT_STREQ(app->windowTitle, "Korvash");
  EXPECT_TRUE(app->wantDepthBuffer);
  EXPECT_TRUE(app->showCursorFullscreen);
  EXPECT_EQ(app->initialWidth, 640);
  EXPECT_EQ(app->initialHeight, 480);
  ASSERT_NE(app->windowRecord, nullptr);
  EXPECT_EQ(YWindow::Current(), app->windowRecord);
  EXPECT_EQ(activeApp, app.get());
  EXPECT_EQ(app->InitOnce(), S_OK);
  EXPECT_EQ(app->windowRecord->window, app->mainWindow);
  EXPECT_EQ(app->ShutdownOnce(), S_OK);
  EXPECT_EQ(app->windowRecord, nullptr);
  EXPECT_EQ(YWindow::Current(), nullptr);
}

TEST_F(GameAppTest, HardwareVertexProcessingIsRefused) {
  struct Case {
    DWORD flags;
    HRESULT expected;
  };
  const Case cases[] = {
      {D3DCREATE_HARDWARE_VERTEXPROCESSING, E_FAIL},
      {D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, E_FAIL},
      {D3DCREATE_MIXED_VERTEXPROCESSING, S_OK},
      {D3DCREATE_SOFTWARE_VERTEXPROCESSING, S_OK},
  };
  D3DCAPS8 caps{};
  for (const Case& c : cases) EXPECT_EQ(app->ValidateDevice(&caps, c.flags, D3DFMT_X8R8G8B8), c.expected) << c.flags;
}

// ---- Fixed device state ----

TEST_F(GameAppTest, RestoreSetsTheLightsFogAndProjection) {
  auto* device = new RecordingDevice();
  app->device = device;
  app->backBufferDesc.Width = 640;
  app->backBufferDesc.Height = 499;
  ASSERT_EQ(app->RestoreDeviceResources(), S_OK);

  struct Expected {
    float ambient;
    D3DXVECTOR3 direction;
  };
  const Expected expected[] = {
      {0.2f, D3DXVECTOR3(0.0f, -0.9988f, 0.0487f)},
      {0.2f, D3DXVECTOR3(-0.3836f, 0.9165f, -0.1135f)},
      {0.3f, D3DXVECTOR3(0.1149f, 0.9929f, 0.0318f)},
  };
  ASSERT_EQ(device->lights.size(), 3u);
  EXPECT_EQ(device->enabled, (std::vector<DWORD>{0, 1, 2}));
  for (DWORD i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const D3DLIGHT8& light = device->lights[i].light;
    EXPECT_EQ(device->lights[i].index, i);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(light.Diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(light.Diffuse.b, 1.0f);
    EXPECT_FLOAT_EQ(light.Diffuse.a, 0.0f);
    EXPECT_FLOAT_EQ(light.Specular.r, 0.0f);
    EXPECT_FLOAT_EQ(light.Ambient.g, expected[i].ambient);
    EXPECT_NEAR(light.Direction.x, expected[i].direction.x, 2e-3);
    EXPECT_NEAR(light.Direction.y, expected[i].direction.y, 2e-3);
    EXPECT_NEAR(light.Direction.z, expected[i].direction.z, 2e-3);
  }

  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, 0.448799f, 640.0f / 499.0f, 0.6f, 5000.0f);
  const D3DMATRIX& set = device->transforms.at(D3DTS_PROJECTION);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(set.m[r][c], projection.m[r][c], 1e-4) << r << "," << c;
  EXPECT_EQ(device->renderStates.at(D3DRS_LIGHTING), TRUE);
  EXPECT_EQ(device->renderStates.at(D3DRS_ZENABLE), TRUE);
  EXPECT_EQ(device->renderStates.at(D3DRS_DITHERENABLE), TRUE);
  EXPECT_EQ(app->fog.mode, D3DFOG_LINEAR);
  EXPECT_FLOAT_EQ(app->fog.start, 35.0f);
  EXPECT_FLOAT_EQ(app->fog.end, 90.0f);
  EXPECT_FLOAT_EQ(app->fog.density, 0.007f);
}

TEST_F(GameAppTest, ALightThatCannotBeSetFailsTheRestoreAtOnce) {
  struct Case {
    int failSet, failEnable;
    size_t lightsSet;
  };
  const Case cases[] = {{1, -1, 1}, {-1, 0, 1}, {2, -1, 2}};
  for (const Case& c : cases) {
    auto* device = new RecordingDevice();
    device->failSetLight = c.failSet;
    device->failLightEnable = c.failEnable;
    app->device = device;
    app->backBufferDesc.Width = 640;
    app->backBufferDesc.Height = 499;
    EXPECT_EQ(app->RestoreDeviceResources(), E_FAIL);
    EXPECT_EQ(device->lights.size(), c.lightsSet);
    EXPECT_EQ(device->transforms.count(D3DTS_PROJECTION), 0u);
    device->Release();
    app->device = nullptr;
  }
}

// ---- Messages in each state ----

struct WorldState {
  bool stopped;
  BYTE paused, overlay, visible, nameEntry;
};

const WorldState kPlaying{false, 0, 0, 0, 0};
const WorldState kPaused{false, 1, 1, 0, 0};
const WorldState kMenu{true, 0, 1, 1, 0};
const WorldState kMenuFromPause{true, 1, 1, 1, 0};
const WorldState kGlare{true, 0, 0, 0, 0};
const WorldState kNameEntry{true, 0, 1, 1, 1};

struct MessageCase {
  const char* name;
  WorldState state;
  UINT message;
  WPARAM key;
  // What the world, the menu and the gun hold afterwards.
  BYTE trigger, fireRequest, clicked, paused, overlay, backByKey, backByRightButton, nameEntryActive;
  const char* typedName;  // the edited entry's name in the table (name entry only)
};

TEST_F(GameAppTest, MessagesInEveryStateFollowTheTable) {
  const MessageCase cases[] = {
      // name, state, message, key: trigger, fire, clicked, paused, overlay, backKey, backRight, nameEntry, name
      {"fire while playing", kPlaying, WM_LBUTTONDOWN, 0, 1, 1, 1, 0, 0, 0, 0, 0, nullptr},
      {"release while playing", kPlaying, WM_LBUTTONUP, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
      {"right button pauses", kPlaying, WM_RBUTTONDOWN, 0, 0, 0, 0, 1, 1, 0, 0, 0, nullptr},
      {"Escape pauses", kPlaying, WM_KEYUP, VK_ESCAPE, 0, 0, 0, 1, 1, 0, 0, 0, nullptr},
      {"right button resumes", kPaused, WM_RBUTTONDOWN, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
      {"Escape resumes", kPaused, WM_KEYUP, VK_ESCAPE, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
      {"no fire while paused", kPaused, WM_LBUTTONDOWN, 0, 0, 0, 1, 1, 1, 0, 0, 0, nullptr},
      {"no fire on the menu", kMenu, WM_LBUTTONDOWN, 0, 0, 0, 1, 0, 1, 0, 0, 0, nullptr},
      {"right button on the menu is back", kMenu, WM_RBUTTONDOWN, 0, 0, 0, 0, 0, 1, 0, 1, 0, nullptr},
      {"Escape on the menu is back", kMenu, WM_KEYUP, VK_ESCAPE, 0, 0, 0, 0, 1, 1, 0, 0, nullptr},
      {"Escape on the menu left from a pause is back", kMenuFromPause, WM_KEYUP, VK_ESCAPE, 0, 0, 0, 1, 1, 1, 0, 0,
       nullptr},
      {"Escape during the glare is back", kGlare, WM_KEYUP, VK_ESCAPE, 0, 0, 0, 0, 0, 1, 0, 0, nullptr},
      {"a letter is typed", kNameEntry, WM_KEYUP, 'A', 0, 0, 0, 0, 1, 0, 0, 1, "A"},
      {"a digit is typed", kNameEntry, WM_KEYUP, '7', 0, 0, 0, 0, 1, 0, 0, 1, "7"},
      {"Enter ends the entry", kNameEntry, WM_KEYUP, VK_RETURN, 0, 0, 0, 0, 1, 0, 0, 0, nullptr},
      {"Escape reaches the table and is back", kNameEntry, WM_KEYUP, VK_ESCAPE, 0, 0, 0, 0, 1, 1, 0, 1, ""},
      {"F5 never reaches the table", kNameEntry, WM_KEYUP, VK_F5, 0, 0, 0, 0, 1, 0, 0, 1, ""},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    Playing();
    scene->stopped = c.state.stopped;
    world->paused = c.state.paused;
    world->overlay = c.state.overlay;
    world->menu.visible = c.state.visible;
    world->menu.clicked = 0;
    world->menu.backByKey = world->menu.backByRightButton = 0;
    world->menu.showTopScores = c.state.nameEntry;
    world->menu.nameEntryActive = c.state.nameEntry;
    world->startTime = 2.0f;
    world->pauseStart = 10.0f;
    world->pausedSpan = 0.0f;
    topScores->AddScore(50);
    topScores->editing = c.state.nameEntry != 0;
    gun->trigger = 0;
    gun->fireRequest = 0;
    if (c.message == WM_LBUTTONUP) gun->trigger = gun->fireRequest = 1;
    app->appTime = 13.0f;

    Send(c.message, c.key, c.message == WM_KEYUP ? static_cast<LPARAM>(0xC0000001u) : MAKELPARAM(5, 5));

    EXPECT_EQ(gun->trigger, c.trigger);
    EXPECT_EQ(gun->fireRequest, c.message == WM_LBUTTONUP ? 1 : c.fireRequest);
    EXPECT_EQ(world->menu.clicked, c.clicked);
    EXPECT_EQ(world->paused, c.paused);
    EXPECT_EQ(world->overlay, c.overlay);
    EXPECT_EQ(world->menu.backByKey, c.backByKey);
    EXPECT_EQ(world->menu.backByRightButton, c.backByRightButton);
    EXPECT_EQ(world->menu.nameEntryActive, c.nameEntryActive);
    if (c.state.nameEntry && c.key != VK_RETURN) EXPECT_EQ(topScores->editing, true);
    if (c.key == VK_RETURN) EXPECT_FALSE(topScores->editing);
    if (c.typedName != nullptr) {
      ASSERT_TRUE(topScores->editEntry.has_value());
      EXPECT_EQ((*topScores->editEntry)->second, c.typedName);
    }
    // A pause starts now; a resume moves the game's start on by the pause's length.
    if (!c.state.paused && c.paused && !c.state.stopped) EXPECT_FLOAT_EQ(world->pauseStart, 13.0f);
    if (c.state.paused && !c.paused) {
      EXPECT_FLOAT_EQ(world->startTime, 5.0f);
      EXPECT_FLOAT_EQ(world->pausedSpan, 3.0f);
    } else {
      EXPECT_FLOAT_EQ(world->startTime, 2.0f);
    }
    world->scene = nullptr;
    world->menu.topScores = nullptr;
    world->menu.options = nullptr;
  }
}

TEST_F(GameAppTest, F5RecentresTheCursorAndZeroesTheAim) {
  Playing();
  app->yaw = 12.0f;
  app->pitch = -7.0f;
  app->mouseMoved = 0;
  Send(WM_KEYUP, VK_F5, static_cast<LPARAM>(0xC0000001u));
  EXPECT_EQ(app->yaw, 0.0f);
  EXPECT_EQ(app->pitch, 0.0f);
  EXPECT_EQ(app->mouseMoved, 1);
  EXPECT_EQ(app->cursorClientX, 320.0f);
  EXPECT_EQ(app->cursorClientY, 249.0f);
  POINT centre{320, 249};
  ClientToScreen(app->mainWindow, &centre);
  EXPECT_EQ(app->aimCentreX, static_cast<float>(centre.x));
  EXPECT_EQ(app->cursorScreenY, static_cast<float>(centre.y));
}

TEST_F(GameAppTest, MouseMovesAreTakenInClientAndScreenPixels) {
  Send(WM_MOUSEMOVE, 0, MAKELPARAM(300, 200));
  EXPECT_EQ(app->cursorClientX, 300.0f);
  EXPECT_EQ(app->cursorClientY, 200.0f);
  POINT screen{300, 200};
  ClientToScreen(app->mainWindow, &screen);
  EXPECT_EQ(app->cursorScreenX, static_cast<float>(screen.x));
  EXPECT_EQ(app->cursorScreenY, static_cast<float>(screen.y));
  EXPECT_EQ(app->mouseMoved, 1);
  // The words are unsigned: a point left of the client is not negative.
  Send(WM_MOUSEMOVE, 0, MAKELPARAM(0xFFFF, 2));
  EXPECT_EQ(app->cursorClientX, 65535.0f);
}

TEST_F(GameAppTest, RecenterCursorPutsTheCursorAndTheAimCentreAtTheClientCentre) {
  app->RecenterCursor();
  POINT centre{320, 249};
  ClientToScreen(app->mainWindow, &centre);
  EXPECT_EQ(app->aimCentreX, static_cast<float>(centre.x));
  EXPECT_EQ(app->aimCentreY, static_cast<float>(centre.y));
  EXPECT_EQ(app->cursorScreenX, app->aimCentreX);
  EXPECT_EQ(app->cursorScreenY, app->aimCentreY);
  POINT cursor{};
  ASSERT_TRUE(GetCursorPos(&cursor));
  EXPECT_EQ(cursor.x, centre.x);
  EXPECT_EQ(cursor.y, centre.y);
}

TEST_F(GameAppTest, PressingTheHighlightedExitClosesTheWindowAndSavesTheScores) {
  Playing();
  scene->stopped = true;
  world->menu.visible = 1;
  world->overlay = 1;
  world->menu.exitHighlighted = 1;
  topScores->AddScore(77);
  topScores->editing = true;
  auto* device = new RecordingDevice();
  device->AddRef();  // the test's own reference, to see the framework release its one
  app->device = device;
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(app->device, nullptr);
  EXPECT_EQ(device->references, 1u);
  device->Release();
  EXPECT_EQ(platform::SdlWindowOf(app->mainWindow), nullptr);
  EXPECT_EQ(app->windowRecord, nullptr);
  EXPECT_EQ(gun->trigger, 0);
  // The entry still being named is kept as "someone".
  EXPECT_NE(ReadFile("score.top").find("77 someone\r\n"), std::string::npos) << ReadFile("score.top");
  world->menu.exitHighlighted = 0;
}

// ---- Aim ----

// One aim update in a running game with the cursor at `screen` pixels from the aim centre.
void Move(GameApp& app, float dx, float dy) {
  app.cursorScreenX = app.aimCentreX + dx;
  app.cursorScreenY = app.aimCentreY + dy;
  app.mouseMoved = 1;
  ASSERT_EQ(app.UpdateFrame(), S_OK);
}

TEST_F(GameAppTest, AimFollowsTheMouseWithinThirtyDegrees) {
  Playing();
  auto* device = new RecordingDevice();
  app->device = device;
  app->started = 1;
  app->frameDelta = 0.02f;
  app->appTime = 1.0f;

  // The first update of a game takes the aim centre where the cursor is: the
  // gun starts straight ahead, and the cursor goes to the client centre.
  app->cursorScreenX = 500.0f;
  app->cursorScreenY = 400.0f;
  app->mouseMoved = 1;
  ASSERT_EQ(app->UpdateFrame(), S_OK);
  EXPECT_EQ(world->aimInitialised, 1);
  EXPECT_EQ(app->yaw, 0.0f);
  EXPECT_EQ(app->pitch, 0.0f);
  EXPECT_EQ(app->mouseMoved, 0);
  POINT centre{320, 249};
  ClientToScreen(app->mainWindow, &centre);
  EXPECT_EQ(app->aimCentreX, static_cast<float>(centre.x));  // recentred

  struct Step {
    const char* name;
    float dx, dy;
    BYTE invert;
    float yaw, pitch;
  };
  const Step steps[] = {
      {"10 right", 10, 0, 0, -0.88f, 0.0f},               // 10 x -0.022 x 4
      {"10 down", 0, 10, 0, -0.88f, -0.66f},              // 10 x -0.0165 x 4
      {"10 down inverted", 0, 10, 1, -0.88f, 0.0f},       // the other way
      {"far left", -100000, 0, 0, 30.0f, 0.0f},           // at the limit
      {"far up", 0, -100000, 0, 30.0f, 30.0f},            // at the limit
      {"far up inverted", 0, -100000, 1, 30.0f, -30.0f},  // at the other limit
      {"no move", 0, 0, 0, 30.0f, -30.0f},                // unchanged
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    options->invertMouse = s.invert;
    Move(*app, s.dx, s.dy);
    EXPECT_NEAR(app->yaw, s.yaw, 1e-3);
    EXPECT_NEAR(app->pitch, s.pitch, 1e-3);
    EXPECT_EQ(app->mouseMoved, 0);
  }
  // The aim rotation is the yaw about Y, then the pitch about X, with 3.14 for pi.
  D3DXMATRIX yawMatrix, pitchMatrix, expected;
  D3DXMatrixRotationY(&yawMatrix, 30.0f * 3.14f / 180.0f);
  D3DXMatrixRotationX(&pitchMatrix, -30.0f * 3.14f / 180.0f);
  D3DXMatrixMultiply(&expected, &yawMatrix, &pitchMatrix);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(app->aimMatrix.m[r][c], expected.m[r][c], 1e-5);
  EXPECT_GT(device->viewTransforms, 0);  // the world's view was set every frame
}

TEST_F(GameAppTest, AimIsFrozenWhileStoppedOrPausedAndMovesMadeThenAreDropped) {
  AimingInAGame();
  app->yaw = 5.0f;
  app->pitch = -5.0f;
  for (int frozen = 0; frozen < 2; ++frozen) {
    SCOPED_TRACE(frozen == 0 ? "paused" : "stopped");
    world->paused = frozen == 0 ? 1 : 0;
    scene->stopped = frozen == 1;
    Move(*app, 40, 40);
    EXPECT_EQ(app->yaw, 5.0f);
    EXPECT_EQ(app->pitch, -5.0f);
    EXPECT_EQ(app->mouseMoved, 1);                   // the flag waits ...
    EXPECT_EQ(app->cursorScreenX, app->aimCentreX);  // ... but the movement is gone
    EXPECT_EQ(app->cursorScreenY, app->aimCentreY);
  }
  // Back in the game the first update measures from the aim centre: no jump.
  world->paused = 0;
  scene->stopped = false;
  ASSERT_EQ(app->UpdateFrame(), S_OK);
  EXPECT_EQ(app->yaw, 5.0f);
  EXPECT_EQ(app->pitch, -5.0f);
  EXPECT_EQ(app->mouseMoved, 0);
}

// Every game starts aimed straight ahead, whatever the game before it or F5
// in the menu left of the aim: the first game after F5, the next after a game
// lost turned far to one side (with the pointer moved on the game's first
// frame), and one started after leaving a paused game for the menu. From
// there a first movement of 10 pixels right turns the gun 0.88 degrees.
TEST_F(GameAppTest, EveryGameStartsAimedStraightAhead) {
  Playing();
  app->device = new RecordingDevice();
  app->started = 1;
  app->frameDelta = 0.02f;
  POINT centre{320, 249};
  ClientToScreen(app->mainWindow, &centre);
  D3DXMATRIX straight;
  D3DXMatrixIdentity(&straight);

  // The menu's frames, the pointer on its way to "start game".
  auto menuFrames = [&]() {
    for (int frame = 0; frame < 3; ++frame) {
      PointerTo(300 + 10 * frame, 90);
      app->appTime += app->frameDelta;
      ASSERT_EQ(app->UpdateFrame(), S_OK);
    }
  };
  // The click on "start game", then the game's first frame.
  auto startGame = [&](bool pointerMoves) {
    world->Reset(app->appTime);
    ASSERT_FALSE(scene->stopped);
    if (pointerMoves) PointerTo(340, 95);
    app->appTime += app->frameDelta;
    ASSERT_EQ(app->UpdateFrame(), S_OK);
  };
  auto straightAheadAndTurning = [&]() {
    EXPECT_EQ(world->aimInitialised, 1);
    EXPECT_EQ(app->yaw, 0.0f);
    EXPECT_EQ(app->pitch, 0.0f);
    EXPECT_EQ(app->aimMatrix, straight);
    EXPECT_EQ(app->aimCentreX, static_cast<float>(centre.x));
    EXPECT_EQ(app->aimCentreY, static_cast<float>(centre.y));
    const POINT at = PointerInClient();
    PointerTo(at.x + 10, at.y);
    app->appTime += app->frameDelta;
    ASSERT_EQ(app->UpdateFrame(), S_OK);
    EXPECT_NEAR(app->yaw, -0.88f, 1e-4);
    EXPECT_EQ(app->pitch, 0.0f);
  };
  // The game's aim turned far to one side; then it ends (the stand-in
  // scene does what the last projectile or the menu does to it).
  auto playAimedAside = [&](float dx, float dy) {
    Move(*app, dx, dy);
    ASSERT_EQ(std::abs(app->yaw), 30.0f);
    ASSERT_EQ(std::abs(app->pitch), 30.0f);
    scene->stopped = true;
  };

  {
    SCOPED_TRACE("the first game, after F5 in the menu");
    scene->stopped = true;
    menuFrames();
    // The stand-in device cannot switch the display; the game's own part of F5 runs all the same.
    IDirect3DDevice8* device = app->device;
    app->device = nullptr;
    Send(WM_KEYUP, VK_F5, static_cast<LPARAM>(0xC0000001u));
    app->device = device;
    menuFrames();
    startGame(false);
    straightAheadAndTurning();
    playAimedAside(100000, 100000);
  }
  {
    SCOPED_TRACE("the next game, after a game lost aimed far to one side");
    menuFrames();
    startGame(true);
    straightAheadAndTurning();
    Move(*app, -100000, -100000);
  }
  {
    SCOPED_TRACE("a game started after leaving a paused game for the menu");
    Send(WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0000001u));
    ASSERT_EQ(world->paused, 1);
    scene->stopped = true;  // "main menu" on the pause overlay
    menuFrames();
    startGame(false);
    straightAheadAndTurning();
  }
}

// The ride goes on while another window has the focus; the pointer is then the
// player's, and wherever it goes the aim stays as it was left. Back in the
// window the pointer is held at the centre again, so the next movement aims
// from there, also when nothing told the game where the pointer went.
TEST_F(GameAppTest, AimHoldsWhileAnotherWindowHasTheFocusAndResumesFromTheCentre) {
  AimingInAGame();
  Move(*app, 50, -20);
  const float yaw = app->yaw, pitch = app->pitch;
  ASSERT_NE(yaw, 0.0f);
  POINT centre{320, 249};
  ClientToScreen(app->mainWindow, &centre);
  auto heldAtTheCentre = [&]() {
    POINT cursor{};
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, centre.x);
    EXPECT_EQ(cursor.y, centre.y);
    EXPECT_EQ(app->aimCentreX, static_cast<float>(centre.x));
    EXPECT_EQ(app->aimCentreY, static_cast<float>(centre.y));
  };

  {
    SCOPED_TRACE("the pointer crosses the game's window while away");
    Send(WM_KILLFOCUS);
    // On its way to the other window the pointer crosses the client to its
    // top left corner, then leaves it; later it comes past the bottom right.
    // The game leaves it where the player puts it.
    const POINT path[] = {{300, 200}, {150, 100}, {0, 0}, {639, 498}};
    for (const POINT& p : path) {
      SCOPED_TRACE(testing::Message() << "pointer at " << p.x << ", " << p.y);
      PointerTo(p.x, p.y);
      ASSERT_EQ(app->UpdateFrame(), S_OK);
      EXPECT_EQ(app->yaw, yaw);
      EXPECT_EQ(app->pitch, pitch);
      const POINT at = PointerInClient();
      EXPECT_EQ(at.x, p.x);
      EXPECT_EQ(at.y, p.y);
    }
    // Back in the window, with the pointer far from the centre.
    Send(WM_SETFOCUS);
    PointerTo(5, 5);
    ASSERT_EQ(app->UpdateFrame(), S_OK);
    EXPECT_EQ(app->yaw, yaw);
    EXPECT_EQ(app->pitch, pitch);
    heldAtTheCentre();
  }
  {
    SCOPED_TRACE("the pointer moves over the other window only");
    // The other window covers the game's: the pointer goes to its top left
    // corner, and the game is told nothing, neither then nor when the focus
    // comes back.
    Send(WM_KILLFOCUS);
    PointerTo(200, 150, false);
    ASSERT_EQ(app->UpdateFrame(), S_OK);
    PointerTo(5, 5, false);
    ASSERT_EQ(app->UpdateFrame(), S_OK);
    Send(WM_SETFOCUS);
    ASSERT_EQ(app->UpdateFrame(), S_OK);
    EXPECT_EQ(app->yaw, yaw);
    EXPECT_EQ(app->pitch, pitch);
    heldAtTheCentre();
  }

  // The next movement, 10 pixels right of wherever the pointer is, aims from there.
  const POINT at = PointerInClient();
  PointerTo(at.x + 10, at.y);
  ASSERT_EQ(app->UpdateFrame(), S_OK);
  EXPECT_NEAR(app->yaw, yaw - 0.88f, 1e-4);
  EXPECT_EQ(app->pitch, pitch);
}

// ---- The intro slides ----

TEST_F(GameAppTest, EachSlideShowsForJustOverItsTimeAndTheGameWaitsForTheEnd) {
  Playing();
  scene->stopped = true;
  auto* device = new RecordingDevice();
  app->device = device;
  app->frameDelta = 0.25f;
  std::vector<int> switches;  // frames at which the slide changed or the show ended
  int shown = 0;
  for (int frame = 1; frame <= 50; ++frame) {
    app->appTime = 0.25f * static_cast<float>(frame);
    ASSERT_EQ(app->UpdateFrame(), S_OK);
    EXPECT_EQ(app->started, 1);
    if (frame == 1) {
      EXPECT_FLOAT_EQ(app->lastSlideSwitch, 0.25f);
      EXPECT_EQ(device->viewTransforms, 0) << "no game logic before the slides end";
    }
    const int now = app->slideshowActive ? app->slideIndex : 5;
    if (now != shown) {
      switches.push_back(frame);
      shown = now;
    }
    if (app->slideshowActive) EXPECT_EQ(device->viewTransforms, 0);
  }
  // 0.25 s frames: a slide changes once more than 1.8 s have passed, after 8 frames (2.0 s).
  EXPECT_EQ(switches, (std::vector<int>{9, 17, 25, 33, 41}));
  EXPECT_GT(device->viewTransforms, 0) << "the world runs once the slides are over";
}

// ---- The frame's drawing pass ----

TEST_F(GameAppTest, EachGameFrameClearsToTheSkyColourAndSetsTheFogBeforeTheWorldIsDrawn) {
  Playing();
  scene->stopped = true;  // the main menu: the world's pass runs, the scene is not drawn
  auto* device = new FrameDevice();
  app->device = device;
  app->backBufferDesc.Width = 640;
  app->backBufferDesc.Height = 499;
  ASSERT_EQ(app->RestoreDeviceResources(), S_OK);  // the fog's start, end, density and mode
  app->started = 1;
  app->slideshowActive = 0;
  app->fogPhase = 0.0f;
  app->fogRising = 1;
  world->speedFactor = 0.5f;
  app->frameDelta = 2.0f;  // a fog step of (0.5 + 0.5) x 2 = 2 per frame
  world->fadeList = {1000.0f};

  // Phase 2: red 255 - (131 - 11), blue (155 - 13) + 100; phase 4: red 255 - (131 - 23), blue (155 - 27) + 100.
  for (D3DCOLOR fogColour : {0xFF87DCF2u, 0xFF93DCE4u}) {
    SCOPED_TRACE(fogColour);
    device->calls.clear();
    device->clears.clear();
    const float fadeBefore = world->fadeList.at(0);
    ASSERT_EQ(app->DrawFrame(), S_OK);

    ASSERT_EQ(device->clears.size(), 1u);
    const FrameDevice::ClearCall& clear = device->clears[0];
    EXPECT_EQ(clear.count, 0u);
    EXPECT_EQ(clear.rects, nullptr);
    EXPECT_EQ(clear.flags, static_cast<DWORD>(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
    EXPECT_EQ(clear.colour, 0xFF5987B3u);
    EXPECT_EQ(clear.z, 1.0f);
    EXPECT_EQ(clear.stencil, 0u);
    const std::vector<std::string> opening = {
        "Clear",
        "BeginScene",
        FrameDevice::State(D3DRS_FOGENABLE, TRUE),
        FrameDevice::State(D3DRS_FOGCOLOR, fogColour),
        FrameDevice::State(D3DRS_FOGSTART, Bits(35.0f)),
        FrameDevice::State(D3DRS_FOGEND, Bits(90.0f)),
        FrameDevice::State(D3DRS_FOGDENSITY, Bits(0.007f)),
        FrameDevice::State(D3DRS_FOGVERTEXMODE, D3DFOG_NONE),
        FrameDevice::State(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR),
    };
    const size_t first = std::min(device->calls.size(), opening.size());
    EXPECT_EQ(std::vector<std::string>(device->calls.begin(), device->calls.begin() + first), opening);
    EXPECT_EQ(device->calls.back(), "EndScene");
    EXPECT_EQ(app->fog.colour, fogColour);
    EXPECT_LT(world->fadeList.at(0), fadeBefore) << "the world's drawing pass ran inside the scene";
  }
  world->fadeList.clear();
}

TEST_F(GameAppTest, LoadingPictureSlidesAndAFailedBeginSceneLeaveTheFogAndTheWorldAlone) {
  Playing();
  scene->stopped = true;
  struct Case {
    const char* name;
    BYTE started, slideshow;
    HRESULT begin;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"the loading picture", 0, 0, D3D_OK, {"BeginScene", "EndScene"}},
      {"the loading picture, BeginScene failing", 0, 0, D3DERR_INVALIDCALL, {"BeginScene"}},
      {"a slide", 1, 1, D3D_OK, {"Clear", "BeginScene", "EndScene"}},
      {"a slide, BeginScene failing", 1, 1, D3DERR_INVALIDCALL, {"Clear", "BeginScene"}},
      {"a game frame, BeginScene failing", 1, 0, D3DERR_INVALIDCALL, {"Clear", "BeginScene"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* device = new FrameDevice();
    device->beginResult = c.begin;
    app->device = device;
    app->started = c.started;
    app->slideshowActive = c.slideshow;
    app->fogPhase = 5.0f;
    app->fogRising = 1;
    app->frameDelta = 0.5f;
    world->fadeList = {1000.0f};
    EXPECT_EQ(app->DrawFrame(), S_OK);
    EXPECT_EQ(device->calls, c.calls);
    EXPECT_EQ(app->fogPhase, 5.0f);
    EXPECT_EQ(world->fadeList, std::vector<float>{1000.0f}) << "the world's pass did not run";
    device->Release();
    app->device = nullptr;
  }
  world->fadeList.clear();
}

// ---- Display requests that end the program ----

class GameAppSwitchTest : public GameAppTest {
 protected:
  // A created device (windowed, standard modes) on a scripted Direct3D, after the start.
  void CreateDevice(ULONG extraReferences) {
    Playing();
    d3d.adapters.push_back(FakeAdapter{});
    d3d.adapters.back().modes = StandardModes();
    d3d.deviceExtraReferences = extraReferences;
    app->d3d = &d3d;
    app->clientRect = {0, 0, 640, 499};
    app->started = 1;  // the world is not built again on this device
    ASSERT_EQ(app->EnumerateDevices(), S_OK);
    ASSERT_EQ(app->InitDevice(), S_OK);
    ASSERT_NE(app->device, nullptr);
    app->isActive = TRUE;
    app->isReady = TRUE;
    topScores->AddScore(33);
    app->frameDelta = 0.02f;
  }

  void TearDown() override {
    options.reset();  // the page's pictures go before the device
    GameAppTest::TearDown();
  }

  // The options page loaded from these settings on the created device, its start-up requests served.
  void LoadOptions(const std::string& settings) {
    std::ofstream(folder_ + "/korvash.ini", std::ios::binary) << settings;
    ASSERT_TRUE(IniSetFile((folder_ + "/korvash.ini").c_str()));
    ASSERT_EQ(options->CreateDeviceResources(app->device), 0);
    options->musicChanged = 0;
  }
  // In a window with the options loaded: a click on the fullscreen row (as the menu's frame takes it) and an F5,
  // in that order or the other, then two frames.
  void ClickRowAndF5InOneFrame(bool clickFirst) {
    CreateDevice(0);
    LoadOptions("[Game]\r\nsound=1\r\n");
    options->displayModeChanged = 0;
    ASSERT_TRUE(app->isWindowed);
    const auto click = [&] {
      options->UpdateAndRender(1, 640.0f, 499.0f, 320.0f, (200.0f + 80.0f * 2 + 16.0f) * 0.5f);
    };
    if (clickFirst) {
      click();  // the row turns on and asks the next frame to switch
      PressF5();
    } else {
      PressF5();
      click();  // the row turns off again and asks the next frame to switch back
    }
    for (int frame = 0; frame < 2; ++frame) ASSERT_EQ(app->UpdateFrame(), S_OK);
    EXPECT_EQ(options->fullscreenChanged, 0);
    EXPECT_TRUE(boxes.empty());
  }
  // Draws the options page with the cursor away from it: 1 when the fullscreen row shows "on", 0 for "off".
  int ShownFullscreen() {
    OptionItem& row = options->items[2];
    for (ScreenSprite* sprite : {row.offSprite, row.offHighlightedSprite, row.onSprite, row.onHighlightedSprite})
      sprite->x = kNotDrawn;
    options->UpdateAndRender(0, 640.0f, 499.0f, 5.0f, 5.0f);
    if (row.onSprite->x != kNotDrawn) return 1;
    if (row.offSprite->x != kNotDrawn) return 0;
    return -1;
  }
  // The fullscreen value in the settings file.
  std::string StoredFullscreen() {
    const std::string text = ReadFile(folder_ + "/korvash.ini");
    const size_t at = text.find("Fullscreen=");
    if (at == std::string::npos) return "(none)";
    return text.substr(at + 11, text.find_first_of("\r\n", at) - at - 11);
  }
  void PressF5() { Send(WM_KEYUP, VK_F5, static_cast<LPARAM>(0xC0000001u)); }

  static constexpr float kNotDrawn = -10000.0f;
  std::vector<std::string> log;
  FakeDirect3D d3d{&log};
};

TEST_F(GameAppSwitchTest, CandidateModesAreValidIndicesOfTheCreatedDevice) {
  CreateDevice(0);
  const DeviceRecord& device =
      app->adapters[app->currentAdapter].devices[app->adapters[app->currentAdapter].currentDevice];
  for (int index : {app->mode800x600x16, app->mode800x600x32, app->lastMode16, app->lastMode32})
    EXPECT_LT(static_cast<UINT>(index), device.modeCount);
  EXPECT_EQ(device.modes[app->mode800x600x32].width, 800u);
  EXPECT_EQ(device.modes[app->mode800x600x32].format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(device.modes[app->lastMode16].width, 1280u);
  EXPECT_EQ(device.modes[app->lastMode16].format, D3DFMT_R5G6B5);
}

TEST_F(GameAppSwitchTest, ModeRequestInFullscreenSelectsTheModeAndReturnsToFullscreen) {
  CreateDevice(0);
  options->lowResolution = 1;
  options->colorDepth32 = 1;
  options->fullscreen = 1;
  options->displayModeChanged = 1;
  ASSERT_EQ(app->UpdateFrame(), S_OK);
  EXPECT_EQ(options->displayModeChanged, 0);
  EXPECT_FALSE(app->isWindowed);
  EXPECT_EQ(app->presentParams.BackBufferWidth, 800u);
  EXPECT_EQ(app->presentParams.BackBufferHeight, 600u);
  // A fullscreen request comes first, then the mode request, in one frame.
  options->fullscreenChanged = 1;
  options->displayModeChanged = 1;
  options->lowResolution = 0;
  options->fullscreen = 0;
  ASSERT_EQ(app->UpdateFrame(), S_OK);
  EXPECT_EQ(options->fullscreenChanged, 0);
  EXPECT_TRUE(app->isWindowed);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(GameAppSwitchTest, AnExitBoxInsideTheModeRequestEndsTheFrameWithoutTheDevice) {
  CreateDevice(1);  // a resource still holds the device: no fall-back possible
  ASSERT_EQ(app->SwitchFullscreen(), S_OK);
  ASSERT_FALSE(app->isWindowed);
  d3d.lastDevice->resetResult = E_FAIL;
  options->displayModeChanged = 1;
  EXPECT_EQ(app->UpdateFrame(), E_FAIL);
  EXPECT_EQ(app->device, nullptr);
  EXPECT_TRUE(app->closing);
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes[0].find("non-zero reference"), std::string::npos) << boxes[0];
  EXPECT_EQ(platform::SdlWindowOf(app->mainWindow), nullptr);
  // The top scores were saved when the device objects went.
  EXPECT_NE(ReadFile("score.top").find("33 someone\r\n"), std::string::npos);
  // The next frame of the loop draws nothing.
  EXPECT_EQ(app->RenderAndPresent(), S_OK);
}

TEST_F(GameAppSwitchTest, AFallBackToAWindowedDeviceAfterTheStartKeepsTheGameRunning) {
  CreateDevice(0);
  ASSERT_EQ(app->SwitchFullscreen(), S_OK);
  ASSERT_EQ(d3d.createdTypes.size(), 1u);
  ScreenSprite* const loading = app->loadingPicture;
  ScreenSprite* const firstSlide = app->slides[0];
  ScreenSprite* const lastSlide = app->slides[4];
  ASSERT_NE(loading, nullptr);
  d3d.lastDevice->resetResult = E_FAIL;
  options->fullscreenChanged = 1;
  EXPECT_EQ(app->UpdateFrame(), S_OK);
  ASSERT_NE(app->device, nullptr);
  // The new device loads the same six start-up pictures again; none is made twice.
  EXPECT_EQ(app->loadingPicture, loading);
  EXPECT_EQ(app->slides[0], firstSlide);
  EXPECT_EQ(app->slides[4], lastSlide);
  EXPECT_EQ(app->slides[4]->device, app->device);
  // The game runs on a second device, created windowed and never reset (the
  // first has deleted itself, so its address may have been handed out again).
  ASSERT_EQ(d3d.createdTypes.size(), 2u);
  EXPECT_TRUE(d3d.lastCreate.Windowed);
  EXPECT_EQ(app->device, d3d.lastDevice);
  EXPECT_EQ(d3d.lastDevice->resets, 0);
  EXPECT_TRUE(app->isWindowed);
  EXPECT_TRUE(boxes.empty());
  // The scores were saved when the first device's objects went; the game goes on.
  EXPECT_NE(ReadFile("score.top").find("33 someone\r\n"), std::string::npos);
  EXPECT_EQ(app->UpdateFrame(), S_OK);
  EXPECT_EQ(app->DrawFrame(), S_OK);
}

// ---- F5 and the options page ----

TEST_F(GameAppSwitchTest, F5ChangesTheFullscreenOptionAsAClickOnItDoes) {
  CreateDevice(0);
  LoadOptions("[Game]\r\nsound=1\r\n");
  options->displayModeChanged = 0;
  ASSERT_TRUE(app->isWindowed);
  ASSERT_EQ(ShownFullscreen(), 0);
  for (int press = 1; press <= 2; ++press) {
    SCOPED_TRACE(press);
    const int fullscreen = press == 1 ? 1 : 0;  // F5 twice: back to the window
    PressF5();
    EXPECT_EQ(app->isWindowed, !fullscreen);
    EXPECT_EQ(d3d.lastDevice->resets, press);  // one switch per F5
    EXPECT_EQ(options->fullscreen, fullscreen);
    EXPECT_EQ(options->items[2].state, fullscreen);
    EXPECT_EQ(ShownFullscreen(), fullscreen);
    EXPECT_EQ(StoredFullscreen(), fullscreen ? "1" : "0");
    // Nothing is left for the next frame to switch.
    EXPECT_EQ(options->fullscreenChanged, 0);
    ASSERT_EQ(app->UpdateFrame(), S_OK);
    EXPECT_EQ(app->isWindowed, !fullscreen);
    EXPECT_EQ(d3d.lastDevice->resets, press);
  }
  EXPECT_EQ(ReadFile(folder_ + "/korvash.ini"), "[Game]\r\nsound=1\r\nFullscreen=0\r\n");

  // After F5 a click on the row switches display and option together, the same way round.
  PressF5();
  ASSERT_FALSE(app->isWindowed);
  options->UpdateAndRender(1, 640.0f, 499.0f, 320.0f, (200.0f + 80.0f * 2 + 16.0f) * 0.5f);
  EXPECT_EQ(options->fullscreen, 0);
  ASSERT_EQ(app->UpdateFrame(), S_OK);
  EXPECT_TRUE(app->isWindowed);
  EXPECT_EQ(d3d.lastDevice->resets, 4);
  EXPECT_EQ(ShownFullscreen(), 0);
  EXPECT_EQ(StoredFullscreen(), "0");
  EXPECT_TRUE(boxes.empty());
}

// A click on the fullscreen row and F5 within one frame, in either order: once
// the frames after them have run, the display, the row and the file agree.
TEST_F(GameAppSwitchTest, AClickOnTheRowThenF5BeforeTheNextFrameLeaveDisplayAndOptionTogether) {
  ClickRowAndF5InOneFrame(true);
  EXPECT_FALSE(app->isWindowed);
  EXPECT_EQ(options->fullscreen, 1);
  EXPECT_EQ(ShownFullscreen(), 1);
  EXPECT_EQ(StoredFullscreen(), "1");
  EXPECT_EQ(d3d.lastDevice->resets, 1) << "F5's switch settles the click's";
}

TEST_F(GameAppSwitchTest, F5ThenAClickOnTheRowBeforeTheNextFrameLeaveDisplayAndOptionTogether) {
  ClickRowAndF5InOneFrame(false);
  EXPECT_TRUE(app->isWindowed);
  EXPECT_EQ(options->fullscreen, 0);
  EXPECT_EQ(ShownFullscreen(), 0);
  EXPECT_EQ(StoredFullscreen(), "0");
  EXPECT_EQ(d3d.lastDevice->resets, 2);
}

TEST_F(GameAppSwitchTest, F5KeepsTheOptionAtTheModeTheGameIsInWhenASwitchFails) {
  CreateDevice(0);
  LoadOptions("[Game]\r\nFullscreen=1\r\n");
  // The stored mode after the slides: fullscreen cannot be entered and the game stands still.
  d3d.lastDevice->resetResult = E_FAIL;
  ASSERT_EQ(app->UpdateFrame(), S_OK);
  ASSERT_FALSE(app->isWindowed);
  ASSERT_FALSE(app->isReady);
  // F5 brings the window back, and the option with it.
  d3d.lastDevice->resetResult = S_OK;
  PressF5();
  EXPECT_TRUE(app->isWindowed);
  EXPECT_TRUE(app->isReady);
  EXPECT_EQ(options->fullscreen, 0);
  EXPECT_EQ(ShownFullscreen(), 0);
  EXPECT_EQ(StoredFullscreen(), "0");
  // An F5 whose switch fails keeps the option and the file at the mode that works.
  d3d.lastDevice->resetResult = E_FAIL;
  PressF5();
  EXPECT_FALSE(app->isReady);
  EXPECT_EQ(options->fullscreen, 0);
  EXPECT_EQ(StoredFullscreen(), "0");
  d3d.lastDevice->resetResult = S_OK;
  PressF5();
  EXPECT_TRUE(app->isWindowed);
  EXPECT_EQ(options->fullscreen, 0);
  EXPECT_EQ(ShownFullscreen(), 0);
  EXPECT_EQ(StoredFullscreen(), "0");
  EXPECT_TRUE(boxes.empty());
}

}  // namespace

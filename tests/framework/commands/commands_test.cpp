// The framework's menu commands (device change, fullscreen, animation, single step) and the shortcut-menu request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/app_framework.h"
#include "framework/frame_timer.h"
#include "platform/win32/clock.h"
#include "platform/win32/message_box.h"
#include "platform/win32/popup_menu.h"
#include "platform/win32/window.h"
#include "tests/support/fake_direct3d.h"

std::vector<D3DDISPLAYMODE> StandardModes();

namespace {

constexpr LONGLONG kSecond = 1000000000;

class CountingApp : public AppFramework {
 public:
  int updates = 0;
  float lastUpdateTime = -1.0f;
  HRESULT UpdateFrame() override {
    ++updates;
    lastUpdateTime = appTime;
    return S_OK;
  }
};

class CommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPauseCounterForTest();
    ResetFrameTimerForTest();
    platform::SetClockHook(&clock_);
    platform::SetMessageBoxHook([this](HWND, const char* text, const char*, UINT) { boxes.push_back(text); });
    FakeAdapter adapter;
    adapter.modes = StandardModes();
    d3d.adapters.push_back(adapter);
    app.d3d = &d3d;
    app.clientRect = {0, 0, 640, 499};
  }
  void TearDown() override {
    if (app.device != nullptr) {
      app.device->Release();
      app.device = nullptr;
    }
    platform::SetMessageBoxHook(nullptr);
    platform::SetClockHook(nullptr);
    ResetFrameTimerForTest();
  }

  // A created device, running: active, ready, the timer started.
  void Running() {
    ASSERT_EQ(app.EnumerateDevices(), S_OK);
    ASSERT_EQ(app.InitDevice(), S_OK);
    app.isReady = TRUE;
    FrameTimer(FrameTimerCommand::Start);
  }

  LRESULT Command(WORD id) { return app.HandleMessage(nullptr, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
  void Advance(LONGLONG ns) { clock_.counter += ns; }
  float AppTime() { return FrameTimer(FrameTimerCommand::AppTime); }

  platform::ClockHook clock_;
  std::vector<std::string> log;
  std::vector<std::string> boxes;
  FakeDirect3D d3d{&log};
  CountingApp app;
};

TEST_F(CommandsTest, AnimationToggleStopsAndRestartsTheClock) {
  Running();
  Advance(kSecond);
  Command(40004);
  EXPECT_FALSE(app.isAnimating);
  Advance(3 * kSecond);
  EXPECT_NEAR(AppTime(), 1.0f, 1e-6);  // stopped
  Command(40004);
  EXPECT_TRUE(app.isAnimating);
  Advance(kSecond / 2);
  EXPECT_NEAR(AppTime(), 1.5f, 1e-6);
  EXPECT_TRUE(app.isReady);
}

TEST_F(CommandsTest, SingleStepFreezesTimeThenAdvancesATenthPerStep) {
  Running();
  Advance(2 * kSecond);
  // The first step stops the running clock.
  Command(40005);
  EXPECT_FALSE(app.isAnimating);
  EXPECT_TRUE(app.stepOnce);
  Advance(kSecond);
  EXPECT_NEAR(AppTime(), 2.0f, 1e-6);
  // The frame runs one update at the stopped time, then no more.
  ASSERT_EQ(app.RenderAndPresent(), S_OK);
  EXPECT_EQ(app.updates, 1);
  EXPECT_NEAR(app.lastUpdateTime, 2.0f, 1e-6);
  EXPECT_FALSE(app.stepOnce);
  ASSERT_EQ(app.RenderAndPresent(), S_OK);
  EXPECT_EQ(app.updates, 1);
  // Each further step moves the stopped clock on by 0.1 s and updates once.
  Command(40005);
  ASSERT_EQ(app.RenderAndPresent(), S_OK);
  EXPECT_EQ(app.updates, 2);
  EXPECT_NEAR(app.lastUpdateTime, 2.1f, 1e-5);
  Command(40005);
  Command(40005);
  ASSERT_EQ(app.RenderAndPresent(), S_OK);
  EXPECT_EQ(app.updates, 3);
  EXPECT_NEAR(app.lastUpdateTime, 2.3f, 1e-5);
  // Animation on again resumes from there.
  Command(40004);
  Advance(kSecond);
  EXPECT_NEAR(AppTime(), 3.3f, 1e-5);
}

TEST_F(CommandsTest, FullscreenCommandSwitchesAndResumes) {
  Running();
  EXPECT_EQ(Command(40003), 0);
  EXPECT_FALSE(app.isWindowed);
  EXPECT_TRUE(app.isReady);
  EXPECT_EQ(d3d.lastDevice->resets, 1);
  EXPECT_FALSE(d3d.lastDevice->lastReset.Windowed);
  // The pause was undone: the clock runs.
  Advance(kSecond);
  EXPECT_NEAR(AppTime(), 1.0f, 1e-6);
  EXPECT_EQ(Command(40003), 0);
  EXPECT_TRUE(app.isWindowed);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(CommandsTest, FullscreenCommandIsIgnoredWhileNotActiveOrNotReady) {
  Running();
  app.isReady = FALSE;
  EXPECT_EQ(Command(40003), 0);
  app.isReady = TRUE;
  app.isActive = FALSE;
  EXPECT_EQ(Command(40003), 0);
  EXPECT_TRUE(app.isWindowed);
  EXPECT_EQ(d3d.lastDevice->resets, 0);
}

TEST_F(CommandsTest, AFailedFullscreenSwitchShowsTheResetExitBoxAndStaysPaused) {
  Running();
  d3d.lastDevice->resetResult = E_FAIL;
  EXPECT_EQ(Command(40003), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("Could not reset the Direct3D device.\n\nThis sample will now exit.", 0), 0u);
  EXPECT_FALSE(app.isReady);
  Advance(kSecond);
  EXPECT_NEAR(AppTime(), 0.0f, 1e-6);  // still paused
}

TEST_F(CommandsTest, DeviceChangeCommandLeavesFullscreenAndResumes) {
  Running();
  // In a window there is no dialog to show: nothing changes and play goes on.
  EXPECT_EQ(Command(40002), 0);
  EXPECT_TRUE(app.isWindowed);
  EXPECT_TRUE(app.isReady);
  EXPECT_EQ(d3d.lastDevice->resets, 0);
  // From fullscreen it returns to the window first.
  ASSERT_EQ(app.SwitchFullscreen(), S_OK);
  EXPECT_EQ(Command(40002), 0);
  EXPECT_TRUE(app.isWindowed);
  EXPECT_TRUE(app.isReady);
  Advance(kSecond);
  EXPECT_NEAR(AppTime(), 1.0f, 1e-6);
  // Not ready: ignored.
  ASSERT_EQ(app.SwitchFullscreen(), S_OK);
  app.isReady = FALSE;
  EXPECT_EQ(Command(40002), 0);
  EXPECT_FALSE(app.isWindowed);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(CommandsTest, ContextMenuFindsNoMenuAndChangesNothing) {
  Running();
  // The popup menu resource does not exist: nothing to track.
  EXPECT_EQ(GetSubMenu(LoadMenuA(nullptr, MAKEINTRESOURCEA(142)), 0), nullptr);
  EXPECT_FALSE(TrackPopupMenuEx(nullptr, TPM_VERTICAL, 10, 20, nullptr, nullptr));
  for (BOOL windowed : {TRUE, FALSE}) {
    app.isWindowed = windowed;
    EXPECT_EQ(app.HandleMessage(nullptr, WM_CONTEXTMENU, 0, MAKELONG(300, 200)), 0);
    EXPECT_TRUE(app.isReady);
    EXPECT_TRUE(app.isActive);
  }
  Advance(kSecond);
  EXPECT_NEAR(AppTime(), 1.0f, 1e-6);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace

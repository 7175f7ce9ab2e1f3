// The application base class with the real layer: window geometry, the main loop, Alt+X's command and teardown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/app_framework.h"
#include "platform/d3d8/test_support.h"
#include "platform/win32/message_box.h"
#include "platform/win32/window.h"
#include "platform/win32/winmain.h"

namespace {

// Draws a few frames, then sends the close command the accelerator would.
class WindowedApp : public AppFramework {
 public:
  WindowedApp() {
    windowTitle = "Korvash";
    wantDepthBuffer = TRUE;
    initialWidth = 640;
    initialHeight = 480;
  }

  std::vector<std::string> hooks;
  int frames = 0;

  HRESULT CreateDeviceResources() override { return Note("Create"); }
  HRESULT RestoreDeviceResources() override { return Note("Restore"); }
  HRESULT DrawFrame() override {
    ++frames;
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF2060A0u, 1.0f, 0);
    return S_OK;
  }
  HRESULT OnLoopIteration() override {
    if (frames == 3 && !sentClose_) {
      sentClose_ = true;
      lastPixel = platform::test::ReadBackBuffer(10, 10);
      SendMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(40006, 1), 0);
    }
    return S_OK;
  }
  HRESULT ReleaseVolatileResources() override { return Note("ReleaseVolatile"); }
  HRESULT DestroyDeviceResources() override { return Note("Destroy"); }
  HRESULT ShutdownOnce() override { return Note("Shutdown"); }

  DWORD lastPixel = 0;

 private:
  HRESULT Note(const char* what) {
    hooks.push_back(what);
    return S_OK;
  }
  bool sentClose_ = false;
};

TEST(AppWindowTest, OpensACentredWindowRunsFramesAndClosesOnTheCommand) {
  ASSERT_TRUE(platform::StartVideo());
  std::vector<std::string> boxes;
  platform::SetMessageBoxHook([&](HWND, const char* text, const char*, UINT) { boxes.push_back(text); });

  WindowedApp app;
  ASSERT_EQ(app.CreateWindowAndDevice(nullptr), S_OK) << (boxes.empty() ? "" : boxes[0]);
  RECT client{};
  GetClientRect(app.mainWindow, &client);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 499);
  RECT window{};
  GetWindowRect(app.mainWindow, &window);
  EXPECT_EQ(window.left, GetSystemMetrics(SM_CXSCREEN) / 2 - 640 / 2);
  EXPECT_EQ(window.top, GetSystemMetrics(SM_CYSCREEN) / 2 - 499 / 2);
  EXPECT_EQ(app.backBufferDesc.Width, 640u);
  EXPECT_EQ(app.backBufferDesc.Height, 499u);
  EXPECT_TRUE(app.isActive);
  EXPECT_TRUE(app.isReady);

  EXPECT_EQ(app.RunMainLoop(), 0);
  EXPECT_EQ(app.frames, 3);
  EXPECT_EQ(app.lastPixel & 0x00FFFFFFu, 0x2060A0u);
  EXPECT_EQ(app.device, nullptr);
  EXPECT_EQ(app.d3d, nullptr);
  EXPECT_EQ(app.hooks, (std::vector<std::string>{"Create", "Restore", "ReleaseVolatile", "Destroy", "Shutdown"}));
  EXPECT_TRUE(boxes.empty());
  platform::SetMessageBoxHook(nullptr);
}

}  // namespace

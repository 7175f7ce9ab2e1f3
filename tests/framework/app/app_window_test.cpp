// The application base class with the real layer: window geometry, the main loop, Alt+X's command and teardown.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/app_framework.h"
#include "framework/d3d_utilities.h"
#include "platform/d3d8/test_support.h"
#include "platform/win32/cursor.h"
#include "platform/win32/message_box.h"
#include "platform/win32/window.h"
#include "platform/win32/winmain.h"

namespace {

// Draws a few frames, then sends the close command the accelerator would.
class WindowedApp : public AppFramework {
 public:
  // Sets the title, a depth buffer and a 640 x 480 starting size before CreateWindowAndDevice
  // reads them; the test below expects a client area of 640 x 499 from these.
  WindowedApp() {
    windowTitle = "Korvash";
    wantDepthBuffer = TRUE;
    initialWidth = 640;
    initialHeight = 480;
  }

  // Names of the resource hooks in the order the framework called them; each hook below appends
  // one through Note, and the tests compare the whole sequence.
  std::vector<std::string> hooks;
  int frames = 0;

  HRESULT CreateDeviceResources() override { return Note("Create"); }
  HRESULT RestoreDeviceResources() override { return Note("Restore"); }
  // Counts frames and clears target and depth to one opaque colour, which the loop hook later
  // reads back from the back buffer.
  HRESULT DrawFrame() override {
    ++frames;
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF2060A0u, 1.0f, 0);
    return S_OK;
  }
  // Runs once per loop pass; on the third frame it reads the pixel at (10, 10) while the device
  // still exists, then sends WM_COMMAND with 1 in the high word, the form an accelerator gives.
  // sentClose_ keeps this to a single send.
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
  // Collects each message box text instead of showing it; the hook captures boxes by reference, so
  // it is cleared before the vector goes out of scope.
  platform::SetMessageBoxHook([&](HWND, const char* text, const char*, UINT) { boxes.push_back(text); });

  WindowedApp app;
  // On failure, the first box text is streamed so the reason appears in the test output.
  ASSERT_EQ(app.CreateWindowAndDevice(nullptr), S_OK) << (boxes.empty() ? "" : boxes[0]);
  RECT client{};
  GetClientRect(app.mainWindow, &client);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 499);
  RECT window{};
  GetWindowRect(app.mainWindow, &window);
  // The outer rectangle's corner is expected at half the screen less half the client size: on a
  // 1920 x 1080 screen, left is 960 - 320 = 640 and top is 540 - 249 = 291, because integer
  // division rounds 499 / 2 down.
  EXPECT_EQ(window.left, GetSystemMetrics(SM_CXSCREEN) / 2 - 640 / 2);
  EXPECT_EQ(window.top, GetSystemMetrics(SM_CYSCREEN) / 2 - 499 / 2);
  EXPECT_EQ(app.backBufferDesc.Width, 640u);
  EXPECT_EQ(app.backBufferDesc.Height, 499u);
  EXPECT_TRUE(app.isActive);
  EXPECT_TRUE(app.isReady);

  // RunMainLoop returns 0 after the command close; by then teardown has released both the device
  // and the Direct3D object and run the last three hooks in order.
  EXPECT_EQ(app.RunMainLoop(), 0);
  EXPECT_EQ(app.frames, 3);
  // Only the colour bytes are compared; the alpha byte of the read-back pixel is masked off.
  EXPECT_EQ(app.lastPixel & 0x00FFFFFFu, 0x2060A0u);
  EXPECT_EQ(app.device, nullptr);
  EXPECT_EQ(app.d3d, nullptr);
  EXPECT_EQ(app.hooks, (std::vector<std::string>{"Create", "Restore", "ReleaseVolatile", "Destroy", "Shutdown"}));
  EXPECT_TRUE(boxes.empty());
  platform::SetMessageBoxHook(nullptr);
}

// After three frames the window is made larger and the size move ends; the
// device reset that follows fails in the resource restore.
class ResizedApp : public WindowedApp {
 public:
  // Counts every restore: the first, at start-up, succeeds, and any later one, such as the one in
  // the reset after the resize, returns E_FAIL.
  HRESULT RestoreDeviceResources() override {
    WindowedApp::RestoreDeviceResources();
    return ++restores > 1 ? E_FAIL : S_OK;
  }
  HRESULT DrawFrame() override {
    // A frame must never be drawn while the device is missing or the program is closing, for
    // example between the failed reset and teardown.
    if (device == nullptr || closing) ADD_FAILURE() << "a frame without a device";
    return WindowedApp::DrawFrame();
  }
  HRESULT OnLoopIteration() override {
    // A guard so that a missed close ends the loop after 5000 passes instead of hanging the test
    // run.
    if (++iterations == 5000) {
      ADD_FAILURE() << "the program did not close";
      SendMessageA(mainWindow, WM_CLOSE, 0, 0);
    }
    if (frames == 3 && !resized_) {
      resized_ = true;
      // 800 x 600 is the outer window size; SWP_NOMOVE and SWP_NOZORDER keep the position and
      // stacking, so only the size changes before the size-move end is sent.
      SetWindowPos(mainWindow, nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
      SendMessageA(mainWindow, WM_EXITSIZEMOVE, 0, 0);
    }
    return S_OK;
  }
  int restores = 0;
  int iterations = 0;

 private:
  bool resized_ = false;
};

// A reset that fails after a resize shows its exit box, and the program
// closes through the usual teardown.
TEST(AppWindowTest, AFailedResetAfterAResizeShowsItsBoxAndCloses) {
  ASSERT_TRUE(platform::StartVideo());
  std::vector<std::pair<std::string, UINT>> boxes;
  platform::SetMessageBoxHook([&](HWND, const char* text, const char*, UINT type) { boxes.push_back({text, type}); });
  ResizedApp app;
  ASSERT_EQ(app.CreateWindowAndDevice(nullptr), S_OK);
  EXPECT_EQ(app.RunMainLoop(), 0);
  // Exactly one box is expected, the reset failure, with the error icon and no other flags.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, "Could not reset the Direct3D device.\n\nThis sample will now exit.");
  EXPECT_EQ(boxes[0].second, static_cast<UINT>(MB_ICONERROR));
  EXPECT_EQ(app.frames, 3);
  EXPECT_EQ(app.restores, 2);
  EXPECT_EQ(app.device, nullptr);
  EXPECT_EQ(app.d3d, nullptr);
  // Each reset first releases volatile resources and then restores them; the failed second restore
  // is followed by one more release and then the normal destroy and shutdown.
  EXPECT_EQ(app.hooks, (std::vector<std::string>{"Create", "Restore", "ReleaseVolatile", "Restore", "ReleaseVolatile",
                                                 "Destroy", "Shutdown"}));
  platform::SetMessageBoxHook(nullptr);
}

// Start-up failures: each shows its exit box, releases the Direct3D object
// and is returned.
class FailingStartApp : public WindowedApp {
 public:
  // Refusing every device here leaves none usable, which CreateWindowAndDevice reports as
  // NoUsableDevice without making a window.
  HRESULT ValidateDevice(D3DCAPS8*, DWORD, D3DFORMAT) override { return refuseEveryDevice ? E_FAIL : S_OK; }
  // Lets a case fail the one-time initialisation with a chosen code, which CreateWindowAndDevice
  // returns unchanged.
  HRESULT InitOnce() override { return initOnceResult; }
  bool refuseEveryDevice = false;
  HRESULT initOnceResult = S_OK;
};

TEST(AppWindowTest, StartUpFailuresShowTheirExitBoxAndReturnTheirCode) {
  ASSERT_TRUE(platform::StartVideo());
  std::vector<std::pair<std::string, UINT>> boxes;
  platform::SetMessageBoxHook([&](HWND, const char* text, const char*, UINT type) { boxes.push_back({text, type}); });
  {
    FailingStartApp app;
    app.refuseEveryDevice = true;
    EXPECT_EQ(app.CreateWindowAndDevice(nullptr), AppErrorCode::NoUsableDevice);
    EXPECT_EQ(app.d3d, nullptr);
    EXPECT_EQ(app.mainWindow, nullptr) << "no window before the devices are known";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "Could not find any compatible Direct3D\ndevices.\n\nThis sample will now exit.");
    EXPECT_EQ(boxes[0].second, static_cast<UINT>(MB_ICONERROR));
  }
  boxes.clear();
  {
    // No Direct3D at all: its box, and nothing else is tried.
    platform::d3d8::test::SetDirect3DCreateFails(true);
    FailingStartApp app;
    EXPECT_EQ(app.CreateWindowAndDevice(nullptr), AppErrorCode::Direct3DCreateFailed);
    // Switched back before any ASSERT below, so an early return cannot leave later cases and tests
    // with a failing Direct3D create.
    platform::d3d8::test::SetDirect3DCreateFails(false);
    EXPECT_EQ(app.d3d, nullptr);
    EXPECT_EQ(app.mainWindow, nullptr);
    EXPECT_TRUE(app.hooks.empty());
    ASSERT_EQ(boxes.size(), 1u);
    // Only the opening and the exit sentence are fixed; any text between them is not checked.
    EXPECT_EQ(boxes[0].first.rfind("Could not initialize Direct3D.", 0), 0u) << boxes[0].first;
    EXPECT_NE(boxes[0].first.find("\n\nThis sample will now exit."), std::string::npos) << boxes[0].first;
    EXPECT_EQ(boxes[0].second, static_cast<UINT>(MB_ICONERROR));
  }
  boxes.clear();
  {
    FailingStartApp app;
    app.initOnceResult = E_OUTOFMEMORY;
    EXPECT_EQ(app.CreateWindowAndDevice(nullptr), E_OUTOFMEMORY);
    EXPECT_EQ(app.d3d, nullptr);
    EXPECT_EQ(app.device, nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "Not enough memory.\n\nThis sample will now exit.");
    // The InitOnce failure must come before any device resource is created or restored.
    for (const std::string& hook : app.hooks)
      EXPECT_TRUE(hook != "Create" && hook != "Restore") << "no device resources without a device";
  }
  platform::SetMessageBoxHook(nullptr);
}

// The trackball over a 200 x 100 client area: the cursor's offset from the
// centre turns about the axis across it, by more the farther out it is.
TEST(AppWindowTest, TrackballRotationFollowsTheCursor) {
  ASSERT_TRUE(platform::StartVideo());
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "Trackball";
  RegisterClassA(&wc);
  const DWORD style = WS_VISIBLE | WS_CAPTION;
  RECT frame = {0, 0, 200, 100};
  AdjustWindowRect(&frame, style, FALSE);
  HWND window = CreateWindowExA(0, "Trackball", "Trackball", style, 10, 10, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  RECT client{};
  GetClientRect(window, &client);
  // AdjustWindowRect grew the outer frame so the client area is exactly 200 x 100 with its centre
  // at (100, 50); every case below depends on these sizes.
  ASSERT_EQ(client.right, 200);
  ASSERT_EQ(client.bottom, 100);

  // Expected quaternions hold the sine and cosine of half the turn: 30 degrees gives 0.258819 and
  // 0.965926 for 15. (150, 50) lies 50 of the half-width 100 to the right, and (100, 75) lies 25
  // of the half-height 50 down, so both are half way out.
  const struct {
    POINT at;
    float radius;
    D3DXQUATERNION expected;
  } kCases[] = {
      {{100, 50}, 1.0f, {0, 0, 0, 1}},                   // the centre: no turn
      {{150, 50}, 1.0f, {0, -0.258819f, 0, 0.965926f}},  // half way right: 30 degrees about -y
      {{100, 75}, 1.0f, {0.258819f, 0, 0, 0.965926f}},   // half way down: 30 degrees about +x
      {{190, 50}, 1.0f, {0, -0.501879f, 0, 0.864938f}},  // outside the sphere: on the hyperbola
      {{150, 50}, 0.0f, {0, 0, 0, 1}},                   // no trackball
  };
  // Each case moves the real cursor, because RotationFromCursor reads the cursor itself;
  // ClientToScreen is needed because SetCursorPos takes screen coordinates.
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y) + " radius " + std::to_string(c.radius));
    POINT screen = c.at;
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    const D3DXQUATERNION q = RotationFromCursor(window, c.radius);
    // Each component is compared to within 1e-5 because the expected values are rounded.
    EXPECT_NEAR(q.x, c.expected.x, 1e-5);
    EXPECT_NEAR(q.y, c.expected.y, 1e-5);
    EXPECT_NEAR(q.z, c.expected.z, 1e-5);
    EXPECT_NEAR(q.w, c.expected.w, 1e-5);
  }
  DestroyWindow(window);
}

}  // namespace

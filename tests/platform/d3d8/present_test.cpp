// Present into the window (windowed stretch, fullscreen letterbox), the front-buffer copy and the cursor.
#include <SDL.h>

#include <vector>

#include "platform/win32/window.h"
#include "platform/win32/internal/window_bridge.h"
#include "platform/d3d8/internal/present_rect.h"
#include "tests/platform/d3d8/device_fixture.h"

namespace d3d8_test {
namespace {

class Presenting : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    platform::test::KeepPresentedFrames(true);
  }
  void TearDown() override {
    platform::test::KeepPresentedFrames(false);
    if (device_ && platform::IsWindowFullscreen(TestWindow())) {
      D3DPRESENT_PARAMETERS p = Params(64, 64);
      device_->Reset(&p);
    }
    DeviceTest::TearDown();
  }
  // Left half red, right half blue.
  void DrawHalves(UINT width, UINT height) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffff0000, 1.0f, 0);
    D3DRECT right = {static_cast<LONG>(width / 2), 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    device_->Clear(1, &right, D3DCLEAR_TARGET, 0xff0000ff, 1.0f, 0);
  }
};

TEST_F(Presenting, WindowedBackBufferIsStretchedOverTheClientArea) {
  ASSERT_EQ(CreateDevice(32, 16), D3D_OK);
  DrawHalves(32, 16);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_TRUE(ColorNear(platform::test::ReadPresentedPixel(10, 10), 0xffff0000));
  EXPECT_TRUE(ColorNear(platform::test::ReadPresentedPixel(300, 470), 0xffff0000));
  EXPECT_TRUE(ColorNear(platform::test::ReadPresentedPixel(340, 10), 0xff0000ff));
  EXPECT_TRUE(ColorNear(platform::test::ReadPresentedPixel(630, 470), 0xff0000ff));
}

TEST_F(Presenting, SourceAndDestinationRectanglesPickAndPlaceThePicture) {
  ASSERT_EQ(CreateDevice(32, 16), D3D_OK);
  const DWORD red = 0xffff0000, blue = 0xff0000ff, black = 0xff000000;
  const RECT leftHalf = {0, 0, 16, 16}, rightHalf = {16, 0, 32, 16}, topLeftQuarter = {0, 0, 320, 240};
  const RECT beyond = {-10, -10, 16, 100};  // clipped to the back buffer's left half
  struct Probe {
    int x, y;
    DWORD expected;
  };
  struct Case {
    const char* name;
    const RECT* source;
    const RECT* dest;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {"whole", nullptr, nullptr, {{10, 10, red}, {630, 470, blue}}},
      {"left half stretched", &leftHalf, nullptr, {{10, 10, red}, {330, 240, red}, {630, 470, red}}},
      {"right half stretched", &rightHalf, nullptr, {{10, 10, blue}, {630, 470, blue}}},
      {"a source beyond the back buffer", &beyond, nullptr, {{10, 10, red}, {630, 470, red}}},
      {"top-left quarter",
       nullptr,
       &topLeftQuarter,
       {{10, 10, red},
        {150, 230, red},
        {170, 10, blue},
        {310, 230, blue},
        {330, 10, black},
        {10, 250, black},
        {630, 470, black}}},
      {"right half into the quarter",
       &rightHalf,
       &topLeftQuarter,
       {{10, 10, blue}, {310, 230, blue}, {400, 300, black}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawHalves(32, 16);
    ASSERT_EQ(device_->Present(c.source, c.dest, nullptr, nullptr), D3D_OK);
    for (const Probe& p : c.probes) {
      SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
      EXPECT_TRUE(ColorNear(platform::test::ReadPresentedPixel(p.x, p.y), p.expected));
    }
  }
}

TEST(PresentRect, StretchesWindowedAndLetterboxesFullscreen) {
  struct Case {
    bool fullscreen;
    int backW, backH, drawW, drawH;
    platform::d3d8::PresentRect expected;
  };
  const Case cases[] = {
      {false, 32, 16, 640, 480, {0, 0, 640, 480}},
      {true, 800, 600, 1280, 1024, {0, 32, 1280, 960}},    // bars top and bottom
      {true, 640, 480, 1920, 1080, {240, 0, 1440, 1080}},  // bars left and right
      {true, 1280, 1024, 1280, 1024, {0, 0, 1280, 1024}},
  };
  for (const Case& c : cases) {
    platform::d3d8::PresentRect r =
        platform::d3d8::ComputePresentRect(c.fullscreen, c.backW, c.backH, c.drawW, c.drawH);
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.width, c.expected.width);
    EXPECT_EQ(r.height, c.expected.height);
  }
}

TEST_F(Presenting, FullscreenUsesTheModeSizedBackBufferAndResetLeavesIt) {
  ASSERT_EQ(CreateDevice(800, 600, false), D3D_OK);
  EXPECT_TRUE(platform::IsWindowFullscreen(TestWindow()));
  D3DDISPLAYMODE mode{};
  ASSERT_EQ(device_->GetDisplayMode(&mode), D3D_OK);
  EXPECT_EQ(mode.Width, 800u);
  EXPECT_EQ(mode.Height, 600u);
  DrawHalves(800, 600);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_TRUE(ColorNear(Pixel(100, 300), 0xffff0000));
  EXPECT_TRUE(ColorNear(Pixel(700, 300), 0xff0000ff));
  D3DPRESENT_PARAMETERS p = Params(64, 64);
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  EXPECT_FALSE(platform::IsWindowFullscreen(TestWindow()));
}

TEST_F(Presenting, FrontBufferCopiesThePicture) {
  ASSERT_EQ(CreateDevice(32, 16), D3D_OK);
  DrawHalves(32, 16);
  device_->Present(nullptr, nullptr, nullptr, nullptr);
  IDirect3DSurface8* small = nullptr;
  IDirect3DSurface8* surface = nullptr;
  ASSERT_EQ(device_->CreateImageSurface(16, 16, D3DFMT_A8R8G8B8, &small), D3D_OK);
  EXPECT_EQ(device_->GetFrontBuffer(small), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->CreateImageSurface(32, 16, D3DFMT_A8R8G8B8, &surface), D3D_OK);
  ASSERT_EQ(device_->GetFrontBuffer(surface), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  auto at = [&](int x, int y) {
    return reinterpret_cast<const DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x];
  };
  EXPECT_TRUE(ColorNear(at(2, 1), 0xffff0000));
  EXPECT_TRUE(ColorNear(at(30, 14), 0xff0000ff));
  surface->UnlockRect();
  EXPECT_EQ(surface->Release(), 0u);
  EXPECT_EQ(small->Release(), 0u);
}

TEST_F(Presenting, ShowCursorAnswersWhetherThePictureWasShowing) {
  ASSERT_EQ(CreateDevice(32, 32), D3D_OK);
  // Nothing shows before a cursor picture is set, however often it is asked.
  EXPECT_EQ(device_->ShowCursor(TRUE), FALSE);
  EXPECT_EQ(device_->ShowCursor(TRUE), FALSE);
  EXPECT_EQ(device_->ShowCursor(TRUE), FALSE);
  IDirect3DSurface8* picture = nullptr;
  ASSERT_EQ(device_->CreateImageSurface(32, 32, D3DFMT_A8R8G8B8, &picture), D3D_OK);
  ASSERT_EQ(device_->SetCursorProperties(0, 0, picture), D3D_OK);
  EXPECT_EQ(device_->ShowCursor(TRUE), FALSE);
  EXPECT_EQ(device_->ShowCursor(TRUE), TRUE);
  EXPECT_EQ(device_->ShowCursor(FALSE), TRUE);
  EXPECT_EQ(device_->ShowCursor(FALSE), FALSE);
  EXPECT_EQ(picture->Release(), 0u);
}

TEST_F(Presenting, CursorNeedsAPowerOfTwoArgbSurface) {
  ASSERT_EQ(CreateDevice(32, 32), D3D_OK);
  IDirect3DSurface8* odd = nullptr;
  IDirect3DSurface8* good = nullptr;
  ASSERT_EQ(device_->CreateImageSurface(24, 32, D3DFMT_A8R8G8B8, &odd), D3D_OK);
  ASSERT_EQ(device_->CreateImageSurface(32, 32, D3DFMT_A8R8G8B8, &good), D3D_OK);
  EXPECT_EQ(device_->SetCursorProperties(0, 0, odd), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetCursorProperties(40, 0, good), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetCursorProperties(1, 2, good), D3D_OK);
  EXPECT_EQ(device_->ShowCursor(TRUE), FALSE);
  EXPECT_EQ(device_->ShowCursor(FALSE), TRUE);
  EXPECT_EQ(odd->Release(), 0u);
  EXPECT_EQ(good->Release(), 0u);
}

}  // namespace
}  // namespace d3d8_test

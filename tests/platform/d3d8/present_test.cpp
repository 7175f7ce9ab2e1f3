// Present into the window (windowed stretch, fullscreen letterbox), the front-buffer copy and the cursor.
#include <SDL.h>

#include <vector>

#include "platform/win32/cursor.h"
#include "platform/win32/window.h"
#include "platform/win32/internal/window_bridge.h"
#include "platform/d3d8/internal/present_rect.h"
#include "tests/platform/d3d8/device_fixture.h"

namespace d3d8_test {
namespace {

// Fixture for tests that read back what Present put in the window. SetUp turns on keeping
// presented frames so ReadPresentedPixel has something to read, and TearDown turns this off again.
// If a test left the window fullscreen, TearDown resets the device to Params(64, 64) before the
// base teardown. The fullscreen test below shows that this reset makes the window windowed again.
class Presenting : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    platform::test::KeepPresentedFrames(true);
  }
  void TearDown() override {
    platform::test::KeepPresentedFrames(false);
    // device_ can be null here, for example after the cursor test that releases its own device and
    // sets device_ to nullptr, so it is checked before Reset.
    if (device_ && platform::IsWindowFullscreen(TestWindow())) {
      D3DPRESENT_PARAMETERS p = Params(64, 64);
      device_->Reset(&p);
    }
    DeviceTest::TearDown();
  }
  // Left half red, right half blue.
  void DrawHalves(UINT width, UINT height) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffff0000, 1.0f, 0);
    // With width 32 the blue rectangle is {16, 0, 32, 16}, so columns 0 to 15 stay red; an odd
    // width would give the extra column to blue.
    D3DRECT right = {static_cast<LONG>(width / 2), 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    device_->Clear(1, &right, D3DCLEAR_TARGET, 0xff0000ff, 1.0f, 0);
  }
};

// The probes assume a 640 x 480 client area: each of the 16 red back-buffer columns becomes 20
// window pixels wide, so x 300 is still red and x 340 is already blue.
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
  // These are RECTs of left, top, right, bottom; the sources are in back-buffer pixels and
  // topLeftQuarter is a destination in window pixels.
  const RECT leftHalf = {0, 0, 16, 16}, rightHalf = {16, 0, 32, 16}, topLeftQuarter = {0, 0, 320, 240};
  // Rectangles reaching outside: the part inside shows what it would show
  // of the whole, nothing is squeezed into it.
  const RECT pastRight = {16, 0, 48, 16}, aroundLeftHalf = {-10, -10, 16, 100};
  // offLeft is 640 wide starting at x -320, so the red half falls off the window and blue fills x
  // 0 to 320. pastBottomRight places the 640 x 480 picture at (320, 240), so only its red left
  // half is visible in the bottom-right quarter.
  const RECT offLeft = {-320, 0, 320, 480}, pastBottomRight = {320, 240, 960, 720};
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
  // A null source or destination means the whole back buffer or the whole client area. Black marks
  // window pixels the copy must not reach. In "a source reaching past the back buffer's right",
  // the 32 source columns span 640 window pixels, so the 16 real blue columns cover x 0 to 320 and
  // the rest stays black.
  const Case cases[] = {
      {"whole", nullptr, nullptr, {{10, 10, red}, {630, 470, blue}}},
      {"left half stretched", &leftHalf, nullptr, {{10, 10, red}, {330, 240, red}, {630, 470, red}}},
      {"right half stretched", &rightHalf, nullptr, {{10, 10, blue}, {630, 470, blue}}},
      {"a source reaching past the back buffer's right",
       &pastRight,
       nullptr,
       {{10, 240, blue}, {310, 240, blue}, {330, 240, black}, {630, 470, black}}},
      // 26 x 110 source pixels over 640 x 480: the back buffer's left half
      // lands at (246, 44) to (640, 113).
      {"a source reaching out on every side",
       &aroundLeftHalf,
       nullptr,
       {{400, 80, red}, {630, 100, red}, {10, 10, black}, {200, 80, black}, {400, 20, black}, {400, 200, black}}},
      {"a destination reaching left of the window",
       nullptr,
       &offLeft,
       {{10, 240, blue}, {310, 10, blue}, {330, 240, black}, {630, 470, black}}},
      {"a destination reaching past the bottom right",
       nullptr,
       &pastBottomRight,
       {{330, 250, red}, {600, 470, red}, {310, 470, black}, {630, 230, black}}},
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
    // Every case redraws the halves first, so each Present starts from the same back buffer.
    DrawHalves(32, 16);
    ASSERT_EQ(device_->Present(c.source, c.dest, nullptr, nullptr), D3D_OK);
    for (const Probe& p : c.probes) {
      // The probe's coordinates go into the failure message, so the pixel that failed can be found
      // among several.
      SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
      EXPECT_TRUE(ColorNear(platform::test::ReadPresentedPixel(p.x, p.y), p.expected));
    }
  }
}

// ComputePresentRect stretches a windowed picture over the whole drawable and, in fullscreen,
// scales by the tighter side and centres the result. For 800 x 600 into 1280 x 1024, the scale is
// 1280/800 = 1.6, giving a height of 960 and bars of (1024 - 960) / 2 = 32. For 640 x 480 into
// 1920 x 1080, the scale is 1080/480 = 2.25, giving a width of 1440 and x = (1920 - 1440) / 2 =
// 240.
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

// PresentRect here is x, y, width, height, not a RECT. CropToBackBuffer trims the source to the 32
// x 16 back buffer and cuts the destination by the same fractions. In "left of and above", the
// source {-16, -8, 32, 16} keeps only its second half in each direction, so the destination
// becomes {320, 240, 320, 240}. In "every side, rounded", x = 10 * 640 / 26 = 246.15 rounds to
// 246, and y = 10 * 480 / 110 = 43.6 rounds to 44.
TEST(PresentRect, ACopyReachingOutsideTheBackBufferIsCutInProportion) {
  using platform::d3d8::PresentRect;
  struct Case {
    const char* name;
    PresentRect source, dest;
    // from is the part of the back buffer to read, and to is where it lands in the window.
    PresentRect from, to;  // an empty copy has width 0
  };
  const Case cases[] = {
      {"whole", {0, 0, 32, 16}, {0, 0, 640, 480}, {0, 0, 32, 16}, {0, 0, 640, 480}},
      {"inside", {8, 4, 8, 8}, {10, 20, 80, 80}, {8, 4, 8, 8}, {10, 20, 80, 80}},
      {"past the right", {16, 0, 32, 16}, {0, 0, 640, 480}, {16, 0, 16, 16}, {0, 0, 320, 480}},
      {"left of and above", {-16, -8, 32, 16}, {0, 0, 640, 480}, {0, 0, 16, 8}, {320, 240, 320, 240}},
      {"every side, rounded", {-10, -10, 26, 110}, {0, 0, 640, 480}, {0, 0, 16, 16}, {246, 44, 394, 69}},
      {"a destination outside is left as it is",
       {0, 0, 32, 16},
       {-320, 0, 640, 480},
       {0, 0, 32, 16},
       {-320, 0, 640, 480}},
      {"all outside", {40, 0, 8, 16}, {0, 0, 640, 480}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"an empty source", {4, 0, 0, 16}, {0, 0, 640, 480}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"an empty destination", {0, 0, 32, 16}, {10, 10, -5, 20}, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::d3d8::PresentCopy copy = platform::d3d8::CropToBackBuffer(c.source, c.dest, 32, 16);
    EXPECT_EQ(copy.from.width, c.from.width);
    EXPECT_EQ(copy.to.width, c.to.width);
    // For an empty copy only the width of 0 is checked; its other fields are left unchecked.
    if (c.from.width == 0) continue;
    EXPECT_EQ(copy.from.x, c.from.x);
    EXPECT_EQ(copy.from.y, c.from.y);
    EXPECT_EQ(copy.from.height, c.from.height);
    EXPECT_EQ(copy.to.x, c.to.x);
    EXPECT_EQ(copy.to.y, c.to.y);
    EXPECT_EQ(copy.to.height, c.to.height);
  }
}

// Passing false as CreateDevice's third argument makes the window fullscreen, as the next line
// checks. The display mode then reports the 800 x 600 back-buffer size, and the probes at x 100
// and x 700 fall in the red and blue halves.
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
  // The Reset to Params(64, 64) must take the window out of fullscreen.
  EXPECT_FALSE(platform::IsWindowFullscreen(TestWindow()));
}

TEST_F(Presenting, FrontBufferCopiesThePicture) {
  ASSERT_EQ(CreateDevice(32, 16), D3D_OK);
  DrawHalves(32, 16);
  device_->Present(nullptr, nullptr, nullptr, nullptr);
  IDirect3DSurface8* small = nullptr;
  IDirect3DSurface8* surface = nullptr;
  ASSERT_EQ(device_->CreateImageSurface(16, 16, D3DFMT_A8R8G8B8, &small), D3D_OK);
  // GetFrontBuffer rejects a 16 x 16 surface because it is smaller than the 32 x 16 back buffer;
  // the 32 x 16 surface below is accepted.
  EXPECT_EQ(device_->GetFrontBuffer(small), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->CreateImageSurface(32, 16, D3DFMT_A8R8G8B8, &surface), D3D_OK);
  ASSERT_EQ(device_->GetFrontBuffer(surface), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  auto at = [&](int x, int y) {
    // Pitch is bytes per row and can exceed width * 4, so the row offset is added in bytes before
    // indexing DWORDs.
    return reinterpret_cast<const DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x];
  };
  EXPECT_TRUE(ColorNear(at(2, 1), 0xffff0000));
  EXPECT_TRUE(ColorNear(at(30, 14), 0xff0000ff));
  surface->UnlockRect();
  // A count of 0 shows the device holds no reference to the surface after copying into it.
  EXPECT_EQ(surface->Release(), 0u);
  EXPECT_EQ(small->Release(), 0u);
}

// As on the reference device, ShowCursor while no picture is set changes
// nothing: once one is set the cursor is still hidden, so the next
// ShowCursor(TRUE) answers FALSE and the one after TRUE.
TEST_F(Presenting, ShowCursorBeforeAPictureIsNotKept) {
  ASSERT_EQ(CreateDevice(32, 32), D3D_OK);
  // ShowCursor answers the previous visibility; with no picture set, the cursor counts as hidden.
  EXPECT_EQ(device_->ShowCursor(TRUE), FALSE);
  IDirect3DSurface8* picture = nullptr;
  ASSERT_EQ(device_->CreateImageSurface(32, 32, D3DFMT_A8R8G8B8, &picture), D3D_OK);
  ASSERT_EQ(device_->SetCursorProperties(0, 0, picture), D3D_OK);
  EXPECT_EQ(device_->ShowCursor(TRUE), FALSE);
  EXPECT_EQ(device_->ShowCursor(TRUE), TRUE);
  // Hiding answers TRUE because the cursor was shown, and the next hide answers FALSE.
  EXPECT_EQ(device_->ShowCursor(FALSE), TRUE);
  EXPECT_EQ(device_->ShowCursor(FALSE), FALSE);
  // Hidden stays hidden when the picture changes.
  ASSERT_EQ(device_->SetCursorProperties(1, 1, picture), D3D_OK);
  EXPECT_EQ(device_->ShowCursor(TRUE), FALSE);
  EXPECT_EQ(device_->ShowCursor(TRUE), TRUE);
  EXPECT_EQ(picture->Release(), 0u);
}

// In fullscreen the device's cursor shows once it has its picture and then a
// ShowCursor(TRUE), the order the framework uses; a ShowCursor(TRUE) made
// before the picture shows nothing, then or when the picture comes.
TEST_F(Presenting, FullscreenShowsTheDeviceCursorOnAShowCursorAfterItsPicture) {
  // SetCursor returns the previous window cursor, which is put back after the loop.
  const HCURSOR shape = SetCursor(nullptr);  // no window cursor to fall back on
  // Each pass builds its own fullscreen device, ends with a windowed Reset and a Release to zero,
  // and clears device_ so that TearDown does not touch the released device.
  for (const bool showFirst : {false, true}) {
    SCOPED_TRACE(showFirst ? "ShowCursor before the picture too" : "picture first");
    ASSERT_EQ(CreateDevice(800, 600, false), D3D_OK);
    IDirect3DSurface8* picture = nullptr;
    ASSERT_EQ(device_->CreateImageSurface(32, 32, D3DFMT_A8R8G8B8, &picture), D3D_OK);
    if (showFirst) {
      device_->ShowCursor(TRUE);
      // SDL_QUERY reads SDL's cursor state without changing it.
      EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    }
    ASSERT_EQ(device_->SetCursorProperties(0, 0, picture), D3D_OK);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    device_->ShowCursor(TRUE);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    device_->ShowCursor(FALSE);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(picture->Release(), 0u);
    D3DPRESENT_PARAMETERS p = Params(64, 64);
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
    EXPECT_EQ(device_->Release(), 0u);
    device_ = nullptr;
  }
  SetCursor(shape);
}

TEST_F(Presenting, CursorNeedsAPowerOfTwoArgbSurface) {
  ASSERT_EQ(CreateDevice(32, 32), D3D_OK);
  IDirect3DSurface8* odd = nullptr;
  IDirect3DSurface8* good = nullptr;
  ASSERT_EQ(device_->CreateImageSurface(24, 32, D3DFMT_A8R8G8B8, &odd), D3D_OK);
  ASSERT_EQ(device_->CreateImageSurface(32, 32, D3DFMT_A8R8G8B8, &good), D3D_OK);
  EXPECT_EQ(device_->SetCursorProperties(0, 0, odd), D3DERR_INVALIDCALL);
  // A hotspot at x 40 lies outside the 32-wide picture and is rejected, as is the 24-wide surface;
  // (1, 2) lies inside and is accepted.
  EXPECT_EQ(device_->SetCursorProperties(40, 0, good), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetCursorProperties(1, 2, good), D3D_OK);
  // The cursor starts hidden, so showing it answers FALSE and hiding it afterwards answers TRUE.
  EXPECT_EQ(device_->ShowCursor(TRUE), FALSE);
  EXPECT_EQ(device_->ShowCursor(FALSE), TRUE);
  EXPECT_EQ(odd->Release(), 0u);
  EXPECT_EQ(good->Release(), 0u);
}

}  // namespace
}  // namespace d3d8_test

// Presented frames kept to the display: the swap interval, the clock's limit where swaps do not wait, the switches off.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/d3d8/internal/device.h"
#include "platform/d3d8/internal/frame_pacing.h"
#include "platform/win32/internal/window_bridge.h"
#include "tests/platform/d3d8/device_fixture.h"

namespace d3d8_test {
namespace {

using namespace std::chrono_literals;
using platform::d3d8::FrameLimiter;

TEST(FrameLimiter, KeepsFramesOnePeriodApartWithoutMakingUpForLateOnes) {
  struct Step {
    std::chrono::milliseconds at, wait;
  };
  const Step steps[] = {
      {0ms, 0ms},    // the first frame goes at once
      {5ms, 11ms},   // too early: waits for the period (16 ms after the first)
      {20ms, 12ms},  // counted from when the last one went (16 ms)
      {60ms, 0ms},   // late: at once, and no catching up after it
      {70ms, 6ms},   //
      {92ms, 0ms},   // exactly one period after: at once
  };
  FrameLimiter limiter;
  limiter.SetPeriod(16ms);
  const FrameLimiter::Clock::time_point start{};
  for (const Step& s : steps)
    EXPECT_EQ(limiter.WaitBefore(start + s.at), FrameLimiter::Clock::duration(s.wait)) << "at " << s.at.count();

  FrameLimiter off;
  for (int ms : {0, 1, 2}) EXPECT_EQ(off.WaitBefore(start + std::chrono::milliseconds(ms)).count(), 0);
}

// The interval named is the one the driver holds after the attempt, and
// an immediate device never asks for waiting.
TEST(SwapInterval, TheIntervalNamedIsTheOneInForce) {
  struct Case {
    const char* name;
    bool waitForDisplay;
    std::vector<int> taken;  // the intervals the driver takes
    int interval;
    bool displayWaits;
    std::vector<int> asked;
  };
  const Case cases[] = {
      {"adaptive", true, {-1, 0, 1}, -1, true, {-1}},
      {"every refresh", true, {0, 1}, 1, true, {-1, 1}},
      {"neither taken", true, {0}, 0, false, {-1, 1}},
      {"immediate", false, {-1, 0, 1}, 0, false, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int held = 0;
    std::vector<int> asked;
    const platform::d3d8::SwapChoice choice = platform::d3d8::ChooseSwapInterval(
        c.waitForDisplay,
        [&](int interval) {
          asked.push_back(interval);
          if (std::find(c.taken.begin(), c.taken.end(), interval) == c.taken.end()) return false;
          held = interval;
          return true;
        },
        [&] { return held; });
    EXPECT_EQ(choice.interval, c.interval);
    EXPECT_EQ(choice.displayWaits, c.displayWaits);
    EXPECT_EQ(asked, c.asked);
  }
}

// The switch read on each new back buffer.
class FrameLimitSwitch : public DeviceTest {
 protected:
  void TearDown() override {
    unsetenv("PLATFORM_FRAME_LIMIT");
    DeviceTest::TearDown();
  }
  std::chrono::nanoseconds DisplayPeriod() {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(platform::SdlWindowOf(TestWindow()));
    if (SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) return 1'000'000'000ns / 60;
    return std::chrono::nanoseconds(1'000'000'000 / mode.refresh_rate);
  }
};

TEST_F(FrameLimitSwitch, AWindowPresentsNoFasterThanTheDisplay) {
  ASSERT_EQ(CreateDevice(32, 32), D3D_OK);
  constexpr int kFrames = 13;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; ++i) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u | static_cast<DWORD>(i), 1.0f, 0);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }
  // Waiting for the display or for the clock: either way the frames took at
  // least their periods (a slow machine only makes this longer).
  EXPECT_GE(std::chrono::steady_clock::now() - start, (kFrames - 1) * DisplayPeriod() - 1ms);
}

TEST_F(FrameLimitSwitch, OffLetsFramesGoAsFastAsTheyCome) {
  ASSERT_EQ(CreateDevice(32, 32), D3D_OK);
  platform::d3d8::FramePacing pacing;
  // The test environment draws with Mesa's software renderer, which does
  // not wait for the display: the clock limits it.
  pacing.Configure(platform::SdlWindowOf(TestWindow()));
  EXPECT_EQ(pacing.limit(), DisplayPeriod());

  setenv("PLATFORM_FRAME_LIMIT", "off", 1);
  pacing.Configure(platform::SdlWindowOf(TestWindow()));
  EXPECT_EQ(pacing.limit().count(), 0);
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
}

// FullScreen_PresentationInterval: immediate presents without waiting for
// the display or the clock; the default and ONE keep the waiting.
TEST_F(FrameLimitSwitch, AnImmediateFullscreenDeviceDoesNotWait) {
  struct Case {
    const char* name;
    UINT interval;
    bool waits;
  };
  const Case cases[] = {{"default", D3DPRESENT_INTERVAL_DEFAULT, true},
                        {"one", D3DPRESENT_INTERVAL_ONE, true},
                        {"immediate", D3DPRESENT_INTERVAL_IMMEDIATE, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DPRESENT_PARAMETERS p = Params(800, 600, false);
    p.FullScreen_PresentationInterval = c.interval;
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, TestWindow(), D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device_),
              D3D_OK);
    const platform::d3d8::FramePacing& pacing = platform::d3d8::Device::Live()->pacing();
    EXPECT_EQ(pacing.swapInterval(), SDL_GL_GetSwapInterval());
    if (c.waits) {
      EXPECT_TRUE(pacing.swapInterval() != 0 || pacing.limit().count() > 0);
      // Mesa's software renderer does not wait for the display: the clock does.
      EXPECT_EQ(pacing.limit(), DisplayPeriod());
    } else {
      EXPECT_EQ(pacing.swapInterval(), 0);
      EXPECT_EQ(pacing.limit().count(), 0);
    }
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    D3DPRESENT_PARAMETERS windowed = Params(64, 64);
    ASSERT_EQ(device_->Reset(&windowed), D3D_OK);
    EXPECT_EQ(device_->Release(), 0u);
    device_ = nullptr;
  }
}

// A window presents at the default interval only; fullscreen at the default
// or at exactly one interval the caps list.
TEST_F(FrameLimitSwitch, PresentationIntervalsOutsideTheRulesAreRefused) {
  D3DCAPS8 caps{};
  ASSERT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_EQ(caps.PresentationIntervals, static_cast<DWORD>(D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE));
  struct Case {
    const char* name;
    bool windowed;
    UINT interval;
  };
  const Case cases[] = {
      {"a window, one", true, D3DPRESENT_INTERVAL_ONE},
      {"a window, immediate", true, D3DPRESENT_INTERVAL_IMMEDIATE},
      {"fullscreen, two", false, 2},  // D3DPRESENT_INTERVAL_TWO, not in the caps
      {"fullscreen, one and immediate", false, D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE},
  };
  ASSERT_EQ(CreateDevice(64, 64), D3D_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DPRESENT_PARAMETERS p = Params(c.windowed ? 64 : 800, c.windowed ? 64 : 600, c.windowed);
    p.FullScreen_PresentationInterval = c.interval;
    IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(1);
    EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, TestWindow(), D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(device_->Reset(&p), D3DERR_INVALIDCALL);
  }
  EXPECT_FALSE(platform::IsWindowFullscreen(TestWindow()));
}

}  // namespace
}  // namespace d3d8_test

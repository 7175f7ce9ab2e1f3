// Presented frames kept to the display: the clock's limit where swaps do not wait, and the switch that turns it off.
#include <SDL.h>

#include <chrono>
#include <cstdlib>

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

}  // namespace
}  // namespace d3d8_test

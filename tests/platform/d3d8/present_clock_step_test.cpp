// The stepped clock (KORVASH_CLOCK_STEP, 20 ms in this test's environment) moved on by a real device's Present.
#include <gtest/gtest.h>

#include "platform/win32/clock.h"
#include "tests/platform/d3d8/device_fixture.h"

namespace d3d8_test {
namespace {

constexpr long long kStepTicks = 20000000;  // 20 ms of the counter's 1-ns ticks

long long Counter() {
  LARGE_INTEGER value{};
  EXPECT_TRUE(QueryPerformanceCounter(&value));
  return value.QuadPart;
}

using PresentClockStep = DeviceTest;

// Each read of the counter adds one tick, so a read after presented frames
// lands on a whole step: the last read before them plus the frames' steps,
// less the ticks of the reads since the step before.
TEST_F(PresentClockStep, EachPresentMovesTheCounterAndTimeGetTimeOnByOneStep) {
  ASSERT_EQ(platform::ClockStep(), 20.0);
  ASSERT_EQ(CreateDevice(32, 32), D3D_OK);
  long long counter = Counter();
  DWORD ms = timeGetTime();
  for (int frames : {1, 1, 3, 2}) {
    for (int i = 0; i < frames; ++i) {
      ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u | static_cast<DWORD>(i), 1.0f, 0), D3D_OK);
      ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
    const long long next = Counter();
    const DWORD nextMs = timeGetTime();
    EXPECT_EQ(next % kStepTicks, 0) << frames << " frames: the counter is not on a whole step";
    EXPECT_GT(next - counter, frames * kStepTicks - 1000) << frames << " frames";
    EXPECT_LE(next - counter, frames * kStepTicks) << frames << " frames";
    EXPECT_EQ(nextMs - ms, static_cast<DWORD>(frames * 20)) << frames << " frames";
    counter = next;
    ms = nextMs;
  }
  // Without a Present the clocks stand still, but for the counter's tick per read.
  EXPECT_EQ(timeGetTime(), ms);
  EXPECT_EQ(Counter(), counter + 1);
}

}  // namespace
}  // namespace d3d8_test

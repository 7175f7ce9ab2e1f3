// Without KORVASH_CLOCK_SPEED, and with a KORVASH_CLOCK_STEP it refuses ("fast" here), the counter keeps real time.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>

#include "platform/win32/clock.h"

namespace {

// The real elapsed time in nanoseconds from the system's monotonic clock, used as the upper bound
// for the counter.
long long MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

TEST(ClockTest, TheCounterKeepsRealTimeByDefaultAndWithARefusedStep) {
  ASSERT_EQ(std::getenv("KORVASH_CLOCK_SPEED"), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(platform::ClockSpeed(), 1.0);
  EXPECT_EQ(platform::ClockStep(), 0.0);
  // ClockStep is read twice but the warning must appear once, so the refused value is reported
  // only on the first read.
  EXPECT_EQ(platform::ClockStep(), 0.0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "korvash: win32: warning: KORVASH_CLOCK_STEP=fast ignored: give a number of milliseconds from 1 to 1000\n");
  platform::AdvanceClockStep();
  LARGE_INTEGER frequency{}, before{}, after{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  // The counter ticks in nanoseconds, so its differences compare directly with MonotonicNs spans.
  EXPECT_EQ(frequency.QuadPart, 1000000000);
  const long long realBefore = MonotonicNs();
  ASSERT_TRUE(QueryPerformanceCounter(&before));
  const timespec pause{0, 20000000};
  nanosleep(&pause, nullptr);
  ASSERT_TRUE(QueryPerformanceCounter(&after));
  const long long realSpan = MonotonicNs() - realBefore;
  EXPECT_GE(after.QuadPart - before.QuadPart, 20000000LL);
  // The count must be at least the 20 ms slept and no more than the real span that brackets both
  // reads.
  EXPECT_LE(after.QuadPart - before.QuadPart, realSpan);
}

}  // namespace

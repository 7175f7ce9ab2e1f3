// Without KORVASH_CLOCK_SPEED the performance counter keeps real time.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>

#include "platform/win32/clock.h"

namespace {

long long MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

TEST(ClockTest, TheCounterKeepsRealTimeByDefault) {
  ASSERT_EQ(std::getenv("KORVASH_CLOCK_SPEED"), nullptr);
  EXPECT_EQ(platform::ClockSpeed(), 1.0);
  LARGE_INTEGER frequency{}, before{}, after{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency.QuadPart, 1000000000);
  const long long realBefore = MonotonicNs();
  ASSERT_TRUE(QueryPerformanceCounter(&before));
  const timespec pause{0, 20000000};
  nanosleep(&pause, nullptr);
  ASSERT_TRUE(QueryPerformanceCounter(&after));
  const long long realSpan = MonotonicNs() - realBefore;
  EXPECT_GE(after.QuadPart - before.QuadPart, 20000000LL);
  EXPECT_LE(after.QuadPart - before.QuadPart, realSpan);
}

}  // namespace

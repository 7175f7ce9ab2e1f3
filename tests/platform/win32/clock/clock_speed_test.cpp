// The performance counter run faster by KORVASH_CLOCK_SPEED (20 in this test's environment).
#include <gtest/gtest.h>
#include <time.h>

#include "platform/win32/clock.h"

namespace {

long long MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

TEST(ClockSpeedTest, ValuesFromOneToAHundredAreTakenAndOthersRefused) {
  struct Case {
    const char* value;
    double speed;
  };
  // Accepted values run from 1 to 100, fractions allowed. Anything refused, including trailing
  // text, nan and inf, gives 0.0, while an unset (null) value gives the default 1.0.
  const Case cases[] = {{nullptr, 1.0}, {"1", 1.0},   {"8", 8.0},   {"2.5", 2.5}, {"100", 100.0},
                        {"0", 0.0},     {"0.5", 0.0}, {"101", 0.0}, {"-4", 0.0},  {"", 0.0},
                        {"8x", 0.0},    {"nan", 0.0}, {"inf", 0.0}};
  for (const Case& c : cases) EXPECT_EQ(platform::ParseClockSpeed(c.value), c.speed) << (c.value ? c.value : "null");
}

TEST(ClockSpeedTest, TheCounterRunsFasterAndTheMillisecondClockDoesNot) {
  // The environment must set a speed of 20, because the bounds below are scaled by it.
  ASSERT_EQ(platform::ClockSpeed(), 20.0);
  LARGE_INTEGER before{}, after{};
  const long long realBefore = MonotonicNs();
  const DWORD msBefore = timeGetTime();
  ASSERT_TRUE(QueryPerformanceCounter(&before));
  const timespec pause{0, 100000000};
  nanosleep(&pause, nullptr);
  ASSERT_TRUE(QueryPerformanceCounter(&after));
  const long long realSpan = MonotonicNs() - realBefore;
  const DWORD msSpan = timeGetTime() - msBefore;
  const long long counted = after.QuadPart - before.QuadPart;
  // The counter covers at least 20 times the real span it lies inside.
  EXPECT_GE(counted, 20 * 100000000LL);
  EXPECT_LE(counted, 20 * realSpan);
  // timeGetTime is not scaled: it covers at least the 100 ms slept and at most the real span in
  // whole milliseconds, plus 1 for truncation.
  EXPECT_GE(msSpan, 100u);
  EXPECT_LE(static_cast<long long>(msSpan), realSpan / 1000000 + 1);
}

}  // namespace

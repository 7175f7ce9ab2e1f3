// The clocks stepped per presented frame by KORVASH_CLOCK_STEP (20 ms in this test's environment).
#include <gtest/gtest.h>
#include <time.h>

#include "platform/win32/clock.h"

namespace {

long long Counter() {
  LARGE_INTEGER value{};
  EXPECT_TRUE(QueryPerformanceCounter(&value));
  return value.QuadPart;
}

void Sleep50Ms() {
  const timespec pause{0, 50000000};
  nanosleep(&pause, nullptr);
}

TEST(ClockStepTest, MillisecondsFromOneToAThousandAreTakenAndOthersRefused) {
  struct Case {
    const char* value;
    double step;
  };
  const Case cases[] = {{nullptr, 0.0}, {"1", 1.0},    {"20", 20.0},   {"16.667", 16.667}, {"1000", 1000.0},
                        {"0", -1.0},    {"0.5", -1.0}, {"1001", -1.0}, {"-20", -1.0},      {"", -1.0},
                        {"20ms", -1.0}, {" ", -1.0},   {"nan", -1.0},  {"inf", -1.0}};
  for (const Case& c : cases) EXPECT_EQ(platform::ParseClockStep(c.value), c.step) << (c.value ? c.value : "null");
}

TEST(ClockStepTest, TheCounterAndTimeGetTimeMoveOnlyWithPresentedFrames) {
  ASSERT_EQ(platform::ClockStep(), 20.0);
  LARGE_INTEGER frequency{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  ASSERT_EQ(frequency.QuadPart, 1000000000);

  const long long counterBefore = Counter();
  const DWORD msBefore = timeGetTime();
  Sleep50Ms();
  // Real time passed, no frame: only the tick each read adds.
  const long long counterIdle = Counter();
  EXPECT_GT(counterIdle, counterBefore);
  EXPECT_LT(counterIdle - counterBefore, 1000);
  EXPECT_EQ(timeGetTime(), msBefore);

  // Each frame is one step, whatever real time it took.
  struct Frames {
    int count;
    bool sleep;
  };
  long long counter = counterIdle;
  DWORD ms = msBefore;
  for (const Frames& f : {Frames{1, false}, Frames{3, false}, Frames{2, true}}) {
    for (int i = 0; i < f.count; ++i) {
      if (f.sleep) Sleep50Ms();
      platform::AdvanceClockStep();
    }
    const long long next = Counter();
    EXPECT_GE(next - counter, f.count * 20000000LL - 1000) << f.count << " frames";
    EXPECT_LE(next - counter, f.count * 20000000LL + 1000) << f.count << " frames";
    EXPECT_EQ(timeGetTime() - ms, static_cast<DWORD>(f.count * 20)) << f.count << " frames";
    counter = next;
    ms = timeGetTime();
  }
}

TEST(ClockStepTest, EveryReadOfTheCounterIsLaterThanTheOneBefore) {
  // A frame timer started again between two frames must see time pass.
  long long last = Counter();
  for (int i = 0; i < 1000; ++i) {
    const long long next = Counter();
    ASSERT_GT(next, last) << "read " << i;
    last = next;
  }
  // A frame after many reads still lands on its step: the reads' ticks do not add up.
  const DWORD ms = timeGetTime();
  platform::AdvanceClockStep();
  EXPECT_EQ(timeGetTime() - ms, 20u);
  EXPECT_EQ(Counter() % 1000000, 0) << "the counter is back on whole steps";
}

TEST(ClockStepTest, GetTickCountKeepsRealTime) {
  const DWORD before = GetTickCount();
  Sleep50Ms();
  EXPECT_GE(GetTickCount() - before, 50u);
}

}  // namespace

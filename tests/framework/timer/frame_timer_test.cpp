// The frame timer's commands on both clock sources, driven by a fake clock.
#include <vector>

#include <gtest/gtest.h>

#include "framework/frame_timer.h"
#include "platform/win32/clock.h"

namespace {

using Cmd = FrameTimerCommand;

// One source of time for a test: the counter (10 000 ticks per second,
// starting at 5 s) or, without a counter, the millisecond clock (at 7 s).
class FrameTimerTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    clock_.counterPresent = GetParam();
    clock_.frequency = 10000;
    clock_.counter = 50000;
    clock_.milliseconds = 7000;
    platform::SetClockHook(&clock_);
    ResetFrameTimerForTest();
  }
  void TearDown() override {
    platform::SetClockHook(nullptr);
    ResetFrameTimerForTest();
  }
  void Pass(double seconds) {
    clock_.counter += static_cast<LONGLONG>(seconds * 10000 + 0.5);
    clock_.milliseconds += static_cast<DWORD>(seconds * 1000 + 0.5);
  }
  float Now() const {
    return GetParam() ? static_cast<float>(static_cast<double>(clock_.counter) / 10000)
                      : static_cast<float>(clock_.milliseconds * 0.001);
  }

  platform::ClockHook clock_;
};

INSTANTIATE_TEST_SUITE_P(BothSources, FrameTimerTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Counter" : "MillisecondClock"; });

struct Step {
  double pass;  // seconds that pass before the command
  Cmd command;
  float expected;
};

TEST_P(FrameTimerTest, ApplicationTimeCountsFromTheFirstStartAndSkipsStoppedSpans) {
  const std::vector<Step> steps = {
      {0.0, Cmd::Start, 0.0f},         {0.0, Cmd::AppTime, 0.0f},  // 0 at the first Start
      {1.5, Cmd::AppTime, 1.5f},       {0.0, Cmd::Stop, 0.0f},
      {2.0, Cmd::AppTime, 1.5f},                                   // stands still while stopped
      {0.0, Cmd::ElapsedTime, 0.0f},   {1.0, Cmd::Stop, 0.0f},     // a second Stop keeps the first stop time
      {1.0, Cmd::Start, 0.0f},         {0.0, Cmd::AppTime, 1.5f},  // the 4 stopped seconds are not counted
      {0.25, Cmd::ElapsedTime, 0.25f},                             // only the running time since Start
      {0.5, Cmd::ElapsedTime, 0.5f},   {0.0, Cmd::ElapsedTime, 0.0f},
      {0.5, Cmd::AppTime, 2.75f},      {0.0, Cmd::Start, 0.0f},  // Start while running changes nothing
      {0.0, Cmd::AppTime, 2.75f},      {1.0, Cmd::Reset, 0.0f},
      {0.5, Cmd::AppTime, 0.5f},       {0.0, Cmd::ElapsedTime, 0.5f},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    Pass(steps[i].pass);
    EXPECT_NEAR(FrameTimer(steps[i].command), steps[i].expected, 1e-4) << "step " << i;
  }
}

TEST_P(FrameTimerTest, AdvanceMovesAStoppedTimerOnByATenth) {
  FrameTimer(Cmd::Start);
  Pass(1.0);
  FrameTimer(Cmd::Stop);
  EXPECT_EQ(FrameTimer(Cmd::Advance), 0.0f);
  EXPECT_NEAR(FrameTimer(Cmd::AppTime), 1.1f, 1e-6);
  FrameTimer(Cmd::Advance);
  Pass(3.0);
  EXPECT_NEAR(FrameTimer(Cmd::AppTime), 1.2f, 1e-6);
  EXPECT_NEAR(FrameTimer(Cmd::ElapsedTime), 0.2f, 1e-6);
  FrameTimer(Cmd::Start);
  EXPECT_NEAR(FrameTimer(Cmd::AppTime), 1.2f, 1e-6);
}

TEST_P(FrameTimerTest, AbsoluteTimeReadsTheClockEvenWhileStopped) {
  EXPECT_EQ(FrameTimer(Cmd::AbsoluteTime), Now());
  FrameTimer(Cmd::Start);
  FrameTimer(Cmd::Stop);
  Pass(2.0);
  EXPECT_EQ(FrameTimer(Cmd::AbsoluteTime), Now());
  EXPECT_EQ(FrameTimer(Cmd::AppTime), 0.0f);
}

TEST_P(FrameTimerTest, UnknownCommandsGiveMinusOne) {
  for (int value : {7, 8, -1, 1000}) EXPECT_EQ(FrameTimer(static_cast<Cmd>(value)), -1.0f) << value;
  // Nothing changed: the timer is still stopped at program start.
  FrameTimer(Cmd::Start);
  Pass(0.5);
  EXPECT_NEAR(FrameTimer(Cmd::AppTime), 0.5f, 1e-6);
}

// Large clock values keep full precision: tick differences are taken in
// integers and clock seconds are doubles, only the result becomes a float.
TEST(FrameTimerPrecisionTest, CounterSource) {
  platform::ClockHook clock;
  clock.frequency = 1000000000;
  clock.counter = 4000000000000000000;
  platform::SetClockHook(&clock);
  ResetFrameTimerForTest();
  FrameTimer(Cmd::Start);
  clock.counter += 1234;
  EXPECT_EQ(FrameTimer(Cmd::AppTime), static_cast<float>(1234e-9));
  EXPECT_EQ(FrameTimer(Cmd::ElapsedTime), static_cast<float>(1234e-9));
  EXPECT_EQ(FrameTimer(Cmd::AbsoluteTime), 4e9f);
  platform::SetClockHook(nullptr);
  ResetFrameTimerForTest();
}

TEST(FrameTimerPrecisionTest, MillisecondClockSource) {
  platform::ClockHook clock;
  clock.counterPresent = false;
  clock.milliseconds = 0xFFFFFF00u;  // read as unsigned
  platform::SetClockHook(&clock);
  ResetFrameTimerForTest();
  EXPECT_EQ(FrameTimer(Cmd::AbsoluteTime), static_cast<float>(4294967040.0 * 0.001));
  FrameTimer(Cmd::Start);
  clock.milliseconds += 1;
  EXPECT_NEAR(FrameTimer(Cmd::AppTime), 0.001f, 1e-7);
  EXPECT_NEAR(FrameTimer(Cmd::ElapsedTime), 0.001f, 1e-7);
  platform::SetClockHook(nullptr);
  ResetFrameTimerForTest();
}

TEST(FrameTimerRealClockTest, RunsOnTheRealCounter) {
  ResetFrameTimerForTest();
  FrameTimer(Cmd::Start);
  const float a = FrameTimer(Cmd::AppTime);
  const float b = FrameTimer(Cmd::AppTime);
  EXPECT_GE(a, 0.0f);
  EXPECT_GE(b, a);
  ResetFrameTimerForTest();
}

}  // namespace

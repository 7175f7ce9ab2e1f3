// The world's clocks, recoil bands and screen-flash timer walks.
#include "game/world_timers.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "game/screen_flash.h"
#include "tests/game/world/flash_recorder.h"

namespace {

// The cases fit (time - start) / 200 capped at 1: start 50 and time 150 give 100 / 200 = 0.5, time
// 50 gives 0, and time 250 or 900 gives 1.
TEST(SpeedFactor, GrowsOverTwoHundredSecondsOfPlayThenStays) {
  struct Case {
    float start, time, factor;
  } cases[] = {
      {50.0f, 50.0f, 0.0f}, {50.0f, 150.0f, 0.5f}, {50.0f, 250.0f, 1.0f}, {50.0f, 900.0f, 1.0f}, {0.0f, 20.0f, 0.1f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(SpeedFactor(c.time, c.start), c.factor) << c.time;
}

// The ticks fall into four 1000-tick bands that alternate rising and falling; exactly 1000, 2000,
// 3000 and 4000, and everything from 4000 on, give no change.
TEST(RecoilChange, RisesFallsRisesFallsAndStandsStillOnTheBorders) {
  const float elapsed = 0.02f;
  // The size of one change for 0.02 s: 0.022 * 2 * 0.02 * 30 = 0.0264.
  const float step = 0.022f * 2.0f * elapsed * 30.0f;
  struct Case {
    float ticks, sign;
  } cases[] = {
      {0.0f, 1},    {999.0f, 1},  {1000.0f, 0},  {1000.5f, -1}, {1999.0f, -1}, {2000.0f, 0},
      {2500.0f, 1}, {3000.0f, 0}, {3999.0f, -1}, {4000.0f, 0},  {4320.0f, 0},  {9000.0f, 0},
  };
  // A sign of 0 makes the expected change exactly 0, so the border cases check that the recoil
  // stands still rather than moves a little.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(RecoilChange(c.ticks, elapsed), c.sign * step) << c.ticks;
}

// Each drawn rectangle is read back from the flash's vertex buffer.
class FlashWalk : public ::testing::Test {
 protected:
  // Grey levels of the rectangles drawn since the recorder was last cleared, in draw order.
  std::vector<int> DrawnGreys() { return recorded.Greys(); }

  // The recorder owns the flash and the device, so the two members below refer into it and stay
  // valid as long as the fixture does.
  world_test::RecordedFlash recorded;
  ScreenFlash& flash = recorded.flash;
  IDirect3DDevice8* device = recorded.device;
};

// Expected grey of a hit flash at timer t; it peaks at t = 50: 8000000 / 40000 = 200.
int BurstGrey(float t) { return static_cast<int>(8000000.0f / ((t - 50.0f) * (t - 50.0f) + 40000.0f)); }
// Expected glare grey at its drawn value t: t = 0 gives 11520000 / 57600 = 200, and it falls as t
// grows.
int GlareGrey(float t) { return static_cast<int>(11520000.0f / (t * t + 57600.0f)); }
// Expected fade grey: 255 at t = 0 and 0 at t = 400; t = 250 gives 255 - 159 = 96.
int FadeGrey(float t) { return 255 - static_cast<int>(255.0f * t / 400.0f); }

TEST_F(FlashWalk, HitFlashesGrowDrawAndEndAtSixThousandWithoutSkippingTheNext) {
  std::vector<float> timers = {5990.0f, 100.0f, 0.0f};
  // 0.01 s adds 20 to each timer: 5990 becomes 6010 (past 6000), 100 becomes 120 and 0 becomes 20.
  AgeHitFlashes(timers, false, 0.01f, &flash, device);
  // The first ends after it has been drawn; the one that moves into its place is still aged and drawn.
  ASSERT_EQ(timers.size(), 2u);
  EXPECT_FLOAT_EQ(timers[0], 120.0f);
  EXPECT_FLOAT_EQ(timers[1], 20.0f);
  EXPECT_EQ(DrawnGreys(), (std::vector<int>{BurstGrey(6010.0f), BurstGrey(120.0f), BurstGrey(20.0f)}));
}

// With the game stopped, every running hit flash is removed whatever its timer, and nothing is
// drawn.
TEST_F(FlashWalk, HitFlashesStillRunningWhenTheGameStopsAreDroppedUndrawn) {
  std::vector<float> timers = {100.0f, 2500.0f};
  AgeHitFlashes(timers, true, 0.01f, &flash, device);
  EXPECT_TRUE(timers.empty());
  EXPECT_TRUE(DrawnGreys().empty());
}

TEST_F(FlashWalk, GlareGrowsAndIsDrawnAtOneAndAHalfTimesItsTimer) {
  std::vector<float> timers = {100.0f};
  // 0.5 s adds 190 (380 per second), so 100 becomes 290 and the draw uses 1.5 * 290 = 435; the
  // return is 0 while the glare still runs.
  EXPECT_EQ(AgeGlare(timers, 0.5f, &flash, device), 0);
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_FLOAT_EQ(timers[0], 290.0f);
  EXPECT_EQ(DrawnGreys(), (std::vector<int>{GlareGrey(435.0f)}));
}

// At 380 per second: 790 + 38 = 828 passes 800, and 420 + 380 lands on exactly 800; each case must
// return 1 and empty the list.
TEST_F(FlashWalk, GlareEndsWhenItPassesOrLandsExactlyOnEightHundred) {
  struct Case {
    float timer, elapsed;
  } cases[] = {
      {790.0f, 0.1f},   // passes 800
      {420.0f, 1.0f},   // lands exactly on 800
      {800.0f, 0.02f},  // already on 800: no growth, but it ends
  };
  for (const Case& c : cases) {
    // Clearing between cases makes the count below belong to this case alone.
    recorded.Clear();
    std::vector<float> timers = {c.timer};
    EXPECT_EQ(AgeGlare(timers, c.elapsed, &flash, device), 1) << c.timer;
    EXPECT_TRUE(timers.empty()) << c.timer;
    // The last glare frame is still drawn.
    EXPECT_EQ(DrawnGreys().size(), 1u) << c.timer;
  }
}

TEST_F(FlashWalk, FadeShrinksAndTheFirstTimerBelowZeroEndsTheWalk) {
  std::vector<float> timers = {400.0f};
  // The fade loses 150 per second: 400 - 150 = 250, drawn with grey 96.
  AgeFade(timers, 1.0f, &flash, device);
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_FLOAT_EQ(timers[0], 250.0f);
  EXPECT_EQ(DrawnGreys(), (std::vector<int>{FadeGrey(250.0f)}));

  recorded.Clear();
  timers = {10.0f, 300.0f};
  // 10 - 0.1 * 150 = -5 falls below zero, so the walk stops at the first timer.
  AgeFade(timers, 0.1f, &flash, device);
  // The second timer is neither aged nor drawn in the frame the first one ends.
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_FLOAT_EQ(timers[0], 300.0f);
  EXPECT_TRUE(DrawnGreys().empty());
}

TEST(FlashWalkWithoutFlash, TimersRunWhenThereIsNoFlashToDrawWith) {
  std::vector<float> hits = {5999.0f};
  AgeHitFlashes(hits, false, 0.01f, nullptr, nullptr);
  EXPECT_TRUE(hits.empty());
  std::vector<float> glare = {799.0f};
  EXPECT_EQ(AgeGlare(glare, 0.01f, nullptr, nullptr), 1);
}

}  // namespace

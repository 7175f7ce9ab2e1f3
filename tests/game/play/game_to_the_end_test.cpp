// A whole game played to its end with real input on the game's stepped clock: the counter runs down to 0, the
// game-over glare and the top-scores table come, a name is typed, the next game starts as the first did, and the
// scores file keeps the name with the score.
#include <gtest/gtest.h>

#include "tests/game/play/game_player.h"
#include "tests/game/play/top_scores_row.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace game_play {
namespace {

using Clock = std::chrono::steady_clock;

// The counter starts at 100 and falls by one per pip that reaches the gun: several minutes of game time, which a
// loaded machine may take hours to draw. So the ride is watched by its progress in new screens: the screen is
// looked at ten times a second or less often, and a look that differs from the one before is a new screen, which
// shows at least one new frame (every frame of the ride differs) however many the game drew between the looks.
// The counter falls within two minutes of game time of its last fall, and the glare and the fade after it take
// less; a ride seen this many new screens on without either (so at least as many frames: over four minutes of
// game time) has stopped.
constexpr int kNewScreensWithoutProgress = 15000;

// The fade from black after the glare lasts 160 frames; the name is typed once it is over.
constexpr int kFadeFrames = 160;

// The part of the top-scores page where the name of the entry on `row` is drawn: its text starts at x = -0.55 of
// the viewport (-1 to 1 across and down) at y = row * 0.04 * 2.4 - 0.593 (summed in single precision as the page
// does) and is 0.04 of the viewport's height high; the part reaches to x = 0.3, short of the score.
struct NameBand {
  int left, top, right, bottom;
  NameBand(const Image& s, int row) {
    const float y = static_cast<float>(row) * 0.04f * 2.4f - 0.593f;
    left = static_cast<int>((-0.55f + 1.0f) * s.width / 2) - 2;
    right = static_cast<int>((0.3f + 1.0f) * s.width / 2);
    top = static_cast<int>((y + 1.0f) * s.height / 2) - 2;
    bottom = static_cast<int>((y + 1.0f) * s.height / 2 + 0.04f * s.height) + 2;
  }
  int LineHeight() const { return bottom - top - 4; }
  // The rightmost column of the band in which the two screens differ clearly; -1 where none does.
  int RightmostChange(const Image& a, const Image& b) const {
    if (a.width != b.width || a.height != b.height) return right;
    for (int x = std::min(right, a.width - 1); x >= std::max(left, 0); --x)
      for (int y = std::max(top, 0); y <= bottom && y < a.height; ++y)
        for (int c = 0; c < 3; ++c)
          if (std::abs(a.At(x, y)[c] - b.At(x, y)[c]) > 16) return x;
    return -1;
  }
};

// The share of the screen, in percent, that is bright in one of two screens and not in the other: the sky and the
// light beyond the tunnel's mouth, which show where the view looks whatever colour the fog has at the moment.
double BrightPartsDiffer(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height || a.width == 0) return 100.0;
  auto bright = [](const uint8_t* p) { return 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2] > 150.0; };
  long differ = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) differ += bright(a.At(x, y)) != bright(b.At(x, y)) ? 1 : 0;
  return 100.0 * static_cast<double>(differ) / (static_cast<double>(a.width) * a.height);
}

// Whether two screens are the same above the row `bottom`.
bool SameAbove(const Image& a, const Image& b, int bottom) {
  if (a.width != b.width || a.height != b.height) return false;
  const size_t bytes = static_cast<size_t>(std::min(bottom, a.height)) * a.width * 3;
  return std::equal(a.rgb.begin(), a.rgb.begin() + bytes, b.rgb.begin());
}

TEST_F(GamePlayer, AWholeGameToItsEnd) {
  const std::string scoresBefore = ReadFile(folder_ + "/score.top");
  // The frames come as fast as the machine draws them: the game time they show is the same.
  Start(KORVASH_END_PROGRAM, {"ASAN_OPTIONS=detect_leaks=0", "PLATFORM_FRAME_LIMIT=off", kClockStep});
  ASSERT_NE(window_, 0u);
  Image screen;
  ASSERT_TRUE(WaitFor([&](const Image& s) { return s.width == 640 && MenuShown(s); }, &screen)) << game_->Output();
  ClickAt(320, 90);
  ASSERT_TRUE(WaitFor([&](const Image& s) { return Counter(s) > 0 && Score(s) == 0; }, &screen)) << game_->Output();
  EXPECT_EQ(Counter(screen), 100);
  const Image firstGameStart = screen;
  Keep(screen, "end_00_the_ride_starts");
  Image scored;
  ASSERT_TRUE(FireUntilAHit(&scored)) << "no target hit";
  Keep(scored, "end_01_a_target_hit");

  // The ride goes on without the player until the counter reaches 0: the HUD shows the counter falling, the
  // glare darkens the whole screen, and the top-scores table comes with its header (1200 x 64 reference pixels
  // scaled by width / 1280 across and height / 1024 down, centred, 144 reference rows from the top) and no HUD.
  // The header is a dark plate: a frame of the glare, dark all over and with the HUD too dark to read, looks
  // like it there, so a dark frame is never taken for the table.
  const Picture header = Load("top_scores_up.tga");
  auto tableShown = [&](const Image& s) {
    const float sx = s.width / 1280.0f, sy = s.height / 1024.0f;
    return Brightness(s) >= 40.0 && Counter(s) < 0 && Score(s) < 0 &&
           Difference(s, static_cast<int>(s.width / 2 - 600 * sx), static_cast<int>(144 * sy),
                      static_cast<int>(1200 * sx), static_cast<int>(64 * sy), header) < 25;
  };
  int lowestCounter = 100, score = -1;
  bool glareSeen = false;
  const auto rideStart = Clock::now();
  bool tableSeen = false;
  // New screens seen since the counter last fell (or the glare came), the most of them, and when a new screen was
  // last seen: a game that shows none for the patience has stopped.
  int newScreensWithoutProgress = 0, longestWithoutProgress = 0;
  Image previous;
  auto lastNewScreen = Clock::now();
  while (!tableSeen && game_->Running() && newScreensWithoutProgress < kNewScreensWithoutProgress &&
         Clock::now() - lastNewScreen < kPatience) {
    screen = Screen();
    if (screen.width != previous.width || screen.rgb != previous.rgb) {
      ++newScreensWithoutProgress;
      lastNewScreen = Clock::now();
    }
    previous = screen;
    const int counter = Counter(screen), shown = Score(screen);
    if (counter >= 0 && shown >= 0 && counter < lowestCounter) {
      lowestCounter = counter;
      newScreensWithoutProgress = 0;
      if (counter % 25 == 0) Keep(screen, "end_02_counter_" + std::to_string(counter));
    }
    if (counter > 0 && shown >= 0) {
      score = shown;
    } else if (lowestCounter < 100 && Brightness(screen) < 40.0) {
      // A ride frame is far brighter: this is the glare past its flash, or the fade after it.
      if (!glareSeen) {
        Keep(screen, "end_03_glare");
        newScreensWithoutProgress = 0;
      }
      glareSeen = true;
    }
    longestWithoutProgress = std::max(longestWithoutProgress, newScreensWithoutProgress);
    tableSeen = tableShown(screen);
    // A look ten times a second is plenty for a ride of minutes, and leaves the machine to the game (each look
    // copies the whole window).
    if (!tableSeen) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::printf("the ride to the end took %.0f s; the most new screens seen between two falls of the counter: %d\n",
              std::chrono::duration<double>(Clock::now() - rideStart).count(), longestWithoutProgress);
  ASSERT_TRUE(tableSeen) << "the table did not come; the counter's lowest reading " << lowestCounter << ", "
                         << newScreensWithoutProgress
                         << " new screens (each one frame or more) seen since it last fell\n"
                         << game_->Output();
  Keep(screen, "end_04_name_entry");
  EXPECT_TRUE(glareSeen);
  EXPECT_LE(lowestCounter, 10) << "the counter was not seen running down";
  EXPECT_GT(score, 0);

  // Typed as a player types, one key at a time, and seen in the new entry's row: each letter takes the place of
  // the "_" and moves it on, so the name's text reaches further right with every key. The mouse rests in turn at
  // two places beside the table, where the page draws its cursor: a look that shows it moved comes from a frame
  // drawn after the key was taken.
  const int row = RowOf(score, scoresBefore);
  ASSERT_LT(row, 15) << "the score " << score << " does not enter the table\n" << scoresBefore;
  const NameBand band(screen, row);
  const int rest[2][2] = {{screen.width / 20, screen.height * 9 / 10}, {screen.width / 10, screen.height * 9 / 10}};
  int at = 0;
  ASSERT_TRUE(PointAt(rest[at][0], rest[at][1], &screen));
  // The fade brightens the whole page every frame: it is over once two frames, each drawn after the look before,
  // show the page above the cursor unchanged.
  int unchanged = 0;
  for (int frame = 0; frame <= kFadeFrames + 2 && unchanged < 2; ++frame) {
    const Image look = screen;
    at = 1 - at;
    ASSERT_TRUE(PointAt(rest[at][0], rest[at][1], &screen));
    unchanged = SameAbove(look, screen, rest[at][1]) ? unchanged + 1 : 0;
  }
  ASSERT_EQ(unchanged, 2) << "the page did not come to rest";
  int end = band.left;  // where the name's text ends: only the "_" is drawn, at the start
  for (const char* letter : {"T", "E", "S", "T", "E", "R"}) {
    const Image before = screen;
    Key(letter);
    at = 1 - at;
    ASSERT_TRUE(PointAt(rest[at][0], rest[at][1], &screen));
    const int reached = band.RightmostChange(before, screen);
    EXPECT_GT(reached, end + band.LineHeight() / 4) << "the name's row does not show the " << letter << " typed";
    end = std::max(end, reached);
  }
  Keep(screen, "end_05_name_typed");
  Key("Return");
  at = 1 - at;
  ASSERT_TRUE(PointAt(rest[at][0], rest[at][1], &screen));
  EXPECT_TRUE(tableShown(screen));
  Keep(screen, "end_06_top_scores");

  // Back to the main menu, and the next game. Its first screen, drawn some frames into the ride (the first throw
  // comes seconds later), shows what the first game's showed: the gun straight ahead, not turned where the last
  // game or the menu left the pointer (turned, 15 % of the screen is bright in one and not in the other; a few
  // frames of the ride apart, 1 to 5 %), and the counter at 100, no projectile of the lost game having flown on
  // into this one.
  Key("Escape");
  ASSERT_TRUE(WaitFor([&](const Image& s) { return MenuShown(s); }, &screen)) << game_->Output();
  ClickAt(320, 90);
  ASSERT_TRUE(WaitFor([&](const Image& s) { return Counter(s) > 0 && Score(s) == 0; }, &screen)) << game_->Output();
  Keep(screen, "end_07_the_next_game_starts");
  EXPECT_EQ(Counter(screen), 100);
  const double differ = BrightPartsDiffer(firstGameStart, screen);
  std::printf("the next game's first screen and the first game's: %.1f %% bright in one only\n", differ);
  EXPECT_LT(differ, 8.0) << "the next game does not start with the first game's view";
  Key("alt+x");
  EXPECT_EQ(game_->WaitForExit(), 0) << game_->Output();
  const std::string scores = ReadFile(folder_ + "/score.top");
  EXPECT_NE(scores.find(std::to_string(score) + " TESTER\r\n"), std::string::npos) << scores;
}

}  // namespace
}  // namespace game_play

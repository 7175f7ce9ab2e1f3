// Korvash played as a player plays it: the program in a real window under X, real input from xdotool, a fresh copy
// of the data folder, sound written by SDL's disk driver, the game's clock stepped per frame; screenshots of every
// stage under build/game_play/.
#include <gtest/gtest.h>

#include "tests/game/play/game_player.h"

#include <cstdio>
#include <string>
#include <vector>

#include "tests/game/play/audio_match.h"

namespace game_play {
namespace {

class GamePlayTest : public GamePlayer {
 protected:
  // The size the window manager is given for the window's icon, "" without one.
  std::string IconSize() {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom icon = XInternAtom(display_, "_NET_WM_ICON", False);
    std::string size;
    if (XGetWindowProperty(display_, window_, icon, 0, 2, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 32 && count == 2) {
      const long* values = reinterpret_cast<const long*>(data);
      size = std::to_string(values[0]) + "x" + std::to_string(values[1]);
    }
    if (data != nullptr) XFree(data);
    return size;
  }
  long AudioFrames() { return FileSize(root_ + "/audio.raw") / 8; }
};

TEST_F(GamePlayTest, AGameAsAPlayerPlaysIt) {
  const std::string scoresBefore = ReadFile(folder_ + "/score.top");
  // The frames come at most as fast as the display shows them, so that the slides stay long enough to be seen.
  Start(KORVASH_PROGRAM, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + root_ + "/audio.raw",
                          "ASAN_OPTIONS=detect_leaks=0", kClockStep});
  ASSERT_NE(window_, 0u);

  // ---- The loading picture and the five intro slides ----
  std::vector<Picture> startPictures = {Load("loading.tga")};
  for (int i = 0; i < 5; ++i) startPictures.push_back(Load("load_" + std::to_string(i) + ".tga"));
  std::vector<int> seen;  // start pictures in the order they showed, each once
  long audioAtMenu = 0;
  Image screen;
  ASSERT_TRUE(WaitFor(
      [&](const Image& s) {
        if (s.width == 640 && MenuShown(s)) {
          audioAtMenu = AudioFrames();
          return true;
        }
        for (int i = 0; i < 6; ++i) {
          // The pictures cover the 640 x 499 client exactly.
          if (s.width == 640 && Difference(s, 0, 0, 640, 499, startPictures[i]) < 12 &&
              (seen.empty() || seen.back() != i)) {
            seen.push_back(i);
            Keep(s, i == 0 ? "01_loading" : "02_slide_" + std::to_string(i - 1));
          }
        }
        return false;
      },
      &screen))
      << game_->Output();
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5})) << "loading picture (0) and slides (1 to 5) in this order";
  Keep(screen, "03_main_menu");
  // The window's icon is the program's own picture.
  EXPECT_EQ(IconSize(), "48x48");

  // ---- Options: music and crosshair off and on again, saved at once ----
  // The page is known by its music row (row 4, on): 201 x 39 at (w/2 - 201s/2, 520s).
  const Picture musicOn = Load("music_on#.tga");
  ClickAt(320, 220);
  ASSERT_TRUE(WaitFor([&](const Image& s) { return Shows(s, musicOn, 640 - 201 / 2.0f, 520, 201, 39) < 30; }, &screen));
  Keep(screen, "04_options");
  const std::string original = Settings();
  ASSERT_NE(original.find("music=1\r\n"), std::string::npos);
  ASSERT_NE(original.find("crosshair=1\r\n"), std::string::npos);
  ClickAt(320, 268);  // row 4: music
  EXPECT_TRUE(WaitForSetting("music=0"));
  ClickAt(320, 348);  // row 6: crosshair
  EXPECT_TRUE(WaitForSetting("crosshair=0"));
  Keep(Screen(), "05_options_music_and_crosshair_off");
  ClickAt(320, 268);
  EXPECT_TRUE(WaitForSetting("music=1"));
  ClickAt(320, 348);
  EXPECT_TRUE(WaitForSetting("crosshair=1"));
  MoveTo(600, 20);
  Key("Escape");
  ASSERT_TRUE(WaitFor([&](const Image& s) { return MenuShown(s); }, &screen));

  // ---- Start game ----
  ClickAt(320, 90);
  // The HUD shows the counter (100 at the start, less once a pip has reached the gun) and a score of 0.
  ASSERT_TRUE(WaitFor([&](const Image& s) { return Counter(s) > 0 && Score(s) == 0; }, &screen)) << game_->Output();
  Keep(screen, "06_ride");

  // ---- The mouse turns the view ----
  ASSERT_TRUE(WaitForFrames(10));
  const Image before = Screen();
  Xdotool("mousemove_relative --sync -- -150 -60");
  Image turned;
  EXPECT_TRUE(WaitFor([&](const Image& s) { return Difference(before, s) > 10.0; }, &turned));
  Keep(turned, "07_turned_left_and_up");
  // Back towards the train, where the targets come up, before firing.
  Xdotool("mousemove_relative --sync -- 150 60");
  ASSERT_TRUE(WaitForFrames(10));

  // ---- Bursts are heard and hit targets ----
  const long audioAtFire = AudioFrames();
  Image scored;
  EXPECT_TRUE(FireUntilAHit(&scored)) << "no target hit";
  const long audioAfterFire = AudioFrames();
  Keep(scored, "08_firing_score_rises");

  // ---- Escape and the right button pause and resume ----
  auto paused = [&](const Image& s) { return PauseShown(s); };
  auto riding = [&](const Image& s) { return !PauseShown(s) && Counter(s) > 0; };
  Key("Escape");
  ASSERT_TRUE(WaitFor(paused, &screen));
  Keep(screen, "09_paused_by_escape");
  Key("Escape");
  EXPECT_TRUE(WaitFor(riding, &screen));
  Xdotool("click 3");
  EXPECT_TRUE(WaitFor(paused, &screen));
  Keep(screen, "10_paused_by_right_button");
  Xdotool("click 3");
  EXPECT_TRUE(WaitFor(riding, &screen));

  // ---- F5: fullscreen and back, the game goes on ----
  // Fullscreen draws the whole screen's size: the window's HUD of 640 pixels
  // across is gone. (Without a window manager the X window keeps its size and
  // shows a part of the fullscreen picture.)
  Key("F5");
  int smallHudGone = 0;
  EXPECT_TRUE(WaitFor(
      [&](const Image& s) {
        smallHudGone = (s.width == 1280 || Counter(s) < 0) ? smallHudGone + 1 : 0;
        return smallHudGone >= 3;
      },
      &screen));
  Keep(screen, "11_fullscreen");
  // The fullscreen option follows F5, as a click on it would, and is kept.
  EXPECT_TRUE(WaitForSetting("Fullscreen=1"));
  Key("F5");
  EXPECT_TRUE(WaitFor([&](const Image& s) { return s.width == 640 && s.height == 499 && Counter(s) > 0; }, &screen));
  Keep(screen, "12_window_again");
  EXPECT_TRUE(WaitForSetting("Fullscreen=0"));
  EXPECT_GT(Score(screen), 0);

  // ---- Back to the menu: the abandoned game's score is not entered ----
  Key("Escape");
  ASSERT_TRUE(WaitFor(paused, &screen));
  ClickAt(560, 460);
  ASSERT_TRUE(WaitFor([&](const Image& s) { return MenuShown(s); }, &screen));
  Keep(screen, "13_back_in_the_main_menu");
  Key("alt+x");
  EXPECT_EQ(game_->WaitForExit(), 0) << game_->Output();

  // ---- What the game left behind ----
  const std::string settings = Settings();
  EXPECT_NE(settings.find("music=1\r\n"), std::string::npos);
  EXPECT_NE(settings.find("crosshair=1\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile(folder_ + "/score.top"), scoresBefore);  // saved at the exit, unchanged

  // ---- What was heard: the music from the menu on, the gun's shots while firing ----
  const std::vector<float> output = ReadDiskAudio(root_ + "/audio.raw");
  ASSERT_FALSE(output.empty());
  const std::vector<float> shot = ArchiveSample(folder_, "shotpulemet");
  const std::vector<float> music = MusicStart(folder_ + "/music.ogg", 1.0);
  ASSERT_FALSE(shot.empty());
  ASSERT_FALSE(music.empty());
  const size_t second = kOutputRate;
  const double shotMatch =
      BestMatch(output, shot, 2048, static_cast<size_t>(audioAtFire), static_cast<size_t>(audioAfterFire) + second);
  const size_t menuFrom =
      audioAtMenu > 3 * static_cast<long>(second) ? static_cast<size_t>(audioAtMenu) - 3 * second : 0;
  const double musicMatch = BestMatch(output, music, 8192, menuFrom, static_cast<size_t>(audioAtMenu) + 5 * second);
  std::printf("sound: shot match %.2f, music match %.2f\n", shotMatch, musicMatch);
  EXPECT_GT(shotMatch, 0.6);
  EXPECT_GT(musicMatch, 0.6);
}

}  // namespace
}  // namespace game_play

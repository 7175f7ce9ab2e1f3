// A player at the game: the program started on a copy of the data folder, its window's pixels and real X input.
#pragma once

#include <gtest/gtest.h>
// After gtest: Xlib defines macros (None, Bool) that clash with its names.
#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/play/screen.h"
#include "tests/support/temp_folder.h"

namespace game_play {

// The last safety net of every wait, in real time. What the game is waited for comes within a few of its frames
// (the slides within some hundreds), and the long waits are bounded by the frames the game draws; this only ends
// a wait on a game that has stopped drawing. It lies far above what a machine with two busy cores and the
// sanitizers needs (a few seconds a frame at worst); CTest's timeout is the outer bound.
constexpr std::chrono::minutes kPatience{15};

// The firing gives up after this many sweeps across the train, each of nine steps of at least ten frames after
// nine moves of at least three: over 70 s of game time in all, however long the machine takes to draw them (a
// target falls within the first two sweeps).
constexpr int kFiringSweeps = 40;

// The aim turns 0.088 degrees a pixel across and 0.066 down, to 30 degrees either side. Six moves of 120 pixels up
// and left reach both limits (341 and 455 pixels from straight ahead) even when the game misses one of them, or
// takes the first as the start of a new game's aim.
constexpr int kLimitMoves = 6;
constexpr int kLimitMove = 120;
// From there: level again is 3 moves of 151 pixels down (pitch 0.1 degrees); the sweep starts 181 pixels right of
// the left limit (14 degrees left) and takes 9 steps of 40 pixels (to 14 degrees right).
constexpr int kLevelMoves = 3;
constexpr int kLevelY = 151;
constexpr int kSweepStartX = 181;
constexpr int kSweepSteps = 9;
constexpr int kSweepStep = 40;

// A setting is written in the frame that takes the click or key asking for it. A wait for one gives up once the
// screen has been seen to change this many times without it: at least as many frames, 5 s of game time.
constexpr int kSettingScreens = 300;

// The stepped clock every game is started on: each frame is 1/60 s of game time, whatever real time it takes.
inline constexpr const char* kClockStep = "KORVASH_CLOCK_STEP=16.667";

std::string ReadFile(const std::string& path);
long FileSize(const std::string& path);

// The game, started in its data folder with its output in a file.
class GameProcess {
 public:
  // The given variables replace any of the same name. program: the game's program file.
  GameProcess(const std::string& program, const std::string& folder, const std::vector<std::string>& extraEnvironment);
  ~GameProcess();
  bool started() const { return pid_ > 0; }
  std::string Output() const { return ReadFile(outputPath_); }
  bool Running();
  // The exit code; -1 when the program has not ended within the patience.
  int WaitForExit();

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  int exitCode_ = -1;
  std::string outputPath_;
};

// A fresh copy of the data folder, the X display and what the player sees, does and finds in the files.
class GamePlayer : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the program (KORVASH_GAME names another one) and finds its window.
  void Start(const std::string& program, const std::vector<std::string>& environment);
  // Starts exactly this program and finds its window.
  void Launch(const std::string& program, const std::vector<std::string>& environment);

  Picture Load(const std::string& name);
  Image Screen() { return Capture(display_, window_); }
  void Keep(const Image& image, const std::string& stage) { SavePng(image, shots_ + "/" + stage + ".png"); }

  // The 2-D layout is authored for 1280 pixels across.
  static float Scale(const Image& s) { return static_cast<float>(s.width) / 1280.0f; }
  // A picture drawn at (x, y) with the size (w, h) in reference pixels of a 1280-wide screen.
  static double Shows(const Image& s, const Picture& p, float x, float y, float w, float h);
  // The mean of the screen's channels, 0 to 255.
  static double Brightness(const Image& s);

  // The HUD's counter and score; -1 where they do not show.
  int Counter(const Image& s);
  int Score(const Image& s);
  bool MenuShown(const Image& s);
  bool PauseShown(const Image& s);

  // Polls the screen until the check passes; the last screen is left in *last. Gives up once the game has ended.
  // A screen that never passes is kept as "failed_<n>.png" for a look.
  bool WaitFor(const std::function<bool(const Image&)>& check, Image* last);
  // Waits until the screen has changed `frames` times: the game has drawn at least that many new pictures
  // (during a ride every frame differs).
  bool WaitForFrames(int frames);

  void Xdotool(const std::string& arguments);
  void MoveTo(int x, int y);
  // Moves onto the point and waits until a menu draws its cursor there. When the mouse was elsewhere, the game has
  // then drawn a frame since the call and taken every input given before it. The screen is left in *shown.
  bool PointAt(int x, int y, Image* shown);
  // Points at the point, then clicks.
  void ClickAt(int x, int y);
  void Key(const std::string& keys);
  std::string Settings() { return ReadFile(folder_ + "/korvash.ini"); }
  // Waits until the settings file has the line. Fails, with the file and the game's output, as soon as the game
  // has ended, or once it has drawn kSettingScreens new screens without the line (a page that stands still draws
  // none: there only the game's end or the patience ends the wait).
  ::testing::AssertionResult WaitForSetting(const std::string& line);

  // Holds the left button and sweeps across the train, each sweep from the aim's limits, until the score rises,
  // for at most kFiringSweeps sweeps; the screen that shows it.
  bool FireUntilAHit(Image* scored);

  Display* display_ = nullptr;
  Window window_ = 0;
  std::unique_ptr<test_support::TempFolder> scratch_;
  std::string root_, folder_, shots_, textures_;
  std::vector<Picture> digits_;
  Picture startIdle_, startHover_, pausePicture_, cursor_;
  std::unique_ptr<GameProcess> game_;
  int failures_ = 0;

 private:
  // How a watch of the screen ended.
  enum class WatchEnd { kPassed, kScreens, kGameEnded, kPatience };
  static constexpr int kAnyScreens = 1 << 30;
  // Polls the screen until the check passes, the screen has been seen to change `screens` times (the game has
  // drawn at least that many new pictures), the game has ended or the patience has run out; the last screen is
  // left in *last. What every wait on the game is made of.
  WatchEnd Watch(const std::function<bool(const Image&)>& check, int screens, Image* last);
};

}  // namespace game_play

// Korvash played as a player plays it: the program in a real window under X, real input from xdotool, a fresh copy
// of the data folder, sound written by SDL's disk driver; screenshots of every stage under build/game_play/.
#include <gtest/gtest.h>
// After gtest: Xlib defines macros (None, Bool) that clash with its names.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/play/audio_match.h"
#include "tests/game/play/screen.h"
#include "tests/support/data_folder.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using game_play::Image;
using game_play::Picture;

constexpr auto kPatience = 240s;  // loading the world under the sanitizers on a busy machine is slow

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

long FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// The game, started in its data folder with its output in a file.
class GameProcess {
 public:
  GameProcess(const std::string& folder, const std::vector<std::string>& extraEnvironment) {
    // The given variables replace any of the same name.
    std::vector<std::string> environment = extraEnvironment;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      bool replaced = false;
      for (const std::string& x : extraEnvironment)
        if (entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) replaced = true;
      if (!replaced) environment.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    outputPath_ = folder + "/../game_output.txt";
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(outputPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
      }
      if (chdir(folder.c_str()) != 0) _exit(126);
      // KORVASH_GAME may name another build of the program (the Release one for a whole game to the end).
      const char* program = std::getenv("KORVASH_GAME") != nullptr ? std::getenv("KORVASH_GAME") : KORVASH_PROGRAM;
      char* argv[] = {const_cast<char*>(program), nullptr};
      execve(program, argv, envp.data());
      _exit(127);
    }
  }
  ~GameProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }
  std::string Output() const { return ReadFile(outputPath_); }
  bool Running() {
    if (exited_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return false;
    }
    return true;
  }
  int WaitForExit() {
    const auto deadline = Clock::now() + kPatience;
    while (Running() && Clock::now() < deadline) std::this_thread::sleep_for(100ms);
    return exited_ ? exitCode_ : -1;
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  int exitCode_ = -1;
  std::string outputPath_;
};

class GamePlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string& data = test_support::DataFolder();
    if (data.empty() || FileSize(data + "/rus") == 0) GTEST_SKIP() << test_support::kNoDataMessage;
    scratch_ = std::make_unique<test_support::TempFolder>("korvash_play");
    root_ = scratch_->str();
    folder_ = root_ + "/data";
    ASSERT_EQ(std::system(("cp -r '" + std::string(data) + "' '" + folder_ + "'").c_str()), 0);
    shots_ = std::string(KORVASH_SCREENSHOTS);
    std::system(("mkdir -p '" + shots_ + "'").c_str());
    for (int attempt = 0; attempt < 100 && display_ == nullptr; ++attempt) {
      display_ = XOpenDisplay(nullptr);
      if (display_ == nullptr) std::this_thread::sleep_for(100ms);
    }
    ASSERT_NE(display_, nullptr) << "no X display";
    textures_ = folder_ + "/Textures/";
    for (int d = 0; d < 10; ++d) digits_.push_back(Load(std::to_string(d) + ".tga"));
  }
  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
    scratch_.reset();
  }

  Picture Load(const std::string& name) {
    Picture p = game_play::LoadPicture(textures_ + name);
    EXPECT_GT(p.width, 0) << name;
    return p;
  }

  Image Screen() { return game_play::Capture(display_, window_); }
  void Keep(const Image& image, const std::string& stage) { game_play::SavePng(image, shots_ + "/" + stage + ".png"); }

  // The 2-D layout is authored for 1280 pixels across.
  static float Scale(const Image& s) { return static_cast<float>(s.width) / 1280.0f; }

  // A picture drawn at (x, y) with the size (w, h) in reference pixels of a 1280-wide screen.
  static double Shows(const Image& s, const Picture& p, float x, float y, float w, float h) {
    const float k = Scale(s);
    return game_play::Difference(s, static_cast<int>(x * k), static_cast<int>(y * k), static_cast<int>(w * k),
                                 static_cast<int>(h * k), p);
  }

  int Counter(const Image& s) {
    const float k = Scale(s), w = 42 * k, h = 61 * k;
    return game_play::ReadNumber(s, digits_, w, h, 56 * k - h / 2, [&](int n) { return 279 * k - n * w / 2; });
  }
  int Score(const Image& s) {
    const float k = Scale(s), w = 42 * k, h = 61 * k;
    return game_play::ReadNumber(s, digits_, w, h, 56 * k - h / 2,
                                 [&](int n) { return (s.width - 298 * k) - (n - 1) * w / 2; });
  }

  // Polls the screen until the check passes; the last screen is left in *last.
  // A screen that never passes is kept as "failed_<n>.png" for a look.
  bool WaitFor(const std::function<bool(const Image&)>& check, std::chrono::seconds patience, Image* last) {
    const auto deadline = Clock::now() + patience;
    do {
      *last = Screen();
      if (last->width > 0 && check(*last)) return true;
      std::this_thread::sleep_for(50ms);
    } while (Clock::now() < deadline && game_->Running());
    Keep(*last, "failed_" + std::to_string(++failures_));
    return false;
  }

  void Xdotool(const std::string& arguments) { RunCommand("xdotool " + arguments + " 2>/dev/null"); }
  void MoveTo(int x, int y) {
    Xdotool("mousemove --sync --window " + std::to_string(window_) + " " + std::to_string(x) + " " + std::to_string(y));
  }
  // Moves onto the point, lets a frame or two see the cursor there, then clicks.
  void ClickAt(int x, int y) {
    MoveTo(x, y);
    std::this_thread::sleep_for(1500ms);
    Xdotool("click 1");
  }
  void Key(const std::string& keys) {
    Xdotool("windowfocus --sync " + std::to_string(window_));
    Xdotool("key --clearmodifiers " + keys);
  }
  std::string Settings() { return ReadFile(folder_ + "/korvash.ini"); }
  bool WaitForSetting(const std::string& line) {
    const auto deadline = Clock::now() + 60s;
    while (Clock::now() < deadline) {
      if (Settings().find(line + "\r\n") != std::string::npos) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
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

  Display* display_ = nullptr;
  Window window_ = 0;
  std::unique_ptr<test_support::TempFolder> scratch_;
  std::string root_, folder_, shots_, textures_;
  std::vector<Picture> digits_;
  std::unique_ptr<GameProcess> game_;
  int failures_ = 0;
};

TEST_F(GamePlayTest, AWholeGameAsAPlayerPlaysIt) {
  const std::string scoresBefore = ReadFile(folder_ + "/score.top");
  std::vector<std::string> environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + root_ + "/audio.raw",
                                          "ASAN_OPTIONS=detect_leaks=0"};
  game_ = std::make_unique<GameProcess>(folder_, environment);
  ASSERT_TRUE(game_->started());

  // ---- The loading picture and the five intro slides ----
  const std::string id = RunCommand("timeout 120 xdotool search --sync --name '^Korvash$' | head -n 1");
  window_ = static_cast<Window>(std::strtoul(id.c_str(), nullptr, 10));
  ASSERT_NE(window_, 0u) << game_->Output();
  std::vector<Picture> startPictures = {Load("loading.tga")};
  for (int i = 0; i < 5; ++i) startPictures.push_back(Load("load_" + std::to_string(i) + ".tga"));
  const Picture startIdle = Load("start game#.tga"), startHover = Load("start game.tga");
  auto menuShown = [&](const Image& s) {
    const float w = 1280.0f;
    return Shows(s, startIdle, w / 2 - 477 / 2.0f, 154, 477, 77) < 30 ||
           Shows(s, startHover, w / 2 - 487 / 2.0f, 154, 487, 79) < 30;
  };
  std::vector<int> seen;  // start pictures in the order they showed, each once
  long audioAtMenu = 0;
  Image screen;
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline && game_->Running()) {
    screen = Screen();
    if (screen.width == 640 && menuShown(screen)) {
      audioAtMenu = AudioFrames();
      break;
    }
    for (int i = 0; i < 6; ++i) {
      // The pictures cover the 640 x 499 client exactly.
      if (screen.width == 640 && game_play::Difference(screen, 0, 0, 640, 499, startPictures[i]) < 12 &&
          (seen.empty() || seen.back() != i)) {
        seen.push_back(i);
        Keep(screen, i == 0 ? "01_loading" : "02_slide_" + std::to_string(i - 1));
      }
    }
    std::this_thread::sleep_for(30ms);
  }
  ASSERT_TRUE(menuShown(screen)) << game_->Output();
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5})) << "loading picture (0) and slides (1 to 5) in this order";
  Keep(screen, "03_main_menu");
  // The window's icon is the program's own picture.
  EXPECT_EQ(IconSize(), "48x48");

  // ---- Options: music and crosshair off and on again, saved at once ----
  // The page is known by its music row (row 4, on): 201 x 39 at (w/2 - 201s/2, 520s).
  const Picture musicOn = Load("music_on#.tga");
  ClickAt(320, 220);
  ASSERT_TRUE(
      WaitFor([&](const Image& s) { return Shows(s, musicOn, 640 - 201 / 2.0f, 520, 201, 39) < 30; }, 60s, &screen));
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
  ASSERT_TRUE(WaitFor(menuShown, 60s, &screen));

  // ---- Start game ----
  ClickAt(320, 90);
  // The HUD shows the counter (100 at the start, less once a pip has reached the gun) and a score of 0.
  ASSERT_TRUE(WaitFor([&](const Image& s) { return Counter(s) > 0 && Score(s) == 0; }, 120s, &screen))
      << game_->Output();
  Keep(screen, "06_ride");

  // ---- The mouse turns the view ----
  std::this_thread::sleep_for(2s);
  const Image before = Screen();
  Xdotool("mousemove_relative --sync -- -150 -60");
  std::this_thread::sleep_for(3s);
  const Image turned = Screen();
  Keep(turned, "07_turned_left_and_up");
  EXPECT_GT(game_play::Difference(before, turned), 10.0);
  // Back towards the train, where the targets come up, before firing.
  Xdotool("mousemove_relative --sync -- 150 60");
  std::this_thread::sleep_for(2s);

  // ---- Bursts are heard and hit targets ----
  const long audioAtFire = AudioFrames();
  Xdotool("mousedown 1");
  bool scored = false;
  // Under a loaded machine frames come slowly and many bursts miss; allow time.
  const auto fireEnd = Clock::now() + 180s;
  for (int step = 0; Clock::now() < fireEnd && !scored; ++step) {
    // Sweep across the train while firing.
    Xdotool(std::string("mousemove_relative --sync -- ") + ((step / 4) % 2 == 0 ? "40" : "-40") + " 0");
    std::this_thread::sleep_for(700ms);
    const Image s = Screen();
    if (Score(s) > 0) {
      scored = true;
      Keep(s, "08_firing_score_rises");
    }
  }
  Xdotool("mouseup 1");
  const long audioAfterFire = AudioFrames();
  EXPECT_TRUE(scored) << "no target hit in 180 s of firing";

  // ---- Escape and the right button pause and resume ----
  const Picture pausePicture = Load("pause.tga");
  auto pauseShown = [&](const Image& s) {
    // Centred on the client: (w/2 - 247s/2, h/2 - 79s/2), here in reference pixels.
    return Shows(s, pausePicture, 640 - 247 / 2.0f, s.height / 2.0f / Scale(s) - 79 / 2.0f, 247, 79) < 50;
  };
  Key("Escape");
  ASSERT_TRUE(WaitFor(pauseShown, 60s, &screen));
  Keep(screen, "09_paused_by_escape");
  Key("Escape");
  EXPECT_TRUE(WaitFor([&](const Image& s) { return !pauseShown(s) && Counter(s) > 0; }, 60s, &screen));
  Xdotool("click 3");
  EXPECT_TRUE(WaitFor(pauseShown, 60s, &screen));
  Keep(screen, "10_paused_by_right_button");
  Xdotool("click 3");
  EXPECT_TRUE(WaitFor([&](const Image& s) { return !pauseShown(s) && Counter(s) > 0; }, 60s, &screen));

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
      60s, &screen));
  Keep(screen, "11_fullscreen");
  Key("F5");
  EXPECT_TRUE(
      WaitFor([&](const Image& s) { return s.width == 640 && s.height == 499 && Counter(s) > 0; }, 60s, &screen));
  Keep(screen, "12_window_again");
  const int score = Score(screen);
  EXPECT_GT(score, 0);

  // ---- The end ----
  if (std::getenv("KORVASH_PLAY_TO_THE_END") != nullptr) {
    // The counter runs down to 0 (this takes many minutes: a projectile only
    // counts when a frame shows it at the gun), the glare and the name entry.
    const Picture header = Load("top_scores_up.tga");
    // The page has no HUD and shows the table's header: 1200 x 64 reference pixels scaled by width / 1280
    // across and height / 1024 down, centred, 144 reference rows from the top.
    auto tableShown = [&](const Image& s) {
      const float sx = s.width / 1280.0f, sy = s.height / 1024.0f;
      return Counter(s) < 0 && Score(s) < 0 &&
             game_play::Difference(s, static_cast<int>(s.width / 2 - 600 * sx), static_cast<int>(144 * sy),
                                   static_cast<int>(1200 * sx), static_cast<int>(64 * sy), header) < 25;
    };
    ASSERT_TRUE(WaitFor(tableShown, 3600s, &screen));
    Keep(screen, "13_name_entry");
    // Typed as a player types, one key at a time.
    for (const char* letter : {"T", "E", "S", "T", "E", "R"}) {
      Key(letter);
      std::this_thread::sleep_for(300ms);
    }
    std::this_thread::sleep_for(2s);
    Key("Return");
    std::this_thread::sleep_for(2s);
    Keep(Screen(), "14_top_scores");
  } else {
    // Leave the game through the pause overlay's main-menu button: the
    // abandoned game's score is not entered.
    Key("Escape");
    ASSERT_TRUE(WaitFor(pauseShown, 60s, &screen));
    ClickAt(560, 460);
    ASSERT_TRUE(WaitFor(menuShown, 60s, &screen));
    Keep(screen, "13_back_in_the_main_menu");
  }
  Key("alt+x");
  EXPECT_EQ(game_->WaitForExit(), 0) << game_->Output();

  // ---- What the game left behind ----
  const std::string settings = Settings();
  EXPECT_NE(settings.find("music=1\r\n"), std::string::npos);
  EXPECT_NE(settings.find("crosshair=1\r\n"), std::string::npos);
  const std::string scores = ReadFile(folder_ + "/score.top");
  if (std::getenv("KORVASH_PLAY_TO_THE_END") != nullptr) {
    EXPECT_NE(scores.find(" TESTER\r\n"), std::string::npos) << scores;
  } else {
    EXPECT_EQ(scores, scoresBefore);  // saved at the exit, unchanged
  }

  // ---- What was heard: the music from the menu on, the gun's shots while firing ----
  const std::vector<float> output = game_play::ReadDiskAudio(root_ + "/audio.raw");
  ASSERT_FALSE(output.empty());
  const std::vector<float> shot = game_play::ArchiveSample(folder_, "shotpulemet");
  const std::vector<float> music = game_play::MusicStart(folder_ + "/music.ogg", 1.0);
  ASSERT_FALSE(shot.empty());
  ASSERT_FALSE(music.empty());
  const size_t second = game_play::kOutputRate;
  const double shotMatch = game_play::BestMatch(output, shot, 2048, static_cast<size_t>(audioAtFire),
                                                static_cast<size_t>(audioAfterFire) + second);
  const size_t menuFrom =
      audioAtMenu > 3 * static_cast<long>(second) ? static_cast<size_t>(audioAtMenu) - 3 * second : 0;
  const double musicMatch =
      game_play::BestMatch(output, music, 8192, menuFrom, static_cast<size_t>(audioAtMenu) + 5 * second);
  std::printf("sound: shot match %.2f, music match %.2f\n", shotMatch, musicMatch);
  EXPECT_GT(shotMatch, 0.6);
  EXPECT_GT(musicMatch, 0.6);
}

}  // namespace

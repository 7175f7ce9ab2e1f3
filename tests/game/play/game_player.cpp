// The player's side of the game: the program's process, the X display, waits on the screen and real input.
#include "tests/game/play/game_player.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/data_folder.h"

extern char** environ;

namespace game_play {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

}  // namespace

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

GameProcess::GameProcess(const std::string& program, const std::string& folder,
                         const std::vector<std::string>& extraEnvironment) {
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
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    execve(program.c_str(), argv, envp.data());
    _exit(127);
  }
}

GameProcess::~GameProcess() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool GameProcess::Running() {
  if (exited_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    exited_ = true;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

int GameProcess::WaitForExit() {
  const auto deadline = Clock::now() + kPatience;
  while (Running() && Clock::now() < deadline) std::this_thread::sleep_for(100ms);
  return exited_ ? exitCode_ : -1;
}

void GamePlayer::SetUp() {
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
  startIdle_ = Load("start game#.tga");
  startHover_ = Load("start game.tga");
  pausePicture_ = Load("pause.tga");
  cursor_ = Load("kursor.tga");
}

void GamePlayer::TearDown() {
  game_.reset();
  if (display_ != nullptr) XCloseDisplay(display_);
  scratch_.reset();
}

namespace {

// The first window below parent (itself included) whose name is exactly name; 0 when there is none.
Window FindWindowNamed(Display* display, Window parent, const char* name) {
  char* found = nullptr;
  const bool named = XFetchName(display, parent, &found) != 0 && found != nullptr && std::strcmp(found, name) == 0;
  if (found != nullptr) XFree(found);
  if (named) return parent;
  Window root = 0, up = 0, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) return 0;
  Window result = 0;
  for (unsigned int i = 0; i < count && result == 0; ++i) result = FindWindowNamed(display, children[i], name);
  if (children != nullptr) XFree(children);
  return result;
}

}  // namespace

void GamePlayer::Start(const std::string& program, const std::vector<std::string>& environment) {
  // KORVASH_GAME may name another build of the program.
  const char* chosen = std::getenv("KORVASH_GAME");
  Launch(chosen != nullptr ? std::string(chosen) : program, environment);
}

void GamePlayer::Launch(const std::string& program, const std::vector<std::string>& environment) {
  ASSERT_EQ(access(program.c_str(), X_OK), 0) << program << " is missing: build it first";
  game_ = std::make_unique<GameProcess>(program, folder_, environment);
  ASSERT_TRUE(game_->started());
  // Looked for as often as a frame could come: the loading picture shows only while the world loads, which a
  // Release program on a quiet machine does in well under a second.
  const auto deadline = Clock::now() + kPatience;
  while (window_ == 0 && Clock::now() < deadline && game_->Running()) {
    {
      // A window that goes while the tree is walked is no error here.
      const XErrorsIgnored ignored;
      window_ = FindWindowNamed(display_, DefaultRootWindow(display_), "Korvash");
      XSync(display_, False);
    }
    if (window_ == 0) std::this_thread::sleep_for(5ms);
  }
  ASSERT_NE(window_, 0u) << game_->Output();
}

Picture GamePlayer::Load(const std::string& name) {
  Picture p = LoadPicture(textures_ + name);
  EXPECT_GT(p.width, 0) << name;
  return p;
}

double GamePlayer::Shows(const Image& s, const Picture& p, float x, float y, float w, float h) {
  const float k = Scale(s);
  return Difference(s, static_cast<int>(x * k), static_cast<int>(y * k), static_cast<int>(w * k),
                    static_cast<int>(h * k), p);
}

double GamePlayer::Brightness(const Image& s) {
  if (s.rgb.empty()) return 0.0;
  double total = 0.0;
  for (uint8_t c : s.rgb) total += c;
  return total / static_cast<double>(s.rgb.size());
}

int GamePlayer::Counter(const Image& s) {
  const float k = Scale(s), w = 42 * k, h = 61 * k;
  return ReadNumber(s, digits_, w, h, 56 * k - h / 2, [&](int n) { return 279 * k - n * w / 2; });
}

int GamePlayer::Score(const Image& s) {
  const float k = Scale(s), w = 42 * k, h = 61 * k;
  return ReadNumber(s, digits_, w, h, 56 * k - h / 2, [&](int n) { return (s.width - 298 * k) - (n - 1) * w / 2; });
}

bool GamePlayer::MenuShown(const Image& s) {
  const float w = 1280.0f;
  return Shows(s, startIdle_, w / 2 - 477 / 2.0f, 154, 477, 77) < 30 ||
         Shows(s, startHover_, w / 2 - 487 / 2.0f, 154, 487, 79) < 30;
}

bool GamePlayer::PauseShown(const Image& s) {
  // Centred on the client: (w/2 - 247s/2, h/2 - 79s/2), here in reference pixels.
  return Shows(s, pausePicture_, 640 - 247 / 2.0f, s.height / 2.0f / Scale(s) - 79 / 2.0f, 247, 79) < 50;
}

GamePlayer::WatchEnd GamePlayer::Watch(const std::function<bool(const Image&)>& check, int screens, Image* last) {
  const auto deadline = Clock::now() + kPatience;
  Image previous = Screen();
  int changes = 0;
  for (;;) {
    *last = Screen();
    if (last->width > 0 && check(*last)) return WatchEnd::kPassed;
    // A game that has ended draws nothing more: its window has gone with it.
    if (!game_->Running()) return WatchEnd::kGameEnded;
    if (last->width > 0 &&
        (last->width != previous.width || last->height != previous.height || last->rgb != previous.rgb))
      ++changes;
    if (changes >= screens) return WatchEnd::kScreens;
    if (Clock::now() >= deadline) return WatchEnd::kPatience;
    previous = *last;
    std::this_thread::sleep_for(20ms);
  }
}

bool GamePlayer::WaitFor(const std::function<bool(const Image&)>& check, Image* last) {
  if (Watch(check, kAnyScreens, last) == WatchEnd::kPassed) return true;
  Keep(*last, "failed_" + std::to_string(++failures_));
  return false;
}

bool GamePlayer::WaitForFrames(int frames) {
  Image last;
  if (Watch([](const Image&) { return false; }, frames, &last) == WatchEnd::kScreens) return true;
  Keep(last, "failed_" + std::to_string(++failures_));
  return false;
}

void GamePlayer::Xdotool(const std::string& arguments) { RunCommand("xdotool " + arguments + " 2>/dev/null"); }

void GamePlayer::MoveTo(int x, int y) {
  Xdotool("mousemove --sync --window " + std::to_string(window_) + " " + std::to_string(x) + " " + std::to_string(y));
}

bool GamePlayer::PointAt(int x, int y, Image* shown) {
  MoveTo(x, y);
  // The menus draw their own cursor, 33 reference pixels square, with its tip at the mouse.
  return WaitFor(
      [&](const Image& s) {
        const float k = Scale(s);
        return Difference(s, x, y, static_cast<int>(33 * k), static_cast<int>(33 * k), cursor_) < 40;
      },
      shown);
}

void GamePlayer::ClickAt(int x, int y) {
  Image screen;
  EXPECT_TRUE(PointAt(x, y, &screen)) << "no cursor at " << x << ", " << y;
  Xdotool("click 1");
}

void GamePlayer::Key(const std::string& keys) {
  Xdotool("windowfocus --sync " + std::to_string(window_));
  Xdotool("key --clearmodifiers " + keys);
}

::testing::AssertionResult GamePlayer::WaitForSetting(const std::string& line) {
  auto written = [&] { return Settings().find(line + "\r\n") != std::string::npos; };
  Image last;
  const WatchEnd end = Watch([&](const Image&) { return written(); }, kSettingScreens, &last);
  // A game that wrote the line as it ended has answered too.
  if (end == WatchEnd::kPassed || written()) return ::testing::AssertionSuccess();
  Keep(last, "failed_" + std::to_string(++failures_));
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "the settings file has no line \"" << line << "\": ";
  switch (end) {
    case WatchEnd::kGameEnded: failure << "the game has ended with exit code " << game_->WaitForExit(); break;
    case WatchEnd::kScreens: failure << "the game drew " << kSettingScreens << " new screens without it"; break;
    default: failure << "the game did not write it within the patience"; break;
  }
  return failure << "\n--- the settings file:\n" << Settings() << "\n--- the game's output:\n" << game_->Output();
}

bool GamePlayer::FireUntilAHit(Image* scored) {
  // Each sweep first turns the gun against its upper-left limits with moves that reach past them, so that it starts
  // from the same aim whatever the moves before it came to: a move the game missed is not carried into the next
  // sweep. Each move stays well inside the window and is taken (the game puts the pointer back at the window's
  // centre) before the next. Not --sync: xdotool would wait for a pointer that the game has already put back.
  auto move = [this](int dx, int dy, int frames) {
    Xdotool("mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy));
    return WaitForFrames(frames);
  };
  Xdotool("mousedown 1");
  bool hit = false;
  int sweep = 0;
  for (; sweep < kFiringSweeps && !hit; ++sweep) {
    bool drawing = true;
    for (int i = 0; i < kLimitMoves && drawing; ++i) drawing = move(-kLimitMove, -kLimitMove, 3);
    // Back to level, from 14 degrees left of straight ahead.
    for (int i = 0; i < kLevelMoves && drawing; ++i) drawing = move(i == 0 ? kSweepStartX : 0, kLevelY, 3);
    // Across the train while firing, ten frames or more a step, to 14 degrees right.
    for (int i = 0; i < kSweepSteps && drawing && !hit; ++i) {
      if (i > 0) drawing = move(kSweepStep, 0, 10);
      else drawing = WaitForFrames(10);
      *scored = Screen();
      hit = Score(*scored) > 0;
    }
    if (!drawing) break;
  }
  Xdotool("mouseup 1");
  std::printf("firing: %s in sweep %d\n", hit ? "a target hit" : "no hit", sweep);
  return hit;
}

}  // namespace game_play

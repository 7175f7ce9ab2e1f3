// Under a real window manager: while another window has the focus, re-centring the cursor leaves the pointer alone.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/cursor.h"
#include "platform/win32/internal/message_recorder.h"
#include "platform/win32/internal/window_bridge.h"
#include "platform/win32/window.h"
#include "platform/win32/winmain.h"

// After gtest: Xlib defines macros (None, Bool) that clash with its names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using platform::test::RecordedMessage;
using platform::test::RecordedMessages;

// Safety nets only: every wait ends as soon as its condition holds.
constexpr auto kPatience = 60s;

// A program started in the background, ended (SIGTERM) with the test.
class Child {
 public:
  explicit Child(std::vector<std::string> argv) {
    pid_ = fork();
    if (pid_ != 0) return;
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  ~Child() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

template <typename Done>
bool WaitFor(Done done) {
  const auto deadline = Clock::now() + kPatience;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

std::vector<RecordedMessage> Only(UINT kind) {
  std::vector<RecordedMessage> out;
  for (const RecordedMessage& m : RecordedMessages())
    if (m.message == kind) out.push_back(m);
  return out;
}

class FocusPointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A display of the test's own, so that its window manager touches no
    // other test's windows.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    server_ = std::make_unique<Child>(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(pipeFds[1]),
                                                               "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    close(pipeFds[1]);
    ASSERT_TRUE(server_->started());
    std::string number;
    pollfd p{pipeFds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kPatience).count())) > 0 &&
           read(pipeFds[0], &c, 1) == 1 && c != '\n')
      number += c;
    close(pipeFds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    const std::string name = ":" + number;
    setenv("DISPLAY", name.c_str(), 1);
    x_ = XOpenDisplay(name.c_str());
    ASSERT_NE(x_, nullptr);
    root_ = DefaultRootWindow(x_);

    windowManager_ = std::make_unique<Child>(std::vector<std::string>{"openbox", "--sm-disable"});
    const Atom check = XInternAtom(x_, "_NET_SUPPORTING_WM_CHECK", False);
    ASSERT_TRUE(WaitFor([&] { return HasProperty(root_, check); })) << "openbox did not start (is it installed?)";

    // The other program's window, on the right.
    other_ = XCreateSimpleWindow(x_, root_, 800, 200, 360, 300, 0, 0, 0xffffff);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = 800;
    hints.y = 200;
    hints.width = 360;
    hints.height = 300;
    XSetWMNormalHints(x_, other_, &hints);
    XStoreName(x_, other_, "other program");
    // A window manager that has only just started may drop a map request:
    // asked again now and then until the window shows.
    auto lastMap = Clock::now() - 1s;
    ASSERT_TRUE(WaitFor([&] {
      if (Clock::now() - lastMap >= 500ms) {
        XMapWindow(x_, other_);
        XSync(x_, False);
        lastMap = Clock::now();
      }
      XWindowAttributes a{};
      return XGetWindowAttributes(x_, other_, &a) && a.map_state == IsViewable;
    })) << "the other window never showed";

    // The game's window, on the left; the window manager gives it the focus.
    ASSERT_TRUE(platform::StartVideo());
    hwnd_ = platform::test::CreateRecordingWindow(60, 120, 480, 360);
    ASSERT_NE(hwnd_, nullptr);
    ASSERT_TRUE(Activate(OurXWindow()));
    ASSERT_TRUE(PumpUntil([] { return !Only(WM_SETFOCUS).empty(); })) << "the window never had the focus";
  }

  void TearDown() override {
    if (hwnd_) DestroyWindow(hwnd_);
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_Quit();
    if (x_) XCloseDisplay(x_);
    windowManager_.reset();
    server_.reset();
  }

  bool HasProperty(Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(x_, window, property, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data);
    if (data) XFree(data);
    return status == Success && type != None && count > 0;
  }

  Window OurXWindow() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(platform::SdlWindowOf(hwnd_), &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
  }

  // Asks the window manager to focus the window, as a taskbar or Alt+Tab would.
  bool Activate(Window window) {
    const std::string command = "xdotool windowactivate --sync " + std::to_string(window);
    return window != 0 && std::system(command.c_str()) == 0;
  }

  POINT Pointer() {
    Window rootReturn, child;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(x_, root_, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
    return POINT{rootX, rootY};
  }

  // The client centre in screen points.
  POINT Centre() {
    RECT client{};
    GetClientRect(hwnd_, &client);
    POINT centre{client.right / 2, client.bottom / 2};
    ClientToScreen(hwnd_, &centre);
    return centre;
  }

  // One frame of the game's aim: its messages, then the cursor back to the
  // centre. Returns whether done() held after it.
  template <typename Done>
  bool PumpUntil(Done done) {
    const auto deadline = Clock::now() + kPatience;
    while (!done()) {
      if (Clock::now() > deadline) return false;
      platform::test::DispatchWaitingMessages(hwnd_);
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }
  void Frame() {
    platform::test::DispatchWaitingMessages(hwnd_);
    const POINT centre = Centre();
    SetCursorPos(centre.x, centre.y);
  }

  std::unique_ptr<Child> server_, windowManager_;
  Display* x_ = nullptr;
  Window root_ = 0, other_ = 0;
  HWND hwnd_ = nullptr;
};

bool Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

TEST_F(FocusPointerTest, ThePointerIsTheUsersWhileAnotherWindowHasTheFocus) {
  // Focused: each frame brings the pointer back to the centre.
  ASSERT_TRUE(WaitFor([&] {
    Frame();
    return Same(Pointer(), Centre());
  }));

  // The other program takes the focus; the user moves the pointer onto it.
  RecordedMessages().clear();
  ASSERT_TRUE(Activate(other_));
  ASSERT_TRUE(WaitFor([&] {
    Frame();
    return !Only(WM_KILLFOCUS).empty();
  })) << "the focus never left the window";
  int otherX = 0, otherY = 0;
  Window child;
  XTranslateCoordinates(x_, other_, root_, 180, 150, &otherX, &otherY, &child);
  const std::string move = "xdotool mousemove --sync " + std::to_string(otherX) + " " + std::to_string(otherY);
  ASSERT_EQ(std::system(move.c_str()), 0);
  // The game goes on re-centring every frame; the pointer stays there.
  for (int i = 0; i < 50; ++i) {
    Frame();
    XSync(x_, False);
    const POINT pointer = Pointer();
    ASSERT_EQ(pointer.x, otherX) << "frame " << i;
    ASSERT_EQ(pointer.y, otherY) << "frame " << i;
  }

  // The focus comes back: the aim holds the pointer again, and a move of
  // the mouse reaches the window as a displacement from the centre.
  RecordedMessages().clear();
  ASSERT_TRUE(Activate(OurXWindow()));
  ASSERT_TRUE(WaitFor([&] {
    Frame();
    return !Only(WM_SETFOCUS).empty() && Same(Pointer(), Centre());
  })) << "the aim did not take the pointer back";
  RecordedMessages().clear();
  ASSERT_EQ(std::system("xdotool mousemove_relative --sync 40 0"), 0);
  RECT client{};
  GetClientRect(hwnd_, &client);
  const LPARAM moved = MAKELPARAM(client.right / 2 + 40, client.bottom / 2);
  ASSERT_TRUE(PumpUntil([&] {
    for (const RecordedMessage& m : Only(WM_MOUSEMOVE))
      if (m.lParam == moved) return true;
    return false;
  })) << "the mouse move did not arrive";
  ASSERT_TRUE(WaitFor([&] {
    Frame();
    return Same(Pointer(), Centre());
  }));
}

}  // namespace

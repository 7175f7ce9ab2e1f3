// The framework demo as a player meets it: a real window on the X display, real input, pixels read off the screen.
#include <gtest/gtest.h>
// After gtest: Xlib defines macros (None, Bool) that clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 180s;  // start-up under the sanitizers on a busy machine is slow

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  while (fgets(buffer, sizeof(buffer), pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

// One run of the demo, its standard output collected in a file.
class DemoProcess {
 public:
  DemoProcess() {
    char pattern[] = "/tmp/korvash_framedemo_XXXXXX";
    const int fd = mkstemp(pattern);
    outputPath_ = pattern;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
    const char* program = KORVASH_FRAMEDEMO;
    char* argv[] = {const_cast<char*>(program), nullptr};
    started_ = posix_spawn(&pid_, program, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
  }
  ~DemoProcess() {
    if (started_ && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    unlink(outputPath_.c_str());
  }

  bool started() const { return started_; }

  std::string Output() const {
    std::ifstream in(outputPath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  bool WaitForLine(const std::string& line) const {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      if (("\n" + Output()).find("\n" + line + "\n") != std::string::npos) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  // The exit code, or -1 when the process does not end in time.
  int WaitForExit() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(100ms);
    }
    return -1;
  }

 private:
  pid_t pid_ = 0;
  bool started_ = false;
  bool exited_ = false;
  std::string outputPath_;
};

class FrameDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The X server may be resetting after its previous last client left.
    for (int attempt = 0; attempt < 100 && display_ == nullptr; ++attempt) {
      display_ = XOpenDisplay(nullptr);
      if (display_ == nullptr) std::this_thread::sleep_for(100ms);
    }
    ASSERT_NE(display_, nullptr) << "no X display";
  }
  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  Window FindWindow() {
    const std::string id = RunCommand("xdotool search --sync --name '^Korvash$' 2>/dev/null | head -n 1");
    return static_cast<Window>(std::strtoul(id.c_str(), nullptr, 10));
  }

  // The window's client area in root coordinates.
  void Geometry(Window window, int* x, int* y, int* width, int* height) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, x, y, &child);
    *width = attributes.width;
    *height = attributes.height;
  }

  // The colour on screen at (x, y) of the window, as 0xRRGGBB.
  unsigned long Pixel(Window window, int x, int y) {
    XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFFul;
    XDestroyImage(image);
    return pixel;
  }

  // Polls the pixel at (x, y) until it passes the check (frames keep being
  // presented, so it settles) or patience runs out; returns the last value.
  template <typename Check>
  unsigned long WaitForPixel(Window window, int x, int y, Check check) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    unsigned long pixel = Pixel(window, x, y);
    while (!check(pixel) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(100ms);
      pixel = Pixel(window, x, y);
    }
    return pixel;
  }

  // Waits until the window's size is as asked (the layer answers a resize
  // with a device reset and the next frame).
  bool WaitForSize(Window window, int width, int height) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      int x, y, w, h;
      Geometry(window, &x, &y, &w, &h);
      if (w == width && h == height) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  void Key(Window window, const char* keys) {
    RunCommand("xdotool windowfocus --sync " + std::to_string(window) + " 2>/dev/null");
    RunCommand(std::string("xdotool key --clearmodifiers ") + keys);
  }

  // What a window manager's close button sends.
  void CloseRequest(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
  }

  static bool Near(unsigned long a, unsigned long b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int ca = static_cast<int>((a >> shift) & 0xFF);
      const int cb = static_cast<int>((b >> shift) & 0xFF);
      if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
  }

  static bool Reddish(unsigned long p) { return ((p >> 16) & 0xFF) > (p & 0xFF) + 30; }

  // The last lines of the output, each with its line end.
  static std::string Tail(const std::string& output, size_t lines) {
    std::vector<std::string> all;
    std::stringstream in(output);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    std::string tail;
    for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i) tail += all[i] + "\n";
    return tail;
  }

  Display* display_ = nullptr;
};

constexpr unsigned long kSky = 0x7CA0C8;

TEST_F(FrameDemoTest, OpensCentredDrawsResizesTogglesFullscreenAndQuitsWithAltX) {
  DemoProcess demo;
  ASSERT_TRUE(demo.started());
  ASSERT_TRUE(demo.WaitForLine("first frame")) << demo.Output();
  const Window window = FindWindow();
  ASSERT_NE(window, 0u);

  int x, y, width, height;
  Geometry(window, &x, &y, &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 499);
  const int screenWidth = DisplayWidth(display_, DefaultScreen(display_));
  const int screenHeight = DisplayHeight(display_, DefaultScreen(display_));
  EXPECT_EQ(x, screenWidth / 2 - 640 / 2);
  EXPECT_EQ(y, screenHeight / 2 - 499 / 2);
  EXPECT_TRUE(demo.WaitForLine("RestoreDeviceResources 640x499 windowed"));

  // Sky in the corner, the brick cube in the middle, the floor below.
  const auto sky = [](unsigned long p) { return Near(p, kSky, 3); };
  EXPECT_TRUE(sky(WaitForPixel(window, 4, 40, sky))) << std::hex << Pixel(window, 4, 40);
  EXPECT_TRUE(Reddish(WaitForPixel(window, 320, 260, Reddish))) << std::hex << Pixel(window, 320, 260);
  EXPECT_TRUE(Reddish(WaitForPixel(window, 100, 480, Reddish))) << std::hex << Pixel(window, 100, 480);

  // A resize resets the device to the new client size and the picture fills it.
  RunCommand("xdotool windowsize --sync " + std::to_string(window) + " 800 600");
  ASSERT_TRUE(demo.WaitForLine("RestoreDeviceResources 800x600 windowed")) << demo.Output();
  EXPECT_TRUE(Reddish(WaitForPixel(window, 795, 595, Reddish))) << std::hex << Pixel(window, 795, 595);
  EXPECT_TRUE(sky(WaitForPixel(window, 795, 60, sky))) << std::hex << Pixel(window, 795, 60);

  // F5 goes to fullscreen in the chosen mode and back to the window.
  Key(window, "F5");
  ASSERT_TRUE(demo.WaitForLine("fullscreen")) << demo.Output();
  EXPECT_NE(demo.Output().find(" fullscreen\n"), std::string::npos) << demo.Output();
  Key(window, "F5");
  ASSERT_TRUE(demo.WaitForLine("windowed")) << demo.Output();
  EXPECT_TRUE(WaitForSize(window, 800, 600));
  EXPECT_NE(Tail(demo.Output(), 3).find("RestoreDeviceResources 800x600 windowed"), std::string::npos) << demo.Output();

  // Alt+X closes through the framework's teardown, in its order.
  Key(window, "alt+x");
  EXPECT_EQ(demo.WaitForExit(), 0);
  EXPECT_EQ(Tail(demo.Output(), 3), "ReleaseVolatileResources\nDestroyDeviceResources\nShutdownOnce\n")
      << demo.Output();
}

TEST_F(FrameDemoTest, TheCloseButtonQuitsTheSameWay) {
  DemoProcess demo;
  ASSERT_TRUE(demo.started());
  ASSERT_TRUE(demo.WaitForLine("first frame")) << demo.Output();
  const Window window = FindWindow();
  ASSERT_NE(window, 0u);
  CloseRequest(window);
  EXPECT_EQ(demo.WaitForExit(), 0);
  EXPECT_EQ(Tail(demo.Output(), 3), "ReleaseVolatileResources\nDestroyDeviceResources\nShutdownOnce\n")
      << demo.Output();
}

}  // namespace

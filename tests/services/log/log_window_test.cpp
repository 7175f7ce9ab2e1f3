// The log's list window under X: placed along the bottom of the screen beside the application's window,
// showing the lines written (pixels probed, screenshot kept), dropping its oldest lines when full.
#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>  // NOLINT

#include "platform/gdi/list_box.h"
#include "platform/win32/window.h"
#include "platform/win32/internal/window_bridge.h"
#include "services/ylog.h"
#include "services/ywindow.h"
#include "tests/support/temp_folder.h"

namespace {

// The application window's procedure only does the default handling.
LRESULT CALLBACK AppProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// Each round drains the queue and then waits 10 ms, giving the windows time to paint before their
// pixels are read.
void PumpMessages(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    SDL_Delay(10);
  }
}

// The whole X screen as RGB.
std::vector<unsigned char> GrabScreen(int& width, int& height) {
  // Stays empty when no X display can be opened, and the caller asserts on that.
  std::vector<unsigned char> rgb;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return rgb;
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);
  width = attributes.width;
  height = attributes.height;
  XImage* image =
      XGetImage(display, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image) {
    rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Each pixel value's red, green and blue are read from bits 16, 8 and 0.
        const unsigned long p = XGetPixel(image, x, y);
        unsigned char* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        out[0] = static_cast<unsigned char>((p >> 16) & 0xFF);
        out[1] = static_cast<unsigned char>((p >> 8) & 0xFF);
        out[2] = static_cast<unsigned char>(p & 0xFF);
      }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return rgb;
}

class LogWindowTest : public ::testing::Test {
 protected:
  // Registers the window class that the application window is created from. Video has to be
  // running first.
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    WNDCLASSA wc{};
    wc.lpfnWndProc = &AppProc;
    wc.lpszClassName = "LogTestApp";
    RegisterClassA(&wc);
    scratch_ = std::make_unique<test_support::TempFolder>("korvash-log-window");
    path_ = *scratch_ / "window.log";
  }
  // Removes the scratch folder before shutting video down.
  void TearDown() override {
    scratch_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  std::unique_ptr<test_support::TempFolder> scratch_;
  std::string path_;
};

TEST_F(LogWindowTest, ListWindowAlongTheBottomShowsTheLinesWritten) {
  YWindow record;
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // A 640 by 480 popup placed near the middle of the screen, standing in for the application's
  // window beside the log's list.
  record.window = CreateWindowExA(0, "LogTestApp", "Application", WS_POPUP | WS_VISIBLE, (screenWidth - 640) / 2,
                                  (screenHeight - 600) / 2, 640, 480, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(record.window, nullptr);
  // The application's picture: a plain blue-grey, so the screenshot shows where it stands.
  SDL_Window* appWindow = platform::SdlWindowOf(record.window);
  // A GL context, so the window can be cleared to a known colour.
  SDL_GLContext context = SDL_GL_CreateContext(appWindow);
  ASSERT_NE(context, nullptr) << SDL_GetError();
  using ClearColorFn = void (*)(float, float, float, float);
  using ClearFn = void (*)(unsigned);
  // glClearColor and glClear are looked up by name through SDL, and 0x00004000 selects the colour
  // buffer.
  auto clearColor = reinterpret_cast<ClearColorFn>(SDL_GL_GetProcAddress("glClearColor"));
  auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
  ASSERT_TRUE(clearColor && clear);
  clearColor(70 / 255.0f, 110 / 255.0f, 160 / 255.0f, 1.0f);
  clear(0x00004000);  // the colour buffer
  SDL_GL_SwapWindow(appWindow);

  YLog log;
  // Opened with true as the second argument, the log has a list window to check.
  ASSERT_EQ(log.Open(path_.c_str(), true, true), 1);
  HWND list = log.Window();
  ASSERT_NE(list, nullptr);
  RECT place{};
  ASSERT_TRUE(GetWindowRect(list, &place));
  // The list spans the full screen width and is 128 pixels high along the bottom edge.
  EXPECT_EQ(place.left, 0);
  EXPECT_EQ(place.top, screenHeight - 128);
  EXPECT_EQ(place.right - place.left, screenWidth);
  EXPECT_EQ(place.bottom - place.top, 128);
  EXPECT_TRUE(IsWindowVisible(list));
  // The list scrolls sideways over 2048 pixels.
  EXPECT_EQ(SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0), 2048);

  // LogPrintf writes to the log set with SetProcessLog. It is cleared afterwards so nothing later
  // reaches this local log.
  SetProcessLog(&log);
  for (int i = 1; i <= 12; ++i) LogPrintf("Sound: line %d of the log, %s\n", i, i % 2 ? "odd" : "even");
  SetProcessLog(nullptr);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 12);
  char text[128] = {};
  // Index 11 is the twelfth and last line, and its text keeps the trailing "\n".
  SendMessageA(list, LB_GETTEXT, 11, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Sound: line 12 of the log, even\n");
  // The newest line is scrolled into view: 128 pixels hold the last seven.
  EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 12 - 7);
  PumpMessages(30);

  // Dark text pixels in the list window's lines, on white.
  SDL_Surface* surface = SDL_GetWindowSurface(platform::SdlWindowOf(list));
  ASSERT_NE(surface, nullptr);
  // In the first 300 columns of the list's surface, pixels summing below 200 count as dark text
  // and those above 700 as light background.
  int dark = 0, light = 0;
  SDL_LockSurface(surface);
  for (int y = 0; y < surface->h; ++y)
    for (int x = 0; x < 300 && x < surface->w; ++x) {
      Uint8 r, g, b;
      Uint32 pixel;
      // Each pixel is read as 4 bytes at its row offset from pitch.
      std::memcpy(&pixel, static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * 4, 4);
      SDL_GetRGB(pixel, surface->format, &r, &g, &b);
      if (r + g + b < 200)
        ++dark;
      else if (r + g + b > 700)
        ++light;
    }
  SDL_UnlockSurface(surface);
  EXPECT_GT(dark, 300) << "text drawn";
  EXPECT_GT(light, dark) << "on a white background";

  int width = 0, height = 0;
  const std::vector<unsigned char> screen = GrabScreen(width, height);
  ASSERT_FALSE(screen.empty());
  // The list window's area on the screen has the text too.
  int darkOnScreen = 0;
  // The same columns of the bottom 128 rows of the grabbed screen, where the list stands.
  for (int y = screenHeight - 128; y < screenHeight; ++y)
    for (int x = 0; x < 300; ++x) {
      const unsigned char* p = &screen[(static_cast<size_t>(y) * width + x) * 3];
      if (p[0] + p[1] + p[2] < 200) ++darkOnScreen;
    }
  EXPECT_GT(darkOnScreen, 300);
  // LOG_WINDOW_SHOT_DIR comes from the build, and the image is written as plain RGB rows.
  const std::string shot = std::string(LOG_WINDOW_SHOT_DIR) + "/services_log_window.png";
  EXPECT_NE(stbi_write_png(shot.c_str(), width, height, 3, screen.data(), width * 3), 0) << shot;

  // Close destroys the list window, so Window returns null and the old handle is no longer
  // visible.
  EXPECT_TRUE(log.Close());
  EXPECT_EQ(log.Window(), nullptr);
  EXPECT_FALSE(IsWindowVisible(list));  // destroyed
  SDL_GL_DeleteContext(context);
  DestroyWindow(record.window);
}

TEST_F(LogWindowTest, FullListDropsItsOldestLines) {
  YLog log;
  ASSERT_EQ(log.Open(path_.c_str(), true, true), 1);
  HWND list = log.Window();
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < platform::kListBoxMaxItems; ++i) log.AddToWindow(("line " + std::to_string(i)).c_str());
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), platform::kListBoxMaxItems);
  // Adding straight to a full list is refused with LB_ERRSPACE.
  EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("refused")), LB_ERRSPACE);
  log.Write("newest\n");
  log.Write("newer still\n");
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), platform::kListBoxMaxItems);
  char text[64] = {};
  SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "line 2");
  SendMessageA(list, LB_GETTEXT, platform::kListBoxMaxItems - 1, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "newer still\n");
  // The newest line is the one selected.
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), platform::kListBoxMaxItems - 1);
  PumpMessages(3);
  log.Close();
}

}  // namespace

// Real X input from xdotool reaching a layer window as Windows messages with the right codes and points.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/internal/message_recorder.h"
#include "platform/win32/window.h"
#include "platform/win32/internal/window_bridge.h"
#include "platform/win32/winmain.h"
#include "tests/support/window_system_wait.h"

namespace {

using platform::test::RecordedMessage;
using platform::test::RecordedMessages;

// A small window in the screen's bottom-right corner, away from the windows
// other tests open on the same display.
constexpr int kX = 1020;
constexpr int kY = 800;
constexpr int kWidth = 240;
constexpr int kHeight = 180;

// Runs xdotool with fixed arguments, with the window raised above any
// window another test may have opened on this display.
void Xdotool(HWND hwnd, const std::string& arguments) {
  SDL_RaiseWindow(platform::SdlWindowOf(hwnd));
  const std::string command = "xdotool " + arguments;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Dispatches messages until done() holds (the X server delivers
// asynchronously); translates Alt+X for hwnd.
template <typename Done>
void PumpUntil(HWND hwnd, Done done) {
  test_support::PumpUntil([hwnd] { platform::test::DispatchWaitingMessages(hwnd); }, done);
}

std::vector<RecordedMessage> Only(UINT kind) {
  std::vector<RecordedMessage> out;
  for (const RecordedMessage& m : RecordedMessages())
    if (m.message == kind) out.push_back(m);
  return out;
}

TEST(RealInput, XdotoolInputArrivesAsWindowMessages) {
  ASSERT_TRUE(platform::StartVideo());
  const HWND hwnd = platform::test::CreateRecordingWindow(kX, kY, kWidth, kHeight,
                                                          WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  ASSERT_NE(hwnd, nullptr);
  SDL_RaiseWindow(platform::SdlWindowOf(hwnd));
  platform::test::DispatchWaitingMessages(hwnd);
  RECT window{};
  ASSERT_TRUE(GetWindowRect(hwnd, &window));

  // Pointer into the client area at (100, 50); the keyboard follows the pointer.
  Xdotool(hwnd, "mousemove --sync " + std::to_string(window.left + 100) + " " + std::to_string(window.top + 50));
  PumpUntil(hwnd, [] {
    const auto moves = Only(WM_MOUSEMOVE);
    return !moves.empty() && moves.back().lParam == MAKELPARAM(100, 50);
  });
  ASSERT_FALSE(Only(WM_MOUSEMOVE).empty());
  EXPECT_EQ(Only(WM_MOUSEMOVE).back().lParam, MAKELPARAM(100, 50));

  Xdotool(hwnd, "click 1 click 3");
  PumpUntil(hwnd, [] { return !Only(WM_RBUTTONUP).empty(); });
  const UINT buttonKinds[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP};
  for (UINT kind : buttonKinds) {
    const auto seen = Only(kind);
    ASSERT_EQ(seen.size(), 1u) << "message " << kind;
    EXPECT_EQ(seen[0].lParam, MAKELPARAM(100, 50)) << "message " << kind;
  }

  Xdotool(hwnd, "key F5 Escape Return a z 0 9 KP_5 BackSpace period");
  PumpUntil(hwnd, [] { return Only(WM_KEYUP).size() >= 10; });
  std::vector<WPARAM> released;
  for (const RecordedMessage& m : Only(WM_KEYUP)) released.push_back(m.wParam);
  EXPECT_EQ(released, (std::vector<WPARAM>{116, 27, 13, 'A', 'Z', '0', '9', 0x65, 8, 190}));
  for (const RecordedMessage& m : Only(WM_KEYUP)) EXPECT_NE(m.lParam & (LPARAM{1} << 31), 0);

  Xdotool(hwnd, "key alt+x");
  PumpUntil(hwnd, [] { return !Only(WM_COMMAND).empty() && !Only(WM_SYSKEYUP).empty(); });
  const auto commands = Only(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(LOWORD(commands[0].wParam), 40006);
  // The X press was taken by the accelerator; Alt itself was a system key.
  for (const RecordedMessage& m : Only(WM_SYSKEYDOWN)) EXPECT_NE(m.wParam, WPARAM{'X'});
  EXPECT_FALSE(Only(WM_SYSKEYDOWN).empty());
  EXPECT_EQ(Only(WM_SYSKEYDOWN)[0].wParam, WPARAM{0x12});

  DestroyWindow(hwnd);
  SDL_Quit();
}

}  // namespace

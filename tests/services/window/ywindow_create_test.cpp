// YWindow::Create and YWindow::WindowProc on a real window: class, placement, focus, hooks of list 5, quit.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/win32/internal/message_recorder.h"
#include "platform/win32/window.h"
#include "services/window_hooks.h"
#include "services/ywindow.h"

namespace {

// Drains the queue in five rounds with a 5 ms pause after each, so posted events have about 25 ms
// to arrive. On WM_QUIT it returns at once, and that message is already removed from the queue.
void DispatchWaiting() {
  MSG msg;
  for (int round = 0; round < 5; ++round) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return;
      DispatchMessageA(&msg);
    }
    SDL_Delay(5);
  }
}

// Returns 1 to pass a message on. For WM_USER + 1 it stores wParam * 2 and returns 0, so 21 is
// answered with 42.
int HandleUserMessage(HWND, UINT message, WPARAM first, LPARAM, LRESULT* result) {
  if (message != WM_USER + 1) return 1;
  *result = static_cast<LRESULT>(first) * 2;
  return 0;
}

// Counts how many times OneShotHook answered; it is shared by the whole file.
int calls = 0;
int OneShotHook(HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
  if (message != WM_USER + 2) return 1;
  ++calls;
  RemoveHook5(&OneShotHook);  // removes itself while it is called
  *result = 7;
  return 0;
}

class YWindowCreateTest : public ::testing::Test {
 protected:
  // Video is initialized once for the suite, so that Create can make real windows.
  static void SetUpTestSuite() { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
};

TEST_F(YWindowCreateTest, CreatesItsOwnClassAndShowsThePopup) {
  YWindow record;
  record.x = 40;
  record.y = 60;
  // Create reports success with 1.
  ASSERT_EQ(record.Create(SW_SHOW), 1);
  ASSERT_NE(record.window, nullptr);
  EXPECT_TRUE(IsWindowVisible(record.window));
  RECT place{};
  ASSERT_TRUE(GetWindowRect(record.window, &place));
  EXPECT_EQ(place.left, 40);
  EXPECT_EQ(place.top, 60);
  // Without a set size the window keeps the record's 200 by 200.
  EXPECT_EQ(place.right - place.left, 200);
  EXPECT_EQ(place.bottom - place.top, 200);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(record.window, GWL_STYLE)) & WS_POPUP, static_cast<DWORD>(WS_POPUP));
  // The missing cursor came from the system's arrow.
  EXPECT_EQ(record.windowClass.cursor, LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(GetClassLongPtrA(record.window, GCLP_HCURSOR), reinterpret_cast<ULONG_PTR>(record.windowClass.cursor));
  // A second window of the same class: the earlier registration serves.
  YWindow second;
  ASSERT_EQ(second.Create(SW_HIDE), 1);
  EXPECT_FALSE(IsWindowVisible(second.window));
  DestroyWindow(second.window);
  YWindow::EmptyOperationA();
  YWindow::EmptyOperationB();
  // Destroying posts the quit message; take it out again.
  ASSERT_TRUE(DestroyWindow(record.window));
  MSG msg{};
  bool quit = false;
  // Dispatches up to 100 queued messages and stops at WM_QUIT; msg keeps the last one taken.
  for (int i = 0; i < 100 && !quit && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT)
      quit = true;
    else
      DispatchMessageA(&msg);
  }
  EXPECT_TRUE(quit);
  // The quit message carries exit code 0.
  EXPECT_EQ(msg.wParam, 0u);
}

TEST_F(YWindowCreateTest, FocusFromTheWindowSystemSetsTheActiveFlag) {
  YWindow record;
  ASSERT_EQ(record.Create(SW_SHOW), 1);
  // Messages from creation are handled first, so active reflects only the pushed focus events.
  DispatchWaiting();
  platform::test::PushWindowEvent(record.window, SDL_WINDOWEVENT_FOCUS_LOST);
  DispatchWaiting();
  EXPECT_EQ(record.active, 0);
  platform::test::PushWindowEvent(record.window, SDL_WINDOWEVENT_FOCUS_GAINED);
  DispatchWaiting();
  EXPECT_EQ(record.active, 1);
  // SendMessageA runs the procedure at once, so the flag changes without draining the queue.
  SendMessageA(record.window, WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(record.active, 0);
  SendMessageA(record.window, WM_SETFOCUS, 0, 0);
  EXPECT_EQ(record.active, 1);
  DestroyWindow(record.window);
  DispatchWaiting();
}

TEST_F(YWindowCreateTest, HooksOfListFiveAnswerBeforeTheDefault) {
  YWindow record;
  ASSERT_EQ(record.Create(SW_SHOW), 1);
  // With no hooks, the default procedure answers a user message with 0.
  EXPECT_EQ(SendMessageA(record.window, WM_USER + 1, 21, 0), 0);  // the default procedure
  AddHook5(10, &HandleUserMessage);
  // Each hook answers only its own message, so their priorities 10 and 5 do not decide the results
  // below.
  AddHook5(5, &OneShotHook);
  EXPECT_EQ(SendMessageA(record.window, WM_USER + 1, 21, 0), 42);
  EXPECT_EQ(SendMessageA(record.window, WM_USER + 2, 0, 0), 7);
  // The hook is gone, so the message falls through to the default procedure's 0.
  EXPECT_EQ(SendMessageA(record.window, WM_USER + 2, 0, 0), 0);  // it removed itself
  EXPECT_EQ(calls, 1);
  RemoveHook5(&HandleUserMessage);
  // With both hooks removed, the default answer of 0 returns.
  EXPECT_EQ(SendMessageA(record.window, WM_USER + 1, 21, 0), 0);
  DestroyWindow(record.window);
  DispatchWaiting();
}

}  // namespace

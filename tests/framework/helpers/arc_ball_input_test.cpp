// Real mouse drags from xdotool turning and moving an arc ball through a layer window's messages.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include "framework/arc_ball.h"
#include "platform/win32/internal/message_recorder.h"
#include "platform/win32/window.h"
#include "platform/win32/internal/window_bridge.h"
#include "platform/win32/winmain.h"
#include "tests/support/window_system_wait.h"

namespace {

constexpr int kX = 40;
constexpr int kY = 780;
constexpr int kWidth = 240;
constexpr int kHeight = 180;

ArcBall* ball = nullptr;
int leftUps = 0;
int rightUps = 0;
LPARAM lastMove = -1;

LRESULT FeedArcBall(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEMOVE) lastMove = lParam;
  if (message == WM_LBUTTONUP) ++leftUps;
  if (message == WM_RBUTTONUP) ++rightUps;
  if (ball != nullptr && ball->HandleMouseMessage(hwnd, message, wParam, lParam)) return 0;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void Xdotool(HWND hwnd, const std::string& arguments) {
  SDL_RaiseWindow(platform::SdlWindowOf(hwnd));
  const std::string command = "xdotool " + arguments;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

template <typename Done>
void PumpUntil(HWND hwnd, Done done) {
  test_support::PumpUntil([hwnd] { platform::test::DispatchWaitingMessages(hwnd); }, done);
}

std::string At(const RECT& window, int x, int y) {
  return std::to_string(window.left + x) + " " + std::to_string(window.top + y);
}

TEST(ArcBallInput, ALeftDragAcrossTheCentreTurnsAndARightDragMoves) {
  ASSERT_TRUE(platform::StartVideo());
  ArcBall arcBall;
  arcBall.SetWindow(kWidth, kHeight, 1.0f);
  ResetArcBallDragStateForTest();
  ball = &arcBall;
  platform::test::SetRecordingHandler(&FeedArcBall);
  const HWND hwnd = platform::test::CreateRecordingWindow(kX, kY, kWidth, kHeight,
                                                          WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  ASSERT_NE(hwnd, nullptr);
  SDL_RaiseWindow(platform::SdlWindowOf(hwnd));
  platform::test::DispatchWaitingMessages(hwnd);
  RECT window{};
  ASSERT_TRUE(GetWindowRect(hwnd, &window));

  // The pointer first, until the window hears of it: a press made before
  // the X server shows the window would land on the screen behind it. (Not
  // at the drag's first point: a synchronous move to where the pointer
  // already is, as after an earlier run, waits long before it returns.)
  Xdotool(hwnd, "mousemove --sync " + At(window, 20, 20));
  PumpUntil(hwnd, [] { return lastMove == MAKELPARAM(20, 20); });
  ASSERT_EQ(lastMove, MAKELPARAM(20, 20)) << "the window never saw the pointer";

  // Press half way between the left edge and the centre, release as far
  // right of the centre: the sphere points (0.5, 0, 0.866) and (-0.5, 0,
  // 0.866), a turn of 60 degrees about -y.
  Xdotool(hwnd, "mousemove --sync " + At(window, 60, 90) + " mousedown 1 mousemove --sync " + At(window, 120, 90) +
                    " mousemove --sync " + At(window, 180, 90) + " mouseup 1");
  PumpUntil(hwnd, [] { return leftUps > 0; });
  ASSERT_EQ(leftUps, 1);
  EXPECT_FALSE(arcBall.dragging);
  D3DXMATRIX expected;
  D3DXMatrixRotationY(&expected, -std::numbers::pi_v<float> / 3.0f);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(arcBall.rotation.m[r][c], expected.m[r][c], 1e-5f) << r << "," << c;

  // A right-button drag half the width to the left moves by (-1, 0, 0) in all.
  Xdotool(hwnd, "mousedown 3 mousemove --sync " + At(window, 120, 90) + " mousemove --sync " + At(window, 60, 90) +
                    " mouseup 3");
  PumpUntil(hwnd, [] { return rightUps > 0; });
  ASSERT_EQ(rightUps, 1);
  EXPECT_NEAR(arcBall.translation._41, -1.0f, 1e-5f);
  EXPECT_NEAR(arcBall.translation._42, 0.0f, 1e-5f);
  EXPECT_NEAR(arcBall.translation._43, 0.0f, 1e-5f);
  // The rotation stayed.
  EXPECT_NEAR(arcBall.rotation._11, expected._11, 1e-5f);

  ball = nullptr;
  platform::test::SetRecordingHandler(nullptr);
  DestroyWindow(hwnd);
  SDL_Quit();
}

}  // namespace

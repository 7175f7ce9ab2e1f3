// SDL events pushed at layer windows and the window messages they turn into; geometry, handles, cursor, boxes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/accelerator.h"
#include "platform/win32/cursor.h"
#include "platform/win32/internal/cursor_art.h"
#include "platform/win32/keys.h"
#include "platform/win32/message_box.h"
#include "platform/win32/internal/message_recorder.h"
#include "platform/win32/window.h"
#include "platform/win32/internal/window_bridge.h"
#include "platform/win32/winmain.h"
#include "tests/support/window_system_wait.h"

namespace {

using platform::test::DispatchWaitingMessages;
using platform::test::PushKey;
using platform::test::PushMouseButton;
using platform::test::PushMouseMotion;
using platform::test::PushWindowEvent;
using platform::test::RecordedMessage;
using platform::test::RecordedMessages;

// The fixture window's top-left on the screen. The geometry test places its own centred window
// instead, so these only position the window that Open creates.
constexpr int kX = 100;
constexpr int kY = 100;
// Style of the fixture window. WindowStyleIsStoredAndReturned expects SetWindowLongA to hand this
// exact value back as the previous style.
constexpr DWORD kGameStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;

// Where the pointer rests between cases: outside every window of these tests.
void ParkPointer() { SDL_WarpMouseGlobal(1275, 1019); }

// Starts video once for the whole test binary and shuts SDL down after every test has run, so all
// cases share one video session.
class VideoEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(platform::StartVideo());
    // Parking the pointer before any test keeps its starting position from producing motion or
    // cursor messages in the first window opened.
    ParkPointer();
  }
  void TearDown() override { SDL_Quit(); }
};
// Registration runs during static initialisation, before main runs the tests. Google Test takes
// ownership of the environment, so it is not deleted here; the constant only gives the call a
// place to run.
const ::testing::Environment* const kVideo = ::testing::AddGlobalTestEnvironment(new VideoEnvironment);

// Filters the global record and keeps its order. The outer loop walks the messages, so asking for
// several kinds returns them interleaved as recorded. For example, asking for {WM_SIZE,
// WM_ENTERSIZEMOVE} over a record of ENTER, SIZE, EXIT gives ENTER, SIZE. Listing one kind twice
// would duplicate each match.
std::vector<RecordedMessage> Only(std::initializer_list<UINT> kinds) {
  std::vector<RecordedMessage> out;
  for (const RecordedMessage& m : RecordedMessages())
    for (UINT kind : kinds)
      if (m.message == kind) out.push_back(m);
  return out;
}

// Reduces messages to their codes, so whole sequences compare with one EXPECT_EQ and a failure
// prints the full order.
std::vector<UINT> Kinds(const std::vector<RecordedMessage>& messages) {
  std::vector<UINT> out;
  for (const RecordedMessage& m : messages) out.push_back(m.message);
  return out;
}

// Lets the window system's own answers (to a resize, a warp, a mode switch)
// arrive and dispatches them. A bounded wait; nothing is asserted about time.
void Drain(int rounds = 20) {
  // Twenty rounds with a 5 ms sleep each give the window system about 100 ms to answer. The final
  // dispatch picks up anything that arrived during the last sleep.
  for (int i = 0; i < rounds; ++i) {
    DispatchWaitingMessages();
    SDL_Delay(5);
  }
  DispatchWaitingMessages();
}

// Gives each test a fresh recording window, with a 640 × 499 client at (kX, kY) and an empty
// message record.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(); }

  // The handler is cleared before the destroy, so a test's custom handler does not act on teardown
  // messages. The destroy's messages are then dispatched and cleared, so the next test's record
  // starts empty, and the pointer is parked again.
  void TearDown() override {
    platform::test::SetRecordingHandler(nullptr);
    DestroyWindow(hwnd);
    DispatchWaitingMessages();
    RecordedMessages().clear();
    ParkPointer();
  }

  // Open may be called again in the middle of a test to replace the window; the old window is
  // destroyed first. Messages from creation and its first dispatch are cleared, so assertions see
  // only what the test itself causes.
  void Open(int width = 640, int height = 499) {
    if (hwnd) DestroyWindow(hwnd);
    hwnd = platform::test::CreateRecordingWindow(kX, kY, width, height, kGameStyle);
    ASSERT_NE(hwnd, nullptr);
    DispatchWaitingMessages();
    RecordedMessages().clear();
  }

  // Null until the first Open. A test that destroys the window itself either sets this back to
  // null or leaves TearDown's DestroyWindow to meet a dead handle.
  HWND hwnd = nullptr;
};

// --- Geometry ---------------------------------------------------------------

LRESULT MinimumTrackSizeHandler(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Sets a 100 × 100 minimum tracking size and returns 0 to mark the message handled. The geometry
  // test checks that this minimum becomes the SDL window's minimum size.
  if (message == WM_GETMINMAXINFO) {
    reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{100, 100};
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, RequestOf640x480WithMenuFlagGivesA640x499ClientCentredOnTheScreen) {
  RECT rect{0, 0, 640, 480};
  // With the menu flag, only the top moves outward, by the 19-pixel menu height, giving 640 × 499.
  // The same style without the flag leaves the rectangle as it was, so the style itself adds no
  // frame.
  ASSERT_TRUE(AdjustWindowRect(&rect, 0x10CE0000, TRUE));
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, -19);
  EXPECT_EQ(rect.right, 640);
  EXPECT_EQ(rect.bottom, 480);
  RECT plain{0, 0, 640, 480};
  ASSERT_TRUE(AdjustWindowRect(&plain, 0x10CE0000, FALSE));
  EXPECT_EQ(plain.top, 0);
  EXPECT_EQ(GetSystemMetrics(SM_CYMENU), 19);

  // The width stays 640, and the height is 480 − (−19) = 499.
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // Centres the window as a caller would: 1280 / 2 − 640 / 2 = 320, and 1024 / 2 − 499 / 2 = 512 −
  // 249 = 263. Integer division drops the half pixel.
  const int x = GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2;
  const int y = GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2;
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);

  // The handler is installed before creation because WM_GETMINMAXINFO arrives inside
  // CreateRecordingWindow. The record is cleared so that only creation's messages remain.
  platform::test::SetRecordingHandler(MinimumTrackSizeHandler);
  RecordedMessages().clear();
  const HWND game = platform::test::CreateRecordingWindow(x, y, width, height, 0x10CE0000);
  ASSERT_NE(game, nullptr);
  // The window is told its limits, then its size, before creation returns.
  ASSERT_EQ(Kinds(RecordedMessages()), (std::vector<UINT>{WM_GETMINMAXINFO, WM_SIZE}));
  // SIZE_RESTORED with a 640 × 499 client. The outer size passed at creation is taken as the
  // client, as GetClientRect confirms below.
  EXPECT_EQ(RecordedMessages()[1].wParam, WPARAM{SIZE_RESTORED});
  EXPECT_EQ(RecordedMessages()[1].lParam, MAKELPARAM(640, 499));
  int minW = 0, minH = 0;
  SDL_GetWindowMinimumSize(platform::SdlWindowOf(game), &minW, &minH);
  EXPECT_EQ(minW, 100);
  EXPECT_EQ(minH, 100);
  // The SDL window behind the layer window is created with OpenGL support.
  EXPECT_TRUE(SDL_GetWindowFlags(platform::SdlWindowOf(game)) & SDL_WINDOW_OPENGL);

  RECT client{}, window{};
  ASSERT_TRUE(GetClientRect(game, &client));
  EXPECT_EQ(client.left, 0);
  EXPECT_EQ(client.top, 0);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 499);
  ASSERT_TRUE(GetWindowRect(game, &window));
  // The window rectangle starts at the computed (320, 263) and has the client's size, so no frame
  // is counted around it.
  EXPECT_EQ(window.left, 320);
  EXPECT_EQ(window.top, 263);
  EXPECT_EQ(window.right - window.left, 640);
  EXPECT_EQ(window.bottom - window.top, 499);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(game, GWL_STYLE)), 0x10CE0000u);
  // The class cursor is the layer's own arrow, the one that LoadCursorA(IDC_ARROW) also returns.
  EXPECT_EQ(GetClassLongPtrA(game, GCLP_HCURSOR), reinterpret_cast<ULONG_PTR>(platform::ArrowCursor()));
  DestroyWindow(game);
}

TEST_F(WindowTest, WindowStyleIsStoredAndReturned) {
  // SetWindowLongA returns the previous style, kGameStyle from Open, and the new value reads back
  // exactly.
  EXPECT_EQ(static_cast<DWORD>(SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(0x90080000))), kGameStyle);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), 0x90080000u);
}

TEST_F(WindowTest, ResourcesThatDoNotExistYieldNothing) {
  // Only IDC_ARROW resolves, to the layer's arrow. The other cursor, the menu and the dialog give
  // null or −1. Of the accelerator tables, only 113 exists; it is the table the accelerator tests
  // load.
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), platform::ArrowCursor());
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(32513)), nullptr);
  EXPECT_EQ(LoadMenuA(nullptr, MAKEINTRESOURCEA(141)), nullptr);
  EXPECT_EQ(GetMenu(hwnd), nullptr);
  // DialogBoxParamA reports failure as −1, so code waiting for IDOK or IDCANCEL sees neither.
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(144), hwnd, nullptr, 0), -1);
  EXPECT_EQ(LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(114)), nullptr);
  EXPECT_NE(LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(113)), nullptr);
}

TEST_F(WindowTest, RegisteringAClassNameTwiceFails) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "TwiceRegistered";
  // The first registration returns a nonzero atom and a second one with the same name returns 0.
  // Creating a window of an unregistered class gives null.
  EXPECT_NE(RegisterClassA(&wc), 0);
  EXPECT_EQ(RegisterClassA(&wc), 0);
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", kGameStyle, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
            nullptr);
}

// --- Moving and sizing --------------------------------------------------------

struct WindowEventStep {
  // An SDL window event id and its two data fields: width and height for
  // SDL_WINDOWEVENT_SIZE_CHANGED, or x and y for SDL_WINDOWEVENT_MOVED.
  int event;
  int data1, data2;
};

struct SizeMoveCase {
  const char* name;
  std::vector<WindowEventStep> steps;  // pushed together, seen in one pump
  // Only the three size-move kinds are compared, in order. An empty list means none of them may
  // appear.
  std::vector<UINT> expected;
  int width, height;  // client size afterwards
};

TEST_F(WindowTest, UserMovesAndResizesOfOnePumpBringOnePairedTriple) {
  // The cases trace the coalescing rule. In the burst, the last size (720 × 540) wins and brings a
  // single WM_SIZE. A move alone is bracketed with no WM_SIZE. A resize that returns to 640 × 499
  // is bracketed with no WM_SIZE. Events restating the current size and position bring nothing.
  const std::vector<SizeMoveCase> cases = {
      {"one resize",
       {{SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600}},
       {WM_ENTERSIZEMOVE, WM_SIZE, WM_EXITSIZEMOVE},
       800,
       600},
      {"burst of resizes and moves",
       {{SDL_WINDOWEVENT_SIZE_CHANGED, 700, 500},
        {SDL_WINDOWEVENT_MOVED, 150, 160},
        {SDL_WINDOWEVENT_SIZE_CHANGED, 720, 540},
        {SDL_WINDOWEVENT_MOVED, 170, 180}},
       {WM_ENTERSIZEMOVE, WM_SIZE, WM_EXITSIZEMOVE},
       720,
       540},
      {"move only", {{SDL_WINDOWEVENT_MOVED, 300, 200}}, {WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}, 640, 499},
      {"resized and back",
       {{SDL_WINDOWEVENT_SIZE_CHANGED, 700, 500}, {SDL_WINDOWEVENT_SIZE_CHANGED, 640, 499}},
       {WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE},
       640,
       499},
      {"nothing changed", {{SDL_WINDOWEVENT_SIZE_CHANGED, 640, 499}, {SDL_WINDOWEVENT_MOVED, kX, kY}}, {}, 640, 499},
  };
  for (const SizeMoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case reopens the window so it starts at 640 × 499 at (kX, kY) with an empty record,
    // because the previous case changed its size.
    Open();
    for (const WindowEventStep& s : c.steps) PushWindowEvent(hwnd, s.event, s.data1, s.data2);
    // One dispatch pass takes every pushed event at once, which is what turns the burst into a
    // single triple.
    DispatchWaitingMessages();
    const auto seen = Only({WM_ENTERSIZEMOVE, WM_SIZE, WM_EXITSIZEMOVE});
    EXPECT_EQ(Kinds(seen), c.expected);
    // Every WM_SIZE must carry the final client size, never an intermediate one.
    for (const RecordedMessage& m : seen) {
      if (m.message == WM_SIZE) {
        EXPECT_EQ(m.lParam, MAKELPARAM(c.width, c.height));
      }
    }
    // The stored client size follows the events even in cases where no WM_SIZE was sent.
    RECT client{};
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_EQ(client.right, c.width);
    EXPECT_EQ(client.bottom, c.height);
  }
}

// Separate dispatch passes each close their own size-move, so two resizes give two enter/exit
// pairs rather than one.
TEST_F(WindowTest, ResizesInSeparatePumpsEachGetTheirOwnPair) {
  PushWindowEvent(hwnd, SDL_WINDOWEVENT_SIZE_CHANGED, 700, 500);
  DispatchWaitingMessages();
  PushWindowEvent(hwnd, SDL_WINDOWEVENT_SIZE_CHANGED, 720, 520);
  DispatchWaitingMessages();
  EXPECT_EQ(Kinds(Only({WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE})),
            (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE, WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
}

TEST_F(WindowTest, SetWindowPosSendsWmSizeAndItsEventsAreAbsorbed) {
  RECT before{};
  ASSERT_TRUE(GetWindowRect(hwnd, &before));
  // The requested outer size, 800 × 600, becomes the client size, and WM_SIZE reports it.
  ASSERT_TRUE(SetWindowPos(hwnd, HWND_NOTOPMOST, before.left, before.top, 800, 600, SWP_SHOWWINDOW));
  // Sent during the call, as on Windows.
  ASSERT_EQ(Kinds(Only({WM_SIZE})), (std::vector<UINT>{WM_SIZE}));
  EXPECT_EQ(Only({WM_SIZE})[0].lParam, MAKELPARAM(800, 600));
  // What SDL reports for the layer's own request is no user resize.
  PushWindowEvent(hwnd, SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600);
  // Drain also lets in any report SDL makes of the change, beside the pushed one. Neither may
  // start a size-move or add a second WM_SIZE.
  Drain();
  EXPECT_TRUE(Only({WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}).empty());
  EXPECT_EQ(Only({WM_SIZE}).size(), 1u);
  RECT client{};
  ASSERT_TRUE(GetClientRect(hwnd, &client));
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);

  // A move alone sends nothing.
  RecordedMessages().clear();
  // Same size at a new position, with no flags; the window rectangle must then start at (120,
  // 130).
  ASSERT_TRUE(SetWindowPos(hwnd, HWND_NOTOPMOST, 120, 130, 800, 600, 0));
  Drain();
  EXPECT_TRUE(Only({WM_SIZE, WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}).empty());
  RECT moved{};
  ASSERT_TRUE(GetWindowRect(hwnd, &moved));
  EXPECT_EQ(moved.left, 120);
  EXPECT_EQ(moved.top, 130);
}

TEST_F(WindowTest, FullscreenMakesTheModeTheScreenAndItsEventsBringOnlyWmSize) {
  // Fullscreen at an 800 × 600 mode: the client, the window rectangle at the origin and the screen
  // metrics all take the mode's size.
  ASSERT_TRUE(platform::SetWindowFullscreen(hwnd, true, 800, 600));
  EXPECT_TRUE(platform::IsWindowFullscreen(hwnd));
  RECT client{}, window{};
  ASSERT_TRUE(GetClientRect(hwnd, &client));
  ASSERT_TRUE(GetWindowRect(hwnd, &window));
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  EXPECT_EQ(window.left, 0);
  EXPECT_EQ(window.top, 0);
  EXPECT_EQ(window.right, 800);
  EXPECT_EQ(window.bottom, 600);
  // The screen metrics follow the mode, so centring code run while fullscreen works in mode
  // pixels.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
  // The desktop-sized SDL window is not the client.
  PushWindowEvent(hwnd, SDL_WINDOWEVENT_SIZE_CHANGED, 1280, 1024);
  PushWindowEvent(hwnd, SDL_WINDOWEVENT_MOVED, 0, 0);
  // Drains the pushed events; the only WM_SIZE they may leave behind is the 800 × 600 one checked
  // as the first size below.
  Drain();

  // Leaving fullscreen brings back the windowed 640 × 499 client and the desktop metrics.
  ASSERT_TRUE(platform::SetWindowFullscreen(hwnd, false, 0, 0));
  EXPECT_FALSE(platform::IsWindowFullscreen(hwnd));
  Drain();
  ASSERT_TRUE(GetClientRect(hwnd, &client));
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 499);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_TRUE(Only({WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}).empty());
  // The window system may pass through other sizes on its way back; the
  // window hears of them by WM_SIZE alone, and the last one is the window's.
  const auto sizes = Only({WM_SIZE});
  // At least the entry into fullscreen and the final restore must appear; the first recorded
  // WM_SIZE is the one from entering fullscreen.
  ASSERT_GE(sizes.size(), 2u);
  EXPECT_EQ(sizes.front().lParam, MAKELPARAM(800, 600));
  EXPECT_EQ(sizes.back().lParam, MAKELPARAM(640, 499));
}

TEST_F(WindowTest, MinimiseAndRestoreBringWmSizeKinds) {
  // Pushed without data. The restore reports the unchanged 640 × 499 client.
  PushWindowEvent(hwnd, SDL_WINDOWEVENT_MINIMIZED);
  PushWindowEvent(hwnd, SDL_WINDOWEVENT_RESTORED);
  DispatchWaitingMessages();
  const auto sizes = Only({WM_SIZE});
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0].wParam, WPARAM{SIZE_MINIMIZED});
  EXPECT_EQ(sizes[1].wParam, WPARAM{SIZE_RESTORED});
  EXPECT_EQ(sizes[1].lParam, MAKELPARAM(640, 499));
}

// --- Keyboard -------------------------------------------------------------------

struct KeyCase {
  // The SDL scancode (the key's position) and the keycode (the layout's symbol), which the cases
  // vary independently.
  int scancode;
  int keycode;
  UINT vk;  // 0: the key sends no message
};

TEST_F(WindowTest, KeysArriveWithTheirVirtualKeyCodes) {
  // Letters follow a Latin keycode and fall back to the scancode otherwise, so 0x0430 on F gives
  // 'F'. Top-row digits follow position. Punctuation follows the keycode: a comma on the M
  // position gives 188, while a semicolon keycode gives no message.
  std::vector<KeyCase> cases = {
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 8},
      {SDL_SCANCODE_TAB, SDLK_TAB, 9},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, 13},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 13},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 27},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, 32},
      {SDL_SCANCODE_F1, SDLK_F1, 112},
      {SDL_SCANCODE_F5, SDLK_F5, 116},
      {SDL_SCANCODE_F12, SDLK_F12, 123},
      {SDL_SCANCODE_PERIOD, SDLK_PERIOD, 190},
      {SDL_SCANCODE_COMMA, SDLK_COMMA, 188},
      {SDL_SCANCODE_MINUS, SDLK_MINUS, 189},
      {SDL_SCANCODE_EQUALS, SDLK_EQUALS, 187},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, 0x25},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, 0x28},
      {SDL_SCANCODE_HOME, SDLK_HOME, 0x24},
      {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0x22},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, 0x2E},
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0x10},
      {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0x11},
      // Layout keycodes for letters: the AZERTY key at the US 'Q' gives 'A'.
      {SDL_SCANCODE_Q, 'a', 'A'},
      {SDL_SCANCODE_A, 'q', 'Q'},
      // A letter key of a non-Latin layout keeps its US letter.
      {SDL_SCANCODE_F, 0x0430, 'F'},
      // Punctuation where a layout puts it: the AZERTY 'M' position gives ','.
      {SDL_SCANCODE_M, ',', 188},
      // Keys that send nothing.
      {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 0},
      {SDL_SCANCODE_SEMICOLON, ';', 0},
      {SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0},
  };
  // Top-row digits by position, whatever the layout's keycode ('&' ... on AZERTY).
  for (int i = 0; i < 10; ++i)
    cases.push_back({i == 0 ? SDL_SCANCODE_0 : SDL_SCANCODE_1 + i - 1, '&', static_cast<UINT>('0' + i)});
  // Plain letters, where scancode and keycode agree, each give their uppercase letter, 'A' (65)
  // through 'Z' (90).
  for (int i = 0; i < 26; ++i) cases.push_back({SDL_SCANCODE_A + i, 'a' + i, static_cast<UINT>('A' + i)});
  // Keypad digits 0–9 give 0x60–0x69. In SDL, the scancodes for 1–9 are consecutive and 0 comes
  // after 9, both for the top row and the keypad; hence the special case for i == 0 in both loops.
  for (int i = 0; i < 10; ++i)
    cases.push_back({i == 0 ? SDL_SCANCODE_KP_0 : SDL_SCANCODE_KP_1 + i - 1, i == 0 ? SDLK_KP_0 : SDLK_KP_1 + i - 1,
                     static_cast<UINT>(0x60 + i)});

  // Only keys with a nonzero vk are expected, so silent keys are checked by their absence from
  // both lists.
  std::vector<UINT> expected;
  for (const KeyCase& c : cases) {
    // Each press is followed by its release before anything is dispatched, so both lists must come
    // out in case order.
    PushKey(hwnd, c.scancode, c.keycode, true);
    PushKey(hwnd, c.scancode, c.keycode, false);
    if (c.vk) expected.push_back(c.vk);
  }
  DispatchWaitingMessages();
  std::vector<UINT> downs, ups;
  for (const RecordedMessage& m : Only({WM_KEYDOWN})) downs.push_back(static_cast<UINT>(m.wParam));
  for (const RecordedMessage& m : Only({WM_KEYUP})) ups.push_back(static_cast<UINT>(m.wParam));
  EXPECT_EQ(ups, expected);
  EXPECT_EQ(downs, expected);
  // With no modifier held, none of these keys may arrive as system keys or produce WM_CHAR.
  EXPECT_TRUE(Only({WM_SYSKEYDOWN, WM_SYSKEYUP, WM_CHAR}).empty());
}

struct KeyLParamCase {
  const char* name;
  // modifiers is an SDL KMOD mask, and repeat marks an auto-repeated press.
  int scancode, keycode, modifiers;
  bool down, repeat;
  UINT message;
  // The expected lParam as 32 bits; the result is cast to 32 bits before comparing, so the width
  // of LPARAM does not matter.
  uint32_t lParam;
};

TEST_F(WindowTest, KeyMessagesCarryScanCodeAndStateBits) {
  // Standard key lParam layout: bits 0–15 hold the repeat count (1), bits 16–23 the scan code, bit
  // 24 the extended flag, bit 29 Alt held, bit 30 key previously down, and bit 31 key going up. So
  // the release 0xC03F0001 is the press 0x003F0001 plus bits 31 and 30. Repeat adds bit 30, keypad
  // Enter adds bit 24, and Alt adds bit 29.
  const std::vector<KeyLParamCase> cases = {
      {"F5 press", SDL_SCANCODE_F5, SDLK_F5, 0, true, false, WM_KEYDOWN, 0x003F0001u},
      {"F5 release", SDL_SCANCODE_F5, SDLK_F5, 0, false, false, WM_KEYUP, 0xC03F0001u},
      {"auto-repeat", SDL_SCANCODE_A, 'a', 0, true, true, WM_KEYDOWN, 0x401E0001u},
      {"keypad Enter is extended", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, false, false, WM_KEYUP, 0xC11C0001u},
      {"Escape with Alt held", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_LALT, false, false, WM_SYSKEYUP, 0xE0010001u},
      {"Alt itself", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, true, false, WM_SYSKEYDOWN, 0x20380001u},
      {"Alt released", SDL_SCANCODE_LALT, SDLK_LALT, 0, false, false, WM_SYSKEYUP, 0xE0380001u},
  };
  for (const KeyLParamCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case so that exactly one key message is counted.
    RecordedMessages().clear();
    PushKey(hwnd, c.scancode, c.keycode, c.down, c.modifiers, c.repeat);
    DispatchWaitingMessages();
    const auto keys = Only({WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP});
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].message, c.message);
    EXPECT_EQ(static_cast<uint32_t>(keys[0].lParam), c.lParam);
    EXPECT_GE(keys[0].lParam, 0) << "a 32-bit lParam must not be sign-extended";
  }
}

struct AcceleratorCase {
  const char* name;
  int scancode, keycode, modifiers;
  // Whether the press should become WM_COMMAND rather than a key message.
  bool command;
};

TEST_F(WindowTest, AltXBecomesCommand40006AndIsNotDispatched) {
  // Only Alt on its own with X matches, and either Alt counts. An extra Ctrl or Shift, or another
  // letter, leaves the press as a plain key message.
  const std::vector<AcceleratorCase> cases = {
      {"left Alt+X", SDL_SCANCODE_X, 'x', KMOD_LALT, true},
      {"right Alt+X", SDL_SCANCODE_X, 'x', KMOD_RALT, true},
      {"X alone", SDL_SCANCODE_X, 'x', 0, false},
      {"Ctrl+Alt+X", SDL_SCANCODE_X, 'x', KMOD_LALT | KMOD_LCTRL, false},
      {"Shift+Alt+X", SDL_SCANCODE_X, 'x', KMOD_LALT | KMOD_LSHIFT, false},
      {"Alt+Y", SDL_SCANCODE_Y, 'y', KMOD_LALT, false},
  };
  for (const AcceleratorCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordedMessages().clear();
    PushKey(hwnd, c.scancode, c.keycode, true, c.modifiers);
    PushKey(hwnd, c.scancode, c.keycode, false, c.modifiers);
    // Passing hwnd makes this dispatch translate Alt+X for the window, as the real-input test also
    // relies on.
    DispatchWaitingMessages(hwnd);
    const auto commands = Only({WM_COMMAND});
    const auto downs = Only({WM_KEYDOWN, WM_SYSKEYDOWN});
    if (c.command) {
      ASSERT_EQ(commands.size(), 1u);
      // The high word 1 marks a command from an accelerator and the low word is the command id.
      // lParam is 0 because no control sent it.
      EXPECT_EQ(commands[0].wParam, MAKEWPARAM(40006, 1));
      EXPECT_EQ(commands[0].lParam, 0);
      // A translated press is consumed, so neither WM_KEYDOWN nor WM_SYSKEYDOWN reaches the
      // window.
      EXPECT_TRUE(downs.empty());
    } else {
      EXPECT_TRUE(commands.empty());
      EXPECT_EQ(downs.size(), 1u);
    }
    // The release is always dispatched.
    EXPECT_EQ(Only({WM_KEYUP, WM_SYSKEYUP}).size(), 1u);
  }
}

TEST_F(WindowTest, AcceleratorNeedsItsTableAndALiveWindow) {
  PushKey(hwnd, SDL_SCANCODE_X, 'x', true, KMOD_LALT);
  MSG msg{};
  // Takes the Alt+X press off the queue without dispatching it, so it can be offered to
  // TranslateAcceleratorA directly.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_SYSKEYUP, PM_REMOVE));
  const HACCEL table = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(113));
  // A null table, a null message and, once Open has replaced the window, the destroyed handle each
  // give 0 and send no WM_COMMAND.
  EXPECT_EQ(TranslateAcceleratorA(hwnd, nullptr, &msg), 0);
  EXPECT_EQ(TranslateAcceleratorA(hwnd, table, nullptr), 0);
  const HWND dead = hwnd;
  Open();
  EXPECT_EQ(TranslateAcceleratorA(dead, table, &msg), 0);
  EXPECT_TRUE(Only({WM_COMMAND}).empty());
}

TEST_F(WindowTest, AltF4ClosesThroughTheDefaultProcedure) {
  // Only the press is pushed. The default procedure turns the Alt+F4 system key into SC_CLOSE, and
  // its default handling closes and destroys the window, all within this one dispatch.
  PushKey(hwnd, SDL_SCANCODE_F4, SDLK_F4, true, KMOD_LALT);
  DispatchWaitingMessages();
  EXPECT_EQ(Kinds(Only({WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY})),
            (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
  // The SDL window goes with it, so TearDown's DestroyWindow later meets a dead handle.
  EXPECT_EQ(platform::SdlWindowOf(hwnd), nullptr);
}

// --- Mouse and cursor -------------------------------------------------------------

TEST_F(WindowTest, MotionInTheClientAreaSetsTheCursorThenMoves) {
  // Points are in client coordinates. With a 640-pixel client, x runs from 0 to 639, so −1 and 640
  // fall just outside and are dropped.
  PushMouseMotion(hwnd, 10, 20);
  PushMouseMotion(hwnd, -1, 20);   // outside: not the window's
  PushMouseMotion(hwnd, 640, 20);  // outside
  PushMouseMotion(hwnd, 30, 40, 0, 0, SDL_BUTTON_LMASK | SDL_BUTTON_RMASK);
  DispatchWaitingMessages();
  const auto seen = Only({WM_SETCURSOR, WM_MOUSEMOVE});
  ASSERT_EQ(Kinds(seen), (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE, WM_SETCURSOR, WM_MOUSEMOVE}));
  // WM_SETCURSOR comes first, with the window itself in wParam and HTCLIENT plus the triggering
  // message in lParam.
  EXPECT_EQ(seen[0].lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(seen[0].wParam, reinterpret_cast<WPARAM>(hwnd));
  EXPECT_EQ(seen[1].lParam, MAKELPARAM(10, 20));
  EXPECT_EQ(seen[1].wParam, WPARAM{0});
  EXPECT_EQ(seen[3].lParam, MAKELPARAM(30, 40));
  EXPECT_EQ(seen[3].wParam, WPARAM{MK_LBUTTON | MK_RBUTTON});

  // The cursor follows the last accepted motion, not the dropped ones: it sits at origin + (30,
  // 40) on screen and maps back to (30, 40) through ScreenToClient.
  POINT cursor{};
  ASSERT_TRUE(GetCursorPos(&cursor));
  POINT origin{0, 0};
  ASSERT_TRUE(ClientToScreen(hwnd, &origin));
  EXPECT_EQ(cursor.x, origin.x + 30);
  EXPECT_EQ(cursor.y, origin.y + 40);
  ASSERT_TRUE(ScreenToClient(hwnd, &cursor));
  EXPECT_EQ(cursor.x, 30);
  EXPECT_EQ(cursor.y, 40);
}

TEST_F(WindowTest, ButtonsBringTheirMessagesWithClientPointAndFlags) {
  const int buttons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
  // Starts from an empty button mask, so no button state left by an earlier test can show in
  // wParam.
  PushMouseMotion(hwnd, 5, 6, 0, 0, 0);  // no button held to begin with
  for (int button : buttons) {
    PushMouseButton(hwnd, button, true, 5, 6);
    PushMouseButton(hwnd, button, false, 5, 6);
  }
  DispatchWaitingMessages();
  const auto seen = Only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP});
  ASSERT_EQ(Kinds(seen), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MBUTTONDOWN,
                                            WM_MBUTTONUP}));
  // A press reports its own button as held and its release reports none, because each button is
  // let go before the next one is pressed.
  const WPARAM held[] = {MK_LBUTTON, 0, MK_RBUTTON, 0, MK_MBUTTON, 0};
  for (size_t i = 0; i < seen.size(); ++i) {
    // All six messages carry the point given with the button event, (5, 6).
    EXPECT_EQ(seen[i].lParam, MAKELPARAM(5, 6));
    EXPECT_EQ(seen[i].wParam, held[i]);
  }
}

TEST_F(WindowTest, WarpingTheCursorArrivesAsAMouseMove) {
  // Above any window another test may have opened on this display.
  SDL_RaiseWindow(platform::SdlWindowOf(hwnd));
  // A client point converted to screen coordinates, because SetCursorPos takes screen coordinates.
  POINT target{200, 150};
  ASSERT_TRUE(ClientToScreen(hwnd, &target));
  ASSERT_TRUE(SetCursorPos(target.x, target.y));
  POINT cursor{};
  // GetCursorPos reports the new position at once, before the window system delivers the resulting
  // motion.
  ASSERT_TRUE(GetCursorPos(&cursor));
  EXPECT_EQ(cursor.x, target.x);
  EXPECT_EQ(cursor.y, target.y);
  // The motion arrives asynchronously, so messages are pumped until one shows up. The last one
  // must be the warped point in client coordinates.
  test_support::PumpUntil([] { DispatchWaitingMessages(); }, [] { return !Only({WM_MOUSEMOVE}).empty(); });
  const auto moves = Only({WM_MOUSEMOVE});
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().lParam, MAKELPARAM(200, 150));
  ASSERT_TRUE(GetCursorPos(&cursor));
  EXPECT_EQ(cursor.x, target.x);
  EXPECT_EQ(cursor.y, target.y);
}

TEST_F(WindowTest, FullscreenPointsAreModePixelsThroughThePresentRectangle) {
  ASSERT_TRUE(platform::SetWindowFullscreen(hwnd, true, 800, 600));
  // An 800 x 600 back buffer letterboxed into a 1280 x 1024 window: 1.6 x, 32 pixels above and below.
  platform::SetPresentRect(hwnd, 0, 32, 1280, 960);
  RecordedMessages().clear();
  // Traced: x = 640 / 1.6 = 400 and y = (512 − 32) / 1.6 = 300.
  PushMouseMotion(hwnd, 640, 512);
  PushMouseMotion(hwnd, 0, 0);        // in the bar: clamped to the client
  // x = 1279 / 1.6 ≈ 799.4, giving 799. y = (1023 − 32) / 1.6 ≈ 619.4, which lies past the 600-row
  // mode and is clamped to 599.
  PushMouseMotion(hwnd, 1279, 1023);  // the far corner
  DispatchWaitingMessages();
  const auto moves = Only({WM_MOUSEMOVE});
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[0].lParam, MAKELPARAM(400, 300));
  EXPECT_EQ(moves[1].lParam, MAKELPARAM(0, 0));
  EXPECT_EQ(moves[2].lParam, MAKELPARAM(799, 599));
  POINT cursor{};
  // In fullscreen the screen is the mode, so the cursor is reported in mode pixels and
  // ClientToScreen leaves points unchanged.
  ASSERT_TRUE(GetCursorPos(&cursor));
  EXPECT_EQ(cursor.x, 799);
  EXPECT_EQ(cursor.y, 599);
  POINT p{12, 34};
  ASSERT_TRUE(ClientToScreen(hwnd, &p));
  EXPECT_EQ(p.x, 12);
  EXPECT_EQ(p.y, 34);
  // Leaving fullscreen returns the screen metrics to the desktop size for later tests.
  ASSERT_TRUE(platform::SetWindowFullscreen(hwnd, false, 0, 0));
}

TEST_F(WindowTest, FullscreenWarpsComeBackAsTheSameClientPoint) {
  // Without a window manager a fullscreen SDL window keeps its place and
  // size on the X screen, so the window is made to fill the screen first.
  ASSERT_TRUE(SetWindowPos(hwnd, HWND_TOP, 0, 0, 1280, 1024, 0));
  // A 1024 x 768 mode shown 1.25 times larger, with bars above and below.
  ASSERT_TRUE(platform::SetWindowFullscreen(hwnd, true, 1024, 768));
  // The scale is 960 / 768 = 1.25, with a 32-pixel bar. For example, (333, 257) lies at screen
  // (416.25, 353.25). The points mix edges with such fractional positions, so converting to the
  // screen and back must land on the same mode pixel.
  platform::SetPresentRect(hwnd, 0, 32, 1280, 960);
  SDL_RaiseWindow(platform::SdlWindowOf(hwnd));
  // Lets the resize, the mode switch and the raise settle before warping, so stale motion is not
  // mistaken for a warp's.
  Drain();
  const POINT points[] = {{1, 1}, {333, 257}, {512, 384}, {1023, 767}, {0, 766}};
  for (const POINT& p : points) {
    SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
    // Cleared for each point so the wait looks only at motion caused by this warp.
    RecordedMessages().clear();
    // In fullscreen, SetCursorPos takes mode pixels, the same units as the client.
    ASSERT_TRUE(SetCursorPos(p.x, p.y));
    const LPARAM expected = MAKELPARAM(p.x, p.y);
    // Waits until the newest move is the expected point, since intermediate motion may arrive
    // first.
    test_support::PumpUntil([] { DispatchWaitingMessages(); }, [expected] {
      const auto moves = Only({WM_MOUSEMOVE});
      return !moves.empty() && moves.back().lParam == expected;
    });
    const auto moves = Only({WM_MOUSEMOVE});
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().lParam, expected);
  }
  ASSERT_TRUE(platform::SetWindowFullscreen(hwnd, false, 0, 0));
}

TEST_F(WindowTest, ShowCursorCountsAndTheDefaultProcedureSetsTheClassCursor) {
  // ShowCursor returns the counter after its change, so one less than this result is the count
  // before. The FALSE call below undoes the increment and returns that count.
  const int start = ShowCursor(TRUE) - 1;
  EXPECT_EQ(ShowCursor(FALSE), start);
  EXPECT_EQ(ShowCursor(FALSE), start - 1);
  EXPECT_EQ(ShowCursor(TRUE), start);

  // Clears the current shape. For HTCLIENT, the default procedure puts the class cursor back and
  // returns TRUE, and the next SetCursor hands that arrow back as the previous shape.
  SetCursor(nullptr);
  EXPECT_EQ(DefWindowProcA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            TRUE);
  EXPECT_EQ(SetCursor(nullptr), platform::ArrowCursor());
  // At HTCAPTION it sets nothing and returns 0, so the shape stays null.
  EXPECT_EQ(DefWindowProcA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCAPTION, WM_MOUSEMOVE)), 0);
  EXPECT_EQ(SetCursor(nullptr), nullptr);
}

// counter is the ShowCursor count to reach and shape says whether a current cursor is set.
// deviceCursor and deviceShow are what SetDeviceCursor receives, and visible is the expected SDL
// cursor state.
struct VisibilityCase {
  const char* name;
  int counter;
  bool shape;
  bool fullscreen;
  bool deviceCursor;
  bool deviceShow;
  bool visible;
};

TEST_F(WindowTest, CursorVisibilityFollowsCounterShapeAndDeviceCursor) {
  // In these cases the device cursor decides only in fullscreen, where it shows or hides the
  // cursor whatever the counter and shape are. Otherwise visibility needs a counter of 0 or more
  // and a shape. Fullscreen with no device cursor falls back to that rule.
  const std::vector<VisibilityCase> cases = {
      {"counter 0 with a shape", 0, true, false, false, false, true},
      {"counter -1 hides", -1, true, false, false, false, false},
      {"no shape hides", 0, false, false, false, false, false},
      {"fullscreen device cursor shown", -1, false, true, true, true, true},
      {"fullscreen device cursor not shown", -1, true, true, true, false, false},
      {"device cursor only in fullscreen", -1, false, false, true, true, false},
      {"fullscreen without a device cursor falls back", 0, true, true, false, true, true},
  };
  SDL_Cursor* device = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
  ASSERT_NE(device, nullptr);
  // Reads the starting count the same way as the previous test and undoes the probe.
  const int start = ShowCursor(TRUE) - 1;
  ShowCursor(FALSE);
  for (const VisibilityCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case walks the counter from start to its target one call at a time, using the value
    // each ShowCursor returns. It then walks the counter back, so the next case starts from the
    // same count.
    int counter = start;
    while (counter < c.counter) counter = ShowCursor(TRUE);
    while (counter > c.counter) counter = ShowCursor(FALSE);
    SetCursor(c.shape ? platform::ArrowCursor() : nullptr);
    // The mode is put in place before the device cursor is set, so visibility is decided with the
    // case's fullscreen state.
    ASSERT_TRUE(platform::SetWindowFullscreen(hwnd, c.fullscreen, 800, 600));
    platform::SetDeviceCursor(c.deviceCursor ? device : nullptr, c.deviceShow);
    // SDL_QUERY reads the current state without changing it.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), c.visible ? SDL_ENABLE : SDL_DISABLE);
    ASSERT_TRUE(platform::SetWindowFullscreen(hwnd, false, 0, 0));
    while (counter < start) counter = ShowCursor(TRUE);
    while (counter > start) counter = ShowCursor(FALSE);
  }
  // The device cursor is cleared before it is freed, so the freed cursor is no longer the one set.
  platform::SetDeviceCursor(nullptr, false);
  SDL_FreeCursor(device);
}

// --- Handles, queue, closing ---------------------------------------------------------

LRESULT CloseOnClickHandler(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // On the press, the handler closes the window with a synchronous WM_CLOSE, whose default
  // handling destroys it. It then passes the click to DefWindowProcA with the handle already dead.
  if (message == WM_LBUTTONDOWN) {
    // As the game does: close, then hand the click on with the now dead handle.
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, StaleHandlesAreHarmless) {
  platform::test::SetRecordingHandler(CloseOnClickHandler);
  // Press, release and a key are queued together, and the press closes the window during the
  // dispatch.
  PushMouseButton(hwnd, SDL_BUTTON_LEFT, true, 1, 1);
  PushMouseButton(hwnd, SDL_BUTTON_LEFT, false, 1, 1);
  PushKey(hwnd, SDL_SCANCODE_A, 'a', true);
  DispatchWaitingMessages();
  // The queued release and key went with the window.
  EXPECT_EQ(Kinds(Only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_CLOSE, WM_DESTROY})),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_CLOSE, WM_DESTROY}));

  const HWND dead = hwnd;
  // Everything below targets the dead handle or null. None of it may reach the handler, so the
  // record size must not change.
  const size_t recorded = RecordedMessages().size();
  // Sends and dispatches to the dead handle return 0, queries and changes return false, and the
  // SDL lookup gives null.
  EXPECT_EQ(SendMessageA(dead, WM_USER, 1, 2), 0);
  EXPECT_EQ(DefWindowProcA(dead, WM_CLOSE, 0, 0), 0);
  const MSG msg{dead, WM_USER, 0, 0, 0, {0, 0}};
  EXPECT_EQ(DispatchMessageA(&msg), 0);
  EXPECT_EQ(DispatchMessageA(nullptr), 0);
  EXPECT_EQ(SendMessageA(nullptr, WM_USER, 0, 0), 0);
  EXPECT_EQ(RecordedMessages().size(), recorded);
  RECT rect{};
  EXPECT_FALSE(GetClientRect(dead, &rect));
  EXPECT_FALSE(GetWindowRect(dead, &rect));
  EXPECT_FALSE(SetWindowPos(dead, nullptr, 0, 0, 10, 10, 0));
  EXPECT_FALSE(DestroyWindow(dead));
  EXPECT_EQ(platform::SdlWindowOf(dead), nullptr);
  EXPECT_FALSE(platform::SetWindowFullscreen(dead, true, 800, 600));
  POINT p{};
  EXPECT_FALSE(ClientToScreen(dead, &p));

  // The slot is used again with a new handle; the old one stays dead.
  hwnd = nullptr;
  // hwnd is cleared first so that Open does not call DestroyWindow on the dead handle.
  Open();
  // A send through the old handle must not reach the new window, and the empty record confirms
  // that it did not.
  EXPECT_NE(hwnd, dead);
  EXPECT_EQ(SendMessageA(dead, WM_USER, 0, 0), 0);
  EXPECT_TRUE(RecordedMessages().empty());
  EXPECT_NE(platform::SdlWindowOf(hwnd), nullptr);
}

LRESULT DestroyAgainHandler(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // This runs inside the destroy already under way. A second DestroyWindow must fail, and the SDL
  // window must still exist at this point, so destruction is not entered again.
  if (message == WM_DESTROY) {
    EXPECT_FALSE(DestroyWindow(hwnd));
    EXPECT_NE(platform::SdlWindowOf(hwnd), nullptr);
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, DestroyingFromWmDestroyDoesNotRecurse) {
  platform::test::SetRecordingHandler(DestroyAgainHandler);
  // The outer destroy succeeds, WM_DESTROY is seen exactly once, and only afterwards is the SDL
  // window gone.
  EXPECT_TRUE(DestroyWindow(hwnd));
  EXPECT_EQ(Only({WM_DESTROY}).size(), 1u);
  EXPECT_EQ(platform::SdlWindowOf(hwnd), nullptr);
}

TEST_F(WindowTest, CloseRequestsBecomeOneCloseCommand) {
  // Two close requests and an SDL_QUIT in one pump produce a single SC_CLOSE, and therefore one
  // WM_CLOSE and one WM_DESTROY.
  PushWindowEvent(hwnd, SDL_WINDOWEVENT_CLOSE);
  PushWindowEvent(hwnd, SDL_WINDOWEVENT_CLOSE);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  DispatchWaitingMessages();
  const auto seen = Only({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY});
  ASSERT_EQ(Kinds(seen), (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
  EXPECT_EQ(seen[0].wParam, WPARAM{SC_CLOSE});
  EXPECT_EQ(platform::SdlWindowOf(hwnd), nullptr);
}

TEST_F(WindowTest, QuitComesAfterWaitingMessagesAndOnlyOnce) {
  PushKey(hwnd, SDL_SCANCODE_A, 'a', true);
  // The quit, with exit code 3, is posted after the key press is queued.
  PostQuitMessage(3);
  MSG msg{};
  // The key comes out first even though the quit was posted after it.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT{WM_KEYDOWN});
  // Dispatches whatever else is waiting. Peeking without removing lets the loop stop with WM_QUIT
  // still in the queue.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT) {
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    DispatchMessageA(&msg);
  }
  ASSERT_EQ(msg.message, UINT{WM_QUIT});
  // GetMessageA returns FALSE for WM_QUIT and fills in the message with the posted code.
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.message, UINT{WM_QUIT});
  EXPECT_EQ(msg.wParam, WPARAM{3});
  // Once WM_QUIT has been taken, a further pump must not bring it back.
  DispatchWaitingMessages();
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message == WM_QUIT);
}

// Returns without validating, so the window keeps needing paint.
LRESULT NeverValidatesHandler(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) return 0;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, PaintComesWhenNothingElseWaitsUntilValidated) {
  // The exposure is queued before the key, yet WM_PAINT comes after WM_KEYDOWN, once nothing else
  // is waiting.
  PushWindowEvent(hwnd, SDL_WINDOWEVENT_EXPOSED);
  PushKey(hwnd, SDL_SCANCODE_A, 'a', true);
  DispatchWaitingMessages();
  EXPECT_EQ(Kinds(Only({WM_KEYDOWN, WM_PAINT})), (std::vector<UINT>{WM_KEYDOWN, WM_PAINT}));

  platform::test::SetRecordingHandler(NeverValidatesHandler);
  PushWindowEvent(hwnd, SDL_WINDOWEVENT_EXPOSED);
  MSG msg{};
  // While painting is never validated, each peek finds WM_PAINT again, three times in a row.
  for (int i = 0; i < 3; ++i) {
    // The window system gives the new window its focus when it gets round to
    // it, which may be now: those messages go first, as any waiting message does.
    int focusMessages = 0;
    // Focus messages are dispatched and skipped, up to eight of them, before WM_PAINT is expected.
    do {
      ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
      if (msg.message != WM_SETFOCUS && msg.message != WM_KILLFOCUS) break;
      DispatchMessageA(&msg);
    } while (++focusMessages < 8);
    EXPECT_EQ(msg.message, UINT{WM_PAINT});
    EXPECT_EQ(msg.hwnd, hwnd);
    DispatchMessageA(&msg);
  }
  // With the default handler back, dispatching the held WM_PAINT validates the window, after which
  // no WM_PAINT is waiting.
  platform::test::SetRecordingHandler(nullptr);
  DispatchMessageA(&msg);
  EXPECT_FALSE(PeekMessageA(&msg, hwnd, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

// A function-local static log shared by the focus listener and the test. The listener therefore
// needs no captures and stays valid across test runs.
std::vector<bool>& FocusLog() {
  static std::vector<bool> log;
  return log;
}

TEST_F(WindowTest, FocusChangesReachTheFocusListeners) {
  // The listener is added only once per process, so running the test again, for example with
  // --gtest_repeat, does not log each change twice.
  static bool added = false;
  if (!added) platform::AddFocusListener([](bool focused) { FocusLog().push_back(focused); });
  added = true;
  // Focus changes that the window system makes for the new window are drained and then cleared, so
  // only the pushed pair counts.
  Drain();  // the window system's own focus changes for the new window
  FocusLog().clear();
  platform::test::RecordedMessages().clear();
  PushWindowEvent(hwnd, SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(hwnd, SDL_WINDOWEVENT_FOCUS_GAINED);
  DispatchWaitingMessages();
  // Listeners hear the loss and then the gain, in the order the events were pushed.
  EXPECT_EQ(FocusLog(), (std::vector<bool>{false, true}));
  // The window hears of it too, in the same order; no activation messages.
  EXPECT_EQ(Kinds(Only({WM_SETFOCUS, WM_KILLFOCUS, WM_ACTIVATE, WM_ACTIVATEAPP})),
            (std::vector<UINT>{WM_KILLFOCUS, WM_SETFOCUS}));
}

// --- Message boxes --------------------------------------------------------------------

TEST(MessageBox, HookCapturesBoxesAndStderrModePrintsThem) {
  // Copies of each box's text and caption as std::string, kept after the call returns.
  struct Box {
    std::string text, caption;
    UINT type;
  };
  std::vector<Box> boxes;
  // With a hook set, MessageBoxA hands the box to it and returns IDOK.
  platform::SetMessageBoxHook([&boxes](HWND, const char* text, const char* caption, UINT type) {
    boxes.push_back({text, caption, type});
  });
  EXPECT_EQ(MessageBoxA(nullptr, "Could not reset the Direct3D device.\n\nThis sample will now exit.", "Korvash",
                        MB_ICONERROR),
            IDOK);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Could not reset the Direct3D device.\n\nThis sample will now exit.");
  EXPECT_EQ(boxes[0].caption, "Korvash");
  EXPECT_EQ(boxes[0].type, UINT{MB_ICONERROR});
  // An empty hook removes the capture, so the next box does not reach it.
  platform::SetMessageBoxHook({});

  // The variable's earlier value is saved and put back afterwards, so other tests keep their
  // message box mode.
  const char* previous = std::getenv("PLATFORM_MESSAGEBOX");
  const std::string saved = previous ? previous : "";
  // With the variable set to "stderr", MessageBoxA prints the text and caption to standard error
  // and still returns IDOK.
  setenv("PLATFORM_MESSAGEBOX", "stderr", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "Not enough memory.", "Korvash", MB_ICONWARNING), IDOK);
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("Not enough memory."), std::string::npos);
  EXPECT_NE(printed.find("Korvash"), std::string::npos);
  if (previous)
    setenv("PLATFORM_MESSAGEBOX", saved.c_str(), 1);
  else
    unsetenv("PLATFORM_MESSAGEBOX");
  // The count is still one: the stderr box never reached the removed hook.
  EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace

// Test support: the recording window procedure and SDL input pushed at a window.
#include "platform/win32/internal/message_recorder.h"

#include <SDL.h>

#include "platform/win32/accelerator.h"
#include "platform/win32/internal/window_bridge.h"

namespace platform::test {
namespace {
// The handler is a function-local static, so it exists before the first message arrives. While it
// is null, RecordingWindowProc falls back to DefWindowProcA.
MessageHandler& Handler() {
  static MessageHandler handler = nullptr;
  return handler;
}

// This yields 0 when no SDL window stands behind hwnd, so events pushed for such a window carry
// window ID 0.
Uint32 WindowId(HWND hwnd) {
  SDL_Window* window = SdlWindowOf(hwnd);
  return window ? SDL_GetWindowID(window) : 0;
}

void Push(SDL_Event& event) { SDL_PushEvent(&event); }
}  // namespace

// RecordingWindowProc appends every message it receives here, in arrival order. Nothing in this
// file ever clears the vector.
std::vector<RecordedMessage>& RecordedMessages() {
  static std::vector<RecordedMessage> messages;
  return messages;
}

LRESULT RecordingWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The message is recorded before it is handled, so it is logged even if the handler sends
  // further messages first.
  RecordedMessages().push_back({hwnd, message, wParam, lParam});
  if (Handler()) return Handler()(hwnd, message, wParam, lParam);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// There is one handler for all recording windows. Passing nullptr restores default handling for
// every one of them.
void SetRecordingHandler(MessageHandler handler) { Handler() = handler; }

HWND CreateRecordingWindow(int x, int y, int width, int height, DWORD style) {
  static const char kClass[] = "RecordingWindow";
  static bool registered = false;
  // The class is registered once per process. If RegisterClassA fails, `registered` stays false
  // and the next call tries again.
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingWindowProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kClass;
    registered = RegisterClassA(&wc) != 0;
  }
  return CreateWindowExA(0, kClass, "Recording", style, x, y, width, height, nullptr, nullptr, nullptr, nullptr);
}

int DispatchWaitingMessages(HWND acceleratorWindow) {
  const HACCEL table = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(113));
  int count = 0;
  MSG msg;
  // The loop drains the queue without waiting. The count includes a WM_QUIT, which ends the loop
  // and leaves any later messages queued.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ++count;
    if (msg.message == WM_QUIT) break;
    // A message that the accelerator table turns into a command is neither translated nor
    // dispatched again. Without an acceleratorWindow, every message goes through TranslateMessage.
    if (acceleratorWindow && TranslateAcceleratorA(acceleratorWindow, table, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return count;
}

// The scancode, keycode and modifiers are cast without range checks. SDL_PushEvent only queues the
// event, so it arrives at the next SDL poll.
void PushKey(HWND hwnd, int scancode, int keycode, bool down, int modifiers, bool repeat) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = WindowId(hwnd);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  e.key.keysym.sym = keycode;
  e.key.keysym.mod = static_cast<Uint16>(modifiers);
  Push(e);
}

void PushMouseMotion(HWND hwnd, int x, int y, int xrel, int yrel, unsigned buttons) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = WindowId(hwnd);
  e.motion.state = buttons;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = xrel;
  e.motion.yrel = yrel;
  Push(e);
}

void PushMouseButton(HWND hwnd, int button, bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = WindowId(hwnd);
  // The button is narrowed to Uint8, and clicks is fixed at 1.
  e.button.button = static_cast<Uint8>(button);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  Push(e);
}

void PushWindowEvent(HWND hwnd, int windowEvent, int data1, int data2) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = WindowId(hwnd);
  e.window.event = static_cast<Uint8>(windowEvent);
  e.window.data1 = data1;
  e.window.data2 = data2;
  Push(e);
}

}  // namespace platform::test

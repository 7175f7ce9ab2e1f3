// Test support: a window whose procedure records its messages, and SDL input pushed at a window.
#pragma once

#include "platform/internal_only.h"

#include <vector>

#include "platform/win32/window.h"

namespace platform::test {

struct RecordedMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Every message the recording procedure has seen, oldest first.
std::vector<RecordedMessage>& RecordedMessages();

// Records the message, then hands it to the handler set below, else to
// DefWindowProcA, and returns that result.
LRESULT RecordingWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
using MessageHandler = LRESULT (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void SetRecordingHandler(MessageHandler handler);

// Creates a window of the recording class (registered on first use) with a
// client area of width x height at (x, y). The video must be started.
HWND CreateRecordingWindow(int x, int y, int width, int height,
                           DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX);

// Takes every waiting message and dispatches it (after TranslateAcceleratorA
// with the built-in table for acceleratorWindow, when given). Returns how many it took;
// a WM_QUIT is taken and counted but not dispatched.
int DispatchWaitingMessages(HWND acceleratorWindow = nullptr);

// SDL input addressed to the window, as the video driver would queue it.
// scancode is an SDL_Scancode, keycode an SDL_Keycode, modifiers SDL_Keymod
// bits, button an SDL button number (1 left, 2 middle, 3 right), buttons an
// SDL button mask, windowEvent an SDL_WindowEventID.
void PushKey(HWND hwnd, int scancode, int keycode, bool down, int modifiers = 0, bool repeat = false);
void PushMouseMotion(HWND hwnd, int x, int y, int xrel = 0, int yrel = 0, unsigned buttons = 0);
void PushMouseButton(HWND hwnd, int button, bool down, int x, int y);
void PushWindowEvent(HWND hwnd, int windowEvent, int data1 = 0, int data2 = 0);

}  // namespace platform::test

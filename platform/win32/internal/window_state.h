// The window module's shared state: the window table and what the queue and the cursor functions need of it.
#pragma once

#include "platform/internal_only.h"

#include <SDL.h>

#include <string>

#include "platform/win32/window.h"

namespace platform::detail {

constexpr int kMaxPassingEvents = 8;

struct WindowRecord {
  bool live = false;
  uint32_t generation = 0;
  SDL_Window* sdl = nullptr;
  Uint32 sdlId = 0;
  WNDPROC proc = nullptr;
  HCURSOR classCursor = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;

  // Client area in screen pixels while windowed. While fullscreen the
  // client is the mode (modeWidth x modeHeight) at (0, 0).
  int x = 0, y = 0, width = 0, height = 0;
  bool fullscreen = false;
  int modeWidth = 0, modeHeight = 0;

  // A size the layer itself asked SDL for (SetWindowPos, leaving
  // fullscreen). Until SDL reports it, the window system may pass through
  // other sizes (a late answer to an earlier change); up to
  // kMaxPassingEvents such events are taken as the layer's own, not the
  // user's: they update the rectangle and bring WM_SIZE only.
  bool sizeRequested = false;
  int requestedWidth = 0, requestedHeight = 0;
  int passingSizes = 0;

  bool minimized = false;
  // The window system took the input focus to another window (cleared when
  // it comes back); the cursor is then left where the user puts it.
  bool focusLost = false;
  bool paintPending = false;
  bool closeSent = false;
  bool destroying = false;  // WM_DESTROY is being sent

  // Where Present put the back buffer in the window (0 width: the whole window).
  int presentX = 0, presentY = 0, presentWidth = 0, presentHeight = 0;
};

// Asks SDL for a new window size, noting it as the layer's own request.
void ResizeSdlWindow(WindowRecord& w, int width, int height);

// The record of a live window, or null for a null, stale or unknown handle.
WindowRecord* Find(HWND hwnd);
WindowRecord* FindBySdlId(Uint32 id);
HWND HandleOf(const WindowRecord& record);

// The window the cursor functions work on: the live window with the mouse
// focus, else the first live window; null when there is none.
WindowRecord* CursorWindow();

// Client size as GetClientRect reports it.
int ClientWidth(const WindowRecord& w);
int ClientHeight(const WindowRecord& w);

// Converts a position in SDL window pixels to client pixels (through the
// present rectangle while fullscreen, clamped to the client area).
POINT WindowToClient(const WindowRecord& w, int x, int y);
// The reverse: client pixels to SDL window pixels.
POINT ClientToWindow(const WindowRecord& w, int x, int y);
// Screen origin of the client area: (0, 0) while fullscreen.
POINT ClientOrigin(const WindowRecord& w);

// Cursor model and visibility (cursor.cpp).
void SetCursorModel(POINT screen);
POINT CursorModel();
void UpdateCursorVisibility();
bool UseVirtualCursor();  // Wayland: relative motion drives the model

// Desktop size, or the mode while a window is fullscreen.
void ScreenSize(int* width, int* height);

// The message queue (message_queue.cpp).
void QueueMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void DropMessagesFor(HWND hwnd);
// Keyboard modifiers (SDL_Keymod bits) of the last message taken from the queue.
Uint16 TakenModifiers();
// A live window (hwnd, or any when hwnd is null) that waits for WM_PAINT.
WindowRecord* PendingPaint(HWND hwnd);

}  // namespace platform::detail

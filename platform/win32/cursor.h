// The system cursor: its show counter, shape, position and the conversions between screen and client points.
#pragma once

#include "platform/win32/win_types.h"

// ShowCursor moves a counter (0 at start) by one and returns it. The cursor
// is visible when the window is fullscreen and the device shows its own
// cursor, or else when the counter is >= 0 and a shape is set.
int ShowCursor(BOOL show);
// Sets the shape (null: none) and returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
// Screen points: SDL's global pixels while windowed; while a window is
// fullscreen the screen is its display mode, with the client at (0, 0).
BOOL GetCursorPos(POINT* point);
// Moves the cursor; the move arrives as a WM_MOUSEMOVE, as on Windows. While
// another window has the input focus the pointer stays put and only the
// position GetCursorPos reports changes.
BOOL SetCursorPos(int x, int y);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);

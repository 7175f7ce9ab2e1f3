// The program's accelerator table: Alt+X sends WM_COMMAND 40006.
#pragma once

#include "platform/win32/window.h"

// Returns the built-in table for resource 113 (Alt+X -> command 40006), null for any other.
HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name);
// A WM_KEYDOWN or WM_SYSKEYDOWN of 'X' taken from the queue while Alt, and
// neither Ctrl nor Shift, was held sends WM_COMMAND(MAKEWPARAM(40006, 1), 0)
// to hwnd and returns TRUE: the key message is then not dispatched.
int TranslateAcceleratorA(HWND hwnd, HACCEL table, MSG* msg);

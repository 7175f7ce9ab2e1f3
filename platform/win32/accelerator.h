// Accelerator tables from the program's resource script, and the translation of key messages through them.
#pragma once

#include "platform/win32/window.h"

// The accelerator table of that number in the resource script (see
// resources.h), null when the script has none (Korvash's: 113, Alt+X ->
// command 40006).
HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name);
// A WM_KEYDOWN or WM_SYSKEYDOWN taken from the queue whose key and held
// modifiers (Alt, Ctrl, Shift: each exactly as the entry says) match an
// entry of the table sends WM_COMMAND(MAKEWPARAM(command, 1), 0) to hwnd
// and returns TRUE: the key message is then not dispatched.
int TranslateAcceleratorA(HWND hwnd, HACCEL table, MSG* msg);

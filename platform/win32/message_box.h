// MessageBoxA and the hook that lets tests capture boxes instead of showing them.
#pragma once

#include <functional>

#include "platform/win32/win_types.h"

#define MB_OK 0x00000000L
#define MB_ICONERROR 0x00000010L
#define MB_ICONWARNING 0x00000030L
#define MB_ICONINFORMATION 0x00000040L
#define IDOK 1

// Shows a box and returns IDOK. In order of preference: the hook below;
// standard error when PLATFORM_MESSAGEBOX=stderr; SDL's message box (which
// blocks until it is closed), or standard error when that fails. Texts are
// passed on byte for byte.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace platform {

// Receives every box instead of showing it; must not block. An empty
// function removes the hook. Returns the previous hook.
using MessageBoxHook = std::function<void(HWND owner, const char* text, const char* caption, UINT type)>;
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

}  // namespace platform

// Virtual-key codes and how the layer maps SDL keys to them and to a key message's lParam.
#pragma once

#include <cstdint>

#include "platform/win32/win_types.h"

#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
// '0'-'9' are 0x30-0x39 and 'A'-'Z' are 0x41-0x5A.
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE

namespace platform {

// The virtual key of an SDL key (scancode: SDL_Scancode, keycode:
// SDL_Keycode), or 0 for a key that sends no message. Letters and the
// punctuation keys follow the layout's keycode (a letter key whose keycode is
// not Latin falls back to its US position); digits and everything else
// follow the physical key. Shift and Caps Lock play no part. scanCode gets
// the key's PC scan code and extended whether it is an extended key.
UINT VirtualKeyFromSdl(int scancode, int32_t keycode, int* scanCode, bool* extended);

// The lParam of a key message: repeat count 1, the scan code in bits 16-23,
// bit 24 for an extended key, bit 29 while Alt is held, bit 30 for a key
// that was down before (auto-repeat and every release), bit 31 on release.
LPARAM KeyMessageLParam(int scanCode, bool extended, bool altHeld, bool repeat, bool release);

}  // namespace platform

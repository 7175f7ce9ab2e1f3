// Maps SDL keys to virtual-key codes and PC scan codes, and builds key-message lParams.
#include "platform/win32/keys.h"

#include <SDL.h>

namespace platform {
namespace {

struct PhysicalKey {
  SDL_Scancode scancode;
  UINT vk;
  int scanCode;
  bool extended;
};

// Keys that are found by their physical position.
constexpr PhysicalKey kPhysicalKeys[] = {
    {SDL_SCANCODE_1, '1', 0x02, false},
    {SDL_SCANCODE_2, '2', 0x03, false},
    {SDL_SCANCODE_3, '3', 0x04, false},
    {SDL_SCANCODE_4, '4', 0x05, false},
    {SDL_SCANCODE_5, '5', 0x06, false},
    {SDL_SCANCODE_6, '6', 0x07, false},
    {SDL_SCANCODE_7, '7', 0x08, false},
    {SDL_SCANCODE_8, '8', 0x09, false},
    {SDL_SCANCODE_9, '9', 0x0A, false},
    {SDL_SCANCODE_0, '0', 0x0B, false},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52, false},
    {SDL_SCANCODE_KP_1, VK_NUMPAD1, 0x4F, false},
    {SDL_SCANCODE_KP_2, VK_NUMPAD2, 0x50, false},
    {SDL_SCANCODE_KP_3, VK_NUMPAD3, 0x51, false},
    {SDL_SCANCODE_KP_4, VK_NUMPAD4, 0x4B, false},
    {SDL_SCANCODE_KP_5, VK_NUMPAD5, 0x4C, false},
    {SDL_SCANCODE_KP_6, VK_NUMPAD6, 0x4D, false},
    {SDL_SCANCODE_KP_7, VK_NUMPAD7, 0x47, false},
    {SDL_SCANCODE_KP_8, VK_NUMPAD8, 0x48, false},
    {SDL_SCANCODE_KP_9, VK_NUMPAD9, 0x49, false},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false},
    {SDL_SCANCODE_F1, VK_F1, 0x3B, false},
    {SDL_SCANCODE_F2, VK_F2, 0x3C, false},
    {SDL_SCANCODE_F3, VK_F3, 0x3D, false},
    {SDL_SCANCODE_F4, VK_F4, 0x3E, false},
    {SDL_SCANCODE_F5, VK_F5, 0x3F, false},
    {SDL_SCANCODE_F6, VK_F6, 0x40, false},
    {SDL_SCANCODE_F7, VK_F7, 0x41, false},
    {SDL_SCANCODE_F8, VK_F8, 0x42, false},
    {SDL_SCANCODE_F9, VK_F9, 0x43, false},
    {SDL_SCANCODE_F10, VK_F10, 0x44, false},
    {SDL_SCANCODE_F11, VK_F11, 0x57, false},
    {SDL_SCANCODE_F12, VK_F12, 0x58, false},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true},
    {SDL_SCANCODE_LALT, VK_MENU, 0x38, false},
    {SDL_SCANCODE_RALT, VK_MENU, 0x38, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true},
    {SDL_SCANCODE_UP, VK_UP, 0x48, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, true},
    {SDL_SCANCODE_END, VK_END, 0x4F, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true},
};

// PC scan codes of the letter keys, A to Z by US position.
constexpr int kLetterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// PC scan codes of the punctuation keys by US position.
int PunctuationScanCode(int scancode) {
  switch (scancode) {
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_BACKSLASH: return 0x2B;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    default: return 0;
  }
}

// The scan code of a key that a layout may turn into a letter or punctuation.
int CharacterKeyScanCode(int scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return kLetterScanCodes[scancode - SDL_SCANCODE_A];
  return PunctuationScanCode(scancode);
}

}  // namespace

UINT VirtualKeyFromSdl(int scancode, int32_t keycode, int* scanCode, bool* extended) {
  int scan = 0;
  bool ext = false;
  UINT vk = 0;
  for (const PhysicalKey& key : kPhysicalKeys) {
    if (key.scancode == scancode) {
      vk = key.vk;
      scan = key.scanCode;
      ext = key.extended;
      break;
    }
  }
  if (vk == 0) {
    scan = CharacterKeyScanCode(scancode);
    if (keycode >= 'a' && keycode <= 'z') {
      vk = static_cast<UINT>(keycode - 'a' + 'A');
    } else if (keycode == '.') {
      vk = VK_OEM_PERIOD;
    } else if (keycode == ',') {
      vk = VK_OEM_COMMA;
    } else if (keycode == '-') {
      vk = VK_OEM_MINUS;
    } else if (keycode == '=') {
      vk = VK_OEM_PLUS;
    } else if (keycode >= 0x80 && !(keycode & SDLK_SCANCODE_MASK) && scancode >= SDL_SCANCODE_A &&
               scancode <= SDL_SCANCODE_Z) {
      // A letter key of a non-Latin layout: its US letter.
      vk = static_cast<UINT>('A' + (scancode - SDL_SCANCODE_A));
    }
  }
  if (scanCode) *scanCode = vk ? scan : 0;
  if (extended) *extended = vk ? ext : false;
  return vk;
}

LPARAM KeyMessageLParam(int scanCode, bool extended, bool altHeld, bool repeat, bool release) {
  uint32_t value = 1;
  value |= static_cast<uint32_t>(scanCode & 0xFF) << 16;
  if (extended) value |= 1u << 24;
  if (altHeld) value |= 1u << 29;
  if (repeat || release) value |= 1u << 30;
  if (release) value |= 1u << 31;
  // As a 32-bit value widened to LPARAM without sign extension.
  return static_cast<LPARAM>(value);
}

}  // namespace platform

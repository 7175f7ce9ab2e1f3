// The built-in accelerator table and its translation of key messages.
#include "platform/win32/accelerator.h"

#include "platform/win32/window_state.h"

namespace {
constexpr uintptr_t kTableResource = 113;
constexpr WORD kCloseCommand = 40006;
const HACCEL kTable = reinterpret_cast<HACCEL>(static_cast<uintptr_t>(0xACC0113));
}  // namespace

HACCEL LoadAcceleratorsA(HINSTANCE, LPCSTR name) {
  return reinterpret_cast<uintptr_t>(name) == kTableResource ? kTable : nullptr;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL table, MSG* msg) {
  if (table != kTable || !msg || !platform::detail::Find(hwnd)) return 0;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return 0;
  if (msg->wParam != 'X') return 0;
  const Uint16 mods = platform::detail::TakenModifiers();
  if (!(mods & KMOD_ALT) || (mods & (KMOD_CTRL | KMOD_SHIFT))) return 0;
  SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(kCloseCommand, 1), 0);
  return 1;
}

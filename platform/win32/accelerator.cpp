// Accelerator tables of the resource script and their translation of key messages.
#include "platform/win32/accelerator.h"

#include "platform/win32/internal/resources.h"
#include "platform/win32/internal/window_state.h"

namespace {

// A table's handle is its number in the script, offset so that it is never
// null or a small integer.
constexpr uintptr_t kHandleBase = 0xACC00000;

// Maps a handle back to its table: a value in (kHandleBase, kHandleBase + 0xFFFF] is the table
// number plus the base, so 0xACC00071 is table 113; any other value, or a number without a table,
// gives null.
const std::vector<platform::AcceleratorEntry>* TableOf(HACCEL table) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(table);
  if (value <= kHandleBase || value > kHandleBase + 0xFFFF) return nullptr;
  const auto& tables = platform::ProgramResources().accelerators;
  const auto found = tables.find(static_cast<int>(value - kHandleBase));
  return found == tables.end() ? nullptr : &found->second;
}

}  // namespace

HACCEL LoadAcceleratorsA(HINSTANCE, LPCSTR name) {
  const uintptr_t id = reinterpret_cast<uintptr_t>(name);
  // The name must be an integer number from 1 to 0xFFFF; zero or a larger value, such as a pointer
  // to a text name, gives null.
  if (id == 0 || id > 0xFFFF) return nullptr;
  const auto& tables = platform::ProgramResources().accelerators;
  if (tables.find(static_cast<int>(id)) == tables.end()) return nullptr;
  return reinterpret_cast<HACCEL>(kHandleBase + id);
}

int TranslateAcceleratorA(HWND hwnd, HACCEL table, MSG* msg) {
  const std::vector<platform::AcceleratorEntry>* entries = TableOf(table);
  // Nothing is translated for an unknown table, a null message or a window that
  // platform::detail::Find does not know.
  if (entries == nullptr || !msg || !platform::detail::Find(hwnd)) return 0;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return 0;
  const Uint16 mods = platform::detail::TakenModifiers();
  const bool alt = (mods & KMOD_ALT) != 0, control = (mods & KMOD_CTRL) != 0, shift = (mods & KMOD_SHIFT) != 0;
  // Entries are tried in table order and the first match wins; every modifier must agree, so
  // Ctrl+Alt+X does not match an Alt+X entry.
  for (const platform::AcceleratorEntry& entry : *entries) {
    if (msg->wParam != entry.key || alt != entry.alt || control != entry.control || shift != entry.shift) continue;
    // The high word 1 of wParam marks the command as coming from an accelerator.
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(entry.command, 1), 0);
    return 1;
  }
  return 0;
}

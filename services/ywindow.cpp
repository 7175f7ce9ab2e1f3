// The application-window record and the process-wide pointer to it.
#include "services/ywindow.h"

#include <cstring>

#include "platform/win32/window.h"
#include "services/window_hooks.h"

namespace {

// The process-wide record. Each constructor overwrites it, so the most recently built record wins,
// and only that record's destructor clears it.
YWindow* g_current = nullptr;

}  // namespace

YWindow::YWindow() {
  std::strcpy(caption, "Just a simple QUARN window :-)");
  // Kept as an untyped pointer. Create casts it back to WNDPROC, so a replacement set here must
  // have the window-procedure signature.
  windowClass.windowProcedure = reinterpret_cast<void*>(&YWindow::WindowProc);
  windowClass.background = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  g_current = this;
}

YWindow::~YWindow() {
  // Destroying an older record leaves a newer current record in place.
  if (g_current == this) g_current = nullptr;
}

YWindow* YWindow::Current() { return g_current; }

int YWindow::Create(int showCommand) {
  // Only fields still null are filled in, so an instance, cursor or icon set before Create is
  // kept.
  if (!windowClass.instance) windowClass.instance = instance;
  if (!windowClass.cursor) windowClass.cursor = LoadCursorA(nullptr, IDC_ARROW);
  if (!windowClass.icon) windowClass.icon = LoadIconA(nullptr, IDI_APPLICATION);
  WNDCLASSA wc{};
  wc.style = windowClass.style;
  wc.lpfnWndProc = reinterpret_cast<WNDPROC>(windowClass.windowProcedure);
  wc.cbClsExtra = windowClass.classExtraBytes;
  wc.cbWndExtra = windowClass.windowExtraBytes;
  wc.hInstance = windowClass.instance;
  wc.hIcon = windowClass.icon;
  wc.hCursor = windowClass.cursor;
  wc.hbrBackground = windowClass.background;
  wc.lpszMenuName = windowClass.menuName;
  wc.lpszClassName = windowClass.className;
  RegisterClassA(&wc);  // an earlier registration of the class serves as well
  window =
      CreateWindowExA(0, windowClass.className, caption, style, x, y, width, height, nullptr, menu, instance, nullptr);
  if (!window) return 0;
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  return 1;
}

LRESULT YWindow::WindowProc(HWND hwnd, UINT message, WPARAM first, LPARAM second) {
  // The procedure is static and reaches the record only through Current(), so messages from any
  // window of this class change the current record's flag.
  YWindow* record = Current();
  switch (message) {
    case WM_DESTROY: PostQuitMessage(0); break;
    case WM_SETFOCUS:
      if (record) record->active = 1;
      break;
    case WM_KILLFOCUS:
      if (record) record->active = 0;
      break;
    default: break;
  }
  LRESULT result = 0;
  // The focus and destroy handling above has already run. A hook that reports the message handled
  // returns its result, and the default procedure is then skipped.
  if (CallHooks(5, hwnd, message, first, second, &result)) return result;
  return DefWindowProcA(hwnd, message, first, second);
}

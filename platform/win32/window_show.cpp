// Showing, hiding and painting windows: ShowWindow, UpdateWindow, InvalidateRect, IsWindowVisible.
#include "platform/win32/window.h"
#include "platform/win32/internal/window_state.h"

using platform::detail::Find;
using platform::detail::WindowRecord;

BOOL IsWindowVisible(HWND hwnd) {
  const WindowRecord* w = Find(hwnd);
  return w && (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_SHOWN) != 0 ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int showCommand) {
  WindowRecord* w = Find(hwnd);
  if (!w) return FALSE;
  const BOOL wasVisible = IsWindowVisible(hwnd);
  switch (showCommand) {
    case SW_HIDE:
      SDL_HideWindow(w->sdl);
      w->style &= ~static_cast<DWORD>(WS_VISIBLE);
      return wasVisible;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      SDL_ShowWindow(w->sdl);
      SDL_MinimizeWindow(w->sdl);
      break;
    case SW_SHOWMAXIMIZED:
      SDL_ShowWindow(w->sdl);
      SDL_MaximizeWindow(w->sdl);
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
      SDL_ShowWindow(w->sdl);
      if (w->minimized) SDL_RestoreWindow(w->sdl);
      break;
    default: SDL_ShowWindow(w->sdl); break;
  }
  w->style |= WS_VISIBLE;
  w->paintPending = true;
  return wasVisible;
}

BOOL UpdateWindow(HWND hwnd) {
  WindowRecord* w = Find(hwnd);
  if (!w) return FALSE;
  if (w->paintPending) SendMessageA(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* /*rect*/, BOOL /*erase*/) {
  WindowRecord* w = Find(hwnd);
  if (!w) return FALSE;
  w->paintPending = true;
  return TRUE;
}

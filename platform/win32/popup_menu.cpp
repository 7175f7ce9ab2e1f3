// Popup menus that never exist: every request finds no menu.
#include "platform/win32/popup_menu.h"

HMENU GetSubMenu(HMENU menu, int position) {
  // A real menu handle is never handed out, so there is no submenu at any position.
  (void)menu;
  (void)position;
  return nullptr;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT, int, int, HWND, LPTPMPARAMS) {
  // Nothing to show without a menu; a handle from elsewhere is not one of ours either.
  (void)menu;
  return FALSE;
}

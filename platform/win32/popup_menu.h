// Popup (shortcut) menus: the layer creates no menus, so there is never one to open or show.
#pragma once

#include "platform/win32/win_types.h"

#define TPM_LEFTALIGN 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_VERTICAL 0x0040u
#define TPM_RETURNCMD 0x0100u

struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
};
using LPTPMPARAMS = TPMPARAMS*;

// The drop-down menu at position in menu. No menu exists here (LoadMenuA
// finds no resource), so the result is always null.
HMENU GetSubMenu(HMENU menu, int position);

// Shows a shortcut menu at the screen point (x, y) for window and tracks
// the choice. Without a menu (always the case here) nothing is shown and
// the result is FALSE, as for an invalid menu handle.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND window, LPTPMPARAMS params);

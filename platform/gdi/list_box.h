// The system "LISTBOX" window class: a list of text lines drawn with the layer's GDI, and its messages.
#pragma once

#include "platform/win32/window.h"

#define WS_HSCROLL 0x00100000L
#define WS_VSCROLL 0x00200000L
#define WS_OVERLAPPEDWINDOW 0x00CF0000L

#define LBS_NOTIFY 0x0001L
#define LBS_HASSTRINGS 0x0040L
#define LBS_NOSEL 0x4000L

#define LB_ADDSTRING 0x0180
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETCURSEL 0x0186
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_GETTOPINDEX 0x018E
#define LB_GETHORIZONTALEXTENT 0x0193
#define LB_SETHORIZONTALEXTENT 0x0194

#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

namespace platform {

// A list box holds at most this many items; LB_ADDSTRING answers
// LB_ERRSPACE beyond it.
inline constexpr int kListBoxMaxItems = 32767;

// Registers the window classes that Windows provides to every program (here
// "LISTBOX"), so that CreateWindowExA can make them; later calls do nothing.
//
// The list box: LB_ADDSTRING appends a copy of the text (line ends and
// other control characters are not shown), LB_DELETESTRING removes an item,
// LB_SETCURSEL makes the item the current one and scrolls it into view
// (with LBS_NOSEL nothing is highlighted), LB_GETCOUNT, LB_GETTEXT,
// LB_GETTEXTLEN, LB_GETTOPINDEX, LB_GETCURSEL, LB_RESETCONTENT and the
// horizontal extent (kept; no scroll bars are drawn). WM_PAINT draws the
// visible items, black on white, in the layer's default sans font.
void RegisterSystemControls();

}  // namespace platform

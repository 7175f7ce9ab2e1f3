// UTF-16 to ANSI text conversion; the ANSI code page is UTF-8.
#pragma once

#include "platform/win32/win_types.h"

#define CP_ACP 0u
#define CP_UTF8 65001u

#define WC_DISCARDNS 0x00000010u
#define WC_DEFAULTCHAR 0x00000040u
#define WC_COMPOSITECHECK 0x00000200u

// Converts UTF-16 units to UTF-8 whatever the code page and flags. A lone
// surrogate becomes the first byte of defaultChar ('?' when null) and sets
// *usedDefaultChar. A length of -1 converts up to and including the
// terminator. With a size of 0 the result is the size needed and nothing is
// written; a destination that is too small gives 0. Bad arguments give 0.
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* source, int sourceLength, LPSTR destination,
                        int destinationSize, LPCSTR defaultChar, BOOL* usedDefaultChar);

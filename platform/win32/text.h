// Conversions between UTF-16 and ANSI text; the ANSI code page is UTF-8.
#pragma once

#include "platform/win32/win_types.h"

#define CP_ACP 0u
#define CP_UTF8 65001u

#define WC_DISCARDNS 0x00000010u
#define WC_DEFAULTCHAR 0x00000040u
#define WC_COMPOSITECHECK 0x00000200u

#define MB_PRECOMPOSED 0x00000001u
#define MB_ERR_INVALID_CHARS 0x00000008u

// Converts ANSI (UTF-8) text to UTF-16 for CP_ACP and CP_UTF8 (other code
// pages give 0). Characters above U+FFFF become surrogate pairs. A byte
// that does not start a valid sequence becomes U+FFFD, or with
// MB_ERR_INVALID_CHARS the call fails (0); MB_PRECOMPOSED changes nothing
// (the text is taken as it is). Lengths as WideCharToMultiByte's: -1 takes
// the terminator too, a size of 0 asks for the units needed, a destination
// that is too small gives 0.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength, WCHAR* destination,
                        int destinationSize);

// Whether the byte leads a two-byte character of the ANSI code page. UTF-8
// has no such characters: always FALSE.
BOOL IsDBCSLeadByte(BYTE testChar);

// Converts UTF-16 units to UTF-8 whatever the code page and flags. A lone
// surrogate becomes the first byte of defaultChar ('?' when null) and sets
// *usedDefaultChar. A length of -1 converts up to and including the
// terminator. With a size of 0 the result is the size needed and nothing is
// written; a destination that is too small gives 0. Bad arguments give 0.
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* source, int sourceLength, LPSTR destination,
                        int destinationSize, LPCSTR defaultChar, BOOL* usedDefaultChar);

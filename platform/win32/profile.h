// The private-profile (settings file) functions: sections in brackets and key=value lines.
#pragma once

#include "platform/win32/win_types.h"

// Copies the value of key in section of the settings file into result, cut
// to resultSize - 1 characters, and returns the number of characters
// copied. Section and key names compare ASCII case-insensitively; the value
// is trimmed and loses one pair of enclosing quotes. A missing key, section
// or file gives defaultValue without its trailing blanks (null counts as
// empty). The file is read anew each call.
// A null key lists the key names of the section, a null section every
// section name: each name ends in a NUL and the list in a second one; the
// result counts the characters copied but the last NUL. A list too long for
// the buffer is cut in its last name, still ends in two NULs, and gives
// resultSize - 2.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR result, DWORD resultSize,
                               LPCSTR fileName);

// The value of key read as an optionally signed decimal number up to the
// first non-digit ("102abc" is 102, "abc" is 0, "-1" is 0xFFFFFFFF); a
// missing key or an empty value gives defaultValue. A null section or key
// reads the list GetPrivateProfileStringA gives for it the same way: an
// empty list gives defaultValue, any other the number its first name starts
// with; without a file name (null) the result is 0.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);

// Sets key=value in section. An existing key's line is replaced in place;
// a new key goes after the last non-blank line of its section; a new
// section is appended with its key. A new key's line ends as the line
// before it; where that line has no line end, and for a new section, lines
// end in CR LF, or in a CR alone in a file whose lines all end so. A null
// value deletes the key's line, a null key the whole section (its header and every line up to the next
// section); deleting what is not there succeeds and writes nothing. Every
// other byte of the file is kept. The file is saved with
// platform::SaveFileAtomically: through a symbolic link, by way of a
// temporary file renamed over it, or in place when its folder takes no new
// file. A failure (FALSE) leaves the old file as it was. A null section or
// an empty file name gives FALSE.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

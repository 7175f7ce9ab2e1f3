// The private-profile (settings file) functions: sections in brackets and key=value lines.
#pragma once

#include "platform/win32/win_types.h"

// Copies the value of key in section of the settings file into result, cut
// to resultSize - 1 characters, and returns the number of characters
// copied. Section and key names compare ASCII case-insensitively; the value
// is trimmed and loses one pair of enclosing quotes. A missing key, section
// or file (or a null section or key) gives defaultValue without its
// trailing blanks (null counts as empty). The file is read anew each call.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR result, DWORD resultSize,
                               LPCSTR fileName);

// The value of key read as an optionally signed decimal number up to the
// first non-digit ("102abc" is 102, "abc" is 0, "-1" is 0xFFFFFFFF); a
// missing key or an empty value gives defaultValue.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);

// Sets key=value in section. An existing key's line is replaced in place;
// a new key goes after the last non-blank line of its section; a new
// section is appended with its key. Every other byte of the file is kept.
// The new contents are written to a temporary file in the same folder,
// flushed and renamed over the file, so a failure (FALSE) leaves the old
// file as it was. A null section, key or value, or an empty file name, is
// not supported and gives FALSE.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

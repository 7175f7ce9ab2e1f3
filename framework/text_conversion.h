// Copies and conversions between 8-bit text (the ANSI code page, UTF-8 here) and wide (UTF-16) text.
#pragma once

#include "platform/win32/win_types.h"

// Destination sizes are counted in the destination's characters; a size of
// kSourceLengthPlusOne means the source's length plus one. Every function
// does nothing when a pointer is null or the size is 0, and otherwise
// leaves the destination terminated, with at most size - 1 characters.
// The conversions never cut a multi-byte character or a surrogate pair in
// half; they stop before it.
constexpr DWORD kSourceLengthPlusOne = 0xFFFFFFFFu;

void ConvertAnsiToWide(WCHAR* destination, LPCSTR source, DWORD destinationSize);
void ConvertWideToAnsi(LPSTR destination, const WCHAR* source, DWORD destinationSize);

// The program's own text is 8-bit ANSI, so these convert as the two above.
void ConvertTextToWide(WCHAR* destination, LPCSTR source, DWORD destinationSize);
void ConvertWideToText(LPSTR destination, const WCHAR* source, DWORD destinationSize);

// Plain copies: the whole terminated source with kSourceLengthPlusOne,
// otherwise at most size - 1 characters and a terminator.
void ConvertTextToAnsi(LPSTR destination, LPCSTR source, DWORD destinationSize);
void ConvertAnsiToText(LPSTR destination, LPCSTR source, DWORD destinationSize);

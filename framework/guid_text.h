// GUIDs to and from their braced registry text, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include "platform/win32/win_types.h"

// Reads the braced form (hexadecimal digits of either case). TRUE with the
// GUID filled when all eleven fields are read; otherwise the GUID becomes
// all zero and the result is FALSE.
BOOL ParseGuid(LPCSTR text, GUID* guid);

// Writes the braced form in upper case into text (at least 39 characters)
// and returns the number of characters written, 38.
int FormatGuid(const GUID& guid, LPSTR text);

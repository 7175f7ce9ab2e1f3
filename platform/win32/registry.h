// Registry reads: the layer has no registry, so every key is reported missing.
#pragma once

#include "platform/win32/win_types.h"

using REGSAM = DWORD;
using PHKEY = HKEY*;

#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<LONG>(0x80000002u))))
#define KEY_READ 0x20019u

// ERROR_FILE_NOT_FOUND, with *result set to null.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);
// ERROR_FILE_NOT_FOUND; nothing is written.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
// ERROR_SUCCESS.
LONG RegCloseKey(HKEY key);

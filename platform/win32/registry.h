// Registry reads: the layer has no registry, so every key is reported missing (tests may plant one value).
#pragma once

#include <string>

#include "platform/win32/win_types.h"

using REGSAM = DWORD;
using PHKEY = HKEY*;

#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<LONG>(0x80000002u))))
#define KEY_READ 0x20019u
#define REG_SZ 1u

// ERROR_FILE_NOT_FOUND, with *result set to null.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);
// ERROR_FILE_NOT_FOUND; nothing is written.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
// ERROR_SUCCESS.
LONG RegCloseKey(HKEY key);

namespace platform::test {

// Plants one string value for tests: RegOpenKeyExA then opens subKey of
// HKEY_LOCAL_MACHINE, and RegQueryValueExA gives valueName's text with its
// terminator as REG_SZ, or ERROR_MORE_DATA with the size needed when the
// buffer is too small. A null subKey removes the value again.
void SetRegistryValue(const char* subKey, const char* valueName, const std::string& value);

}  // namespace platform::test

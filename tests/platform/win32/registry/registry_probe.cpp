// Reads or writes one string value of HKEY_CURRENT_USER: "probe read KEY NAME" prints it, "probe write KEY NAME TEXT"
// stores it.
#include <cstdio>
#include <cstring>

#include "platform/win32/registry.h"

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "read") == 0) {
    HKEY key = nullptr;
    LONG result = RegOpenKeyExA(HKEY_CURRENT_USER, argv[2], 0, KEY_READ, &key);
    if (result != ERROR_SUCCESS) {
      std::printf("open %ld\n", static_cast<long>(result));
      return 1;
    }
    // The query is told the buffer holds 255 bytes, one fewer than its size, so a string stored
    // without a terminator still ends at the zeroed last byte and prints safely.
    char text[256] = {};
    DWORD size = sizeof text - 1;
    DWORD type = 0;
    result = RegQueryValueExA(key, argv[3], nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    // The key is closed before the result is checked, so both the failing and the succeeding path
    // release it.
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) {
      std::printf("query %ld\n", static_cast<long>(result));
      return 1;
    }
    // Prints type, byte count and text: a REG_SZ of "over the river" written with its terminator
    // prints "1 15 over the river".
    std::printf("%lu %lu %s\n", static_cast<unsigned long>(type), static_cast<unsigned long>(size), text);
    return 0;
  }
  if (argc == 5 && std::strcmp(argv[1], "write") == 0) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, argv[2], 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      return 1;
    const LONG result = RegSetValueExA(key, argv[3], 0, REG_SZ, reinterpret_cast<const BYTE*>(argv[4]),
                                       static_cast<DWORD>(std::strlen(argv[4]) + 1));
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? 0 : 1;
  }
  // Exit code 2 means the arguments matched neither form; 1 means a registry call failed.
  return 2;
}

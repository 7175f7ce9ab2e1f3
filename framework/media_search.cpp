// The media file search.
#include "framework/media_search.h"

#include <cstring>
#include <string>

#include "platform/win32/files.h"
#include "platform/win32/registry.h"

namespace {

constexpr DWORD kFullPathCapacity = 1024;

// Copies text into path when it fits, else makes path empty.
void CopyOrClear(char* path, size_t pathSize, const char* text) {
  const size_t length = std::strlen(text);
  if (length < pathSize)
    std::memcpy(path, text, length + 1);
  else
    path[0] = '\0';
}

bool OpensForReading(const std::string& candidate) {
  const HANDLE file = CreateFileA(candidate.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

}  // namespace

const char* SdkMediaDirectory() {
  static char directory[MAX_PATH];
  static const char kMedia[] = "\\Media\\";
  directory[0] = '\0';
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\DirectX SDK", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return directory;
  // Leave room for the appended folder and the terminator; a value that is
  // too long or not terminated counts as absent.
  DWORD size = static_cast<DWORD>(sizeof directory - (sizeof kMedia - 1));
  DWORD type = 0;
  const LONG result =
      RegQueryValueExA(key, "DX81SDK Samples Path", nullptr, &type, reinterpret_cast<BYTE*>(directory), &size);
  RegCloseKey(key);
  const size_t room = sizeof directory - (sizeof kMedia - 1);
  if (result != ERROR_SUCCESS || size > room || std::memchr(directory, '\0', room) == nullptr) {
    directory[0] = '\0';
    return directory;
  }
  std::strcat(directory, kMedia);
  return directory;
}

HRESULT LocateMediaFile(char* path, size_t pathSize, const char* fileName) {
  if (!path || pathSize == 0 || !fileName) return E_INVALIDARG;

  char fullPath[kFullPathCapacity];
  char* filePart = nullptr;
  const DWORD length = GetFullPathNameA(fileName, kFullPathCapacity, fullPath, &filePart);
  if (length == 0 || length >= kFullPathCapacity) {
    CopyOrClear(path, pathSize, fileName);
    return E_FAIL;
  }
  const std::string bareName = filePart ? filePart : "";
  const std::string candidates[] = {fullPath, bareName, std::string(SdkMediaDirectory()) + bareName};
  for (const std::string& candidate : candidates) {
    if (candidate.empty() || candidate.size() >= pathSize || !OpensForReading(candidate)) continue;
    std::memcpy(path, candidate.c_str(), candidate.size() + 1);
    return S_OK;
  }
  CopyOrClear(path, pathSize, fileName);
  return E_FAIL;
}

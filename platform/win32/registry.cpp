// Registry handles and calls over the file-backed store.
#include "platform/win32/registry.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/internal/registry_store.h"

namespace {

// An open key: which root, which path below it, and whether values may be
// set through it.
struct OpenKey {
  // The root's name as RootName gives it, one of the four predefined roots.
  std::string root;
  // The subkey path below the root as Join builds it: backslash-separated, with no empty
  // components; empty when the handle is the root itself.
  std::string path;
  bool canSet;
};

// Every handle NewHandle gave out and RegCloseKey has not yet freed. Resolve and RegCloseKey look
// a handle up here before using it as a pointer, so a closed or unknown value is turned away
// instead of being dereferenced.
std::set<OpenKey*>& OpenKeys() {
  static std::set<OpenKey*> keys;
  return keys;
}

// Any value other than the four predefined roots gives null, so such a value is taken to be an
// OpenKey pointer.
const char* RootName(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
  if (key == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
  if (key == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
  if (key == HKEY_USERS) return "HKEY_USERS";
  return nullptr;
}

// The root and path a handle stands for; false for a handle that is not open.
bool Resolve(HKEY key, std::string& root, std::string& path, bool& canSet) {
  // Predefined roots are checked first; they stand for an empty path and always allow setting
  // values.
  if (const char* name = RootName(key)) {
    root = name;
    path.clear();
    canSet = true;
    return true;
  }
  OpenKey* open = reinterpret_cast<OpenKey*>(key);
  if (key == nullptr || OpenKeys().count(open) == 0) return false;
  root = open->root;
  path = open->path;
  canSet = open->canSet;
  return true;
}

// parent + '\' + subKey, with empty components (doubled or trailing
// separators) dropped.
std::string Join(const std::string& parent, const char* subKey) {
  std::string joined = parent;
  std::string part;
  // A null subKey keeps parent as it is. For example, parent "Software" and subKey "A\\\\B\\" give
  // "Software\\A\\B".
  for (const char* p = subKey ? subKey : "";; ++p) {
    if (*p == '\\' || *p == '\0') {
      if (!part.empty()) {
        if (!joined.empty()) joined += '\\';
        joined += part;
        part.clear();
      }
      if (*p == '\0') break;
    } else {
      part += *p;
    }
  }
  return joined;
}

HKEY NewHandle(const std::string& root, const std::string& path, REGSAM desired) {
  // Only KEY_SET_VALUE in desired matters here. The handle is owned by OpenKeys until RegCloseKey
  // deletes it.
  OpenKey* open = new OpenKey{root, path, (desired & KEY_SET_VALUE) != 0};
  OpenKeys().insert(open);
  return reinterpret_cast<HKEY>(open);
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM desired, PHKEY result) {
  // Set to null first, so every failing path leaves the caller a null handle.
  if (result) *result = nullptr;
  if (!result) return ERROR_INVALID_PARAMETER;
  std::string root, path;
  bool canSet = false;
  if (!Resolve(key, root, path, canSet)) return ERROR_INVALID_HANDLE;
  const std::string target = Join(path, subKey);
  platform::RegistryStore store;
  if (!store.Load() || !store.KeyExists(root, target)) return ERROR_FILE_NOT_FOUND;
  *result = NewHandle(root, target, desired);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM desired, LPSECURITY_ATTRIBUTES, PHKEY result,
                     DWORD* disposition) {
  if (result) *result = nullptr;
  if (!result || !subKey) return ERROR_INVALID_PARAMETER;
  // A leading backslash is refused here, although Join would simply drop it.
  if (subKey[0] == '\\') return ERROR_BAD_PATHNAME;
  std::string root, path;
  bool canSet = false;
  if (!Resolve(key, root, path, canSet)) return ERROR_INVALID_HANDLE;
  const std::string target = Join(path, subKey);
  // The lock object lives until the function returns, so it spans the Load through Save sequence.
  platform::RegistryUpdateLock lock;
  platform::RegistryStore store;
  if (!store.Load()) return ERROR_REGISTRY_IO_FAILED;
  const bool existed = store.KeyExists(root, target);
  // An existing key is neither changed nor saved, so opening it writes nothing.
  if (!existed) {
    store.Key(root, target);
    if (!store.Save()) return ERROR_REGISTRY_IO_FAILED;
  }
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  *result = NewHandle(root, target, desired);
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize) {
  std::string root, path;
  bool canSet = false;
  if (!Resolve(key, root, path, canSet)) return ERROR_INVALID_HANDLE;
  // A null data pointer with a null dataSize is allowed; the call then only reports the type.
  if (data && !dataSize) return ERROR_INVALID_PARAMETER;
  platform::RegistryStore store;
  // A store that fails to load reads as a missing value here, while the writing calls report an
  // I/O failure instead.
  if (!store.Load()) return ERROR_FILE_NOT_FOUND;
  const platform::RegistryValue* value = store.FindValue(root, path, valueName ? valueName : "");
  if (!value) return ERROR_FILE_NOT_FOUND;
  const auto size = static_cast<DWORD>(value->data.size());
  if (type) *type = value->type;
  if (!data) {
    if (dataSize) *dataSize = size;
    return ERROR_SUCCESS;
  }
  // For a stored value of 10 bytes and *dataSize 4, *dataSize becomes 10, data is left unchanged,
  // and the result is ERROR_MORE_DATA.
  if (*dataSize < size) {
    *dataSize = size;
    return ERROR_MORE_DATA;
  }
  if (size > 0) std::memcpy(data, value->data.data(), size);
  *dataSize = size;
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  std::string root, path;
  bool canSet = false;
  if (!Resolve(key, root, path, canSet)) return ERROR_INVALID_HANDLE;
  // The access check comes before the store is loaded or locked.
  if (!canSet) return ERROR_ACCESS_DENIED;
  if (!data && dataSize > 0) return ERROR_INVALID_PARAMETER;
  platform::RegistryUpdateLock lock;
  platform::RegistryStore store;
  if (!store.Load()) return ERROR_REGISTRY_IO_FAILED;
  std::vector<uint8_t> bytes;
  if (dataSize > 0) bytes.assign(data, data + dataSize);
  // A null value name addresses the key's unnamed value "".
  store.SetValue(root, path, valueName ? valueName : "", type, std::move(bytes));
  if (!store.Save()) return ERROR_REGISTRY_IO_FAILED;
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  // Closing a predefined root succeeds and frees nothing.
  if (RootName(key)) return ERROR_SUCCESS;
  OpenKey* open = reinterpret_cast<OpenKey*>(key);
  // erase finds nothing for an unknown or already closed handle, so a second close returns
  // ERROR_INVALID_HANDLE and deletes nothing.
  if (key == nullptr || OpenKeys().erase(open) == 0) return ERROR_INVALID_HANDLE;
  delete open;
  return ERROR_SUCCESS;
}

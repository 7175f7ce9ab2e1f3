// Registry reads that find nothing, unless a test planted a value.
#include "platform/win32/registry.h"

#include <cstring>
#include <optional>

namespace {

struct PlantedValue {
  std::string subKey;
  std::string valueName;
  std::string value;
};

std::optional<PlantedValue>& Planted() {
  static std::optional<PlantedValue> planted;
  return planted;
}

// The one key a planted value lives in.
HKEY PlantedKey() { return reinterpret_cast<HKEY>(static_cast<intptr_t>(0x4B455931)); }

}  // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
  const auto& planted = Planted();
  const bool found = planted && key == HKEY_LOCAL_MACHINE && subKey && planted->subKey == subKey;
  if (result) *result = found ? PlantedKey() : nullptr;
  return found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize) {
  const auto& planted = Planted();
  if (!planted || key != PlantedKey() || !valueName || planted->valueName != valueName) return ERROR_FILE_NOT_FOUND;
  const DWORD needed = static_cast<DWORD>(planted->value.size() + 1);
  if (type) *type = REG_SZ;
  if (!dataSize) return data ? ERROR_MORE_DATA : ERROR_SUCCESS;
  const DWORD room = *dataSize;
  *dataSize = needed;
  if (!data) return ERROR_SUCCESS;
  if (room < needed) return ERROR_MORE_DATA;
  std::memcpy(data, planted->value.c_str(), needed);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY) { return ERROR_SUCCESS; }

namespace platform::test {

void SetRegistryValue(const char* subKey, const char* valueName, const std::string& value) {
  if (!subKey || !valueName) {
    Planted().reset();
    return;
  }
  Planted() = PlantedValue{subKey, valueName, value};
}

}  // namespace platform::test

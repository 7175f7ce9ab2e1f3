// Typed registry reads that fall back to defaults, and the matching writes.
#include "framework/registry_values.h"

#include <cstring>

namespace {

// Reads exactly `size` bytes of the value into out; false for a missing
// value or one of another size.
bool ReadFixed(HKEY key, LPCSTR name, void* out, DWORD size) {
  DWORD got = size;
  return RegQueryValueExA(key, name, nullptr, nullptr, static_cast<BYTE*>(out), &got) == ERROR_SUCCESS && got == size;
}

HRESULT WriteValue(HKEY key, LPCSTR name, DWORD type, const void* data, DWORD size) {
  return RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS ? S_OK : E_FAIL;
}

}  // namespace

HRESULT RegReadString(HKEY key, LPCSTR name, LPSTR buffer, DWORD bufferLength, LPCSTR defaultText) {
  if (buffer == nullptr || bufferLength == 0) return S_OK;
  DWORD size = bufferLength;
  if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS) {
    // The registry hands strings back as they were stored, terminator or not.
    buffer[size < bufferLength ? size : bufferLength - 1] = '\0';
    return S_OK;
  }
  std::strncpy(buffer, defaultText ? defaultText : "", bufferLength);
  buffer[bufferLength - 1] = '\0';
  return S_OK;
}

HRESULT RegWriteString(HKEY key, LPCSTR name, LPCSTR text) {
  if (text == nullptr) return E_FAIL;
  return WriteValue(key, name, REG_SZ, text, static_cast<DWORD>(std::strlen(text) + 1));
}

HRESULT RegReadInt(HKEY key, LPCSTR name, DWORD* value, DWORD defaultValue) {
  if (value == nullptr) return S_OK;
  DWORD read = 0;
  *value = ReadFixed(key, name, &read, sizeof read) ? read : defaultValue;
  return S_OK;
}

HRESULT RegWriteInt(HKEY key, LPCSTR name, DWORD value) { return WriteValue(key, name, REG_DWORD, &value, 4); }

HRESULT RegReadBool(HKEY key, LPCSTR name, BOOL* value, BOOL defaultValue) {
  if (value == nullptr) return S_OK;
  BOOL read = FALSE;
  *value = ReadFixed(key, name, &read, sizeof read) ? read : defaultValue;
  return S_OK;
}

HRESULT RegWriteBool(HKEY key, LPCSTR name, BOOL value) { return WriteValue(key, name, REG_DWORD, &value, 4); }

HRESULT RegReadGuid(HKEY key, LPCSTR name, GUID* value, const GUID& defaultValue) {
  if (value == nullptr) return S_OK;
  uint8_t bytes[16];
  if (ReadFixed(key, name, bytes, sizeof bytes))
    std::memcpy(value, bytes, sizeof bytes);
  else
    *value = defaultValue;
  return S_OK;
}

HRESULT RegWriteGuid(HKEY key, LPCSTR name, GUID value) {
  static_assert(sizeof(GUID) == 16);
  return WriteValue(key, name, REG_BINARY, &value, sizeof value);
}

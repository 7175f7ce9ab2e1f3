// Scanning and printing the braced GUID text.
#include "framework/guid_text.h"

#include <cstdio>

BOOL ParseGuid(LPCSTR text, GUID* guid) {
  if (guid == nullptr) return FALSE;
  *guid = GUID{};
  if (text == nullptr) return FALSE;
  // Every field is scanned into a full unsigned int and narrowed afterwards.
  unsigned int data1 = 0, data2 = 0, data3 = 0, data4[8] = {};
  const int fields = std::sscanf(text, "{%8X-%4X-%4X-%2X%2X-%2X%2X%2X%2X%2X%2X}", &data1, &data2, &data3, &data4[0],
                                 &data4[1], &data4[2], &data4[3], &data4[4], &data4[5], &data4[6], &data4[7]);
  if (fields != 11) return FALSE;
  guid->Data1 = static_cast<uint32_t>(data1);
  guid->Data2 = static_cast<uint16_t>(data2);
  guid->Data3 = static_cast<uint16_t>(data3);
  for (int i = 0; i < 8; ++i) guid->Data4[i] = static_cast<uint8_t>(data4[i]);
  return TRUE;
}

int FormatGuid(const GUID& guid, LPSTR text) {
  if (text == nullptr) return 0;
  return std::snprintf(
      text, 39, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(guid.Data1),
      static_cast<unsigned>(guid.Data2), static_cast<unsigned>(guid.Data3), static_cast<unsigned>(guid.Data4[0]),
      static_cast<unsigned>(guid.Data4[1]), static_cast<unsigned>(guid.Data4[2]), static_cast<unsigned>(guid.Data4[3]),
      static_cast<unsigned>(guid.Data4[4]), static_cast<unsigned>(guid.Data4[5]), static_cast<unsigned>(guid.Data4[6]),
      static_cast<unsigned>(guid.Data4[7]));
}

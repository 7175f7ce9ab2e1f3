// UTF-16 to UTF-8 conversion standing in for the ANSI code page.
#include "platform/win32/text.h"

#include <cstring>
#include <string>

int WideCharToMultiByte(UINT /*codePage*/, DWORD /*flags*/, const WCHAR* source, int sourceLength, LPSTR destination,
                        int destinationSize, LPCSTR defaultChar, BOOL* usedDefaultChar) {
  if (usedDefaultChar) *usedDefaultChar = FALSE;
  if (!source || sourceLength == 0 || sourceLength < -1 || destinationSize < 0) return 0;
  if (destinationSize > 0 && !destination) return 0;
  size_t count;
  if (sourceLength == -1) {
    count = 0;
    while (source[count] != 0) ++count;
    ++count;  // the terminator is converted too
  } else {
    count = static_cast<size_t>(sourceLength);
  }

  const char substitute = defaultChar && *defaultChar ? *defaultChar : '?';
  bool substituted = false;
  std::string out;
  out.reserve(count * 3);
  for (size_t i = 0; i < count; ++i) {
    uint32_t cp = source[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && source[i + 1] >= 0xDC00 && source[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (source[i + 1] - 0xDC00u);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      out += substitute;
      substituted = true;
      continue;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  if (usedDefaultChar) *usedDefaultChar = substituted ? TRUE : FALSE;
  if (out.size() > static_cast<size_t>(INT32_MAX)) return 0;
  if (destinationSize == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(destinationSize)) return 0;
  std::memcpy(destination, out.data(), out.size());
  return static_cast<int>(out.size());
}

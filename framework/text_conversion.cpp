// 8-bit and wide text conversions with bounded, always-terminated destinations.
#include "framework/text_conversion.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/text.h"

namespace {

size_t WideLength(const WCHAR* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// UTF-8 to UTF-16 as the ANSI code page converts: a byte that does not start
// a well-formed sequence becomes U+FFFD.
std::u16string DecodeAnsi(const char* source) {
  std::u16string out;
  const auto* s = reinterpret_cast<const unsigned char*>(source);
  size_t i = 0;
  while (s[i] != 0) {
    const unsigned char b = s[i];
    uint32_t cp = 0xFFFD;
    size_t length = 1;
    size_t need = 0;
    uint32_t minimum = 0;
    if (b < 0x80) {
      cp = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      need = 1, cp = b & 0x1Fu, minimum = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2, cp = b & 0x0Fu, minimum = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3, cp = b & 0x07u, minimum = 0x10000;
    }
    if (need > 0) {
      size_t k = 1;
      for (; k <= need && (s[i + k] & 0xC0) == 0x80; ++k) cp = (cp << 6) | (s[i + k] & 0x3Fu);
      if (k <= need || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = 0xFFFD;  // cut short, overlong or not a character: one replacement for the lead byte
      } else {
        length = need + 1;
      }
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += length;
  }
  return out;
}

DWORD SizeFor(DWORD destinationSize, size_t sourceLength) {
  if (destinationSize != kSourceLengthPlusOne) return destinationSize;
  return sourceLength + 1 > 0xFFFFFFFEu ? 0xFFFFFFFEu : static_cast<DWORD>(sourceLength + 1);
}

}  // namespace

void ConvertAnsiToWide(WCHAR* destination, LPCSTR source, DWORD destinationSize) {
  if (destination == nullptr || source == nullptr || destinationSize == 0) return;
  const DWORD size = SizeFor(destinationSize, std::strlen(source));
  const std::u16string wide = DecodeAnsi(source);
  size_t count = wide.size() < size - 1 ? wide.size() : size - 1;
  // A pair cut in half would leave a lone high surrogate.
  if (count > 0 && count < wide.size() && wide[count - 1] >= 0xD800 && wide[count - 1] <= 0xDBFF) --count;
  std::memcpy(destination, wide.data(), count * sizeof(WCHAR));
  destination[count] = 0;
}

void ConvertWideToAnsi(LPSTR destination, const WCHAR* source, DWORD destinationSize) {
  if (destination == nullptr || source == nullptr || destinationSize == 0) return;
  const DWORD size = SizeFor(destinationSize, WideLength(source));
  // The whole text with its terminator, then as much of it as fits.
  const int needed = WideCharToMultiByte(CP_ACP, 0, source, -1, nullptr, 0, nullptr, nullptr);
  std::vector<char> ansi(needed > 0 ? static_cast<size_t>(needed) : 1, '\0');
  if (needed > 0) WideCharToMultiByte(CP_ACP, 0, source, -1, ansi.data(), needed, nullptr, nullptr);
  const size_t length = std::strlen(ansi.data());
  size_t count = length < size - 1 ? length : size - 1;
  // Back off to the start of a character that was cut.
  if (count < length)
    while (count > 0 && (static_cast<unsigned char>(ansi[count]) & 0xC0) == 0x80) --count;
  std::memcpy(destination, ansi.data(), count);
  destination[count] = '\0';
}

void ConvertTextToWide(WCHAR* destination, LPCSTR source, DWORD destinationSize) {
  if (destination == nullptr || source == nullptr || destinationSize == 0) return;
  ConvertAnsiToWide(destination, source, destinationSize);
}

void ConvertWideToText(LPSTR destination, const WCHAR* source, DWORD destinationSize) {
  if (destination == nullptr || source == nullptr || destinationSize == 0) return;
  ConvertWideToAnsi(destination, source, destinationSize);
}

namespace {

void CopyText(LPSTR destination, LPCSTR source, DWORD destinationSize) {
  if (destination == nullptr || source == nullptr || destinationSize == 0) return;
  if (destinationSize == kSourceLengthPlusOne) {
    std::strcpy(destination, source);
    return;
  }
  std::strncpy(destination, source, destinationSize);
  destination[destinationSize - 1] = '\0';
}

}  // namespace

void ConvertTextToAnsi(LPSTR destination, LPCSTR source, DWORD destinationSize) {
  CopyText(destination, source, destinationSize);
}

void ConvertAnsiToText(LPSTR destination, LPCSTR source, DWORD destinationSize) {
  CopyText(destination, source, destinationSize);
}

// MultiByteToWideChar: UTF-8 decoding into UTF-16 with the Windows length rules; IsDBCSLeadByte.
#include <cstdint>
#include <vector>

#include "platform/win32/text.h"

namespace {

// Decodes one UTF-8 character starting at text[i] (of n bytes); sets
// `length` to the bytes it takes. Returns the code point, or -1 for a byte
// that starts no valid sequence (length 1 then).
int32_t DecodeOne(const unsigned char* text, size_t i, size_t n, size_t& length) {
  const unsigned char lead = text[i];
  length = 1;
  if (lead < 0x80) return lead;
  size_t count;
  uint32_t value;
  uint32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 1;
    value = lead & 0x1Fu;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 2;
    value = lead & 0x0Fu;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 3;
    value = lead & 0x07u;
    minimum = 0x10000;
  } else {
    return -1;
  }
  for (size_t k = 1; k <= count; ++k) {
    if (i + k >= n || (text[i + k] & 0xC0u) != 0x80u) return -1;
    value = (value << 6) | (text[i + k] & 0x3Fu);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return -1;
  length = count + 1;
  return static_cast<int32_t>(value);
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength, WCHAR* destination,
                        int destinationSize) {
  if (!source || sourceLength == 0 || sourceLength < -1 || destinationSize < 0) return 0;
  if (destinationSize > 0 && !destination) return 0;
  if (codePage != CP_ACP && codePage != CP_UTF8) return 0;
  const auto* text = reinterpret_cast<const unsigned char*>(source);
  size_t n = 0;
  if (sourceLength == -1) {
    while (text[n]) ++n;
    ++n;  // the terminator is converted too
  } else {
    n = static_cast<size_t>(sourceLength);
  }
  std::vector<WCHAR> units;
  units.reserve(n);
  for (size_t i = 0; i < n;) {
    size_t length = 1;
    const int32_t code = DecodeOne(text, i, n, length);
    if (code < 0) {
      if (flags & MB_ERR_INVALID_CHARS) return 0;
      units.push_back(0xFFFD);
    } else if (code >= 0x10000) {
      const uint32_t v = static_cast<uint32_t>(code) - 0x10000u;
      units.push_back(static_cast<WCHAR>(0xD800 + (v >> 10)));
      units.push_back(static_cast<WCHAR>(0xDC00 + (v & 0x3FF)));
    } else {
      units.push_back(static_cast<WCHAR>(code));
    }
    i += length;
  }
  const int needed = static_cast<int>(units.size());
  if (destinationSize == 0) return needed;
  if (needed > destinationSize) return 0;
  for (int k = 0; k < needed; ++k) destination[k] = units[static_cast<size_t>(k)];
  return needed;
}

BOOL IsDBCSLeadByte(BYTE /*testChar*/) { return FALSE; }

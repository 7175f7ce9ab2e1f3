// UTF-8 decoding, encoding, iteration and validation, and UTF-8 to ANSI conversion through the platform.
#include "services/utf8_text.h"

#include <cstring>
#include <vector>

#include "platform/win32/text.h"

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Well-formed UTF-8 of code points up to U+FFFF in text[0 .. length).
bool IsValidUtf8(const unsigned char* text, size_t length) {
  size_t i = 0;
  while (i < length) {
    const unsigned char c = text[i];
    if (c < 0x80) {
      ++i;
    } else if (c >= 0xC2 && c <= 0xDF) {
      if (i + 1 >= length || !IsContinuation(text[i + 1])) return false;
      i += 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      if (i + 2 >= length || !IsContinuation(text[i + 1]) || !IsContinuation(text[i + 2])) return false;
      const uint32_t cp = ((c & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu);
      if (cp < 0x800) return false;                    // overlong
      if (cp >= 0xD800 && cp <= 0xDFFF) return false;  // surrogate
      i += 3;
    } else {
      // Stray continuation bytes, overlong two-byte leads, and every
      // four-byte sequence (beyond what one UTF-16 unit holds).
      return false;
    }
  }
  return true;
}

}  // namespace

uint32_t Utf8Decode(const char* p) {
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  const unsigned char c = s[0];
  if (c < 0x80) return c;
  if ((c & 0xE0) == 0xC0) return ((c & 0x1Fu) << 6) | (s[1] & 0x3Fu);
  if ((c & 0xF0) == 0xE0) return ((c & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
  if ((c & 0xF8) == 0xF0) return ((c & 0x07u) << 18) | ((s[1] & 0x3Fu) << 12) | ((s[2] & 0x3Fu) << 6) | (s[3] & 0x3Fu);
  return 0;
}

const char* Utf8Next(const char* p) {
  if (*p == 0) return p;
  ++p;
  for (int i = 0; i < 3 && *p != 0 && IsContinuation(static_cast<unsigned char>(*p)); ++i) ++p;
  return p;
}

const char* Utf8Prev(const char* p) {
  --p;
  for (int i = 0; i < 3 && *p != 0 && IsContinuation(static_cast<unsigned char>(*p)); ++i) --p;
  return p;
}

int Utf8SequenceLength(const char* p) {
  const auto c = static_cast<unsigned char>(*p);
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 0;
}

int Utf8EncodedLength(uint32_t codePoint) {
  if (codePoint < 0x80) return 1;
  if (codePoint < 0x800) return 2;
  if (codePoint < 0x10000) return 3;
  if (codePoint < 0x200000) return 4;
  return 0;
}

int Utf8Encode(char* destination, uint32_t codePoint) {
  auto* d = reinterpret_cast<unsigned char*>(destination);
  switch (Utf8EncodedLength(codePoint)) {
    case 1: d[0] = static_cast<unsigned char>(codePoint); return 1;
    case 2:
      d[0] = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
      d[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
      return 2;
    case 3:
      d[0] = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
      d[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
      d[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
      return 3;
    case 4:
      d[0] = static_cast<unsigned char>(0xF0 | (codePoint >> 18));
      d[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
      d[2] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
      d[3] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
      return 4;
    default: return 0;
  }
}

size_t Utf8Length(const char* text) {
  size_t count = 0;
  for (; *text != 0; ++text)
    if (!IsContinuation(static_cast<unsigned char>(*text))) ++count;
  return count;
}

bool Utf8IsValidName(const char* text) {
  return text && IsValidUtf8(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

char* Utf8Iterator::Next() {
  char* before = position_;
  position_ = const_cast<char*>(Utf8Next(position_));
  return before;
}

char* Utf8Iterator::Prev() {
  char* before = position_;
  position_ = const_cast<char*>(Utf8Prev(position_));
  return before;
}

char* Utf8Iterator::Advance(int n) const {
  const char* p = position_;
  for (int i = 0; i < n; ++i) p = Utf8Next(p);
  return const_cast<char*>(p);
}

void Utf8Iterator::Put(uint32_t codePoint) { position_ += Utf8Encode(position_, codePoint); }

int ConvertUtf8ToAnsi(char* destination, int destinationSize, const char* source, int length) {
  if (!destination || destinationSize <= 0 || !source) return 0;
  const size_t bytes = length < 0 ? std::strlen(source) : static_cast<size_t>(length);
  if (!IsValidUtf8(reinterpret_cast<const unsigned char*>(source), bytes)) return 0;
  // Valid text of code points up to U+FFFF: one UTF-16 unit per character.
  std::vector<WCHAR> units;
  units.reserve(bytes + 1);
  for (const char* p = source; p < source + bytes; p = Utf8Next(p)) units.push_back(static_cast<WCHAR>(Utf8Decode(p)));
  if (length < 0) units.push_back(0);
  if (units.empty()) return 0;
  return WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK | WC_DEFAULTCHAR | WC_DISCARDNS, units.data(),
                             static_cast<int>(units.size()), destination, destinationSize, "?", nullptr);
}

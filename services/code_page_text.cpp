// Code-page tables and conversions, localized text decoding, code-point tables and ranges.
#include "services/code_page_text.h"

#include <cstdlib>
#include <cstring>

#include "services/utf8_text.h"

namespace {

// The upper half of Windows-1250; bytes it leaves undefined show as '.'.
CodePageTable g_defaultTable = {
    0x20AC, 0x002E, 0x201A, 0x002E, 0x201E, 0x2026, 0x2020, 0x2021, 0x002E, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x002E, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x002E, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

uint32_t ReadOffset(const uint8_t* table, uint64_t index) {
  uint32_t value = 0;
  std::memcpy(&value, table + index * 4, 4);
  return value;
}

}  // namespace

void ParseCodePageTable(CodePageTable table, const char* utf8) {
  std::memset(table, 0, sizeof(CodePageTable));
  if (!utf8) return;
  int stored = 0;
  for (const char* p = utf8; *p != 0 && stored < 128; p = Utf8Next(p)) {
    const uint32_t cp = Utf8Decode(p);
    if (cp > 32 && cp != '@') table[stored++] = static_cast<uint16_t>(cp);
  }
}

void SetDefaultCodePage(const char* utf8) { ParseCodePageTable(g_defaultTable, utf8); }

const uint16_t* DefaultCodePage() { return g_defaultTable; }

int ConvertCodePageToUtf8(char* destination, int destinationSize, const char* text, const uint16_t* table) {
  if (!text) return 0;
  if (!table) table = g_defaultTable;
  int at = 0;
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    const uint32_t cp = *p >= 0x80 ? table[*p - 0x80] : *p;
    char encoded[4];
    const int length = Utf8Encode(encoded, cp);
    if (!destination) {
      at += length;
    } else if (at + length <= destinationSize) {
      std::memcpy(destination + at, encoded, static_cast<size_t>(length));
      at += length;
    }
  }
  if (!destination) return at + 1;
  if (at >= destinationSize) return 0;
  destination[at] = 0;
  return at + 1;
}

std::string DecodeLocalizedText(const char* text) {
  if (!text) return {};
  if (text[0] == '%') return text + 1;
  if (text[0] != '@') {
    const int size = ConvertCodePageToUtf8(nullptr, 0, text, nullptr);
    std::string out(static_cast<size_t>(size), 0);
    ConvertCodePageToUtf8(out.data(), size, text, nullptr);
    out.resize(static_cast<size_t>(size - 1));
    return out;
  }
  // The header: the leading lines that begin with '@'.
  const char* p = text;
  while (*p == '@') {
    while (*p != 0 && *p != '\r' && *p != '\n') ++p;
    while (*p == '\r' || *p == '\n') ++p;
  }
  const std::string header(text, static_cast<size_t>(p - text));
  CodePageTable table;
  ParseCodePageTable(table, header.c_str());
  const int size = ConvertCodePageToUtf8(nullptr, 0, p, table);
  std::string out(static_cast<size_t>(size), 0);
  ConvertCodePageToUtf8(out.data(), size, p, table);
  out.resize(static_cast<size_t>(size - 1));
  return out;
}

const uint8_t* LookupCodePointEntry(const uint8_t* table, uint32_t codePoint) {
  if (codePoint < 256) return table + ReadOffset(table, codePoint);
  if (codePoint < 65536) {
    const uint32_t page = ReadOffset(table, 255 + (codePoint >> 8));
    return table + ReadOffset(table + page, codePoint & 0xFF);
  }
  const uint32_t upper = ReadOffset(table, 511 + (codePoint >> 16));
  const uint32_t page = ReadOffset(table + upper, (codePoint >> 8) & 0xFF);
  return table + ReadOffset(table + page, codePoint & 0xFF);
}

void CodePointRanges::Parse(const char* text) {
  count = 0;
  if (!text) return;
  const char* p = text;
  while (*p != 0) {
    while (*p == ' ' || *p == '\t') ++p;
    char* end = nullptr;
    const unsigned long low = std::strtoul(p, &end, 16);
    if (end != p) {
      unsigned long high = low;
      if (*end == '-') {
        char* end2 = nullptr;
        const unsigned long h = std::strtoul(end + 1, &end2, 16);
        if (end2 != end + 1) {
          high = h;
          end = end2;
        }
      }
      if (count < kMaxRanges) {
        ranges[count][0] = static_cast<uint32_t>(low);
        ranges[count][1] = static_cast<uint32_t>(high);
        ++count;
      }
      p = end;
    }
    while (*p != 0 && *p != ',') ++p;
    if (*p == ',') ++p;
  }
}

bool CodePointRanges::Contains(uint32_t codePoint) const {
  for (int i = 0; i < count; ++i)
    if (ranges[i][0] <= codePoint && codePoint <= ranges[i][1]) return true;
  return false;
}

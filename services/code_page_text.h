// 8-bit code-page text: the code-page table, conversion to UTF-8, localized text, code-point tables and ranges.
#pragma once

#include <cstdint>
#include <string>

// The characters of bytes 0x80 to 0xFF of an 8-bit code page.
using CodePageTable = uint16_t[128];

// Clears the table, then stores in order every code point of the UTF-8 text
// that is above 32 and not '@' (spaces, line ends and control characters are
// skipped); at most 128 are kept.
void ParseCodePageTable(CodePageTable table, const char* utf8);
// Replaces the default table (at start the upper half of Windows-1250, its
// five undefined bytes shown as '.').
void SetDefaultCodePage(const char* utf8);
const uint16_t* DefaultCodePage();

// Converts zero-terminated 8-bit text to UTF-8 through the table (the
// default one when null); characters that no longer fit are left out. With a
// destination, the result is terminated and the bytes written including the
// terminator are returned, or 0 when the terminator does not fit; without,
// the bytes needed are returned.
int ConvertCodePageToUtf8(char* destination, int destinationSize, const char* text, const uint16_t* table);

// Turns translated text into UTF-8: text starting with '@' brings its own
// code page in its leading '@' lines; text starting with '%' is UTF-8
// already; anything else is in the default code page.
std::string DecodeLocalizedText(const char* text);

// The entry of a code-point table (32-bit byte offsets relative to the
// table's start, paged by the code point's bytes) for the code point.
const uint8_t* LookupCodePointEntry(const uint8_t* table, uint32_t codePoint);

// Up to 256 inclusive ranges of code points.
struct CodePointRanges {
  static constexpr int kMaxRanges = 256;
  // Reads "lo-hi" or "cp" items (hexadecimal) separated by commas; items
  // beyond the 256th are dropped.
  void Parse(const char* text);
  bool Contains(uint32_t codePoint) const;

  uint32_t ranges[kMaxRanges][2] = {};
  int count = 0;
};

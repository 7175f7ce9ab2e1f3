// ANSI text: MultiByteToWideChar's rules, ConvertAnsiToUtf8 within its destination, single characters, packed bytes,
// localized buffers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/win32/text.h"
#include "services/ansi_text.h"
#include "services/ylog.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(MultiByteToWideChar, ConvertsUtf8WithTheWindowsLengthRules) {
  WCHAR out[8] = {};
  // "aé" and its terminator.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a\xC3\xA9", -1, nullptr, 0), 3);
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, "a\xC3\xA9", -1, out, 8), 3);
  EXPECT_EQ(out[0], u'a');
  EXPECT_EQ(out[1], 0x00E9);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a\xC3\xA9", 1, out, 8), 1);   // the length counts bytes
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a\xC3\xA9", -1, out, 2), 0);  // too small
  // Above U+FFFF: a surrogate pair.
  ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xF0\x9F\x98\x80", 4, out, 8), 2);
  EXPECT_EQ(out[0], 0xD83D);
  EXPECT_EQ(out[1], 0xDE00);
  // A byte that starts no character: U+FFFD, or failure when asked.
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xFFz", 2, out, 8), 2);
  EXPECT_EQ(out[0], 0xFFFD);
  EXPECT_EQ(out[1], u'z');
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "\xFFz", 2, out, 8), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC3", 1, out, 8), 1);  // cut short
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", 1, out, 8), 0);
  for (int b = 0; b < 256; ++b) EXPECT_FALSE(IsDBCSLeadByte(static_cast<BYTE>(b))) << b;
}

TEST(ConvertAnsiToUtf8, WritesOnlyCharactersThatFitWhole) {
  char out[16];
  EXPECT_EQ(ConvertAnsiToUtf8(nullptr, 0, "caf\xC3\xA9", -1), 6);
  std::memset(out, '#', sizeof out);
  ASSERT_EQ(ConvertAnsiToUtf8(out, sizeof out, "caf\xC3\xA9", -1), 6);
  EXPECT_STREQ(out, "caf\xC3\xA9");
  // Room for "a" and one byte more: the two-byte "é" is left out whole.
  std::memset(out, '#', sizeof out);
  EXPECT_EQ(ConvertAnsiToUtf8(out, 2, "a\xC3\xA9", 3), 1);
  EXPECT_EQ(out[0], 'a');
  EXPECT_EQ(out[1], '#');
  EXPECT_EQ(out[2], '#');
  // No terminator is added for an explicit length.
  std::memset(out, '#', sizeof out);
  EXPECT_EQ(ConvertAnsiToUtf8(out, sizeof out, "ab", 2), 2);
  EXPECT_EQ(out[2], '#');
  // Each UTF-16 unit is encoded on its own: a surrogate pair gives 3 + 3.
  EXPECT_EQ(ConvertAnsiToUtf8(nullptr, 0, "\xF0\x9F\x98\x80", 4), 6);
  for (int b = 0; b < 256; ++b) EXPECT_FALSE(IsLeadByte(static_cast<unsigned char>(b)));
}

TEST(AnsiCharToUnicode, OneCharacterAndItsLogLine) {
  const test_support::TempFolder scratch("korvash-a2u");
  const std::filesystem::path path = scratch.path() / "a2u.log";
  YLog log;
  ASSERT_EQ(log.Open(path.c_str(), false, true), 1);
  SetProcessLog(&log);
  EXPECT_EQ(AnsiCharToUnicode('A'), 0x41);
  // A lone byte above 0x7F is no UTF-8 character: the replacement unit.
  EXPECT_EQ(AnsiCharToUnicode('\xE9'), 0xFFFD);
  SetProcessLog(nullptr);
  log.Close();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "KB A2U 41 41 res=2\nKB A2U E9 FFFD res=2\n");
  std::filesystem::remove(path);
}

TEST(PackedBytes, HighLowAndSpan) {
  EXPECT_EQ(PackedByteHigh(0x1234ABCDu), 0xAB);
  EXPECT_EQ(PackedByteLow(0x1234ABCDu), 0xCD);
  EXPECT_EQ(PackedByteSpan(0x1234ABCDu), 0xAB - 0xCD);
  EXPECT_EQ(PackedByteSpan(0x00002010u), 0x10);
}

char* Duplicate(const char* text) {
  auto* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
  std::strcpy(copy, text);
  return copy;
}

TEST(DecodeLocalizedTextBuffer, OwnershipFollowsTheFreeFlag) {
  // UTF-8 text with the free flag: moved in place, the same buffer back.
  char* source = Duplicate("%caf\xC3\xA9");
  char* result = DecodeLocalizedText(source, true);
  EXPECT_EQ(result, source);
  EXPECT_STREQ(result, "caf\xC3\xA9");
  std::free(result);
  // Without the flag: a new copy, the source untouched.
  source = Duplicate("%abc");
  result = DecodeLocalizedText(source, false);
  EXPECT_NE(result, source);
  EXPECT_STREQ(result, "abc");
  EXPECT_STREQ(source, "%abc");
  std::free(result);
  std::free(source);
  // Its own code page in '@' lines; the source is freed (checked by the
  // sanitizer's leak report).
  result = DecodeLocalizedText(Duplicate("@\xC3\xA9\xC3\xBC\r\n\x80\x81!"), true);
  EXPECT_STREQ(result, "\xC3\xA9\xC3\xBC!");
  std::free(result);
  // The default table: byte 0x8A is U+0160.
  result = DecodeLocalizedText(Duplicate("\x8A"), true);
  EXPECT_STREQ(result, "\xC5\xA0");
  std::free(result);
  EXPECT_EQ(DecodeLocalizedText(nullptr, true), nullptr);
}

}  // namespace

// Typed registry values with defaults, the text conversions, debugger output and the GUID text form.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/debug_trace.h"
#include "framework/guid_text.h"
#include "framework/registry_values.h"
#include "framework/text_conversion.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// ---- Registry values ----

class RegistryValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<test_support::TempFolder>("korvash-regvalues");
    root_ = scratch_->path();
    ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    // XDG_CONFIG_HOME points at the fresh scratch folder before the key is created, so each test
    // uses a new root.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Korvash\\Helpers", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key_, nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    // The key is closed before the scratch folder is removed.
    RegCloseKey(key_);
    scratch_.reset();
  }
  // This writes raw bytes under any type, bypassing the typed writers, so tests can plant values
  // of odd sizes or without a terminator.
  void SetRaw(const char* name, DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(RegSetValueExA(key_, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  }
  // A null data pointer asks only for the type and the stored byte count.
  DWORD RawType(const char* name, DWORD* size) {
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(key_, name, nullptr, &type, nullptr, size), ERROR_SUCCESS);
    return type;
  }

  std::unique_ptr<test_support::TempFolder> scratch_;
  fs::path root_;
  HKEY key_ = nullptr;
};

TEST_F(RegistryValuesTest, MissingValuesGiveTheDefaults) {
  // The output starts at a value other than the default, so a read that left it alone would fail.
  DWORD number = 7;
  EXPECT_EQ(RegReadInt(key_, "Missing", &number, 1234), S_OK);
  EXPECT_EQ(number, 1234u);
  BOOL flag = FALSE;
  EXPECT_EQ(RegReadBool(key_, "Missing", &flag, TRUE), S_OK);
  EXPECT_EQ(flag, TRUE);
  const GUID fallback = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
  GUID guid{};
  EXPECT_EQ(RegReadGuid(key_, "Missing", &guid, fallback), S_OK);
  EXPECT_EQ(guid, fallback);
  char text[16];
  EXPECT_EQ(RegReadString(key_, "Missing", text, sizeof text, "fallback"), S_OK);
  EXPECT_STREQ(text, "fallback");
  // The default is cut to the buffer; a null default is the empty string.
  EXPECT_EQ(RegReadString(key_, "Missing", text, 5, "fallback"), S_OK);
  // A buffer size of 5 holds four characters and the terminator.
  EXPECT_STREQ(text, "fall");
  EXPECT_EQ(RegReadString(key_, "Missing", text, sizeof text, nullptr), S_OK);
  EXPECT_STREQ(text, "");
  // A closed or unknown key reads as missing too.
  EXPECT_EQ(RegReadInt(nullptr, "Anything", &number, 99), S_OK);
  EXPECT_EQ(number, 99u);
}

TEST_F(RegistryValuesTest, WrittenValuesReadBackWithTheirRegistryTypes) {
  EXPECT_EQ(RegWriteString(key_, "Name", "Korvash"), S_OK);
  // A value with the top bit set checks that all 32 bits round-trip unchanged.
  EXPECT_EQ(RegWriteInt(key_, "Count", 0xCAFEF00D), S_OK);
  EXPECT_EQ(RegWriteBool(key_, "Enabled", TRUE), S_OK);
  // The GUID's last bytes run from 0xFC to 0xFF, so high byte values are covered.
  const GUID written = {0xDEADBEEF, 0x1234, 0xABCD, {0, 1, 2, 3, 0xFC, 0xFD, 0xFE, 0xFF}};
  EXPECT_EQ(RegWriteGuid(key_, "Id", written), S_OK);

  DWORD size = 0;
  EXPECT_EQ(RawType("Name", &size), REG_SZ);
  // "Korvash" is seven characters, so the stored size of 8 includes the terminator.
  EXPECT_EQ(size, 8u);  // with the terminator
  EXPECT_EQ(RawType("Count", &size), REG_DWORD);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(RawType("Enabled", &size), REG_DWORD);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(RawType("Id", &size), REG_BINARY);
  // A GUID is stored as its 16 raw bytes.
  EXPECT_EQ(size, 16u);

  char text[32];
  EXPECT_EQ(RegReadString(key_, "Name", text, sizeof text, "x"), S_OK);
  EXPECT_STREQ(text, "Korvash");
  DWORD number = 0;
  EXPECT_EQ(RegReadInt(key_, "Count", &number, 0), S_OK);
  EXPECT_EQ(number, 0xCAFEF00Du);
  BOOL flag = FALSE;
  EXPECT_EQ(RegReadBool(key_, "Enabled", &flag, FALSE), S_OK);
  EXPECT_EQ(flag, TRUE);
  GUID guid{};
  EXPECT_EQ(RegReadGuid(key_, "Id", &guid, GUID{}), S_OK);
  EXPECT_EQ(guid, written);
}

TEST_F(RegistryValuesTest, StringsAreAlwaysTerminated) {
  // Stored without a terminator: still read as a terminated string.
  SetRaw("Bare", REG_SZ, "abcdef", 6);
  char text[16];
  // The buffer is filled with 'x', so a missing terminator would make EXPECT_STREQ read past the
  // text.
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(RegReadString(key_, "Bare", text, sizeof text, "dflt"), S_OK);
  EXPECT_STREQ(text, "abcdef");
  // Exactly filling the buffer: the last character gives way to the terminator.
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(RegReadString(key_, "Bare", text, 6, "dflt"), S_OK);
  // Six stored bytes in a six-byte buffer keep five characters; the sixth becomes the terminator.
  EXPECT_EQ(std::string(text, 6), std::string("abcde\0", 6));
  // Too long for the buffer: the value cannot be read, so the default.
  EXPECT_EQ(RegReadString(key_, "Bare", text, 4, "dflt"), S_OK);
  // The default "dflt" is also cut, to three characters plus the terminator.
  EXPECT_STREQ(text, "dfl");
  // A zero-length buffer is left alone.
  text[0] = 'q';
  EXPECT_EQ(RegReadString(key_, "Bare", text, 0, "dflt"), S_OK);
  EXPECT_EQ(text[0], 'q');
}

// An int needs exactly 4 bytes and a GUID exactly 16. Both shorter (2) and longer (8) values give
// the default, not a partial read.
TEST_F(RegistryValuesTest, ValuesOfTheWrongSizeGiveTheDefault) {
  const BYTE two[2] = {1, 2};
  SetRaw("Short", REG_BINARY, two, sizeof two);
  DWORD number = 0;
  EXPECT_EQ(RegReadInt(key_, "Short", &number, 55), S_OK);
  EXPECT_EQ(number, 55u);
  const BYTE eight[8] = {};
  SetRaw("Long", REG_BINARY, eight, sizeof eight);
  EXPECT_EQ(RegReadInt(key_, "Long", &number, 66), S_OK);
  EXPECT_EQ(number, 66u);
  const GUID fallback = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  GUID guid{};
  EXPECT_EQ(RegReadGuid(key_, "Long", &guid, fallback), S_OK);
  EXPECT_EQ(guid, fallback);
}

TEST_F(RegistryValuesTest, FailedWritesAreReported) {
  HKEY readOnly = nullptr;
  // A key opened with KEY_READ only makes every typed write fail with E_FAIL.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Korvash\\Helpers", 0, KEY_READ, &readOnly), ERROR_SUCCESS);
  EXPECT_EQ(RegWriteString(readOnly, "Name", "x"), E_FAIL);
  EXPECT_EQ(RegWriteInt(readOnly, "Count", 1), E_FAIL);
  EXPECT_EQ(RegWriteBool(readOnly, "Enabled", TRUE), E_FAIL);
  EXPECT_EQ(RegWriteGuid(readOnly, "Id", GUID{}), E_FAIL);
  RegCloseKey(readOnly);
  EXPECT_EQ(RegWriteInt(nullptr, "Count", 1), E_FAIL);
  // A null string is refused even on a writable key.
  EXPECT_EQ(RegWriteString(key_, "Name", nullptr), E_FAIL);
}

// ---- Text conversions ----

TEST(TextConversionTest, ASizeOfZeroWritesNothing) {
  // Writing at offset 1 with size 0 must leave all four characters in place, not even writing a
  // terminator.
  char ansi[4] = {'a', 'b', 'c', 'd'};
  ConvertWideToAnsi(ansi + 1, u"xyz", 0);
  ConvertWideToText(ansi + 1, u"xyz", 0);
  ConvertTextToAnsi(ansi + 1, "xyz", 0);
  ConvertAnsiToText(ansi + 1, "xyz", 0);
  EXPECT_EQ(std::string(ansi, 4), "abcd");
  char16_t wide[4] = {u'a', u'b', u'c', u'd'};
  ConvertAnsiToWide(wide + 1, "xyz", 0);
  ConvertTextToWide(wide + 1, "xyz", 0);
  EXPECT_EQ(std::u16string(wide, 4), u"abcd");
  // Null pointers do nothing either.
  ConvertAnsiToWide(nullptr, "xyz", 4);
  ConvertAnsiToWide(wide, nullptr, 4);
  ConvertWideToAnsi(ansi, nullptr, 4);
  ConvertTextToAnsi(ansi, nullptr, 4);
  EXPECT_EQ(std::string(ansi, 4), "abcd");
}

TEST(TextConversionTest, WideToAnsiCutsToTheDestination) {
  char out[8];
  std::memset(out, '#', sizeof out);
  ConvertWideToAnsi(out, u"longer text", 4);
  // The size counts the terminator, so size 4 keeps three characters.
  EXPECT_EQ(std::string(out, 5), std::string("lon\0#", 5));  // three characters, a terminator, nothing more

  struct Case {
    const char16_t* source;
    DWORD size;
    const char* expected;
  };
  // Sizes are destination bytes including the terminator, and a character is written only if all
  // its bytes fit. For example, at size 5 "a" (1) plus e-acute (2) use 3 bytes, and the euro's 3
  // more would need 7.
  const Case cases[] = {
      {u"hello", 6, "hello"},
      {u"hello", kSourceLengthPlusOne, "hello"},
      {u"", 1, ""},
      {u"a\u00e9\u20ac", 8, "a\xC3\xA9\xE2\x82\xAC"},
      {u"a\u00e9\u20ac", 5, "a\xC3\xA9"},  // the euro's three bytes do not fit after "a", e-acute
      {u"a\u00e9\u20ac", 3, "a"},          // nor does half of e-acute
      {u"\U0001F600", 5, "\xF0\x9F\x98\x80"},
      {u"x\xD800y", 8, "x?y"},  // a lone surrogate becomes '?'
  };
  for (const Case& c : cases) {
    char buffer[16];
    // Both converters start from the same '#' fill, so each must terminate the text itself.
    std::memset(buffer, '#', sizeof buffer);
    ConvertWideToAnsi(buffer, c.source, c.size);
    EXPECT_STREQ(buffer, c.expected) << "size " << c.size;
    std::memset(buffer, '#', sizeof buffer);
    ConvertWideToText(buffer, c.source, c.size);
    EXPECT_STREQ(buffer, c.expected) << "size " << c.size;
  }
}

TEST(TextConversionTest, AnsiToWideCutsToTheDestination) {
  struct Case {
    const char* source;
    DWORD size;
    std::u16string expected;
  };
  // Sizes here count char16_t units including the terminator. A surrogate pair needs two units, so
  // size 3 leaves room for only "a". Each bad byte becomes one U+FFFD.
  const Case cases[] = {
      {"hello", 6, u"hello"},
      {"hello", 4, u"hel"},
      {"hello", kSourceLengthPlusOne, u"hello"},
      {"h\xC3\xA9llo", 3, u"h\u00e9"},
      {"a\xF0\x9F\x98\x80", 4, u"a\U0001F600"},
      {"a\xF0\x9F\x98\x80", 3, u"a"},  // half a surrogate pair is not written
      {"a\xFF"
       "b",
       8, u"a\uFFFDb"},                    // not UTF-8
      {"a\xE2\x82", 8, u"a\uFFFD\uFFFD"},  // cut short
      {"\xC0\xAF", 8, u"\uFFFD\uFFFD"},    // overlong
  };
  for (const Case& c : cases) {
    char16_t buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    ConvertAnsiToWide(buffer, c.source, c.size);
    EXPECT_EQ(std::u16string(buffer), c.expected) << c.source << " size " << c.size;
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    ConvertTextToWide(buffer, c.source, c.size);
    EXPECT_EQ(std::u16string(buffer), c.expected) << c.source << " size " << c.size;
  }
}

TEST(TextConversionTest, PlainCopiesCutOrCopyWhole) {
  char out[16];
  std::memset(out, '#', sizeof out);
  // Size 4 copies three bytes and a terminator. The fifth byte stays '#'.
  ConvertTextToAnsi(out, "abcdef", 4);
  EXPECT_EQ(std::string(out, 5), std::string("abc\0#", 5));
  ConvertAnsiToText(out, "abcdef", 4);
  EXPECT_STREQ(out, "abc");
  ConvertAnsiToText(out, "whole text", kSourceLengthPlusOne);
  EXPECT_STREQ(out, "whole text");
  ConvertTextToAnsi(out, "ab", 8);
  EXPECT_STREQ(out, "ab");
}

// ---- Debugger output ----

TEST(DebugOutputTest, TraceFailureWritesThePlaceTheMessageAndA32BitCode) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(TraceFailure("sound.cpp", 42, E_FAIL, "no buffer"), E_FAIL);
  // 4000000000 needs the full unsigned 32-bit range for the line number. With hr 0 the output has
  // no "(hr=...)" part and ends in a single newline.
  EXPECT_EQ(TraceFailure("sound.cpp", 4000000000u, 0, "fine"), 0);
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "sound.cpp(42): no buffer(hr=80004005)\n\nsound.cpp(4000000000): fine\n");
}

TEST(DebugOutputTest, LongTextIsCutNotOverrun) {
  const std::string longName(400, 'f');
  testing::internal::CaptureStderr();
  TraceFailure(longName.c_str(), 7, S_FALSE, "m");
  std::string out = testing::internal::GetCapturedStderr();
  // The file part is cut to 255 characters, which also drops the "(7): " that would follow it; the
  // message and code still come after.
  EXPECT_EQ(out, std::string(255, 'f') + "m(hr=00000001)\n\n");

  const std::string longText(2000, 'x');
  testing::internal::CaptureStderr();
  DebugPrint("%s|%d", longText.c_str(), 5);
  out = testing::internal::GetCapturedStderr();
  // The formatted text is cut to 511 characters, so the "|5" at the end is lost.
  EXPECT_EQ(out, std::string(511, 'x'));

  testing::internal::CaptureStderr();
  DebugPrint("frame %d of %s: %.2f\n", 3, "ten", 0.5);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "frame 3 of ten: 0.50\n");
}

// ---- GUID text ----

TEST(GuidTextTest, FormatWritesTheBracedUpperCaseForm) {
  const GUID guid = {0x12AB, 0x0C, 0xBEEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  char text[40];
  std::memset(text, '#', sizeof text);
  // Eight hex digits, three groups of four, twelve hex digits, four dashes and two braces make 38
  // characters. The return value leaves out the terminator.
  EXPECT_EQ(FormatGuid(guid, text), 38);
  EXPECT_STREQ(text, "{000012AB-000C-BEEF-0123-456789ABCDEF}");
  // The byte after the terminator is untouched, so exactly 39 bytes were written.
  EXPECT_EQ(text[39], '#');
}

TEST(GuidTextTest, ParseReadsTheFieldsBackAndRefusesOtherText) {
  const GUID guid = {0xFEDCBA98, 0x7654, 0x3210, {0xFF, 0x00, 0x80, 0x7F, 0x01, 0x10, 0xA5, 0x5A}};
  char text[40];
  FormatGuid(guid, text);
  GUID parsed{};
  EXPECT_TRUE(ParseGuid(text, &parsed));
  EXPECT_EQ(parsed, guid);
  // Lower case reads too.
  EXPECT_TRUE(ParseGuid("{fedcba98-7654-3210-ff00-807f0110a55a}", &parsed));
  EXPECT_EQ(parsed, guid);

  // Each field lands in its own place, narrow fields included.
  EXPECT_TRUE(ParseGuid("{00000001-0002-0003-0405-060708090A0B}", &parsed));
  EXPECT_EQ(parsed.Data1, 1u);
  EXPECT_EQ(parsed.Data2, 2u);
  EXPECT_EQ(parsed.Data3, 3u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(parsed.Data4[i], i + 4);

  const GUID zero{};
  // The cases are text without braces, text with too few groups, empty text and non-hex text.
  // parsed is reset to a real GUID first, so the zeroing on failure can be seen.
  for (const char* bad : {"FEDCBA98-7654-3210-FF00-807F0110A55A", "{FEDCBA98-7654-3210-FF00}", "", "{nothing}"}) {
    parsed = guid;
    EXPECT_FALSE(ParseGuid(bad, &parsed)) << bad;
    EXPECT_EQ(parsed, zero) << bad;
  }
  parsed = guid;
  // A null text pointer also fails and zeroes the output.
  EXPECT_FALSE(ParseGuid(nullptr, &parsed));
  EXPECT_EQ(parsed, zero);
}

}  // namespace

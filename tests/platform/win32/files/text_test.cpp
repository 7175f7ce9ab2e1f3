// WideCharToMultiByte (UTF-16 to UTF-8) and a registry key nobody wrote.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/win32/registry.h"
#include "platform/win32/text.h"

namespace {

TEST(WideCharToMultiByteTest, ConvertsToUtf8) {
  struct Case {
    std::u16string source;
    int length;  // -1: up to and including the terminator
    std::string expected;
    bool usedDefault;
  };
  const Case cases[] = {
      {u"Korvash", -1, std::string("Korvash", 8), false},
      {u"Korvash", 3, "Kor", false},
      {u"\u00e9\u20ac", -1, std::string("\xC3\xA9\xE2\x82\xAC", 6), false},
      {u"\U0001F600", 2, "\xF0\x9F\x98\x80", false},            // a surrogate pair
      {std::u16string{char16_t(0xD800), u'a'}, 2, "?a", true},  // lone high surrogate
      {std::u16string{u'a', char16_t(0xDC00)}, 2, "a?", true},  // lone low surrogate
      {u"\U0001F600", 1, "?", true},                            // pair cut by the length
      {std::u16string(u"a\0b", 3), 3, std::string("a\0b", 3), false},
  };
  for (const Case& c : cases) {
    char buf[32];
    std::memset(buf, '#', sizeof buf);
    // Starts at 7, not FALSE, so the check proves the call stores FALSE rather than leaving the
    // flag as it was.
    BOOL used = 7;
    const int n = WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK | WC_DEFAULTCHAR | WC_DISCARDNS, c.source.c_str(),
                                      c.length, buf, sizeof buf, nullptr, &used);
    ASSERT_EQ(n, static_cast<int>(c.expected.size())) << c.expected;
    EXPECT_EQ(std::string(buf, n), c.expected);
    EXPECT_EQ(used, c.usedDefault ? TRUE : FALSE) << c.expected;
    // The '#' fill shows that nothing is written past the returned count.
    EXPECT_EQ(buf[n], '#');
    // Size 0 asks for the size needed.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, c.source.c_str(), c.length, nullptr, 0, nullptr, nullptr), n);
  }
}

TEST(WideCharToMultiByteTest, DefaultCharacterAndBadArguments) {
  const char16_t lone[] = {0xDBFF, 0};
  char buf[8] = {};
  BOOL used = FALSE;
  // The given "*" replaces the lone surrogate, and the terminator is counted, so the result is 2.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, lone, -1, buf, sizeof buf, "*", &used), 2);
  EXPECT_STREQ(buf, "*");
  EXPECT_TRUE(used);

  // Too small a destination gives 0 and writes nothing.
  char small[3] = {'#', '#', '#'};
  // The euro sign takes 3 UTF-8 bytes, plus the terminator that makes 4, which does not fit in 3.
  // With length 1 there is no terminator, so it fits exactly.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u20ac", -1, small, 3, nullptr, nullptr), 0);
  EXPECT_EQ(small[0], '#');
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u20ac", 1, small, 3, nullptr, nullptr), 3);

  // A null source, a zero length, a length below -1, a null destination with a nonzero size and a
  // negative destination size each give 0.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, nullptr, -1, buf, sizeof buf, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a", 0, buf, sizeof buf, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a", -2, buf, sizeof buf, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a", 1, nullptr, 4, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a", 1, buf, -1, nullptr, nullptr), 0);
}

TEST(RegistryTest, EveryKeyIsMissing) {
  // The handle starts non-null so the check proves the failed open sets it to null.
  HKEY key = reinterpret_cast<HKEY>(static_cast<intptr_t>(1));
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\DirectX SDK", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  // The buffer starts as "keep" to show that the failed query leaves it unchanged.
  char data[8] = "keep";
  DWORD size = sizeof data;
  // The handle of a failed open is null, which is no key.
  EXPECT_EQ(RegQueryValueExA(key, "DX81SDK Samples Path", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size),
            ERROR_INVALID_HANDLE);
  EXPECT_STREQ(data, "keep");
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

}  // namespace

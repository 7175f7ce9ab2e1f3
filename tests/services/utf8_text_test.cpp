// UTF-8 decoding, encoding, iteration, validation and conversion to the ANSI code page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "services/utf8_text.h"

namespace {

struct DecodeCase {
  const char* text;
  uint32_t codePoint;
  int length;  // Utf8SequenceLength
};

TEST(Utf8Decode, CodePointAndLengthOfEachLeadByte) {
  const DecodeCase cases[] = {
      {"A", 0x41, 1},     {"\xC3\xA9", 0xE9, 2}, {"\xE2\x82\xAC", 0x20AC, 3}, {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\x80", 0, 0},      // a lone continuation byte
      {"\xF8\x80", 0, 0},  // no such lead byte
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Utf8Decode(c.text), c.codePoint);
    EXPECT_EQ(Utf8SequenceLength(c.text), c.length);
  }
}

struct EncodeCase {
  uint32_t codePoint;
  const char* bytes;
};

TEST(Utf8Encode, WritesEachLengthAndRefusesBeyond21Bits) {
  const EncodeCase cases[] = {
      {0x24, "\x24"}, {0x7FF, "\xDF\xBF"}, {0xFFFF, "\xEF\xBF\xBF"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
  for (const EncodeCase& c : cases) {
    char out[8] = {};
    const int n = Utf8Encode(out, c.codePoint);
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.bytes)));
    EXPECT_EQ(n, Utf8EncodedLength(c.codePoint));
    EXPECT_STREQ(out, c.bytes);
    EXPECT_EQ(Utf8Decode(out), c.codePoint);
  }
  char untouched[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(Utf8Encode(untouched, 0x200000), 0);
  EXPECT_EQ(Utf8EncodedLength(0x200000), 0);
  EXPECT_EQ(untouched[0], 'x');
}

TEST(Utf8Iterator, WalksForwardAndBackAndWrites) {
  const char text[] =
      "a\xC3\xA9\xE2\x82\xAC"
      "b";
  EXPECT_EQ(Utf8Length(text), 4u);
  Utf8Iterator it(text);
  EXPECT_EQ(it.Current(), 'a');
  it.Next();
  EXPECT_EQ(it.Current(), 0xE9u);
  EXPECT_EQ(it.Advance(2), text + 6);
  EXPECT_EQ(it.Position(), text + 1);  // Advance does not move
  it.Next();
  it.Next();
  EXPECT_EQ(it.Current(), 'b');
  it.Prev();
  EXPECT_EQ(it.Current(), 0x20ACu);
  // Next stops at the terminator.
  EXPECT_EQ(Utf8Next(text + 7), text + 7);

  char out[8] = {};
  Utf8Iterator writer(out);
  writer.Put(0xE9);
  writer.Put('z');
  EXPECT_STREQ(out, "\xC3\xA9z");
}

struct NameCase {
  const char* name;
  bool valid;
};

TEST(Utf8IsValidName, AcceptsWellFormedTextUpToUFFFF) {
  const NameCase cases[] = {
      {"music.ogg", true},
      {"mus\xC3\xAD.ogg", true},  // "musí.ogg"
      {"\xEF\xBF\xBD", true},
      {"a\xC3.ogg", false},         // a sequence cut short
      {"\xF0\x90\x80\xAF", false},  // U+1002F: beyond one UTF-16 unit
      {"\x80x", false},             // a stray continuation byte
      {"\xC0\xAF", false},          // an overlong '/'
      {"\xE0\x80\xAF", false},      // another overlong '/'
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xFF", false},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8IsValidName(c.name), c.valid);
  }
}

TEST(ConvertUtf8ToAnsi, CopiesValidNamesAndRefusesInvalidOnes) {
  char out[32];
  EXPECT_EQ(ConvertUtf8ToAnsi(out, sizeof out, "mus\xC3\xAD.ogg", -1), 10);  // with the terminator
  EXPECT_STREQ(out, "mus\xC3\xAD.ogg");
  // A length cuts the source and converts no terminator.
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(ConvertUtf8ToAnsi(out, sizeof out, "abcdef", 3), 3);
  EXPECT_EQ(std::string(out, 3), "abc");
  EXPECT_EQ(ConvertUtf8ToAnsi(out, sizeof out, "a\xC3.ogg", -1), 0);
  EXPECT_EQ(ConvertUtf8ToAnsi(out, sizeof out, "\xF0\x90\x80\xAF", -1), 0);
  // Too small a destination converts nothing.
  EXPECT_EQ(ConvertUtf8ToAnsi(out, 4, "abcdef", -1), 0);
}

}  // namespace

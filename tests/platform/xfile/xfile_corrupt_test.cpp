// The .x reader on broken files: every fault gives a negative code and nothing else (run under the sanitizers).
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "platform/xfile/dxfile.h"
#include "tests/platform/xfile/xfile_fixtures.h"

using namespace xfile_test;

namespace {

// Parses the text with the standard templates and releases any enum object that comes back, so
// only the code counts and cases that unexpectedly parse do not leak.
HRESULT ParseText(const std::string& text) {
  IDirectXFileEnumObject* e = nullptr;
  const HRESULT hr = Parse(FromString(text), &e);
  if (e) e->Release();
  return hr;
}

// Opens depth frames, each inside the last, then closes them all at the end, so Nested(65) gives
// 65 levels, one more than the 64 the case table names.
std::string Nested(int depth) {
  std::string s = "xof 0303txt 0032\n";
  for (int i = 0; i < depth; ++i) s += "Frame{";
  for (int i = 0; i < depth; ++i) s += "}";
  return s;
}

// One outer Frame holding count - 1 empty Frame children, so Siblings(4097) yields 4097 frames:
// the outer one plus 4096 children.
std::string Siblings(int count) {
  std::string s = "xof 0303txt 0032\nFrame {";
  for (int i = 1; i < count; ++i) s += "Frame{}";
  return s + "}";
}

// Writes the low byte first, so 0x1234 becomes 34 12, the same layout the reader takes for tokens.
void Put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
// Low half first, so 0x01020304 is written as 04 03 02 01.
void Put32(Bytes& b, uint32_t v) {
  Put16(b, uint16_t(v));
  Put16(b, uint16_t(v >> 16));
}
// A name record is token 1, a 32-bit length and the raw characters with no terminator, so "Frame"
// takes 2 + 4 + 5 = 11 bytes.
void PutName(Bytes& b, const std::string& s) {
  Put16(b, 1);
  Put32(b, uint32_t(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}

// "xof 0303bin 0032" Header { <list> } with the given list record.
Bytes BinaryHeaderWith(const Bytes& record) {
  // After the 16-byte header come the name "Header", token 10 (opening brace), the record under
  // test and token 11 (closing brace), so each record is read as Header's body.
  Bytes b = FromString("xof 0303bin 0032");
  PutName(b, "Header");
  Put16(b, 10);
  b.insert(b.end(), record.begin(), record.end());
  Put16(b, 11);
  return b;
}

}  // namespace

// Each case must fail with a negative code, and with exactly the listed code unless that entry is
// S_OK.
TEST(XFileCorrupt, TableOfBrokenTextFiles) {
  const std::string h = "xof 0303txt 0032\n";
  const struct {
    const char* what;
    std::string text;
    HRESULT code;  // S_OK: any negative code
  } cases[] = {
      {"empty file", "", DXFILEERR_BADFILETYPE},
      {"short header", "xof 0303txt", DXFILEERR_BADFILETYPE},
      {"wrong magic", "xif 0303txt 0032\n", DXFILEERR_BADFILETYPE},
      {"unknown version", "xof 0301txt 0032\n", DXFILEERR_BADFILEVERSION},
      {"unknown encoding", "xof 0303abc 0032\n", DXFILEERR_BADFILETYPE},
      {"unknown float size", "xof 0303txt 0016\n", DXFILEERR_BADFILEFLOATSIZE},
      {"undeclared template", h + "Thing { 1; }", DXFILEERR_NOTEMPLATE},
      {"undeclared child template", h + "Frame { Thing { } }", DXFILEERR_NOTEMPLATE},
      {"template member of undeclared type", h + "template T { <11111111-2222-3333-4444-555555555555> Nope n; }",
       DXFILEERR_NOTEMPLATE},
      {"array size names no member", h + "template T { <11111111-2222-3333-4444-555555555555> array DWORD a[n]; }",
       DXFILEERR_PARSEERROR},
      {"array size names a float",
       h + "template T { <11111111-2222-3333-4444-555555555555> FLOAT n; array DWORD a[n]; }", DXFILEERR_PARSEERROR},
      {"count larger than the data", h + "Mesh { 5; 0.0;0.0;0.0;; 0;; }", S_OK},
      {"count smaller than the data", h + "Mesh { 1; 0.0;0.0;0.0;, 1.0;1.0;1.0;; 0;; }", DXFILEERR_PARSEERROR},
      {"huge count", h + "Mesh { 4294967295; 0.0;0.0;0.0;; 0;; }", DXFILEERR_BADARRAYSIZE},
      {"count just over the limit", h + "MeshFace { 16777217; 0; }", DXFILEERR_BADARRAYSIZE},
      {"negative count", h + "MeshFace { -1; 0; }", DXFILEERR_BADARRAYSIZE},
      {"face count larger than the data", h + "Mesh { 1; 0.0;0.0;0.0;; 1; 3; 0,0;;; }", S_OK},
      {"unresolved reference", h + "Frame { { Nowhere } }", DXFILEERR_PARSEERROR},
      {"unresolved GUID reference", h + "Frame { { <12345678-1234-1234-1234-123456789ABC> } }", DXFILEERR_PARSEERROR},
      {"empty reference", h + "Frame { { } }", S_OK},
      {"reference inside a closed template",
       h + "Frame A { } FrameTransformMatrix { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1; { A } }", S_OK},
      {"child of a closed template", h + "Vector { 1.0; 2.0; 3.0; Frame { } }", DXFILEERR_PARSEERROR},
      {"child outside the restriction", h + "MeshMaterialList { 1; 1; 0;; Frame { } }", DXFILEERR_PARSEERROR},
      {"reference outside the restriction", h + "Frame F { } AnimationSet { { F } }", DXFILEERR_PARSEERROR},
      {"string where a number belongs", h + "Header { \"one\"; 0; 1; }", S_OK},
      {"number where a string belongs", h + "TextureFilename { 12; }", S_OK},
      {"float where an integer belongs", h + "Header { 1.5; 0; 1; }", S_OK},
      {"WORD out of range", h + "Header { 70000; 0; 1; }", DXFILEERR_PARSEERROR},
      {"DWORD out of range", h + "Header { 1; 0; 4294967296; }", DXFILEERR_PARSEERROR},
      {"unterminated string", h + "TextureFilename { \"abc; }", S_OK},
      {"unterminated GUID", h + "Frame { <1234", S_OK},
      {"malformed GUID", h + "Frame { <nonsense> }", S_OK},
      {"stray closing brace", h + "}", S_OK},
      {"missing closing brace", h + "Frame A { Frame B { }", S_OK},
      {"object without a body", h + "Frame A", S_OK},
      {"name too long", h + "Frame " + std::string(1025, 'n') + " { }", S_OK},
      {"string too long", h + "TextureFilename { \"" + std::string(65537, 's') + "\"; }", S_OK},
      {"nesting deeper than 64", Nested(65), DXFILEERR_PARSEERROR},
      {"10 000 nested frames", Nested(10000), DXFILEERR_PARSEERROR},
      {"4097 frames side by side", Siblings(4097), DXFILEERR_PARSEERROR},
      {"data objects in a closing position", h + "Header { 1; 0; 1; } 17", S_OK},
  };
  for (const auto& c : cases) {
    const HRESULT hr = ParseText(c.text);
    EXPECT_LT(hr, 0) << c.what;
    // S_OK is not negative and so can never be an expected failure, which lets it mark the cases
    // where any negative code passes.
    if (c.code != S_OK) {
      EXPECT_EQ(hr, c.code) << c.what;
    }
  }
}

TEST(XFileCorrupt, TableOfBrokenBinaryFiles) {
  const Bytes scene = TextToBinary(FromString(kSceneText), false);
  Bytes listPastEnd;
  // An integer list (token 6) that claims 3 values but holds one; only the 2-byte closing token
  // follows, so the 12 bytes the count needs run past the end.
  Put16(listPastEnd, 6);
  Put32(listPastEnd, 3);
  Put32(listPastEnd, 1);
  Bytes floatListHuge;
  Put16(floatListHuge, 7);
  // Float list (token 7) of 0x40000000 four-byte values: the byte count is 2^32, one more than 32
  // bits hold.
  Put32(floatListHuge, 0x40000000);
  Bytes unknownToken;
  // Token 99 is none of the codes the fixture writer produces.
  Put16(unknownToken, 99);
  Bytes namePastEnd;
  Put16(namePastEnd, 1);
  // A name length of 0xFFFFFFF0, far beyond the few bytes that remain.
  Put32(namePastEnd, 0xFFFFFFF0);
  // One byte where a token needs two: the reader then sees 06 0B as one token and a lone 00 byte.
  Bytes halfToken = {6};
  Bytes stringTooLong;
  Put16(stringTooLong, 2);
  Put32(stringTooLong, 70000);
  // 70000 characters, past the 64 KiB the case names, all actually present so only the length
  // limit can refuse it.
  stringTooLong.resize(stringTooLong.size() + 70000, 'a');
  Bytes emptyLists;  // a million empty lists and no values
  // Six bytes each, six million bytes in all, none of which give Header a value.
  for (int i = 0; i < 1000000; ++i) {
    Put16(emptyLists, 6);
    Put32(emptyLists, 0);
  }
  // Header's WORD and DWORD members from one integer list: a WORD past
  // its range, and the DWORD from a float list.
  Bytes wordTooLarge;
  // Three integers for major, minor and flags: 65536 is one past the largest WORD, 65535.
  Put16(wordTooLarge, 6);
  Put32(wordTooLarge, 3);
  for (uint32_t v : {1u, 65536u, 0u}) Put32(wordTooLarge, v);
  Bytes dwordFromFloat;
  // Two integers fill the two WORDs, then a float list holds one value with the bit pattern of
  // 1.0f where the DWORD belongs.
  Put16(dwordFromFloat, 6);
  Put32(dwordFromFloat, 2);
  Put32(dwordFromFloat, 1);
  Put32(dwordFromFloat, 0);
  Put16(dwordFromFloat, 7);
  Put32(dwordFromFloat, 1);
  Put32(dwordFromFloat, 0x3F800000);
  // The whole valid binary scene plus one byte, half of a token.
  Bytes oddEnd = scene;
  oddEnd.push_back(0);
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"integer list past the end", BinaryHeaderWith(listPastEnd)},
      {"float list count larger than the file", BinaryHeaderWith(floatListHuge)},
      {"unknown token", BinaryHeaderWith(unknownToken)},
      {"name count past the end", BinaryHeaderWith(namePastEnd)},
      {"half a token", BinaryHeaderWith(halfToken)},
      {"string longer than 64 KiB", BinaryHeaderWith(stringTooLong)},
      {"a stray byte at the end", oddEnd},
      {"a million empty lists", BinaryHeaderWith(emptyLists)},
      {"a WORD member out of range in a list", BinaryHeaderWith(wordTooLarge)},
      {"a DWORD member from a float list", BinaryHeaderWith(dwordFromFloat)},
  };
  for (const auto& c : cases) {
    IDirectXFileEnumObject* e = nullptr;
    EXPECT_LT(Parse(c.bytes, &e), 0) << c.what;
    // A failed parse must also leave the out pointer null.
    EXPECT_EQ(e, nullptr) << c.what;
  }
}

TEST(XFileCorrupt, ANameOrStringUnderTheLimitThatEndsPastTheFileIsRefused) {
  // Frame "abcdefgh" {} with a TextureFilename "abcdefgh" inside: whole, it
  // parses; the file given to the reader ends 4 bytes into the name or the
  // string. The bytes after that end are the rest of the object and then an
  // unknown token, so a reader that ran past the end would fail otherwise.
  struct Case {
    const char* what;
    uint16_t code;  // 1 name, 2 string
  };
  for (const Case& c : {Case{"name", 1}, Case{"string", 2}}) {
    SCOPED_TRACE(c.what);
    Bytes b = FromString("xof 0303bin 0032");
    PutName(b, "Frame");
    size_t inside = 0;
    if (c.code == 1) {
      // b.size() is where the name record starts; 6 skips its token and length, and 4 more stops
      // the file halfway through "abcdefgh".
      inside = b.size() + 6 + 4;
      PutName(b, "abcdefgh");
    } else {
      // The frame's name is short here so the cut falls inside the string instead.
      PutName(b, "F");
    }
    // Token 10 opens, token 2 starts a string of length 8, 20 is the semicolon after it and the
    // two 11s close both objects.
    Put16(b, 10);
    PutName(b, "TextureFilename");
    Put16(b, 10);
    Put16(b, 2);
    Put32(b, 8);
    // Here b.size() is the first string character, so inside ends 4 characters into it.
    if (c.code == 2) inside = b.size() + 4;
    const std::string text = "abcdefgh";
    b.insert(b.end(), text.begin(), text.end());
    Put16(b, 20);
    Put16(b, 11);
    Put16(b, 11);
    std::string message;
    // The full buffer must parse, proving that only the cut can cause the later failure.
    ASSERT_EQ(ParseFirst(b, b.size(), &message), S_OK) << message;
    Put16(b, 99);
    // The vector still holds every byte, so a read past inside would not trip the sanitizers; the
    // message check below is what catches it.
    EXPECT_LT(ParseFirst(b, inside, &message), 0);
    EXPECT_NE(message.find("runs past the end"), std::string::npos) << message;
  }
}

TEST(XFileCorrupt, TableOfBrokenCompressedFiles) {
  // Compress lays out 16 header bytes, a 4-byte little-endian total at offsets 16 to 19, then
  // blocks of 2-byte raw size, 2-byte packed size, "CK" and deflate data.
  const Bytes good = Compress(FromString(kSceneText), 200);
  auto with = [&](size_t offset, uint8_t value) {
    Bytes b = good;
    b[offset] = value;
    return b;
  };
  Bytes wrongTotal = good;
  // Flipping the low bit of the total's first byte changes it by exactly one.
  wrongTotal[16] ^= 1;
  Bytes hugeTotal = good;
  // Offset 19 is the total's top byte; 0x7F there makes it at least 0x7F000000, far over 64 MiB.
  hugeTotal[19] = 0x7F;
  Bytes extraBlockHeader = good;
  extraBlockHeader.push_back(4);
  // Offsets from here: +1 is the raw size's high byte (0x90 gives at least 36864, over 32768), +3
  // the packed size's high byte, +4 the 'C' of "CK", +6 the first deflate byte.
  const size_t firstBlock = 20;
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"no size", Bytes(good.begin(), good.begin() + 18)},
      {"stated size differs", wrongTotal},
      {"stated size over 64 MiB", hugeTotal},
      {"missing CK signature", with(firstBlock + 4, 'X')},
      {"block size over 32 KiB", with(firstBlock + 1, 0x90)},
      {"zero block size",
       [&] {
         // Both bytes of the raw size cleared.
         Bytes b = with(firstBlock, 0);
         b[firstBlock + 1] = 0;
         return b;
       }()},
      {"compressed size past the end", with(firstBlock + 3, 0xFF)},
      {"corrupt deflate data", with(firstBlock + 6, 0xFF)},
      {"truncated block header", extraBlockHeader},
  };
  for (const auto& c : cases) {
    IDirectXFileEnumObject* e = nullptr;
    EXPECT_LT(Parse(c.bytes, &e), 0) << c.what;
  }
}

TEST(XFileCorrupt, TruncationInsideTheLastObjectAlwaysFails) {
  const Bytes text = FromString(kSceneText);
  size_t binLast = 0, bin64Last = 0;
  // The binary encoder reports where the last top-level name record starts, which lies inside the
  // final AnimationSet.
  const Bytes bin = TextToBinary(text, false, &binLast), bin64 = TextToBinary(text, true, &bin64Last);
  const size_t textLast = std::string(kSceneText).rfind("AnimationSet");
  // The last '}' in the text closes AnimationSet; in the binary files the final 2 bytes are its
  // closing token 11.
  const size_t textEnd = std::string(kSceneText).rfind('}');
  const struct {
    const char* what;
    const Bytes& bytes;
    size_t lastObject, lastBrace;
  } files[] = {
      {"text", text, textLast, textEnd},
      {"binary 32", bin, binLast, bin.size() - 2},
      {"binary 64", bin64, bin64Last, bin64.size() - 2},
  };
  for (const auto& f : files) {
    // The last object must start past the 16-byte header, so the two failing ranges below stay
    // apart.
    ASSERT_GT(f.lastObject, 16u) << f.what;
    // Cutting anywhere: never a crash; cutting inside the last top-level
    // object (or the header): always a failure.
    for (size_t n = 0; n < f.bytes.size(); ++n) {
      IDirectXFileEnumObject* e = nullptr;
      const HRESULT hr = Parse(Bytes(f.bytes.begin(), f.bytes.begin() + long(n)), &e);
      // A cut before the last object starts may end cleanly between objects, so only header cuts
      // and cuts inside that object, up to but not including its closing brace, must fail.
      if (n < 16 || (n > f.lastObject && n <= f.lastBrace)) {
        EXPECT_LT(hr, 0) << f.what << " cut at " << n;
      }
      // Any document that does parse is walked in full, so every byte it hands out is read under
      // the sanitizers.
      if (e) {
        Dump(e);
        e->Release();
      }
    }
  }
  // A compressed file fails wherever it is cut.
  const Bytes packed = Compress(text, 300);
  // n stops one short of the full size, so every file checked here is missing at least one byte.
  for (size_t n = 0; n < packed.size(); ++n) {
    IDirectXFileEnumObject* e = nullptr;
    EXPECT_LT(Parse(Bytes(packed.begin(), packed.begin() + long(n)), &e), 0) << "compressed cut at " << n;
  }
}

TEST(XFileCorrupt, MutatedFilesNeverCrashTheReader) {
  const Bytes text = FromString(kSceneText);
  // Text, 32- and 64-bit binary, and compressed text and binary, so every encoding is mutated.
  const Bytes seeds[] = {text, TextToBinary(text, false), TextToBinary(text, true), Compress(text, 256),
                         Compress(TextToBinary(text, false), 256)};
  // A fixed seed makes every run apply the same mutations, so a failing round can be repeated.
  std::mt19937 random(20261214);
  int parsed = 0;
  for (int round = 0; round < 3000; ++round) {
    // Seeds are taken in turn; round 7, for example, mutates seeds[2].
    const Bytes& seed = seeds[size_t(round) % std::size(seeds)];
    Bytes b = seed;
    const int edits = 1 + int(random() % 4);
    for (int k = 0; k < edits; ++k) {
      // The position is drawn from the current length, which earlier edits may have changed.
      const size_t at = random() % b.size();
      switch (random() % 5) {
        case 0: b[at] = uint8_t(random()); break;
        case 1: b[at] ^= uint8_t(1u << (random() % 8)); break;
        // Removes 1 to 8 bytes, clamped at the end of the buffer.
        case 2: b.erase(b.begin() + long(at), b.begin() + long(std::min(b.size(), at + 1 + random() % 8))); break;
        case 3: {  // a piece of the seed copied elsewhere
          // Copies up to 15 bytes from the unmutated seed, so real tokens land in the wrong
          // places.
          const size_t from = random() % seed.size(), to = std::min(seed.size(), from + random() % 16);
          b.insert(b.begin() + long(at), seed.begin() + long(from), seed.begin() + long(to));
          break;
        }
        case 4:
          // When fewer than four bytes remain after at, this edit does nothing.
          if (at + 4 <= b.size()) {
            // Large counts and lengths; 0x01000001 is the 16777217 that the text table's
            // count-limit case uses.
            const uint32_t big[] = {0xFFFFFFFFu, 0x80000000u, 0x01000001u, 0x7FFFFFFFu};
            std::memcpy(&b[at], &big[random() % 4], 4);
          }
          break;
      }
      // An erase can empty the buffer, and the next random() % b.size() would then divide by zero.
      if (b.empty()) b.push_back('x');
    }
    IDirectXFileEnumObject* e = nullptr;
    if (SUCCEEDED(Parse(b, &e))) {
      ++parsed;
      Dump(e);  // reads every byte handed out
      e->Release();
    }
  }
  // Some mutants (a changed digit, say) stay valid; the walk above covered them.
  RecordProperty("parsed_mutants", parsed);
}

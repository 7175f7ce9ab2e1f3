// The file, text and hook operations the game itself does not use: line and formatted output, whole-file reads and
// writes, code pages, ranges and hook lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "services/code_page_text.h"
#include "services/window_hooks.h"
#include "services/yfile.h"
#include "tests/services/test_support.h"

namespace {

using services_test::ReadFile;
using services_test::ScratchDir;
using services_test::WriteText;

// Reads the whole file back as raw bytes, so the expectations below see the exact contents,
// including any "\r\n" pairs.
std::string Contents(const char* path) {
  const services_test::Bytes b = ReadFile(path);
  return std::string(b.begin(), b.end());
}

// One ReadLine scenario: the text put in the file, the buffer size given to ReadLine, and the
// lines it must return in order. After the last line, ReadLine must return -1.
struct LineCase {
  const char* file;
  int bufferSize;
  std::vector<std::string> lines;  // then -1
};

TEST(YFileReadLine, SplitsAtEachKindOfLineEnd) {
  ScratchDir dir;
  // "\r\n" and "\n\r" each count as a single line end, while "\n\n" leaves an empty line between
  // them. A 4-byte buffer holds three characters and the terminator, so "abcdef" comes back as
  // "abc" then "def". An empty file gives -1 straight away.
  const LineCase cases[] = {
      {"ab\r\ncd", 64, {"ab", "cd"}},
      {"ab\n\rcd\n", 64, {"ab", "cd"}},
      {"ab\n\ncd", 64, {"ab", "", "cd"}},
      {"abcdef", 4, {"abc", "def"}},  // a line longer than the buffer comes in pieces
      {"", 64, {}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.file);
    WriteText("lines.txt", c.file);
    // A fresh YFile for each case, so every read starts at the beginning of the file that was just
    // rewritten.
    YFile file;
    ASSERT_TRUE(file.Open("lines.txt", 0));
    std::vector<char> buffer(static_cast<size_t>(c.bufferSize));
    for (const std::string& line : c.lines) {
      // The result is the length of the line without its line end, and the buffer holds the line
      // terminated.
      EXPECT_EQ(file.ReadLine(buffer.data(), c.bufferSize), static_cast<int>(line.size()));
      EXPECT_EQ(std::string(buffer.data()), line);
    }
    EXPECT_EQ(file.ReadLine(buffer.data(), c.bufferSize), -1);
  }
  WriteText("lines.txt", "x\n");
  YFile file;
  ASSERT_TRUE(file.Open("lines.txt", 0));
  // A one-byte buffer has room only for the terminator, so no line can be returned. A null buffer
  // of size 0 fails the same way.
  char tiny[1];
  EXPECT_EQ(file.ReadLine(tiny, 1), -1);
  EXPECT_EQ(file.ReadLine(nullptr, 0), -1);
}

TEST(YFileOutput, LinesFormattedTextAndWholeFiles) {
  ScratchDir dir;
  {
    YFile file;
    ASSERT_TRUE(file.Open("out.txt", YFile::kReadWrite | YFile::kCreate));
    // 7 is the five characters plus the "\r\n" that WriteLine appends, as the contents check
    // further down shows.
    EXPECT_EQ(file.WriteLine("hello"), 7);
    EXPECT_EQ(file.Printf("%d-%s", 42, "x"), 4);
    // The 700-character argument is cut to 511 bytes, and the result counts only what was written.
    EXPECT_EQ(file.Printf("%s", std::string(700, 'y').c_str()), 511);
  }
  // The inner block ends the YFile's lifetime before Contents reads the file back.
  EXPECT_EQ(Contents("out.txt"), "hello\r\n42-x" + std::string(511, 'y'));

  EXPECT_EQ(WriteFileAt("whole.bin", 0, "abcdef", 6), 6);
  char out[8] = {};
  // Offset 2 and count 3 give "cde". The buffer was zero-filled, so the result compares as a
  // string.
  EXPECT_EQ(ReadFileAt("whole.bin", 2, out, 3), 3);
  EXPECT_STREQ(out, "cde");
  YFile file;
  // Asking for 8 bytes of a 6-byte file returns 6. ReadAt leaves the object without an open file.
  EXPECT_EQ(file.ReadAt("whole.bin", 0, out, 8), 6);
  EXPECT_FALSE(file.IsOpen());
  // A missing file and a missing parent folder both give -1 rather than a count.
  EXPECT_EQ(ReadFileAt("missing.bin", 0, out, 3), -1);
  EXPECT_EQ(WriteFileAt("missing/dir/x.bin", 0, "a", 1), -1);
}

TEST(CodePageText, TheDefaultTableIsWindows1250WithDotsForItsGaps) {
  char out[8] = {};
  // The count includes the terminator: 0x8A becomes two UTF-8 bytes, plus one for the terminator,
  // giving 3.
  EXPECT_EQ(ConvertCodePageToUtf8(out, sizeof out, "\x8A", nullptr), 3);
  EXPECT_STREQ(out, "\xC5\xA0");  // U+0160
  // With a null destination the size needed is returned: 'a' (1), '.' (1), "é" (2) and the
  // terminator (1) make 5.
  EXPECT_EQ(ConvertCodePageToUtf8(nullptr, 0, "a\x81\xE9", nullptr), 5);
  EXPECT_EQ(ConvertCodePageToUtf8(out, sizeof out, "a\x81\xE9", nullptr), 5);
  EXPECT_STREQ(out, "a.\xC3\xA9");  // 0x81 is undefined; 0xE9 is U+00E9
  // No room for the terminator: 0.
  EXPECT_EQ(ConvertCodePageToUtf8(out, 2, "ab", nullptr), 0);
}

TEST(CodePageText, TablesFromTextKeepAtMost128Characters) {
  CodePageTable table;
  // Characters are taken between the '@' marks, and space, tab, CR and LF are skipped. The UTF-8
  // "é" becomes the single value 0xE9, and the slot after the third character is 0.
  ParseCodePageTable(table, "@ A\tB\r\n\xC3\xA9@");
  EXPECT_EQ(table[0], 'A');
  EXPECT_EQ(table[1], 'B');
  EXPECT_EQ(table[2], 0xE9);
  EXPECT_EQ(table[3], 0);
  const std::string many(300, 'Z');
  // Of 300 characters only 128 are kept, so the last slot, table[127], is filled.
  ParseCodePageTable(table, many.c_str());
  EXPECT_EQ(table[127], 'Z');
}

TEST(CodePageText, LocalizedTextInEachForm) {
  // A leading '%' marks the text as UTF-8, and only the marker is removed.
  EXPECT_EQ(DecodeLocalizedText("%caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(DecodeLocalizedText("\x8A"
                                "a"),
            "\xC5\xA0"
            "a");
  // Its own code page: byte 0x80 is the first character of the header.
  EXPECT_EQ(DecodeLocalizedText("@\xC3\xA9\xC3\xBC\r\n@x\n\x80\x81\x82"), "\xC3\xA9\xC3\xBCx");
  // 0x81 gives 'R', the second character, so byte 0x80 maps to the first entry of the table.
  SetDefaultCodePage("QRS");
  EXPECT_EQ(DecodeLocalizedText("\x81"), "R");
  // A null code page clears the default table, leaving its first entry 0.
  SetDefaultCodePage(nullptr);
  EXPECT_EQ(DefaultCodePage()[0], 0);
}

TEST(CodePointRanges, ParsesRangesAndSinglesAndKeepsAtMost256) {
  CodePointRanges set;
  // Values are hex. Ranges use '-', spaces around a token are ignored, and "junk" is dropped. That
  // leaves 20-7e, 400-4ff, a0 and 2000, which is 4 entries.
  set.Parse(" 20-7e, 400-4ff,a0 ,junk, 2000");
  EXPECT_EQ(set.count, 4);
  EXPECT_TRUE(set.Contains(0x41));
  EXPECT_TRUE(set.Contains(0x4FF));
  EXPECT_TRUE(set.Contains(0xA0));
  EXPECT_TRUE(set.Contains(0x2000));
  EXPECT_FALSE(set.Contains(0x7F));
  std::string many;
  // 300 single values, more than the limit, so the count stops at kMaxRanges.
  for (int i = 0; i < 300; ++i) many += std::to_string(i) + ",";
  set.Parse(many.c_str());
  EXPECT_EQ(set.count, CodePointRanges::kMaxRanges);
}

TEST(CodePointTable, EntriesArePagedByTheCodePointsBytes) {
  // 512 + 256 words: index 0..255 direct, 255 + 1 points at a page for
  // U+01xx, which lies at word 512.
  std::vector<uint32_t> words(768, 0);
  // The words for code points below 256 hold byte offsets from the start of the table, so 0x41
  // leads to table + 100.
  words[0x41] = 100;
  // Word 256 serves high byte 1. It holds the byte offset 512 * 4, which is word 512, where that
  // page begins.
  words[255 + 1] = 512 * 4;
  // Inside the page, the low byte 0x23 picks the word, so U+0123 leads to table + 200.
  words[512 + 0x23] = 200;
  const auto* table = reinterpret_cast<const uint8_t*>(words.data());
  EXPECT_EQ(LookupCodePointEntry(table, 0x41), table + 100);
  EXPECT_EQ(LookupCodePointEntry(table, 0x123), table + 200);
}

// Walks a list from FirstHook along next and records each priority, so the tests can check the
// order.
std::vector<int> Priorities(int list) {
  std::vector<int> out;
  for (HookNode* n = FirstHook(list); n; n = n->next) out.push_back(n->priority);
  return out;
}

// A callback that returns 1 passes the message on to the next hook.
int PassOn(HWND, UINT, WPARAM, LPARAM, LRESULT*) { return 1; }
int Other(HWND, UINT, WPARAM, LPARAM, LRESULT*) { return 1; }
// Returning 0 after setting the result marks the message as handled, which ends the walk.
int Answer(HWND, UINT, WPARAM, LPARAM, LRESULT* result) {
  *result = 99;
  return 0;
}
// Removes its own node while CallHooks is walking list 5, so the walk has to cope with removal of
// the current node.
int RemovesItself(HWND, UINT, WPARAM, LPARAM, LRESULT*) {
  RemoveHook5(&RemovesItself);
  return 1;
}

TEST(WindowHooks, ListFourDescendsTheOthersAscendAndEqualsQueue) {
  // List 4 keeps higher priorities first, and a new hook with an equal priority goes after the
  // older ones.
  AddHook4(7, &PassOn);
  AddHook4(3, &PassOn);
  AddHook4(5, &PassOn);
  AddHook4(5, &Other);
  EXPECT_EQ(Priorities(4), (std::vector<int>{7, 5, 5, 3}));
  EXPECT_EQ(FirstHook(4)->next->next->callback, &Other);  // after the older 5
  AddHook5(7, &PassOn);
  AddHook5(3, &PassOn);
  AddHook5(5, &PassOn);
  AddHook5(5, &Other);
  EXPECT_EQ(Priorities(5), (std::vector<int>{3, 5, 5, 7}));
  // Neither a null callback for list 5 nor a hook for list 9 changes list 5.
  AddHook(5, 1, nullptr);
  AddHook(9, 1, &PassOn);
  EXPECT_EQ(Priorities(5).size(), 4u);

  RemoveHook4(&Other);
  EXPECT_EQ(Priorities(4), (std::vector<int>{7, 5, 3}));
  // Each Remove call takes out one node, so three calls clear the three PassOn entries.
  for (int i = 0; i < 3; ++i) RemoveHook4(&PassOn);
  RemoveHook5(&Other);
  for (int i = 0; i < 3; ++i) RemoveHook5(&PassOn);
  // The hook lists are shared global state, so both lists must be empty again before other tests
  // run.
  EXPECT_EQ(FirstHook(4), nullptr);
  EXPECT_EQ(FirstHook(5), nullptr);
}

TEST(WindowHooks, TheWalkStopsAtTheFirstHookThatHandlesTheMessage) {
  AddHook5(1, &RemovesItself);
  AddHook5(2, &PassOn);
  AddHook5(3, &Answer);
  LRESULT result = 0;
  // The walk goes in ascending priority. RemovesItself and PassOn return 1, then Answer sets 99
  // and returns 0, and CallHooks reports true.
  EXPECT_TRUE(CallHooks(5, nullptr, 1, 0, 0, &result));
  EXPECT_EQ(result, 99);
  EXPECT_EQ(Priorities(5), (std::vector<int>{2, 3}));  // the first removed itself during the walk
  RemoveHook5(&Answer);
  // With only PassOn left, no hook handles the message, so CallHooks returns false.
  EXPECT_FALSE(CallHooks(5, nullptr, 1, 0, 0, &result));
  // Clears list 5 for the tests that follow.
  RemoveHook5(&PassOn);
}

}  // namespace

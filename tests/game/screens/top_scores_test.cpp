// The top-scores table: ranks, name entry, reading and writing "score.top", and saves that fail.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/screens/top_scores.h"
#include "tests/game/screens/screens_test_support.h"
#include "tests/support/memory_device.h"
#include "tests/support/text_lines.h"

namespace {

using test_support::LinesOf;
using Pairs = std::vector<std::pair<int32_t, std::string>>;

// This copies the table into score/name pairs so the whole table can be compared at once.
Pairs Contents(const TopScores& table) {
  Pairs pairs;
  for (const auto& [score, name] : table.entries) pairs.emplace_back(score, name);
  return pairs;
}

// "score name" lines with CR LF.
std::string FileOf(const Pairs& pairs) {
  std::string text;
  // For example, {{900, "A"}} gives "900 A\r\n".
  for (const auto& [score, name] : pairs) text += std::to_string(score) + " " + name + "\r\n";
  return text;
}

// Each test runs in a fresh scratch folder, where a TopScores looks for "score.top" in the working
// directory.
class TopScoresTest : public screens_test::ScratchFolderTest {};

// The new entry's rank is the number of entries scoring at least as much as it, so it goes after
// equal scores.
TEST_F(TopScoresTest, AddScoreRanksTheNewEntryAfterEqualScores) {
  Pairs fifteen;
  // These scores run from 1000 down to 860 in steps of 10.
  for (int i = 0; i < 15; ++i) fifteen.emplace_back(1000 - 10 * i, "P" + std::to_string(i));  // 1000 .. 860
  struct Case {
    const char* what;
    Pairs file;
    int32_t added;
    int32_t rank;
  };
  // For "equal to the middle one", 900 and 500 are both ≥ 500, so the rank is 2. For 861, the
  // fourteen scores 1000..870 are higher, so the rank is 14. Equal to the 15th gives rank 15, as a
  // 16th entry.
  const Case cases[] = {
      {"empty table", {}, 7, 0},
      {"equal to the middle one", {{900, "A"}, {500, "B"}, {100, "C"}}, 500, 2},
      {"higher than all", {{900, "A"}, {500, "B"}}, 901, 0},
      {"lower than all", {{900, "A"}, {500, "B"}}, -3, 2},
      {"equal to the 15th", fifteen, 860, 15},
      {"just above the 15th: 15th place", fifteen, 861, 14},
      {"equal to the first", fifteen, 1000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("score.top", FileOf(c.file));
    // Constructing the table reads "score.top".
    TopScores table;
    table.AddScore(c.added);
    EXPECT_EQ(table.editRank, c.rank);
    // editEntry refers to the new entry, which holds the added score and an empty name.
    ASSERT_TRUE(table.editEntry.has_value());
    EXPECT_EQ((*table.editEntry)->first, c.added);
    EXPECT_EQ((*table.editEntry)->second, "");
    // Adding drops nothing, even past fifteen entries.
    EXPECT_EQ(table.entries.size(), c.file.size() + 1);
  }
  // Equal scores keep the order they entered the table in.
  Write("score.top", FileOf({{900, "A"}, {500, "B"}, {100, "C"}}));
  TopScores table;
  table.AddScore(500);
  (*table.editEntry)->second = "NEW";
  // The second 500 goes after "NEW" as well, at rank 3.
  table.AddScore(500);
  EXPECT_EQ(table.editRank, 3);
  EXPECT_EQ(Contents(table), (Pairs{{900, "A"}, {500, "B"}, {500, "NEW"}, {500, ""}, {100, "C"}}));
}

TEST_F(TopScoresTest, AHigherScorePushesTheFifteenthOutOfTheSavedFile) {
  Pairs fifteen;
  // The scores are 150 down to 136.
  for (int i = 0; i < 15; ++i) fifteen.emplace_back(150 - i, "N" + std::to_string(i));
  Write("score.top", FileOf(fifteen));
  {
    TopScores table;
    table.AddScore(145);
    EXPECT_EQ(table.editRank, 6);  // after 150..145 (six entries)
    // 'Z' names the new entry before the save.
    table.HandleKey('Z');
    table.Save();
  }
  Pairs expected(fifteen.begin(), fifteen.begin() + 6);
  expected.emplace_back(145, "Z");
  // Entries 6..13 follow the new one. The old 15th (136) is the one left out of the fifteen saved.
  expected.insert(expected.end(), fifteen.begin() + 6, fifteen.begin() + 14);
  EXPECT_EQ(Read("score.top"), FileOf(expected));
}

// Codes 8 and 13 erase and end entry. Only the codes of '0'..'9' and 'A'..'Z' are typed, up to 16
// characters.
TEST_F(TopScoresTest, NameEntryTakesCapitalLettersAndDigitsOnly) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    std::string name;
  };
  const std::vector<int> seventeen(17, 'Q');
  // In the third case the 17th key 'B' is ignored, 8 erases one A and 'C' fills the place. In the
  // last case, 47, 58, 64 and 91 lie just outside the two ranges, and Enter on an empty name gives
  // "someone".
  const Case cases[] = {
      {"letters, a digit and backspace", {'A', 'B', '1', 8}, "AB"},
      {"17th key ignored", seventeen, std::string(16, 'Q')},
      {"backspace after the limit frees one place",
       {'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'B', 8, 'C'},
       std::string(15, 'A') + "C"},
      {"punctuation and keypad digits ignored", {190, 97, 105, 96, 32, 'X', 186, 0x6D}, "X"},
      {"backspace on an empty name", {8, 8}, ""},
      {"Enter on an empty name", {13}, "someone"},
      {"Enter keeps a typed name", {'K', '9', 13}, "K9"},
      {"digits 0 and 9, letters A and Z", {'0', '9', 'A', 'Z', 47, 58, 64, 91}, "09AZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TopScores table;
    table.AddScore(10);
    for (int key : c.keys) table.HandleKey(key);
    EXPECT_EQ((*table.editEntry)->second, c.name);
  }
  // Without an entry being named, keys change nothing.
  TopScores table;
  table.HandleKey('A');
  table.HandleKey(13);
  EXPECT_TRUE(table.entries.empty());
}

// The warning for a damaged line.
std::string Skipped(int line) {
  // Each damaged line gets one warning on standard error, with 1-based line numbers.
  return "korvash: game: warning: score.top: line " + std::to_string(line) + " is not a \"score name\" line; skipped";
}

// A line is accepted as a 32-bit score followed by exactly one name word. Lines are counted across
// blank ones, and entries end up sorted by score, high first.
TEST_F(TopScoresTest, ReadsEveryWellFormedLineAndSkipsEachDamagedOne) {
  struct Case {
    const char* what;
    std::string file;
    Pairs read;
    std::vector<int> skippedLines;  // one warning each
  };
  const std::string longName(100000, 'L');
  const std::string mark = "\xEF\xBB\xBF";  // UTF-8 byte-order mark
  const Case cases[] = {
      {"a line without a number", "30 A\r\n20 B\r\nxx C\r\n10 D\r\n", {{30, "A"}, {20, "B"}, {10, "D"}}, {3}},
      {"a name with spaces, third of five lines",
       "50 A\r\n40 B\r\n25 FIREMAN NAME WITH SPACES\r\n20 C\r\n10 D\r\n",
       {{50, "A"}, {40, "B"}, {20, "C"}, {10, "D"}},
       {3}},
      {"a score without a name at the end", "40 A\r\n30", {{40, "A"}}, {2}},
      {"negative scores and signs", "5 P\r\n-5 N\r\n+3 Q\r\n", {{5, "P"}, {3, "Q"}, {-5, "N"}}, {}},
      {"tabs, extra spaces, bare line ends, then a score and its name on two lines",
       "  40\tTAB  \n\t\t35    SPACE\r\n\r\n\r\n25\r\nNEXT",
       {{40, "TAB"}, {35, "SPACE"}},
       {5, 6}},
      {"blank and white-space lines are passed over silently but counted",
       "\r\n \t \r\n7 A\r\n\r\n8\r\n",
       {{7, "A"}},
       {5}},
      {"a name glued to its number", "12ABC\r\n5 X\r\n", {{12, "ABC"}, {5, "X"}}, {}},
      {"more after a glued name", "12ABC 5 X\r\n4 Y\r\n", {{4, "Y"}}, {1}},
      {"out of range", "7 A\r\n99999999999 X\r\n3 B\r\n", {{7, "A"}, {3, "B"}}, {2}},
      {"the 32-bit limits",
       "2147483647 MAX\r\n-2147483648 MIN\r\n2147483648 OVER\r\n-2147483649 UNDER\r\n1 ONE\r\n",
       {{2147483647, "MAX"}, {1, "ONE"}, {-2147483648, "MIN"}},
       {3, 4}},
      {"a sign alone", "9 A\r\n- 8 B\r\n7 C", {{9, "A"}, {7, "C"}}, {2}},
      {"a score alone, then a line of two words", "6 A\r\n5\r\nB C\r\n4 D\r\n", {{6, "A"}, {4, "D"}}, {2, 3}},
      {"a score alone takes nothing from the next line",
       "100 ALICE\r\n200\r\n300 BOB\r\n400 CAROL\r\n",
       {{400, "CAROL"}, {300, "BOB"}, {100, "ALICE"}},
       {2}},
      {"two scores alone on two lines", "500 A\r\n200\r\n300\r\n100 B\r\n", {{500, "A"}, {100, "B"}}, {2, 3}},
      {"a name alone", "9 A\r\nBOB\r\n8 B", {{9, "A"}, {8, "B"}}, {2}},
      {"damaged lines with CR ends", "3 A\r2\r1 C\rX\r0 D", {{3, "A"}, {1, "C"}, {0, "D"}}, {2, 4}},
      {"LF, CR LF, CR and LF CR ends mixed", "1 A\n2\r\n3 B\r4\n\r5 C\n6", {{5, "C"}, {3, "B"}, {1, "A"}}, {2, 4, 7}},
      {"damaged lines only", "###\r\nx y z\r\n", {}, {1, 2}},
      {"only CR line ends", "3 A\r2 B\r1 C", {{3, "A"}, {2, "B"}, {1, "C"}}, {}},
      {"any word is a name", "9 lower-case.and?\r\n", {{9, "lower-case.and?"}}, {}},
      {"a very long name", "1 " + longName + "\r\n", {{1, longName}}, {}},
      {"empty file", "", {}, {}},
      {"a byte-order mark at the start", mark + "900 ALICE\r\n500 BOB\r\n", {{900, "ALICE"}, {500, "BOB"}}, {}},
      {"a byte-order mark alone", mark, {}, {}},
      {"a byte-order mark anywhere else is part of its line",
       mark + mark + "9 A\r\n8 B\r\n" + mark + "7 C\r\n",
       {{8, "B"}},
       {1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("score.top", c.file);
    // Standard error is captured around the constructor alone, since that is where reading
    // happens.
    testing::internal::CaptureStderr();
    TopScores table;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Contents(table), c.read);
    // Damaged lines do not make the file count as unreadable.
    EXPECT_FALSE(table.fileUnreadable);
    std::vector<std::string> expected;
    for (int line : c.skippedLines) expected.push_back(Skipped(line));
    EXPECT_EQ(LinesOf(said), expected);
  }
}

// A byte-order mark is read silently and dropped when the table is written back.
TEST_F(TopScoresTest, AFileSavedWithAByteOrderMarkKeepsItsTopScoreAndIsWrittenBackWithout) {
  Write("score.top", std::string("\xEF\xBB\xBF") + "900 ALICE\r\n500 BOB\r\n");
  testing::internal::CaptureStderr();
  {
    TopScores table;
    table.Save();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Read("score.top"), "900 ALICE\r\n500 BOB\r\n");
}

TEST_F(TopScoresTest, ManyLinesAreReadAndFifteenWritten) {
  Pairs twenty;
  for (int i = 0; i < 20; ++i) twenty.emplace_back(200 - i, "R" + std::to_string(i));
  Write("score.top", FileOf(twenty));
  TopScores table;
  // All twenty are read, but Save writes only the first fifteen.
  EXPECT_EQ(Contents(table), twenty);
  table.Save();
  EXPECT_EQ(Read("score.top"), FileOf(Pairs(twenty.begin(), twenty.begin() + 15)));
}

TEST_F(TopScoresTest, SaveRoundTripsWithCrLfAndNamesAnUnfinishedEntrySomeone) {
  {
    // No file: the table starts empty, and that does not count as unreadable.
    TopScores table;  // no file: an empty table
    EXPECT_TRUE(table.entries.empty());
    EXPECT_FALSE(table.fileUnreadable);
    table.AddScore(12);
    for (int key : {int{'A'}, int{'N'}, int{'N'}, int{'A'}, 13}) table.HandleKey(key);
    // -4 is left unnamed when 30 is added, and 30 is unnamed at the save. Both are written as
    // "someone".
    table.AddScore(-4);
    table.AddScore(30);  // quit while this one is being named
    table.Save();
  }
  EXPECT_EQ(Read("score.top"), "30 someone\r\n12 ANNA\r\n-4 someone\r\n");
  TopScores again;
  EXPECT_EQ(Contents(again), (Pairs{{30, "someone"}, {12, "ANNA"}, {-4, "someone"}}));
  again.Save();
  EXPECT_EQ(Read("score.top"), "30 someone\r\n12 ANNA\r\n-4 someone\r\n");
  // The folder holds nothing but "score.top" after the saves.
  EXPECT_EQ(Entries(), std::vector<std::string>{"score.top"});
}

TEST_F(TopScoresTest, ADamagedLineIsAllTheNextSaveLeavesOut) {
  Write("score.top", "50 A\r\n40 B\r\n25 FIREMAN NAME WITH SPACES\r\n99999999999 X\r\n20 C\r\n10 D\r\n");
  testing::internal::CaptureStderr();
  {
    TopScores table;
    table.AddScore(30);
    table.HandleKey('E');
    table.Save();
  }
  EXPECT_EQ(LinesOf(testing::internal::GetCapturedStderr()), (std::vector<std::string>{Skipped(3), Skipped(4)}));
  EXPECT_EQ(Read("score.top"), "50 A\r\n40 B\r\n30 E\r\n20 C\r\n10 D\r\n");
}

TEST_F(TopScoresTest, AScoreWithoutItsNameCostsOnlyItsOwnLineAtTheNextSave) {
  Write("score.top", "100 ALICE\r\n200\r\n300 BOB\r\n400 CAROL\r\n");
  testing::internal::CaptureStderr();
  TopScores table;
  table.Save();
  EXPECT_EQ(LinesOf(testing::internal::GetCapturedStderr()), std::vector<std::string>{Skipped(2)});
  EXPECT_EQ(Read("score.top"), "400 CAROL\r\n300 BOB\r\n100 ALICE\r\n");
}

TEST_F(TopScoresTest, ASaveThatFailsPartWayKeepsTheOldFile) {
  const std::string old = FileOf({{50, "OLD"}, {40, "TABLE"}});
  Write("score.top", old);
  TopScores table;
  // With two old entries this gives fourteen, whose text is far longer than 16 bytes.
  for (int i = 0; i < 12; ++i) table.AddScore(100 + i);  // far more than the limit below

  // A full disk: writes beyond 16 bytes fail.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 16;
  // SIGXFSZ is ignored so that a write past the limit fails instead of ending the process.
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  // Standard error goes to a pipe meanwhile: the limit applies to files.
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  // Flushing first keeps earlier buffered text out of the pipe, and flushing again later moves the
  // save's text into it.
  std::fflush(stderr);
  const int savedStderr = dup(2);
  dup2(pipeEnds[1], 2);
  // The limit covers only the Save call, so the test's own file reads afterwards are not limited.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  table.Save();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  std::fflush(stderr);
  dup2(savedStderr, 2);
  close(savedStderr);
  close(pipeEnds[1]);
  std::string said;
  char chunk[256];
  // This reads until end of file, which comes once both write ends are closed: fd 2 is restored
  // and pipeEnds[1] is closed.
  for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) said.append(chunk, static_cast<size_t>(n));
  close(pipeEnds[0]);
  std::signal(SIGXFSZ, previous);

  // "score.top" keeps its old contents, so the failed save never wrote over it.
  EXPECT_EQ(Read("score.top"), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"score.top"});  // no temporary file left
  EXPECT_NE(said.find("score.top"), std::string::npos) << said;
  // The failure is reported once, in a single line naming "score.top".
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

  // Once there is room again the table is saved whole.
  table.Save();
  // The entries 100..111 are unnamed, so 111 comes first as "111 someone", followed by 110.
  EXPECT_EQ(Read("score.top").substr(0, 14), "111 someone\r\n1");
}

TEST_F(TopScoresTest, ASaveWhoseRenameFailsKeepsWhatIsThere) {
  TopScores table;  // no file at start
  table.AddScore(5);
  // Something else takes the name meanwhile: a folder that cannot be replaced.
  std::filesystem::create_directory(root_ / "score.top");
  // The folder gets contents so that it cannot be replaced by renaming a file over it.
  std::ofstream(root_ / "score.top" / "keep") << "x";
  testing::internal::CaptureStderr();
  table.Save();
  const std::string said = testing::internal::GetCapturedStderr();
  // The folder and its file are untouched, no other entry is left, and a warning names
  // "score.top".
  EXPECT_TRUE(std::filesystem::exists(root_ / "score.top" / "keep"));
  EXPECT_EQ(Entries(), std::vector<std::string>{"score.top"});
  EXPECT_NE(said.find("score.top"), std::string::npos) << said;
}

TEST_F(TopScoresTest, AScoreFileThatCannotBeReadIsNeverOverwritten) {
  // A folder at "score.top" sets fileUnreadable in the constructor, and Save then refuses with the
  // exact warning.
  std::filesystem::create_directory(root_ / "score.top");  // exists, but is no file
  TopScores table;
  EXPECT_TRUE(table.fileUnreadable);
  EXPECT_TRUE(table.entries.empty());
  table.AddScore(99);
  testing::internal::CaptureStderr();
  table.Save();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "korvash: game: warning: score.top exists but cannot be read; not overwritten\n");
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "score.top"));
  EXPECT_EQ(Entries(), std::vector<std::string>{"score.top"});
}

// The permission cases need a user that permissions apply to: as root the
// test runs them in a child process that has become "nobody".
void AsUnprivilegedUser(const std::function<bool()>& body) {
  // A user who is not root has permissions enforced already, so the body runs in this process.
  if (geteuid() != 0) {
    ASSERT_TRUE(body());
    return;
  }
  // The child switches to uid and gid 65534. It exits with 2 if it cannot switch and 1 if the body
  // returns false, so only 0 passes.
  EXPECT_EXIT(
      {
        if (setgid(65534) != 0 || setuid(65534) != 0) std::_Exit(2);
        std::_Exit(body() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(TopScoresTest, AnUnreadableScoreFileIsLeftAlone) {
  const std::string old = FileOf({{70, "MINE"}});
  Write("score.top", old);
  // The relative path works because the working directory is the scratch folder. Mode 0 blocks
  // reading, while the folder still allows writing.
  ASSERT_EQ(chmod("score.top", 0), 0);
  ASSERT_EQ(chmod(root_.c_str(), 0777), 0);  // the folder itself is writable
  // The body passes if the table marked the file unreadable, holds only the added 3 and its Save
  // wrote nothing.
  AsUnprivilegedUser([] {
    TopScores table;
    table.AddScore(3);
    table.Save();
    return table.fileUnreadable && table.entries.size() == 1;
  });
  // Permissions are given back so the file can be read and removed.
  ASSERT_EQ(chmod("score.top", 0644), 0);
  EXPECT_EQ(Read("score.top"), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"score.top"});
}

TEST_F(TopScoresTest, AnUnwritableFolderKeepsTheOldFile) {
  const std::string old = FileOf({{70, "MINE"}});
  Write("score.top", old);
  // With the folder at 0555, the file can be read but nothing can be created or renamed in the
  // folder.
  ASSERT_EQ(chmod(root_.c_str(), 0555), 0);
  AsUnprivilegedUser([] {
    TopScores table;
    table.AddScore(3);
    table.Save();
    // The body passes if the file was read (70), the 3 was added and the failed save left both
    // entries in memory.
    return !table.fileUnreadable && table.entries.size() == 2;
  });
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  EXPECT_EQ(Read("score.top"), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"score.top"});
}

// The draw calls of one page: the title, the header, then per shown row the
// band, the rank, the name and the score (each text one call here).
TEST_F(TopScoresTest, PageShowsFifteenRowsAndNamesCutToTenWithTheCursor) {
  struct Case {
    const char* what;
    std::string file;
    bool addAndType;  // a new best score named with 16 letters, still being typed
    bool editing;
    size_t draws;
    // Each character of the name takes 2 triangles: ten letters give 20, ten plus the cursor give
    // 22, and the cursor alone gives 2.
    UINT nameTriangles;  // of the first row
  };
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += std::to_string(100 - i) + " ROW" + std::to_string(i) + "\r\n";
  // Twenty entries show fifteen rows: 2 + 15 × 4 = 62 draws. A name is cut to ten characters
  // whether typed or read.
  const Case cases[] = {
      {"twenty entries, fifteen rows", twenty, false, false, 2 + 15 * 4, 2 * 4},
      {"a 16-letter name being typed", "", true, true, 2 + 4, 2 * 11},
      {"a 16-letter name typed", "", true, false, 2 + 4, 2 * 10},
      {"a very long name from the file", "7 " + std::string(100000, 'W') + "\r\n", false, false, 2 + 4, 2 * 10},
      {"an empty name being typed shows the cursor", "", false, true, 2 + 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("score.top", c.file);
    test_support::MemoryDevice* device = new test_support::MemoryDevice();
    {
      TopScores table;
      table.CreateDeviceResources(device);
      table.RestoreDeviceResources();
      // The empty-file cases add a score so there is one row to draw.
      if (c.addAndType || c.file.empty()) {
        table.AddScore(500);
        if (c.addAndType)
          for (char key : std::string("ABCDEFGHIJKLMNOP")) table.HandleKey(key);
      }
      // Editing is set directly, and it decides whether the cursor is drawn.
      table.editing = c.editing;
      // The recorded calls are cleared so only Render's draws are counted.
      device->calls.clear();
      table.Render(1280.0f, 1024.0f, 800, 600, false);
      const std::vector<test_support::Call> draws = device->CallsOf(test_support::Call::Draw);
      ASSERT_EQ(draws.size(), c.draws);
      // Draw 4 is the first row's name, after the title, the header, the band and the rank.
      EXPECT_EQ(draws[4].c, c.nameTriangles);
      table.ReleaseVolatileResources();
      table.DestroyDeviceResources();
    }
    device->Release();
  }
}

TEST_F(TopScoresTest, DeviceLifecycleKeepsItsPicturesAndFont) {
  test_support::MemoryDevice* device = new test_support::MemoryDevice();
  {
    TopScores table;
    table.CreateDeviceResources(device);
    // A new table is not editing and has editRank 0.
    EXPECT_FALSE(table.editing);
    EXPECT_EQ(table.editRank, 0);
    ScreenSprite* const sprites[] = {table.rowSprite, table.headerSprite, table.titleSprite};
    EXPECT_EQ(sprites[0]->resolvedPath, ".\\Textures\\top_scores_.dds");  // no pictures here
    // The row band is 1200 wide, the header 64 high and the title 233 wide.
    EXPECT_EQ(sprites[0]->width, 1200.0f);
    EXPECT_EQ(sprites[1]->height, 64.0f);
    EXPECT_EQ(sprites[2]->width, 233.0f);
    const long textures = device->texturesCreated;
    // Two cycles show that restoring after a release works again, and the texture count shows
    // nothing was created.
    for (int reset = 0; reset < 2; ++reset) {
      table.RestoreDeviceResources();
      for (ScreenSprite* sprite : sprites) EXPECT_NE(sprite->vertexBuffer, nullptr);
      EXPECT_NE(table.largeFont->vertexBuffer, nullptr);
      table.ReleaseVolatileResources();
      for (ScreenSprite* sprite : sprites) EXPECT_EQ(sprite->vertexBuffer, nullptr);
      EXPECT_EQ(table.largeFont->vertexBuffer, nullptr);
    }
    EXPECT_EQ(device->texturesCreated, textures);
    // The row sprite is still the same object after both cycles.
    EXPECT_EQ(table.rowSprite, sprites[0]);
    table.DestroyDeviceResources();
  }
  device->Release();
}

}  // namespace

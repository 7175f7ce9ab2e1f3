// The private-profile functions against byte-exact settings files.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/win32/profile.h"
#include "tests/support/temp_folder.h"

namespace {

class ProfileTest : public test_support::TempFolderTest {
 protected:
  std::string Get(const char* section, const char* key, const char* def = "dflt", DWORD size = 256,
                  const char* file = "korvash.ini") {
    std::string buf(size + 1, '#');
    const DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), size, file);
    const std::string got = size ? buf.c_str() : "";
    EXPECT_EQ(n, got.size());
    if (buf[size] != '#') ADD_FAILURE() << "wrote past the buffer";
    return got;
  }
  struct WriteCase {
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  };
  // Each write, made on a fresh copy of `before`, leaves exactly `after` and reads back.
  void ExpectWrites(const std::string& before, const std::vector<WriteCase>& cases) {
    for (const WriteCase& c : cases) {
      Write("korvash.ini", before);
      EXPECT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, "korvash.ini")) << c.key;
      EXPECT_EQ(Read("korvash.ini"), c.after) << c.key;
      EXPECT_EQ(Get(c.section, c.key, "d"), c.value) << c.key;
    }
  }
  bool WrittenOnlyInTempFree() {
    for (const auto& entry : std::filesystem::directory_iterator(root_))
      if (entry.path().filename().string().find(".tmp") != std::string::npos) return false;
    return true;
  }
};

const char kSettings[] =
    "\xEF\xBB\xBF; settings\r\n"
    "outside=before any section\r\n"
    "[Game]\r\n"
    "  Resolution  =  1024x768  \r\n"
    "fullscreen=1\r\n"
    "quoted=\"a b \"\r\n"
    "single=' x '\r\n"
    "mixed=\"abc'\r\n"
    "lonequote=\"\r\n"
    ";commented=1\r\n"
    "  ;indented=1\r\n"
    "empty=\r\n"
    "blankvalue=    \r\n"
    "noequals\r\n"
    "fullscreen=2\r\n"
    "number=102abc\r\n"
    "word=abc\r\n"
    "minus=-1\r\n"
    "plus=+7\r\n"
    "quotednum=\"42\"\r\n"
    "tab\t=\tvalue\t\r\n"
    "[ Sound ]\n"
    "sound_on=0\n"
    "music_file=music.ogg\n"
    "[game]\r\n"
    "second=never seen\r\n"
    "resolution=never seen\r\n";

TEST_F(ProfileTest, ReadsStringsByTheWindowsRules) {
  Write("korvash.ini", kSettings);
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    const char* expected;
  };
  const Case cases[] = {
      {"Game", "Resolution", "d", "1024x768"},
      {"GAME", "RESOLUTION", "d", "1024x768"},  // names ignore case, the first match wins
      {"Game", "fullscreen", "d", "1"},
      {"Game", "quoted", "d", "a b "},
      {"Game", "single", "d", " x "},
      {"Game", "mixed", "d", "\"abc'"},
      {"Game", "lonequote", "d", "\""},
      {"Game", "commented", "d", "d"},
      {"Game", ";commented", "d", "d"},
      {"Game", "indented", "d", "d"},
      {"Game", "empty", "d", ""},
      {"Game", "blankvalue", "d", ""},
      {"Game", "noequals", "d", "d"},
      {"Game", "tab", "d", "value"},
      {"Game", "second", "d", "d"},     // only in the second [game] section
      {"Game", "outside", "d", "d"},    // before any section
      {"sound", "SOUND_ON", "d", "0"},  // LF line ends, blanks inside the brackets
      {"Sound", "music_file", "d", "music.ogg"},
      {"Missing", "key", "d", "d"},
      {"Game", "missing", "  pad  ", "  pad"},  // the default loses its trailing blanks
      {"Game", "missing", nullptr, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Get(c.section, c.key, c.def), c.expected)
        << (c.section ? c.section : "(null)") << "/" << (c.key ? c.key : "(null)");
}

TEST_F(ProfileTest, CutsValuesToTheBuffer) {
  const std::string longValue(300, 'v');
  const std::string hugeLine(10000, 'w');
  Write("korvash.ini", "[Game]\r\nlong=" + longValue + "\r\nhuge=" + hugeLine + "\r\nafter=ok\r\n");
  EXPECT_EQ(Get("Game", "long"), std::string(255, 'v'));
  EXPECT_EQ(Get("Game", "huge"), std::string(255, 'w'));
  EXPECT_EQ(Get("Game", "after"), "ok");  // nothing after a long line is lost
  EXPECT_EQ(Get("Game", "after", "d", 2), "o");
  EXPECT_EQ(Get("Game", "after", "d", 1), "");
  EXPECT_EQ(Get("Game", "missing", "default", 4), "def");
  char untouched = '#';
  EXPECT_EQ(GetPrivateProfileStringA("Game", "after", "d", &untouched, 0, "korvash.ini"), 0u);
  EXPECT_EQ(untouched, '#');
}

TEST_F(ProfileTest, MissingOrUnusableFilesGiveTheDefault) {
  std::filesystem::create_directories(root_ / "folder.ini");
  EXPECT_EQ(Get("Game", "k", "d", 256, "absent.ini"), "d");
  EXPECT_EQ(Get("Game", "k", "d", 256, ""), "d");
  EXPECT_EQ(Get("Game", "k", "d", 256, nullptr), "d");
  EXPECT_EQ(Get("Game", "k", "d", 256, "folder.ini"), "d");
  EXPECT_EQ(GetPrivateProfileIntA("Game", "k", 5, "absent.ini"), 5u);
  EXPECT_EQ(GetPrivateProfileIntA("Game", "k", 5, ""), 5u);
}

TEST_F(ProfileTest, ReadsIntegersAsUnsigned) {
  Write("korvash.ini", kSettings);
  struct Case {
    const char* key;
    INT def;
    UINT expected;
  };
  const Case cases[] = {
      {"fullscreen", 9, 1u},     {"number", 9, 102u},   {"word", 9, 0u},
      {"minus", 9, 0xFFFFFFFFu}, {"plus", 9, 7u},       {"quotednum", 9, 42u},
      {"empty", 9, 9u},          {"blankvalue", 9, 9u}, {"missing", -3, 0xFFFFFFFDu},
      {"Resolution", 9, 1024u},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetPrivateProfileIntA("Game", c.key, c.def, "korvash.ini"), c.expected) << c.key;
  // The file is read anew on every call.
  Write("korvash.ini", "[Game]\nfullscreen=0\n");
  EXPECT_EQ(GetPrivateProfileIntA("game", "FULLSCREEN", 9, ".\\KORVASH.INI"), 0u);
}

TEST_F(ProfileTest, WritesKeepEveryOtherByte) {
  const std::string before =
      "\xEF\xBB\xBF; my settings\r\n"
      "[Game]\r\n"
      "  Fullscreen = 1   \r\n"
      "sound=1\n"
      "\r\n"
      "\r\n"
      "[Sound]\r\n"
      "music_file=m.ogg";
  ExpectWrites(
      before,
      {
          // An existing key's line is replaced and keeps its line end.
          {"game", "FULLSCREEN", "0",
           "\xEF\xBB\xBF; my settings\r\n[Game]\r\nFULLSCREEN=0\r\nsound=1\n\r\n\r\n[Sound]\r\nmusic_file=m.ogg"},
          {"Game", "sound", "",
           "\xEF\xBB\xBF; my settings\r\n[Game]\r\n  Fullscreen = 1   \r\nsound=\n\r\n\r\n[Sound]\r\nmusic_file=m.ogg"},
          // A new key goes after the section's last non-blank line, with that line's end.
          {"Game", "crosshair", "1",
           "\xEF\xBB\xBF; my settings\r\n[Game]\r\n  Fullscreen = 1   "
           "\r\nsound=1\ncrosshair=1\n\r\n\r\n[Sound]\r\nmusic_file=m.ogg"},
          // ... and after a last line without a line end.
          {"Sound", "sound_on", "1",
           "\xEF\xBB\xBF; my settings\r\n[Game]\r\n  Fullscreen = 1   "
           "\r\nsound=1\n\r\n\r\n[Sound]\r\nmusic_file=m.ogg\r\nsound_on=1\r\n"},
          // A new section is appended.
          {"Extra", "k", "v",
           "\xEF\xBB\xBF; my settings\r\n[Game]\r\n  Fullscreen = 1   "
           "\r\nsound=1\n\r\n\r\n[Sound]\r\nmusic_file=m.ogg\r\n[Extra]\r\nk=v\r\n"},
      });
  EXPECT_TRUE(WrittenOnlyInTempFree());
}

TEST_F(ProfileTest, ACarriageReturnAloneEndsALineForReadsAndWrites) {
  const std::string before = "[section1]\rname1=val1\r[section2]\rname9=x\r";
  Write("korvash.ini", before);
  EXPECT_EQ(Get("section2", "name9"), "x");
  EXPECT_EQ(Get("section1", "name1"), "val1");
  EXPECT_EQ(Get("section1", "name9"), "dflt");
  EXPECT_EQ(GetPrivateProfileIntA("section1", "name1", 5, "korvash.ini"), 0u);
  // Writes keep the lines apart, each new line ending as the one before it.
  ExpectWrites(before, {
                           {"section2", "name9", "y", "[section1]\rname1=val1\r[section2]\rname9=y\r"},
                           {"section1", "name2", "v2", "[section1]\rname1=val1\rname2=v2\r[section2]\rname9=x\r"},
                           {"section3", "k", "v", before + "[section3]\rk=v\r"},
                       });
  // Mixed line ends: each of CR LF, LF and CR ends one line.
  Write("korvash.ini", "[a]\r\none=1\ntwo=2\rthree=3\r\r\nfour=4");
  EXPECT_EQ(Get("a", "one"), "1");
  EXPECT_EQ(Get("a", "two"), "2");
  EXPECT_EQ(Get("a", "three"), "3");
  EXPECT_EQ(Get("a", "four"), "4");
}

TEST_F(ProfileTest, NewLinesTakeTheFilesOwnLineEnd) {
  // Lines that have no line end to copy end in CR LF, or in a CR alone where
  // every line of the file ends so.
  ExpectWrites("[a]\rk=1", {
                               {"b", "j", "2", "[a]\rk=1\r[b]\rj=2\r"},
                               {"a", "j", "2", "[a]\rk=1\rj=2\r"},
                           });
  ExpectWrites("; only a comment\r", {{"b", "j", "2", "; only a comment\r[b]\rj=2\r"}});
  ExpectWrites("[a]\nk=1\n", {{"b", "j", "2", "[a]\nk=1\n[b]\r\nj=2\r\n"}});
  ExpectWrites("[a]\nk=1", {
                               {"b", "j", "2", "[a]\nk=1\r\n[b]\r\nj=2\r\n"},
                               {"a", "j", "2", "[a]\nk=1\r\nj=2\r\n"},
                           });
  // A file with both kinds keeps CR LF for its new lines.
  ExpectWrites("[a]\rk=1\n", {{"b", "j", "2", "[a]\rk=1\n[b]\r\nj=2\r\n"}});
}

// A null section or key reads the list of names GetPrivateProfileStringA
// gives for it: an empty list gives the default, any other the number its
// first name starts with.
TEST_F(ProfileTest, IntegersWithoutASectionOrKeyReadTheListOfNames) {
  Write("korvash.ini", kSettings);
  Write("nosections.ini", "key=1\r\nother=2\r\n");
  Write("empty.ini", "");
  Write("digits.ini", "[12abc]\r\n7up=1\r\nword=2\r\n[Game]\r\nx=1\r\n[-3]\r\n; 9=1\r\n[+]\r\n5=five\r\n");
  Write("signed.ini", "[-42]\r\n+5x=1\r\n");
  struct Case {
    const char* section;
    const char* key;
    INT def;
    const char* file;
    UINT expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, -1, "nosections.ini", 0xFFFFFFFFu},  // no section: the default
      {"section", nullptr, 1, "nosections.ini", 1u},
      {nullptr, "key", 5, "nosections.ini", 5u},
      {nullptr, nullptr, 70, "empty.ini", 70u},
      {nullptr, nullptr, 70, "absent.ini", 70u},
      {nullptr, nullptr, 70, "", 70u},
      {nullptr, nullptr, 70, nullptr, 0u},  // no file named: nothing to read, not even the default
      {"Game", nullptr, 70, nullptr, 0u},
      {nullptr, nullptr, 70, "digits.ini", 12u},  // the first section's name
      {nullptr, "x", 70, "digits.ini", 12u},
      {"12ABC", nullptr, 70, "digits.ini", 7u},  // the section's first key name
      {"game", nullptr, 70, "digits.ini", 0u},   // names that start with no digit
      {"-3", nullptr, 70, "digits.ini", 70u},    // a section without keys
      {"+", nullptr, 70, "digits.ini", 5u},
      {"missing", nullptr, 70, "digits.ini", 70u},
      {nullptr, nullptr, 70, "signed.ini", 0xFFFFFFD6u},  // -42
      {"-42", nullptr, 70, "signed.ini", 5u},
      {nullptr, "fullscreen", 70, "korvash.ini", 0u},  // "Game"
      {"Game", nullptr, 70, "korvash.ini", 0u},        // "Resolution"
      {"Game", "fullscreen", 70, "korvash.ini", 1u},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetPrivateProfileIntA(c.section, c.key, c.def, c.file), c.expected)
        << (c.section ? c.section : "(null)") << "/" << (c.key ? c.key : "(null)") << " in "
        << (c.file ? c.file : "(null)");
}

TEST_F(ProfileTest, WritesCreateMissingFilesAndReuseDifferentlyCasedOnes) {
  EXPECT_TRUE(WritePrivateProfileStringA("Game", "sound", "1", "new.ini"));
  EXPECT_EQ(Read("new.ini"), "[Game]\r\nsound=1\r\n");
  EXPECT_TRUE(WritePrivateProfileStringA("Game", "music", "0", "new.ini"));
  EXPECT_EQ(Read("new.ini"), "[Game]\r\nsound=1\r\nmusic=0\r\n");

  Write("Conf/Korvash.INI", "[Game]\nsound=1\n");
  EXPECT_TRUE(WritePrivateProfileStringA("Game", "sound", "0", ".\\conf\\korvash.ini"));
  EXPECT_EQ(Read("Conf/Korvash.INI"), "[Game]\nsound=0\n");
  EXPECT_FALSE(Exists("conf"));

  Write("bom.ini", "\xEF\xBB\xBF");
  EXPECT_TRUE(WritePrivateProfileStringA("Game", "k", "v", "bom.ini"));
  EXPECT_EQ(Read("bom.ini"), "\xEF\xBB\xBF[Game]\r\nk=v\r\n");
  EXPECT_TRUE(WrittenOnlyInTempFree());
}

TEST_F(ProfileTest, WritesThatCannotHappenFail) {
  std::filesystem::create_directories(root_ / "folder.ini");
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    const char* file;
  };
  const Case cases[] = {
      {"Game", "k", "v", ""},                                                  // an empty name creates nothing
      {"Game", "k", "v", nullptr},      {"Game", "k", "v", "nofolder/x.ini"},  // a folder that does not exist
      {"Game", "k", "v", "folder.ini"},                                        // a directory
      {nullptr, "k", "v", "x.ini"},
  };
  for (const Case& c : cases) EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, c.file));
  EXPECT_FALSE(Exists("x.ini"));
  EXPECT_FALSE(Exists("nofolder"));
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "folder.ini"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), std::filesystem::directory_iterator()), 1);
}

TEST_F(ProfileTest, AFailedWriteKeepsTheOldFile) {
  // Files may grow to only 16 bytes, so writing the new contents fails part way.
  const std::string old = "[Game]\r\nsound=1\r\nmusic=1\r\n";
  Write("korvash.ini", old);
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const BOOL written = WritePrivateProfileStringA("Game", "crosshair", "1", "korvash.ini");
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);

  EXPECT_FALSE(written);
  EXPECT_EQ(Read("korvash.ini"), old);
  EXPECT_TRUE(WrittenOnlyInTempFree());
}

TEST_F(ProfileTest, ReadOnlyFilesAreNotWrittenAndReadOnlyFoldersAreWrittenInPlace) {
  const std::string old = "[Game]\r\nsound=1\r\n";
  Write("ro/korvash.ini", old);
  Write("rofile.ini", old);
  std::filesystem::permissions(root_ / "rofile.ini", std::filesystem::perms::owner_read);
  std::filesystem::permissions(root_ / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (access((root_ / "ro").c_str(), W_OK) == 0) GTEST_SKIP() << "permissions do not bind this user";

  EXPECT_FALSE(WritePrivateProfileStringA("Game", "sound", "0", "rofile.ini"));
  EXPECT_EQ(Read("rofile.ini"), old);
  // A writable file in a folder that takes no new file is rewritten in place.
  EXPECT_TRUE(WritePrivateProfileStringA("Game", "sound", "0", "ro/korvash.ini"));
  EXPECT_EQ(Read("ro/korvash.ini"), "[Game]\r\nsound=0\r\n");
}

}  // namespace

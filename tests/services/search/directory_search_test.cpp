// Directory search with Windows wildcards in mixed-case folders, directory creation and file times.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/file_search.h"
#include "services/directory_search.h"
#include "services/yfile.h"
#include "tests/support/temp_folder.h"

namespace {

// FILETIME counts 100 ns ticks from 1601, which is 11644473600 seconds before the Unix epoch.
constexpr uint64_t kTicksPerSecond = 10000000ULL;
constexpr uint64_t kUnixEpochTicks = 11644473600ULL * kTicksPerSecond;

class DirectorySearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<test_support::TempFolder>("korvash-search");
    // The patterns below are relative, so after Enter they resolve inside the scratch folder,
    // which is also root_.
    scratch_->Enter();
    root_ = scratch_->path();
  }
  void TearDown() override { scratch_.reset(); }
  // Creates any missing parent folders, then writes the file in binary.
  void Touch(const std::string& relative, const std::string& content = "") {
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << content;
  }
  // Every name a search for the pattern finds, in order.
  static std::vector<std::string> FindAll(const char* pattern) {
    std::vector<std::string> names;
    FileFindRecord record{};
    // An invalid handle means no match, so an empty list. Otherwise the first record is taken
    // before FindNextFileUtf8 is asked for more.
    HANDLE search = FindFirstFileUtf8(pattern, &record);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(record.name);
    while (FindNextFileUtf8(search, &record));
    EXPECT_TRUE(FindClose(search));
    return names;
  }

  std::filesystem::path root_;
  std::unique_ptr<test_support::TempFolder> scratch_;
};

TEST_F(DirectorySearchTest, StarDotTgaFindsEveryTgaWhateverItsCase) {
  // Only names whose last extension is "tga" in any case should match. "tga", "x.tgax" and
  // "a.tga.bak" should not.
  for (const char* name : {"Sky.TGA", "grass.tga", "rock.Tga", "notes.txt", "tga", "x.tgax", "a.tga.bak"})
    Touch(std::string("Textures/") + name, "12345");
  std::filesystem::create_directory(root_ / "Textures" / "Maps.tga");
  // The folder is named in another case too, with a backslash.
  EXPECT_EQ(FindAll("textures\\*.tga"), (std::vector<std::string>{"grass.tga", "Maps.tga", "rock.Tga", "Sky.TGA"}));
  EXPECT_EQ(FindAll("TEXTURES/*.TGA"), FindAll("Textures/*.tga"));

  FileFindRecord record{};
  HANDLE search = FindFirstFileUtf8("Textures/S*.tga", &record);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(record.name, "Sky.TGA");
  // The size is 5 because the file holds "12345".
  EXPECT_EQ(record.sizeLow, 5u);
  EXPECT_EQ(record.sizeHigh, 0u);
  EXPECT_EQ(record.attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  // The current time in FILETIME ticks, with 120 seconds allowed either way for the write time.
  const uint64_t now = static_cast<uint64_t>(std::time(nullptr)) * kTicksPerSecond + kUnixEpochTicks;
  EXPECT_NEAR(static_cast<double>(record.lastWriteTime), static_cast<double>(now), 120.0 * kTicksPerSecond);
  EXPECT_FALSE(FindNextFileUtf8(search, &record));
  EXPECT_TRUE(FindClose(search));
  // Closing an already-closed search handle fails.
  EXPECT_FALSE(FindClose(search));

  search = FindFirstFileUtf8("Textures/maps.*", &record);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_NE(record.attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  FindClose(search);

  // No match and a missing folder both give INVALID_HANDLE_VALUE.
  EXPECT_EQ(FindFirstFileUtf8("Textures/*.png", &record), INVALID_HANDLE_VALUE);
  EXPECT_EQ(FindFirstFileUtf8("Nowhere/*.tga", &record), INVALID_HANDLE_VALUE);
}

TEST_F(DirectorySearchTest, EveryNameIncludingDotEntriesForStar) {
  Touch("Dir/b");
  Touch("Dir/A.txt");
  EXPECT_EQ(FindAll("Dir/*"), (std::vector<std::string>{".", "..", "A.txt", "b"}));
  EXPECT_EQ(FindAll("Dir/*.*"), (std::vector<std::string>{".", "..", "A.txt", "b"}));
  // "*.*" also matches names without a dot, while "*." matches only names without one, along with
  // "." and "..".
  EXPECT_EQ(FindAll("Dir/*."), (std::vector<std::string>{".", "..", "b"}));
}

TEST(FilePattern, WindowsWildcardRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // A trailing '?' may match nothing, as "file?" does with "file", but a '?' in the middle must
  // match exactly one character. Matching ignores case.
  const Case cases[] = {
      {"*.tga", "sky.TGA", true},
      {"*.tga", "x.tgax", false},
      {"*.tga", ".tga", true},
      {"*.*", "README", true},
      {"*", ".hidden", true},
      {"*.", "README", true},
      {"*.", "a.b", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a?c", "abbc", false},
      {"file??.txt", "file1.txt", true},
      {"file??.txt", "file123.txt", false},
      {"file?", "file", true},
      {"??", "a", true},
      {"?", "ab", false},
      {"a*b*c", "AxxBxxC", true},
      {"a*b*c", "axxbxx", false},
      {"*sky*", "bigSkyline.dds", true},
      {"data.bin", "DATA.BIN", true},
      {"data.bin", "data.bi", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::MatchesFilePattern(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}

TEST_F(DirectorySearchTest, UnicodeNamesAreFoundAndCreated) {
  // Creation fails when the folder exists under any case, or when the parent is missing. The
  // parent is found whatever its case, even through a backslash path.
  EXPECT_TRUE(CreateDirectoryUtf8("Caf\xC3\xA9"));
  EXPECT_FALSE(CreateDirectoryUtf8("Caf\xC3\xA9"));  // exists
  EXPECT_FALSE(CreateDirectoryUtf8("CAF\xC3\xA9"));  // exists under another case
  EXPECT_FALSE(CreateDirectoryUtf8("Missing/Child"));
  EXPECT_TRUE(CreateDirectoryUtf8("caf\xC3\xA9\\Sub"));
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "Caf\xC3\xA9" / "Sub"));
  Touch(
      "Caf\xC3\xA9/\xC3\xBC"
      "ber.tga");
  EXPECT_EQ(FindAll("caf\xC3\xA9/*.tga"), (std::vector<std::string>{"\xC3\xBC"
                                                                    "ber.tga"}));
}

TEST_F(DirectorySearchTest, FileTimesOfAnOpenFile) {
  Touch("dated.bin", "x");
  // 1 January 2001, 00:00:00 UTC, and half a second.
  timespec times[2] = {{978307200, 0}, {978307200, 500000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, (root_ / "dated.bin").c_str(), times, 0), 0);
  YFile file;
  uint64_t ticks = 0;
  // Without an open file there is no time to report.
  EXPECT_FALSE(file.GetWriteTime(&ticks));
  // The file is opened under a name in another case.
  ASSERT_TRUE(file.Open("DATED.BIN", 0));
  ASSERT_TRUE(file.GetWriteTime(&ticks));
  EXPECT_EQ(ticks, 126227808000000000ULL + 5000000ULL);
  uint64_t created = 0;
  ASSERT_TRUE(file.GetCreationTime(&created));
  const uint64_t now = static_cast<uint64_t>(std::time(nullptr)) * kTicksPerSecond + kUnixEpochTicks;
  EXPECT_GT(created, kUnixEpochTicks);
  EXPECT_LE(created, now + 10 * kTicksPerSecond);
  FILETIME access{};
  // A handle value that was never opened makes GetFileTime fail.
  EXPECT_TRUE(GetFileTime(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-5)), nullptr, &access, nullptr) == FALSE);
  file.Close();
}

}  // namespace

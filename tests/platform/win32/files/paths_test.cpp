// Path mapping and the one file-open routine against mixed-case scratch trees.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/win32/paths.h"
#include "tests/support/temp_folder.h"

namespace {

class PathsTest : public test_support::TempFolderTest {
 protected:
  // Reads through ReadWholeFile with a limit of 1 << 20 bytes and returns "<failed>" on failure,
  // so each result compares as a string.
  std::string ReadThrough(const char* path) {
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(path, bytes, 1 << 20)) return "<failed>";
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(PathsTest, MapsBackslashNamesOntoDifferentlyCasedTrees) {
  Write("Textures/logo.tga", "logo");
  Write("textures/sprite/a00.tga", "sprite");  // a second folder differing only in case
  Write("Meshes/train.x", "train");
  Write("score.top", "scores");
  Write("Sound/Hit.WAV", "hit");

  struct Case {
    const char* asked;
    const char* content;
  };
  const Case cases[] = {
      {".\\Textures\\Logo.tga", "logo"},
      {".\\TEXTURES\\LOGO.TGA", "logo"},
      {"Textures/logo.tga", "logo"},
      {".\\textures\\sprite\\A00.tga", "sprite"},
      {".\\Meshes\\Train.X", "train"},
      {".\\score.top", "scores"},
      {"SCORE.TOP", "scores"},
      {".\\sound\\hit.wav", "hit"},
      {".\\Meshes\\..\\Score.Top", "scores"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadThrough(c.asked), c.content) << c.asked;
}

// Among names that match without regard to case, the exact spelling wins; otherwise the one that
// sorts first byte by byte wins, where upper case comes before lower case.
TEST_F(PathsTest, ExactPathWinsAndSeveralMatchesTakeTheSmallestName) {
  Write("Data/b.txt", "upper dir");
  Write("data/b.txt", "lower dir");
  Write("data/Item", "Item");
  Write("data/item", "item");
  Write("data/ITEM", "ITEM");

  EXPECT_EQ(ReadThrough("data\\item"), "item");             // exact
  EXPECT_EQ(ReadThrough("DATA\\b.txt"), "upper dir");       // "Data" < "data"
  EXPECT_EQ(ReadThrough("data\\iTeM"), "ITEM");             // "ITEM" < "Item" < "item"
  EXPECT_EQ(platform::MapPath("DaTa\\iTem"), "Data/iTem");  // found folder, missing file kept as written
}

TEST_F(PathsTest, MissingPartsAreKeptAsWritten) {
  Write("Textures/logo.tga", "logo");
  // Resolution stops at the first missing component; that component and all after it keep their
  // written case, and only the separators change.
  EXPECT_EQ(platform::MapPath(".\\TEXTURES\\Missing\\x.TGA"), "./Textures/Missing/x.TGA");
  // Nowhere is missing, so Textures below it is not resolved either, although a Textures folder
  // exists at the root.
  EXPECT_EQ(platform::MapPath("Nowhere\\Textures\\logo.tga"), "Nowhere/Textures/logo.tga");
  EXPECT_EQ(platform::MapPath(""), "");
  EXPECT_EQ(platform::MapPath(nullptr), "");
  EXPECT_EQ(ReadThrough(".\\Textures\\missing.tga"), "<failed>");
}

TEST_F(PathsTest, AbsolutePathsResolveFromTheRoot) {
  Write("Dir/File.Txt", "abs");
  // An absolute path with backslashes under the scratch root resolves component by component, like
  // a relative one.
  const std::string asked = root_.string() + "\\dir\\file.txt";
  EXPECT_EQ(platform::MapPath(asked.c_str()), root_.string() + "/Dir/File.Txt");
  EXPECT_EQ(ReadThrough(asked.c_str()), "abs");
}

TEST_F(PathsTest, DirectoriesAndOtherNonRegularFilesFail) {
  std::filesystem::create_directories(root_ / "Textures" / "x.tga");
  // errno is cleared before each checked call, so the value seen is the one that call set.
  errno = 0;
  EXPECT_EQ(platform::OpenFile(".\\textures\\X.TGA", O_RDONLY), -1);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(platform::OpenFile("Textures", O_RDONLY), -1);
  // Opening for read-write fails too.
  EXPECT_EQ(platform::OpenFile("Textures", O_RDWR), -1);

  ASSERT_EQ(mkfifo((root_ / "pipe").c_str(), 0600), 0);
  errno = 0;
  EXPECT_EQ(platform::OpenFile("PIPE", O_RDONLY), -1);  // does not block either
  // The FIFO is refused with ENOENT rather than EISDIR.
  EXPECT_EQ(errno, ENOENT);

  errno = 0;
  EXPECT_EQ(platform::OpenFile(nullptr, O_RDONLY), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(platform::OpenFile("", O_RDONLY), -1);
}

TEST_F(PathsTest, CreationReusesADifferentlyCasedFile) {
  Write("Saves/Score.Top", "old");
  // The lower-case folder and file names reuse Saves/Score.Top, which O_TRUNC empties.
  const int fd = platform::OpenFile(".\\saves\\score.top", O_WRONLY | O_CREAT | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "new", 3), 3);
  close(fd);
  EXPECT_EQ(Read("Saves/Score.Top"), "new");
  // No lower-case saves folder appeared beside Saves.
  EXPECT_FALSE(Exists("saves"));

  // A new file keeps its written name in the resolved folder.
  const int created = platform::OpenFile("SAVES\\Fresh.txt", O_WRONLY | O_CREAT | O_TRUNC);
  ASSERT_GE(created, 0);
  close(created);
  EXPECT_TRUE(Exists("Saves/Fresh.txt"));
  // The opened descriptor blocks normally again.
  const int fd2 = platform::OpenFile("saves/fresh.txt", O_RDONLY);
  ASSERT_GE(fd2, 0);
  EXPECT_EQ(fcntl(fd2, F_GETFL) & O_NONBLOCK, 0);
  close(fd2);
}

TEST_F(PathsTest, ReadWholeFileHonoursItsLimit) {
  // 1000 bytes tried against limits of 999 and 1000 show that the limit is inclusive.
  Write("big.bin", std::string(1000, 'x'));
  Write("empty.bin", "");
  std::vector<uint8_t> bytes = {1, 2, 3};
  EXPECT_FALSE(platform::ReadWholeFile("BIG.BIN", bytes, 999));
  EXPECT_EQ(bytes.size(), 3u);  // untouched on failure
  EXPECT_TRUE(platform::ReadWholeFile("BIG.BIN", bytes, 1000));
  EXPECT_EQ(bytes.size(), 1000u);
  // An empty file succeeds and leaves the vector empty.
  EXPECT_TRUE(platform::ReadWholeFile("empty.bin", bytes, 10));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(platform::ReadWholeFile("absent.bin", bytes, 10));
}

TEST_F(PathsTest, ReadWholeFileKeepsEveryByte) {
  // Lengths around the sizes the reader grows by, each with bytes that show a
  // piece lost, doubled or shifted.
  for (const size_t length : {size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{300001}}) {
    std::string text(length, '\0');
    // Each byte mixes i and i / 251, so a shifted or repeated block differs; for i = 300, (2100 +
    // 1) & 0xFF = 53.
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    Write("pattern.bin", text);
    std::vector<uint8_t> bytes;
    // A file of known length is read into a buffer of that length, not one grown to find its end.
    ASSERT_TRUE(platform::ReadWholeFile("PATTERN.BIN", bytes, 4 * length)) << length;
    // The capacity equals the length even though the limit is four times larger.
    EXPECT_EQ(bytes.capacity(), length);
    ASSERT_TRUE(platform::ReadWholeFile("PATTERN.BIN", bytes, length)) << length;
    ASSERT_EQ(bytes.size(), length);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), reinterpret_cast<const uint8_t*>(text.data()))) << length;
    // One byte under the length is refused.
    EXPECT_FALSE(platform::ReadWholeFile("pattern.bin", bytes, length - 1)) << length;
  }
}

// The descriptor form reads from the current offset to the end and leaves the descriptor open for
// the caller.
TEST_F(PathsTest, ReadWholeFileFromAnOpenFileReadsOnFromWhereItStands) {
  Write("open.bin", "header:body");
  const int fd = platform::OpenFile("open.bin", O_RDONLY);
  ASSERT_GE(fd, 0);
  char header[7];
  // Consumes "header:" (7 bytes), leaving "body" for ReadWholeFile.
  ASSERT_EQ(::read(fd, header, sizeof header), 7);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::ReadWholeFile(fd, bytes, 100));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "body");
  EXPECT_NE(fcntl(fd, F_GETFD), -1);  // still open
  ::close(fd);
}

}  // namespace

// Settings files: key and section lists, deletions, and saves through links, after crashes and in locked folders.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "platform/win32/profile.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const char kFile[] =
    "[Game]\r\n"
    "Resolution=1024x768\r\n"
    "fullscreen=1\r\n"
    ";sound=1\r\n"
    "FULLSCREEN=2\r\n"
    "\r\n"
    "[ Sound ]\n"
    "sound_on=0\n"
    "[game]\r\n"
    "second=1\r\n";

class ProfileSaves : public test_support::TempFolderTest {
 protected:
  // The raw list GetPrivateProfileStringA copies, up to and with its double NUL.
  std::string List(const char* section, DWORD size = 256, const char* file = "korvash.ini") {
    std::string buffer(size + 1, '#');
    const DWORD n = GetPrivateProfileStringA(section, nullptr, "default", buffer.data(), size, file);
    if (buffer[size] != '#') ADD_FAILURE() << "wrote past the buffer";
    const size_t end = buffer.find(std::string("\0\0", 2));
    if (end == std::string::npos || end + 2 > size) {
      ADD_FAILURE() << "no double NUL inside the buffer";
      return buffer;
    }
    EXPECT_EQ(n, end + 2 == size && end > 0 ? size - 2 : (end == 0 ? 0 : end + 1));
    return buffer.substr(0, end + 2);
  }
  std::vector<std::string> TempFilesIn(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_ / folder))
      if (entry.path().filename().string().find(".tmp") != std::string::npos)
        names.push_back(entry.path().filename().string());
    return names;
  }
  static std::string Nul(const std::string& text) {
    std::string out = text;
    for (char& c : out)
      if (c == '|') c = '\0';
    return out;
  }
};

TEST_F(ProfileSaves, ANullNameListsTheSectionsOrTheKeysOfASection) {
  Write("korvash.ini", kFile);
  // Each name once (names ignore case), from the first matching section.
  EXPECT_EQ(List(nullptr), Nul("Game|Sound||"));
  EXPECT_EQ(List("GAME"), Nul("Resolution|fullscreen||"));
  EXPECT_EQ(List("sound"), Nul("sound_on||"));
  EXPECT_EQ(List("Missing"), Nul("||"));
  EXPECT_EQ(List(nullptr, 256, "missing.ini"), Nul("||"));
  // A list that does not fit is cut in its last name and still ends in two NULs.
  EXPECT_EQ(List(nullptr, 8), Nul("Game|S||"));
  EXPECT_EQ(List(nullptr, 5), Nul("Gam||"));
  EXPECT_EQ(List(nullptr, 6), Nul("Game||"));
  EXPECT_EQ(List("Game", 2), Nul("||"));
  std::string one = "#";
  EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "d", one.data(), 1, "korvash.ini"), 0u);
  EXPECT_EQ(one[0], '\0');
}

TEST_F(ProfileSaves, ANullValueDeletesTheKeyAndANullKeyTheSection) {
  Write("korvash.ini", kFile);
  EXPECT_TRUE(WritePrivateProfileStringA("GAME", "fullscreen", nullptr, "korvash.ini"));
  EXPECT_TRUE(WritePrivateProfileStringA("Sound", nullptr, nullptr, "korvash.ini"));
  EXPECT_EQ(Read("korvash.ini"),
            "[Game]\r\nResolution=1024x768\r\n;sound=1\r\nFULLSCREEN=2\r\n\r\n[game]\r\nsecond=1\r\n");
  char value[16];
  GetPrivateProfileStringA("Game", "fullscreen", "d", value, sizeof value, "korvash.ini");
  EXPECT_STREQ(value, "2");  // the next line of that key now comes first

  // Deleting what is not there succeeds and changes nothing, nor creates a file.
  const std::string before = Read("korvash.ini");
  EXPECT_TRUE(WritePrivateProfileStringA("Game", "missing", nullptr, "korvash.ini"));
  EXPECT_TRUE(WritePrivateProfileStringA("Missing", nullptr, nullptr, "korvash.ini"));
  EXPECT_TRUE(WritePrivateProfileStringA("Game", "k", nullptr, "new.ini"));
  EXPECT_TRUE(WritePrivateProfileStringA("Game", nullptr, "v", "new.ini"));
  EXPECT_EQ(Read("korvash.ini"), before);
  EXPECT_FALSE(Exists("new.ini"));
  EXPECT_FALSE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, "korvash.ini"));

  // The last section, and a last key without a line end, go as a whole.
  EXPECT_TRUE(WritePrivateProfileStringA("game", nullptr, nullptr, "korvash.ini"));  // the first [Game]
  EXPECT_EQ(Read("korvash.ini"), "[game]\r\nsecond=1\r\n");
  Write("end.ini", "[A]\r\nx=1\r\ny=2");
  EXPECT_TRUE(WritePrivateProfileStringA("A", "y", nullptr, "end.ini"));
  EXPECT_EQ(Read("end.ini"), "[A]\r\nx=1\r\n");
  EXPECT_TRUE(TempFilesIn(".").empty());
}

TEST_F(ProfileSaves, ASymbolicLinkIsFollowedAndStaysALink) {
  Write("real/settings.ini", "[Game]\r\nsound=1\r\n");
  fs::create_symlink("real/settings.ini", root_ / "korvash.ini");
  fs::create_symlink(root_ / "korvash.ini", root_ / "second.ini");  // absolute, to another link
  fs::create_symlink("real/later.ini", root_ / "dangling.ini");
  fs::create_symlink("loop2.ini", root_ / "loop1.ini");
  fs::create_symlink("loop1.ini", root_ / "loop2.ini");

  EXPECT_TRUE(WritePrivateProfileStringA("Game", "sound", "0", "korvash.ini"));
  EXPECT_TRUE(WritePrivateProfileStringA("Game", "music", "1", "second.ini"));
  EXPECT_TRUE(WritePrivateProfileStringA("Game", "music", "0", "dangling.ini"));
  EXPECT_FALSE(WritePrivateProfileStringA("Game", "music", "0", "loop1.ini"));

  for (const char* link : {"korvash.ini", "second.ini", "dangling.ini", "loop1.ini"}) {
    SCOPED_TRACE(link);
    EXPECT_TRUE(fs::is_symlink(root_ / link));
  }
  EXPECT_EQ(Read("real/settings.ini"), "[Game]\r\nsound=0\r\nmusic=1\r\n");
  EXPECT_EQ(Read("real/later.ini"), "[Game]\r\nmusic=0\r\n");
  EXPECT_TRUE(TempFilesIn("real").empty());
  EXPECT_TRUE(TempFilesIn(".").empty());
}

TEST_F(ProfileSaves, TheNextSaveRemovesTheTemporaryFilesOfCrashedSaves) {
  Write("korvash.ini", "[Game]\r\nsound=1\r\n");
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  const std::string crashed = ".korvash.ini.tmp" + std::to_string(ended) + "-7";
  const std::string running = ".korvash.ini.tmp1-1";  // process 1 never ends
  Write(crashed, "[Game]\r\nsou");
  Write(running, "[Game]\r\n");
  Write(".other.ini.tmp" + std::to_string(ended) + "-1", "another file's");
  Write(".korvash.ini.tmpnotanumber", "not ours");
  EXPECT_TRUE(WritePrivateProfileStringA("Game", "sound", "0", "korvash.ini"));
  EXPECT_EQ(Read("korvash.ini"), "[Game]\r\nsound=0\r\n");
  EXPECT_FALSE(Exists(crashed));
  EXPECT_TRUE(Exists(running));
  EXPECT_EQ(TempFilesIn(".").size(), 3u);
}

// Writes in a folder that takes no new file: as root, from a child that
// gives up root's rights; otherwise by taking the folder's write right away.
TEST_F(ProfileSaves, AWritableFileInALockedFolderIsWrittenInPlace) {
  Write("locked/korvash.ini", "[Game]\r\nsound=1\r\nmusic=1\r\n");
  const fs::path file = root_ / "locked" / "korvash.ini";
  struct stat before;
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  if (geteuid() == 0) {
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(root_ / "locked", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(file,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read | fs::perms::others_write);
    const pid_t child = fork();
    if (child == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
      _exit(WritePrivateProfileStringA("Game", "sound", "0", "locked/korvash.ini") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot give up root's rights here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
  } else {
    fs::permissions(root_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_TRUE(WritePrivateProfileStringA("Game", "sound", "0", "locked/korvash.ini"));
    fs::permissions(root_ / "locked", fs::perms::owner_all);
  }
  EXPECT_EQ(Read("locked/korvash.ini"), "[Game]\r\nsound=0\r\nmusic=1\r\n");
  struct stat after;
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file itself was rewritten";
  EXPECT_TRUE(TempFilesIn("locked").empty());
}

// A child saves in a loop through a link and is killed at random moments:
// the file is always the old or a new one, never torn, and the save after
// the crashes leaves no temporary file behind.
TEST_F(ProfileSaves, KillingASaveNeverTearsTheFileAndTheNextSaveCleansUp) {
  const std::string saved[] = {"[Game]\r\nv=" + std::string(20000, 'a') + "\r\n",
                               "[Game]\r\nv=" + std::string(20000, 'b') + "\r\n",
                               "[Game]\r\nv=" + std::string(15000, 'c') + "\r\n"};
  Write("data/real.ini", saved[0]);
  fs::create_symlink("data/real.ini", root_ / "korvash.ini");
  std::mt19937 random(12345);
  int torn = 0;
  int maxLeft = 0;
  for (int round = 0; round < 100; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Says when its saves begin, so that the kill lands among them.
      const char go = 1;
      if (write(ready[1], &go, 1) != 1) _exit(1);
      for (unsigned i = 0;; ++i)
        WritePrivateProfileStringA("Game", "v",
                                   i % 2 ? saved[1].substr(10, 20000).c_str() : saved[2].substr(10, 15000).c_str(),
                                   "korvash.ini");
    }
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    close(ready[0]);
    close(ready[1]);
    usleep(std::uniform_int_distribution<useconds_t>(0, 8000)(random));
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string now = Read("data/real.ini");
    if (now != saved[0] && now != saved[1] && now != saved[2]) ++torn;
    ASSERT_TRUE(fs::is_symlink(root_ / "korvash.ini"));
    maxLeft = std::max(maxLeft, static_cast<int>(TempFilesIn("data").size()));
  }
  EXPECT_EQ(torn, 0);
  RecordProperty("most_temporary_files_left", maxLeft);
  EXPECT_TRUE(WritePrivateProfileStringA("Game", "v", "done", "korvash.ini"));
  EXPECT_EQ(Read("data/real.ini"), "[Game]\r\nv=done\r\n");
  EXPECT_TRUE(fs::is_symlink(root_ / "korvash.ini"));
  EXPECT_TRUE(TempFilesIn("data").empty());
  EXPECT_TRUE(TempFilesIn(".").empty());
}

}  // namespace

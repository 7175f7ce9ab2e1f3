// The data folder's inventory, determinism, the stamp that skips up-to-date folders, and the player's files.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/tools/datagen/generated_data.h"
#include "tools/datagen/generator.h"

namespace datagen::test {
namespace {

namespace fs = std::filesystem;

// Pads the number to four digits after the prefix: ("p", 7) gives "p0007" and ("a", 45) gives
// "a0045".
std::string Numbered(const char* prefix, int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%04d", prefix, n);
  return buf;
}

// Every file the game opens, by the folder it must be in.
std::vector<std::string> ExpectedFiles() {
  std::vector<std::string> files = {"hdr", "rus", "music.ogg", "korvash.ini"};
  for (const char* m : {"camera", "parovoz", "pulemet_a", "pulemet", "patron_l", "patron_r", "nebo", "stay", "fish",
                        "samolet", "limon1", "limon2", "limon3", "limon4", "limon5", "limon_l", "limon_r"})
    files.push_back(std::string("Meshes/") + m + ".x");
  std::vector<std::string> pictures = {
      "loading",  "load_0",   "load_1",    "load_2",      "load_3",        "load_4",      "logo",  "copyright_1",
      "left_up",  "right_up", "menu1",     "pause",       "game over",     "kursor",      "help1", "credits1",
      "options1", "help_h",   "credits_h", "top_scores1", "top_scores_up", "top_scores_", "pulia", "pricel"};
  // Adds one picture per digit, named "0" through "9".
  for (char d = '0'; d <= '9'; ++d) pictures.push_back(std::string(1, d));
  for (const char* b :
       {"start game",     "top scores",       "options",       "help",          "credits",        "exit",
        "main_menu",      "restart_game",     "resume_game",   "resolution_hi", "resolution_low", "color_depth_16",
        "color_depth_32", "fullscreen_off",   "fullscreen_on", "sound_off",     "sound_on",       "music_off",
        "music_on",       "invert_mouse_off", "invert_mouse",  "crosshair_off", "crosshair_on"}) {
    // Each button has two pictures: the name with "#" appended and the plain name, for example
    // "exit#" and "exit".
    pictures.push_back(std::string(b) + "#");
    pictures.push_back(b);
  }
  // These loops add p0000 to p0022 (23 pictures) and f0000 to f0012 (13 pictures).
  for (int i = 0; i <= 22; ++i) pictures.push_back(Numbered("p", i));
  for (int i = 0; i <= 12; ++i) pictures.push_back(Numbered("f", i));
  for (const auto& p : pictures) files.push_back("Textures/" + p + ".tga");
  // Sprite frames are numbered from 1, giving a0001 to a0045.
  for (int i = 1; i <= 45; ++i) files.push_back("Textures/sprite/" + Numbered("a", i) + ".tga");
  files.push_back("Textures/smoke.bmp");
  return files;
}

TEST(DataInventory, EveryFileTheGameOpensIsThereUnderItsExactName) {
  const std::string& root = DataFolder();
  // Only presence is checked, so extra files in the folder do not fail this test.
  for (const std::string& f : ExpectedFiles()) EXPECT_TRUE(fs::is_regular_file(root + "/" + f)) << f;
  for (const char* dir : {"Meshes", "Textures", "Textures/sprite", "Sound"})
    EXPECT_TRUE(fs::is_directory(root + "/" + dir)) << dir;
}

TEST(DataInventory, FileNamesAreLowerCaseAndModelTexturesNeverStartWithTheSpritePrefix) {
  const std::string& root = DataFolder();
  size_t total = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::string name = e.path().filename().string();
    total += e.file_size();
    // Each char is passed to isupper as unsigned char, so bytes above 127 are not handed to it as
    // negative values.
    EXPECT_TRUE(std::none_of(name.begin(), name.end(), [](unsigned char c) { return std::isupper(c); })) << name;
    EXPECT_NE(e.path().extension(), ".dds") << name;
    // Only files directly inside Textures are checked. Files in Textures/sprite have "sprite" as
    // their parent's name, so they may start with "a00". rfind with position 0 equals 0 exactly
    // when the name begins with the prefix.
    if (e.path().parent_path().filename() == "Textures") {
      EXPECT_NE(name.rfind("a00", 0), 0u) << name;
    }
  }
  EXPECT_LT(total, 50u * 1024 * 1024);
}

TEST(DataInventory, TwoRunsGiveIdenticalBytes) {
  FileSet again;
  // A second generation is built in memory and compared file by file with the folder written once
  // on disk. Only files in the FileSet are compared, so the player's seeded files are not part of
  // this check.
  GenerateAll(again);
  for (const auto& [path, bytes] : again.Files()) {
    Bytes onDisk = ReadData(path);
    EXPECT_TRUE(onDisk == bytes) << path << " differs between runs";
  }
}

// The fresh empty folder has no player files, so every default is written. A blank line written
// with CR LF would appear as "\r\n\r\n", so "\n\n" can only come from bare line feeds.
TEST(DataFolderWriting, WritesDefaultSettingsWithCrLfLinesOnlyWhereMissing) {
  test_support::TempFolder scratch("korvash-datagen");
  const std::string dir = scratch.str();
  ASSERT_TRUE(WritePlayerFiles(dir));
  Bytes b;
  ASSERT_TRUE(ReadFile(dir + "/korvash.ini", b));
  std::string text(b.begin(), b.end());
  for (const char* line : {"[Game]\r\n", "Resolution=0\r\n", "ColorDepth=1\r\n", "Fullscreen=0\r\n", "sound=1\r\n",
                           "music=1\r\n", "invert_mouse=0\r\n", "crosshair=1\r\n", "[Sound]\r\n", "path=\r\n",
                           "channel=16\r\n", "music=music.ogg\r\n", "music_volume=0.5\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_EQ(text.find("\n\n"), std::string::npos) << "bare line feeds";
  ASSERT_TRUE(ReadFile(dir + "/score.top", b));
  // "40 STOKER\r\n" is exactly 11 bytes, so the first line must match it including its line end.
  EXPECT_EQ(std::string(b.begin(), b.begin() + 11), "40 STOKER\r\n");
}

TEST(DataFolderWriting, KeepsThePlayersFiles) {
  // The shared folder was seeded with kPlayerSettings and kPlayerScores before the generator ran,
  // so identical bytes show that the generator left them as they were.
  Bytes ini = ReadData("korvash.ini"), scores = ReadData("score.top");
  EXPECT_EQ(std::string(ini.begin(), ini.end()), kPlayerSettings);
  EXPECT_EQ(std::string(scores.begin(), scores.end()), kPlayerScores);
}

TEST(DataFolderWriting, SkipsAnUpToDateFolderAndRegeneratesAMissingFile) {
  const std::string& data = DataFolder();
  const std::string stampPath = data + "/" + kStampName;
  // If the stamp's write time is unchanged after a second run, the up-to-date folder was skipped.
  // Removing logo.tga then forces a regeneration, which must restore identical bytes and leave no
  // .tmp files behind.
  auto stamp = fs::last_write_time(stampPath);
  ASSERT_EQ(WriteDataFolder(data, "test", false), 0);
  EXPECT_EQ(fs::last_write_time(stampPath), stamp) << "an up-to-date folder was regenerated";
  const std::string logo = data + "/Textures/logo.tga";
  Bytes before = ReadData("Textures/logo.tga");
  fs::remove(logo);
  ASSERT_EQ(WriteDataFolder(data, "test", false), 0);
  EXPECT_TRUE(ReadData("Textures/logo.tga") == before);
  for (const auto& e : fs::recursive_directory_iterator(data)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

TEST(DataFolderWriting, ReportsAFolderThatCannotBeCreated) {
  test_support::TempFolder scratch("korvash-datagen");
  const std::string dir = scratch.str();
  const std::string blocker = dir + "/file";
  // A regular file sits where the data folder's parent directory must go, so creating blocker/data
  // cannot succeed and WriteDataFolder must return 1.
  ASSERT_TRUE(WriteFileAtomic(blocker, Bytes{1}));
  EXPECT_EQ(WriteDataFolder(blocker + "/data", "v1", true), 1);
}

}  // namespace
}  // namespace datagen::test

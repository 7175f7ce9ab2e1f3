// The settings functions. The tests run in order: the first one needs a
// process that has not chosen a settings file yet.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "services/ini_settings.h"
#include "tests/services/test_support.h"

namespace {

using services_test::ReadFile;
using services_test::ScratchDir;
using services_test::WriteText;

std::string Contents(const std::string& path) {
  const services_test::Bytes b = ReadFile(path);
  return std::string(b.begin(), b.end());
}

TEST(Settings, WithoutAChosenFileReadsGiveDefaultsAndWritesCreateNothing) {
  ScratchDir dir;
  EXPECT_FALSE(IniSetFile("korvash.ini"));  // missing: never created
  EXPECT_EQ(IniGetInt("Game", "sound", 7), 7u);
  EXPECT_EQ(IniGetString("Sound", "path", "x"), "x");
  IniWriteString("Game", "sound", "1");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

const char kSettings[] =
    "[Game]\r\n"
    "Resolution=1\r\n"
    "sound=102abc\r\n"
    "music=abc\r\n"
    "invert_mouse=-1\r\n"
    "crosshair=\r\n"
    "[Sound]\r\n"
    "path=data\\\r\n"
    "music=Music.OGG\r\n";

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteText("korvash.ini", kSettings);
    ASSERT_TRUE(IniSetFile("korvash.ini"));
  }
  ScratchDir dir_;
};

struct IntCase {
  const char* key;
  int defaultValue;
  unsigned expected;
};

TEST_F(SettingsFile, IntegersAsThePlatformReadsThem) {
  const IntCase cases[] = {
      {"Resolution", 0, 1},
      {"sound", 0, 102},
      {"music", 5, 0},  // no leading digits
      {"invert_mouse", 0, 0xFFFFFFFFu},
      {"crosshair", 9, 9},   // empty value
      {"Fullscreen", 3, 3},  // missing key
      {"RESOLUTION", 0, 1},  // names compare without case
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(IniGetInt("Game", c.key, c.defaultValue), c.expected);
  }
  EXPECT_EQ(IniGetInt("Missing", "Resolution", 4), 4u);
}

TEST_F(SettingsFile, StringsWithDefaultsAndTheLengthLimit) {
  EXPECT_EQ(IniGetString("Sound", "path", ""), "data\\");
  EXPECT_EQ(IniGetString("Sound", "music", nullptr), "Music.OGG");
  EXPECT_EQ(IniGetString("Sound", "missing", nullptr), "");
  EXPECT_EQ(IniGetString("Sound", "music_volume", "0.5"), "0.5");

  const std::string longValue(300, 'v');
  IniWriteString("Sound", "long", longValue.c_str());
  EXPECT_EQ(IniGetString("Sound", "long", ""), std::string(255, 'v'));
}

TEST_F(SettingsFile, WritesReplaceOrAddKeysAndKeepEverythingElse) {
  IniWriteString("Game", "sound", "0");
  IniWriteString("Game", "Fullscreen", "1");
  IniWriteString("Extra", "key", "value");
  EXPECT_EQ(IniGetInt("Game", "sound", 1), 0u);
  EXPECT_EQ(IniGetInt("Game", "Fullscreen", 0), 1u);
  EXPECT_EQ(IniGetString("Extra", "key", ""), "value");
  const std::string text = Contents("korvash.ini");
  EXPECT_NE(text.find("Resolution=1\r\n"), std::string::npos);
  EXPECT_NE(text.find("path=data\\\r\n"), std::string::npos);
  EXPECT_NE(text.find("sound=0\r\n"), std::string::npos);
}

TEST_F(SettingsFile, NamesWithASeparatorAreUsedAsGiven) {
  std::filesystem::create_directory("sub");
  WriteText("sub/other.ini", "[Game]\nsound=5\n");
  ASSERT_TRUE(IniSetFile("sub/other.ini"));
  EXPECT_EQ(IniGetInt("Game", "sound", 0), 5u);
  WriteText("sub/win.ini", "[Game]\nsound=6\n");
  ASSERT_TRUE(IniSetFile("sub\\win.ini"));
  EXPECT_EQ(IniGetInt("Game", "sound", 0), 6u);
  // "./korvash.ini" is the same file as "korvash.ini".
  ASSERT_TRUE(IniSetFile("./korvash.ini"));
  EXPECT_EQ(IniGetInt("Game", "Resolution", 0), 1u);
}

TEST_F(SettingsFile, AFailedChoiceKeepsTheFileChosenBefore) {
  EXPECT_FALSE(IniSetFile("missing.ini"));
  EXPECT_FALSE(IniSetFile("sub/missing.ini"));
  EXPECT_EQ(IniGetInt("Game", "Resolution", 0), 1u);
  IniWriteString("Game", "crosshair", "1");
  EXPECT_EQ(IniGetInt("Game", "crosshair", 0), 1u);
  EXPECT_FALSE(std::filesystem::exists("missing.ini"));
}

TEST_F(SettingsFile, AReadOnlyFileIsReadAndNeverLeftDamaged) {
  ASSERT_EQ(chmod("korvash.ini", 0444), 0);
  ASSERT_TRUE(IniSetFile("korvash.ini"));
  EXPECT_EQ(IniGetInt("Game", "Resolution", 0), 1u);
  IniWriteString("Game", "Resolution", "0");  // a failure is not reported
  // The administrator may write anyway; anyone else leaves the file as it was.
  if (geteuid() != 0) {
    EXPECT_EQ(Contents("korvash.ini"), kSettings);
  }
  EXPECT_NE(IniGetString("Sound", "path", ""), "");
}

const char kNotKept[] =
    "korvash: services: warning: settings file ./korvash.ini cannot be written; changed settings are not kept\n";

// What two writes say on standard error.
std::string TwoWritesSay() {
  testing::internal::CaptureStderr();
  IniWriteString("Game", "Fullscreen", "1");
  IniWriteString("Game", "sound", "0");
  return testing::internal::GetCapturedStderr();
}

// Runs the body as a user that permissions apply to: as root, in a child
// process that has become "nobody". True when the body was.
bool AsUnprivilegedUser(const std::function<bool()>& body) {
  if (geteuid() != 0) return body();
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) std::_Exit(2);
    std::_Exit(body() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(SettingsFile, AWriteThatFailsIsReportedOncePerChosenFile) {
  // The file turns into something that cannot be rewritten: a folder of its name.
  std::filesystem::remove("korvash.ini");
  std::filesystem::create_directory("korvash.ini");
  EXPECT_EQ(TwoWritesSay(), kNotKept);
  EXPECT_TRUE(std::filesystem::is_empty("korvash.ini"));

  // The file is back and chosen again: writes work, and a later failure is told again.
  std::filesystem::remove("korvash.ini");
  WriteText("korvash.ini", kSettings);
  ASSERT_TRUE(IniSetFile("korvash.ini"));
  EXPECT_EQ(TwoWritesSay(), "");
  EXPECT_EQ(IniGetInt("Game", "Fullscreen", 0), 1u);
  std::filesystem::remove("korvash.ini");
  std::filesystem::create_directory("korvash.ini");
  EXPECT_EQ(TwoWritesSay(), kNotKept);
}

TEST_F(SettingsFile, AReadOnlyDataFolderSaysOnceThatChangesAreNotKept) {
  ASSERT_EQ(chmod("korvash.ini", 0444), 0);
  ASSERT_EQ(chmod(dir_.path().c_str(), 0555), 0);
  EXPECT_TRUE(AsUnprivilegedUser([] { return TwoWritesSay() == kNotKept; }));
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  EXPECT_EQ(Contents("korvash.ini"), kSettings);
}

TEST_F(SettingsFile, NonsenseLinesAreIgnored) {
  WriteText("korvash.ini", std::string("\xEF\xBB\xBFjunk\n[Other\n=5\n;sound=1\n[Game]\nsound\nsound=3\n\x01\x02\n") +
                               std::string(10000, 'z') + "\n");
  EXPECT_EQ(IniGetInt("Game", "sound", 9), 3u);
  EXPECT_EQ(IniGetString("Game", std::string(10000, 'z').c_str(), "d"), "d");
}

}  // namespace

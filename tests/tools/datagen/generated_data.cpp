// Generates the data folder once into a temporary folder.
#include "tests/tools/datagen/generated_data.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "tools/datagen/generator.h"

namespace datagen::test {

namespace {

struct Folder {
  test_support::TempFolder scratch{"korvash-datagen"};
  std::string path;
  bool ok = false;
  Folder() {
    path = scratch / "data";
    // The player's own files are there before the first run and must survive it.
    ok = MakeDirs(path) &&
         WriteFileAtomic(path + "/korvash.ini", Bytes(kPlayerSettings.begin(), kPlayerSettings.end())) &&
         WriteFileAtomic(path + "/score.top", Bytes(kPlayerScores.begin(), kPlayerScores.end())) &&
         WriteDataFolder(path, "test", false) == 0;
  }
};

}  // namespace

const std::string& DataFolder() {
  static Folder folder;
  EXPECT_TRUE(folder.ok) << "the generator failed";
  return folder.path;
}

Bytes ReadData(const std::string& relPath) {
  Bytes b;
  ReadFile(DataFolder() + "/" + relPath, b);
  return b;
}

}  // namespace datagen::test

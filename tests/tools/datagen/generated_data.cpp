// Generates the data folder once into a temporary folder.
#include "tests/tools/datagen/generated_data.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tools/datagen/generator.h"

namespace datagen::test {

std::string MakeTempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/korvash-datagen-XXXXXX";
  char* made = mkdtemp(templ.data());
  if (!made) ADD_FAILURE() << "cannot create a temporary folder";
  return templ;
}

namespace {

struct Folder {
  std::string path;
  bool ok = false;
  Folder() {
    path = MakeTempFolder() + "/data";
    // The player's own files are there before the first run and must survive it.
    ok = MakeDirs(path) &&
         WriteFileAtomic(path + "/korvash.ini", Bytes(kPlayerSettings.begin(), kPlayerSettings.end())) &&
         WriteFileAtomic(path + "/score.top", Bytes(kPlayerScores.begin(), kPlayerScores.end())) &&
         WriteDataFolder(path, "test", false) == 0;
  }
  ~Folder() {
    // Leave nothing behind in the temporary area.
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(path).parent_path(), ec);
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

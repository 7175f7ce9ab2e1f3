// The generated-data-folder fixture.
#include "tests/support/game_data_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace test_support {

void GameDataFolderTest::SetUp() {
  const char* dir = std::getenv("KORVASH_DATA_DIR");
  if (!dir || !std::filesystem::is_directory(std::filesystem::path(dir) / "Meshes"))
    GTEST_SKIP() << "no generated data folder";
  previous_ = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(dir), 0);
}

void GameDataFolderTest::TearDown() {
  device->Release();
  if (!previous_.empty()) {
    EXPECT_EQ(chdir(previous_.c_str()), 0);
  }
}

}  // namespace test_support

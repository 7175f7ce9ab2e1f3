// The generated-data-folder fixture.
#include "tests/support/game_data_folder.h"

namespace test_support {

void GameDataFolderTest::SetUp() {
  const std::string& dir = DataFolder();
  if (dir.empty()) GTEST_SKIP() << kNoDataMessage;
  folder_ = std::make_unique<WorkingDirectory>(dir);
  ASSERT_TRUE(folder_->ok()) << dir;
}

void GameDataFolderTest::TearDown() {
  device->Release();
  folder_.reset();
}

}  // namespace test_support

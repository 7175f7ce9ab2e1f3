// A test fixture that runs each test in the generated game data folder, with an in-memory device.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "tests/support/data_folder.h"
#include "tests/support/memory_device.h"

namespace test_support {

// Makes the generated data folder (DataFolder()) the working directory for
// each test, or skips the test when there is none. TearDown releases the
// device and returns to the previous working directory.
class GameDataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  MemoryDevice* device = new MemoryDevice();
  std::unique_ptr<WorkingDirectory> folder_;
};

}  // namespace test_support

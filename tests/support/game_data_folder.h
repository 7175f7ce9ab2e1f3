// A test fixture that runs each test in the generated game data folder, with an in-memory device.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "tests/support/memory_device.h"

namespace test_support {

// Makes the folder KORVASH_DATA_DIR names the working directory for each
// test, or skips the test when it holds no generated meshes. TearDown
// releases the device and returns to the previous working directory.
class GameDataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  MemoryDevice* device = new MemoryDevice();
  std::string previous_;
};

}  // namespace test_support

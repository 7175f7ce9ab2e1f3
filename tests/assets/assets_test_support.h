// Helpers of the assets tests: a data folder as the working directory, picture files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace assets_test {

// Runs each test in a new empty folder made the working directory (the
// data folders are created below it as files are written); the previous
// working directory comes back and the folder is removed afterwards.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes bytes to a path relative to the data folder (with '/').
  void WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes);
  void WriteText(const std::string& relative, const std::string& text);

  std::string folder_;

 private:
  std::unique_ptr<test_support::TempFolder> scratch_;
};

// An uncompressed 32-bit TGA, top row first; texels as 0xAARRGGBB.
std::vector<uint8_t> Tga(int width, int height, const std::vector<uint32_t>& texels);

}  // namespace assets_test

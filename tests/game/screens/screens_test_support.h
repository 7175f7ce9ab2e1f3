// Shared helpers of the menu tests: a scratch working folder and a stand-in world for the menu's game flow.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace screens_test {

// Runs each test in a fresh scratch folder (the working directory, where
// "score.top" and the settings file live) and removes it afterwards.
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void Write(const std::string& name, const std::string& content) const;
  std::string Read(const std::string& name) const;
  // The names of the folder's entries, sorted.
  std::vector<std::string> Entries() const;

  std::filesystem::path root_;

 private:
  std::filesystem::path previous_;
};

}  // namespace screens_test

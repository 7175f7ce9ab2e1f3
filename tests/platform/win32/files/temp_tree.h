// A scratch directory for file tests, entered as the working directory and removed afterwards.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

class TempTreeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates a file (and its directories) below the scratch directory.
  void Write(const std::string& relative, const std::string& content);
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

  std::filesystem::path root_;

 private:
  std::filesystem::path previous_;
};

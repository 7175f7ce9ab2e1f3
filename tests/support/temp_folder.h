// A fresh scratch folder for a test: uniquely named, optionally the working directory, removed with its contents.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace test_support {

// Made under $TMPDIR (or /tmp) as "<prefix>-XXXXXX"; throws when no folder can be made. When the object goes,
// the previous working directory comes back (if Enter was called) and the folder is removed, after giving back
// the permissions a test may have taken from files and folders inside it.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "korvash-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder's path as a string, for APIs that take one.
  std::string str() const { return path_.string(); }
  // The full path of a name below the folder.
  std::string operator/(const std::string& relative) const { return (path_ / relative).string(); }

  // Makes the folder the working directory until the object goes.
  void Enter();

  // Writes a file below the folder (making its folders) and returns its full path; throws when it cannot.
  std::string Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// A fixture that runs each test in a fresh scratch folder as its working directory.
class TempFolderTest : public ::testing::Test {
 protected:
  explicit TempFolderTest(const std::string& prefix = "korvash-test") : prefix_(prefix) {}
  void SetUp() override {
    folder_ = std::make_unique<TempFolder>(prefix_);
    folder_->Enter();
    root_ = folder_->path();
  }
  void TearDown() override { folder_.reset(); }

  void Write(const std::string& relative, const std::string& content) const { folder_->Write(relative, content); }
  std::string Read(const std::string& relative) const { return folder_->Read(relative); }
  bool Exists(const std::string& relative) const { return folder_->Exists(relative); }

  std::filesystem::path root_;

 private:
  std::string prefix_;
  std::unique_ptr<TempFolder> folder_;
};

}  // namespace test_support

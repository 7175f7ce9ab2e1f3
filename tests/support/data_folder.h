// The generated game data folder the tests read (KORVASH_DATA_DIR, else the build's default) and a working-directory
// switch into it.
#pragma once

#include <string>

namespace test_support {

// What a test says when it skips for want of data.
inline constexpr const char* kNoDataMessage =
    "no generated data folder: set KORVASH_DATA_DIR to a folder written by korvash-datagen (test.sh does this)";

// The data folder's absolute path, or empty when it names no folder holding
// "Meshes" and "Textures". The folder is KORVASH_DATA_DIR when that is set
// (an empty value means none) and the folder the build was configured with
// otherwise; it is read once per test program.
const std::string& DataFolder();

// Makes `folder` the working directory, as the game runs in its data folder;
// the previous one comes back at destruction.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& folder);
  ~WorkingDirectory();
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string previous_;
  bool ok_ = false;
};

}  // namespace test_support

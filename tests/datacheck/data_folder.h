// The generated data folder the data checks read (KORVASH_DATA_DIR) and a working-directory switch into it.
#pragma once

#include <string>

namespace datacheck {

// What a test says when it skips for want of data.
inline constexpr const char* kNoDataMessage =
    "no generated data folder: set KORVASH_DATA_DIR to a folder written by korvash-datagen (test.sh does this)";

// The data folder's absolute path, or empty when KORVASH_DATA_DIR is unset or
// names no folder holding "Meshes" and "Textures".
std::string DataFolder();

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

}  // namespace datacheck

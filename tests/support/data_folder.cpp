// Finds the generated data folder and switches the working directory into it.
#include "tests/support/data_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#ifndef KORVASH_DEFAULT_DATA_DIR
#define KORVASH_DEFAULT_DATA_DIR ""
#endif

namespace test_support {
namespace {

// The folder `setting` names (the build's default when it is null), made absolute; empty when it is no data folder.
std::string FindDataFolder(const char* setting) {
  const std::string dir = setting ? setting : KORVASH_DEFAULT_DATA_DIR;
  if (dir.empty()) return {};
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(dir, ec);
  if (ec || !std::filesystem::is_directory(path / "Meshes", ec) ||
      !std::filesystem::is_directory(path / "Textures", ec))
    return {};
  return path.lexically_normal().string();
}

}  // namespace

const std::string& DataFolder() {
  static const std::string folder = FindDataFolder(std::getenv("KORVASH_DATA_DIR"));
  return folder;
}

WorkingDirectory::WorkingDirectory(const std::string& folder) {
  std::error_code ec;
  previous_ = std::filesystem::current_path(ec).string();
  ok_ = !ec && !folder.empty() && chdir(folder.c_str()) == 0;
}

WorkingDirectory::~WorkingDirectory() {
  if (ok_ && chdir(previous_.c_str()) != 0) std::abort();
}

}  // namespace test_support

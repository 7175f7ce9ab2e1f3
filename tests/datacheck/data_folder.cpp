// Finds the generated data folder and switches the working directory into it.
#include "tests/datacheck/data_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace datacheck {

std::string DataFolder() {
  const char* dir = std::getenv("KORVASH_DATA_DIR");
  if (!dir || !*dir) return {};
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(dir, ec);
  if (ec || !std::filesystem::is_directory(path / "Meshes", ec) || !std::filesystem::is_directory(path / "Textures", ec))
    return {};
  return path.lexically_normal().string();
}

WorkingDirectory::WorkingDirectory(const std::string& folder) {
  std::error_code ec;
  previous_ = std::filesystem::current_path(ec).string();
  ok_ = !ec && chdir(folder.c_str()) == 0;
}

WorkingDirectory::~WorkingDirectory() {
  if (ok_ && chdir(previous_.c_str()) != 0) std::abort();
}

}  // namespace datacheck

/*
 * Manages a scratch folder for a test. The constructor makes a unique directory with mkdtemp.
 * Enter remembers the first working directory and switches into the folder. The destructor
 * switches back before removing the folder, giving the owner back read and write permission
 * recursively first, so that files a test made unreadable or unwritable do not stop remove_all.
 */
#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {
namespace {

namespace fs = std::filesystem;

// Gives the owner back every permission below the folder, so that all of it can be removed.
void RestorePermissions(const fs::path& dir) {
  // Errors are collected in ec and ignored. Symlinks are not followed, so nothing outside the
  // folder has its permissions changed. Directories get every owner permission, which is needed to
  // list them and delete their entries.
  std::error_code ec;
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.is_directory(ec) && !entry.is_symlink(ec))
      RestorePermissions(entry.path());
    else if (!entry.is_symlink(ec))
      fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  }
}

}  // namespace

TempFolder::TempFolder(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR is treated as unset. mkdtemp rewrites the six X characters in place, which is
  // why it receives pattern.data().
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder " + pattern);
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  if (!previous_.empty()) fs::current_path(previous_, ec);
  RestorePermissions(path_);
  fs::remove_all(path_, ec);
}

void TempFolder::Enter() {
  // Only the first call remembers the directory, so calling Enter twice still restores the
  // original working directory.
  if (previous_.empty()) previous_ = fs::current_path();
  fs::current_path(path_);
}

std::string TempFolder::Write(const std::string& relative, const std::string& bytes) const {
  const fs::path p = path_ / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  // The stream is checked after close, so errors that happen while flushing are also reported.
  if (!out) throw std::runtime_error("cannot write " + p.string());
  return p.string();
}

// A missing file gives an empty string, because the failed stream supplies no characters.
std::string TempFolder::Read(const std::string& relative) const {
  std::ifstream in(path_ / relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempFolder::Exists(const std::string& relative) const { return fs::exists(path_ / relative); }

}  // namespace test_support

/*
 * A test fixture that runs each test inside its own scratch directory. SetUp makes a fresh
 * directory under the system temp directory, remembers the old working directory and enters the
 * new one. Write, Read and Exists take paths relative to that root, and Write creates any missing
 * parent directories first. TearDown returns to the old working directory, gives the owner back
 * its rights throughout the tree, then removes it.
 */
#include "tests/platform/win32/files/temp_tree.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Adds the owner's rights to the directory before listing it, so a locked folder can be entered.
// Recursion skips symlinks so it stays inside the tree. Errors go to ec and are ignored.
void RestorePermissions(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.is_directory(ec) && !entry.is_symlink(ec))
      RestorePermissions(entry.path());
    else
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add, ec);
  }
}

}  // namespace

void TempTreeTest::SetUp() {
  previous_ = std::filesystem::current_path();
  std::string pattern = (std::filesystem::temp_directory_path() / "korvash-files-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place, so pattern then holds the path of the new
  // directory.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  std::filesystem::current_path(root_);
}

void TempTreeTest::TearDown() {
  std::filesystem::current_path(previous_);
  // Give back the permissions a test may have taken away, then remove all.
  RestorePermissions(root_);
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

void TempTreeTest::Write(const std::string& relative, const std::string& content) {
  const std::filesystem::path p = root_ / relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

std::string TempTreeTest::Read(const std::string& relative) const {
  std::ifstream in(root_ / relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempTreeTest::Exists(const std::string& relative) const {
  return std::filesystem::exists(root_ / relative);
}

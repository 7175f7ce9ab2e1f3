// The scratch working folder of the menu tests.
#include "tests/game/screens/screens_test_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace screens_test {

void ScratchFolderTest::SetUp() {
  previous_ = std::filesystem::current_path();
  std::string pattern = (std::filesystem::temp_directory_path() / "korvash-screens-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  std::filesystem::current_path(root_);
}

void ScratchFolderTest::TearDown() {
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(root_, ignored);
}

void ScratchFolderTest::Write(const std::string& name, const std::string& content) const {
  std::ofstream out(root_ / name, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string ScratchFolderTest::Read(const std::string& name) const {
  std::ifstream in(root_ / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> ScratchFolderTest::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(root_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace screens_test

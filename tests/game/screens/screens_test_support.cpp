// The scratch working folder of the menu tests.
#include "tests/game/screens/screens_test_support.h"

#include <algorithm>

namespace screens_test {

std::vector<std::string> ScratchFolderTest::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(root_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace screens_test

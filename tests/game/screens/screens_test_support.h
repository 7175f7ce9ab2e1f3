// Shared helpers of the menu tests: a scratch working folder and a stand-in world for the menu's game flow.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace screens_test {

// Runs each test in a fresh scratch folder (the working directory, where
// "score.top" and the settings file live) and removes it afterwards.
class ScratchFolderTest : public test_support::TempFolderTest {
 protected:
  ScratchFolderTest() : TempFolderTest("korvash-screens") {}
  // The names of the folder's entries, sorted.
  std::vector<std::string> Entries() const;
};

}  // namespace screens_test

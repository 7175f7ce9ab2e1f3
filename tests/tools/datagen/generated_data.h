// One generated data folder shared by every test of the generator, made once per test run.
#pragma once

#include <string>

#include "tools/datagen/file_set.h"

namespace datagen::test {

// The player's settings and scores placed in the folder before the generator ran.
inline const std::string kPlayerSettings = "[Game]\r\nsound=0\r\n";
inline const std::string kPlayerScores = "99 ACE\r\n";

// The folder the generator wrote (a fresh temporary folder); fails the calling test when generation failed.
const std::string& DataFolder();
// Reads a generated file by its path inside the folder; empty when missing.
Bytes ReadData(const std::string& relPath);

}  // namespace datagen::test

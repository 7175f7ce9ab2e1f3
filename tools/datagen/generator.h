// The whole data folder: every generated file, and writing it to disk with its stamp and manifest.
#pragma once

#include <string>

#include "tools/datagen/file_set.h"

namespace datagen {

// Every file the game reads except the player's own (settings and scores).
void GenerateAll(FileSet& out);

// The default settings file and the starting score table, written only when missing.
std::string DefaultSettings();
std::string DefaultScores();

// Writes "korvash.ini" and "score.top" into the folder where they are missing; false on a write failure.
bool WritePlayerFiles(const std::string& folder);

// The stamp's file name inside the data folder: the generator version and the manifest.
inline const char* kStampName = ".korvash-datagen";

// Writes the folder; skips the generation when the stamp shows it is up to date. version identifies the
// generator build. Returns 0 on success, prints to stderr and returns 1 on failure.
int WriteDataFolder(const std::string& folder, const std::string& version, bool force);

}  // namespace datagen

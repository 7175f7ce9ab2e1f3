// A scratch working folder for fuzz targets that read their input from a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/support/temp_folder.h"

// Makes a fresh scratch folder the working directory, once per process;
// it is removed when the process exits.
inline void EnterFuzzScratchFolder() {
  static test_support::TempFolder* folder = [] {
    auto* made = new test_support::TempFolder("korvash-fuzz");
    made->Enter();
    std::atexit([] { delete folder; });
    return made;
  }();
  (void)folder;
}

// Replaces the file's contents with the bytes.
inline bool WriteFuzzFile(const char* name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

// A scratch working folder for fuzz targets that read their input from a file.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

// Makes a fresh folder under /tmp the working directory, once per process;
// it is removed when the process exits.
inline void EnterFuzzScratchFolder() {
  static std::string folder;
  static bool done = [] {
    char pattern[] = "/tmp/korvash-fuzz-XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0) return false;
    folder = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
    return true;
  }();
  (void)done;
}

// Replaces the file's contents with the bytes.
inline bool WriteFuzzFile(const char* name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

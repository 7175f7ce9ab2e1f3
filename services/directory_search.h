// Directory search and creation with UTF-8 names.
#pragma once

#include <cstdint>

#include "platform/win32/win_types.h"

// One name found by a directory search.
struct FileFindRecord {
  uint32_t attributes;
  uint64_t creationTime;  // 100-ns ticks since 1601, UTC
  uint64_t lastAccessTime;
  uint64_t lastWriteTime;
  uint32_t sizeHigh;
  uint32_t sizeLow;
  char name[1040];  // UTF-8
};

// Creates a directory named in UTF-8 (converted as YFile::Open converts
// names): the platform's result.
BOOL CreateDirectoryUtf8(const char* name);
// Starts a search for a UTF-8 pattern with the platform's wildcard rules;
// fills the record with the first match. The search handle, or
// INVALID_HANDLE_VALUE when nothing matched (or the pattern cannot be
// converted). Ended with FindClose.
HANDLE FindFirstFileUtf8(const char* pattern, FileFindRecord* record);
// The next match into the record: the platform's result.
BOOL FindNextFileUtf8(HANDLE search, FileFindRecord* record);

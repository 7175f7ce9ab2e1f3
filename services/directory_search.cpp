// Directory search and creation: UTF-8 names to ANSI and back, search results into FileFindRecord.
#include "services/directory_search.h"

#include <cstring>

#include "platform/win32/file_search.h"
#include "services/ansi_text.h"
#include "services/utf8_text.h"

namespace {

uint64_t Ticks(const FILETIME& time) { return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

void FillRecord(const WIN32_FIND_DATAA& found, FileFindRecord* record) {
  record->attributes = found.dwFileAttributes;
  record->creationTime = Ticks(found.ftCreationTime);
  record->lastAccessTime = Ticks(found.ftLastAccessTime);
  record->lastWriteTime = Ticks(found.ftLastWriteTime);
  record->sizeHigh = found.nFileSizeHigh;
  record->sizeLow = found.nFileSizeLow;
  // The name with its terminator; a name cannot outgrow the record (260
  // ANSI bytes give at most 3 UTF-8 bytes each).
  const int written = ConvertAnsiToUtf8(record->name, sizeof record->name, found.cFileName, -1);
  if (written <= 0) record->name[0] = 0;
  record->name[sizeof record->name - 1] = 0;
}

}  // namespace

BOOL CreateDirectoryUtf8(const char* name) {
  char ansi[256];
  if (!name || ConvertUtf8ToAnsi(ansi, sizeof ansi, name, -1) <= 0) return FALSE;
  return CreateDirectoryA(ansi, nullptr);
}

HANDLE FindFirstFileUtf8(const char* pattern, FileFindRecord* record) {
  char ansi[256];
  if (!pattern || !record || ConvertUtf8ToAnsi(ansi, sizeof ansi, pattern, -1) <= 0) return INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA(ansi, &found);
  if (search != INVALID_HANDLE_VALUE) FillRecord(found, record);
  return search;
}

BOOL FindNextFileUtf8(HANDLE search, FileFindRecord* record) {
  if (!record) return FALSE;
  WIN32_FIND_DATAA found{};
  const BOOL result = FindNextFileA(search, &found);
  if (result) FillRecord(found, record);
  return result;
}

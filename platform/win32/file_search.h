// File times, directory creation and the directory search (FindFirstFileA and its family).
#pragma once

#include "platform/win32/files.h"
#include "platform/win32/win_types.h"

// 100-nanosecond intervals since 1 January 1601 (UTC).
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
using LPFILETIME = FILETIME*;

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

// The times of a file opened with CreateFileA; any pointer may be null. The
// creation time is the file system's birth time where it records one, else
// the earlier of the last write and the last status change.
BOOL GetFileTime(HANDLE file, LPFILETIME creationTime, LPFILETIME lastAccessTime, LPFILETIME lastWriteTime);

// Creates one directory (its parent must exist; the path is mapped as for
// creating a file). FALSE when it exists already or cannot be made.
// Security attributes are not supported.
BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES security);

// Searches a directory for the names matching the last component of the
// pattern; the directory part goes through the layer's path mapping. Names
// match ASCII case-insensitively, with the Windows wildcard rules: "*" is
// any run of characters and "?" any one, where "?"s at the end of the
// pattern or before a "." may also match nothing; "*" and "*.*" match every
// name; a pattern ending in "." matches only names without a dot. Every
// entry of the directory takes part, "." and ".." included. The names come
// in ASCII case-insensitive order (the order NTFS keeps). There are no short
// names: cAlternateFileName is empty. INVALID_HANDLE_VALUE when nothing
// matches or the directory does not exist.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA found);
// The next match; FALSE when there is none left.
BOOL FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA found);
BOOL FindClose(HANDLE search);

namespace platform {
// Whether a file name matches a search pattern by the rules above.
bool MatchesFilePattern(const char* pattern, const char* name);
}  // namespace platform

// The one routine every file open of the program goes through: path mapping, regular-file opens, atomic replacement.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Maps a path as the program writes it to the file system's: every '\'
// becomes '/', and where the exact path does not exist each missing
// component is looked up by an ASCII case-insensitive directory search (the
// smallest matching name in byte order wins). With forCreate, the
// directories are resolved the same way and an existing file whose name
// differs only in case is reused; otherwise a missing last component is
// kept as written.
std::string MapPath(const char* path, bool forCreate = false);

// Opens a regular file (a directory or anything else fails with EISDIR or
// ENOENT) after MapPath. flags and mode are those of open(2); O_CREAT in
// flags maps the path for creation. Returns the descriptor, or -1 with errno.
int OpenFile(const char* path, int flags, int mode = 0644);

// Reads a whole regular file through OpenFile. Fails (false) when the file
// is missing, unreadable or larger than maxBytes.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& out, size_t maxBytes);

// The same for a file already open, read from where fd stands to its end; fd
// stays open. out is untouched on failure.
bool ReadWholeFile(int fd, std::vector<uint8_t>& out, size_t maxBytes);

}  // namespace platform

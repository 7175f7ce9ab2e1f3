// File times from stat, mkdir, and the directory search over a sorted snapshot of the directory.
#include "platform/win32/file_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/paths.h"

namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochDifference = 11644473600LL;

// Adds the offset between the two epochs to the Unix seconds, scales to 100-nanosecond ticks, and
// adds the nanoseconds in whole ticks. The 64-bit count is then split into low and high DWORDs.
// Example: 0 seconds and 0 nanoseconds give kEpochDifference * 10000000 ticks.
FILETIME ToFileTime(int64_t seconds, int64_t nanoseconds) {
  const uint64_t ticks = static_cast<uint64_t>((seconds + kEpochDifference) * 10000000LL + nanoseconds / 100);
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

struct Times {
  FILETIME creation, access, write;
};

Times TimesOf(const char* path, int fd) {
  struct stat st {};
  if (fd >= 0)
    ::fstat(fd, &st);
  else
    ::stat(path, &st);
  Times t{};
  t.access = ToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  t.write = ToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  // Creation: the birth time where the file system keeps one.
  struct statx sx {};
  // With a descriptor, statx examines it through an empty name and AT_EMPTY_PATH. Otherwise the
  // path is resolved from the current directory.
  const int dirfd = fd >= 0 ? fd : AT_FDCWD;
  const char* name = fd >= 0 ? "" : path;
  const int flags = fd >= 0 ? AT_EMPTY_PATH : 0;
  if (::statx(dirfd, name, flags, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
    t.creation = ToFileTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
  } else {
    // Without a birth time, the status-change time stands in for creation only when it is strictly
    // earlier than the last write; otherwise the last write time is used.
    const bool changeFirst = st.st_ctim.tv_sec < st.st_mtim.tv_sec ||
                             (st.st_ctim.tv_sec == st.st_mtim.tv_sec && st.st_ctim.tv_nsec < st.st_mtim.tv_nsec);
    t.creation = changeFirst ? ToFileTime(st.st_ctim.tv_sec, st.st_ctim.tv_nsec) : t.write;
  }
  return t;
}

// Lowers ASCII letters only, so bytes outside A-Z compare unchanged whatever the locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The matcher behind MatchesFilePattern, on the pattern without the
// special forms handled there.
bool Match(const char* p, const char* n) {
  for (;;) {
    if (*p == 0) return *n == 0;
    // A run of stars acts as one star, and a trailing star matches the rest of the name. Otherwise
    // the remaining pattern is tried recursively at each position of the name, its end included.
    // Example: "a*c" against "abc" tries "c" at "bc", then at "c".
    if (*p == '*') {
      while (*p == '*') ++p;
      if (*p == 0) return true;
      for (const char* rest = n;; ++rest) {
        if (Match(p, rest)) return true;
        if (*rest == 0) return false;
      }
    }
    if (*p == '?') {
      // At the name's end or at a dot, "?" may match nothing when only
      // "?"s stand before the pattern's end or its next dot.
      if (*n == 0 || *n == '.') {
        const char* q = p;
        while (*q == '?') ++q;
        if (*q == 0 || *q == '.') {
          p = q;
          continue;
        }
        // When more pattern follows the "?"s, a dot in the name is taken as the one character, but
        // the name's end fails. Example: "?x" matches ".x" but not "".
        if (*n == 0) return false;
      }
      ++p;
      ++n;
      continue;
    }
    // Literal characters compare case-insensitively. A name that ends early fails here, since its
    // terminator differs from the pattern character.
    if (Lower(*p) != Lower(*n)) return false;
    ++p;
    ++n;
  }
}

// Holds the sorted snapshot of matching names taken by FindFirstFileA; next indexes the next name
// to report. The pointer itself is the handle given to the caller.
struct Search {
  std::string directory;  // mapped, with a trailing '/'
  std::vector<std::string> names;
  size_t next = 0;
};

std::mutex& SearchesMutex() {
  static std::mutex mutex;
  return mutex;
}

// Holds the live searches. It is allocated once and never freed, so it stays usable while other
// statics are destroyed at exit.
std::set<Search*>& Searches() {
  static auto* searches = new std::set<Search*>();
  return *searches;
}

// A handle is used only if it is registered, so an unknown or already closed handle gives null
// instead of being dereferenced.
Search* FindSearch(HANDLE handle) {
  std::lock_guard<std::mutex> lock(SearchesMutex());
  auto* search = static_cast<Search*>(handle);
  return Searches().count(search) ? search : nullptr;
}

// Orders by lowered bytes, then puts the shorter name first, then falls back to plain byte order.
// Names that differ only in case thus keep a fixed order: "README" comes before "readme".
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char x = Lower(a[i]), y = Lower(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// A name of MAX_PATH bytes or more would not fit cFileName with its terminator, so it is skipped.
// Directories keep the size of zero that the memset gives.
bool Fill(const Search& search, const std::string& name, LPWIN32_FIND_DATAA found) {
  if (name.size() >= MAX_PATH) return false;
  const std::string path = search.directory + name;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;  // gone since the snapshot
  std::memset(found, 0, sizeof *found);
  DWORD attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  // Read-only here means this process lacks write access as access() reports it, not the file's
  // mode bits alone. FILE_ATTRIBUTE_NORMAL is used only when neither flag is set.
  if (::access(path.c_str(), W_OK) != 0) attributes |= FILE_ATTRIBUTE_READONLY;
  found->dwFileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
  const Times times = TimesOf(path.c_str(), -1);
  found->ftCreationTime = times.creation;
  found->ftLastAccessTime = times.access;
  found->ftLastWriteTime = times.write;
  if (!S_ISDIR(st.st_mode)) {
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    found->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    found->nFileSizeLow = static_cast<DWORD>(size);
  }
  std::memcpy(found->cFileName, name.c_str(), name.size() + 1);
  return true;
}

// Fills `found` with the next match that still exists; false at the end.
bool Advance(Search& search, LPWIN32_FIND_DATAA found) {
  // Names that cannot be filled are passed over, and next moves past each of them, so they are not
  // tried again.
  while (search.next < search.names.size())
    if (Fill(search, search.names[search.next++], found)) return true;
  return false;
}

}  // namespace

namespace platform {

bool MatchesFilePattern(const char* pattern, const char* name) {
  if (!pattern || !name) return false;
  if (std::strcmp(pattern, "*") == 0 || std::strcmp(pattern, "*.*") == 0) return true;
  std::string p(pattern);
  // A trailing dot asks for names without an extension.
  if (p.size() > 1 && p.back() == '.' && p != "..") {
    if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 && std::strchr(name, '.')) return false;
    p.pop_back();
  }
  return Match(p.c_str(), name);
}

}  // namespace platform

BOOL GetFileTime(HANDLE file, LPFILETIME creationTime, LPFILETIME lastAccessTime, LPFILETIME lastWriteTime) {
  // Only handles returned by CreateFileA and not yet closed resolve to a descriptor.
  const int fd = platform::FileDescriptorOf(file);
  if (fd < 0) return FALSE;
  const Times times = TimesOf(nullptr, fd);
  if (creationTime) *creationTime = times.creation;
  if (lastAccessTime) *lastAccessTime = times.access;
  if (lastWriteTime) *lastWriteTime = times.write;
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES security) {
  if (!pathName || !*pathName || security) return FALSE;
  // Trailing slashes are trimmed, but a lone "/" is kept.
  std::string path = platform::MapPath(pathName, true);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Mapping for creation reuses an entry whose name differs only in case,
  // so such a directory counts as existing.
  return ::mkdir(path.c_str(), 0755) == 0 ? TRUE : FALSE;
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA found) {
  if (!pattern || !*pattern || !found) return INVALID_HANDLE_VALUE;
  // Backslashes become slashes, then the text splits at the last slash: "data\*.txt" gives
  // directory "data/" and pattern "*.txt", and with no slash the directory is ".". A pattern
  // ending in a separator leaves an empty name part and fails.
  std::string text(pattern);
  std::replace(text.begin(), text.end(), '\\', '/');
  const size_t slash = text.find_last_of('/');
  std::string directory = slash == std::string::npos ? "." : text.substr(0, slash + 1);
  const std::string filePattern = slash == std::string::npos ? text : text.substr(slash + 1);
  if (filePattern.empty()) return INVALID_HANDLE_VALUE;
  directory = platform::MapPath(directory.c_str(), false);
  // Ensures the directory ends in '/' so Fill can append names directly.
  if (directory.empty() || directory.back() != '/') directory += '/';

  auto search = std::make_unique<Search>();
  search->directory = directory;
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) return INVALID_HANDLE_VALUE;
  while (const dirent* entry = ::readdir(dir))
    if (platform::MatchesFilePattern(filePattern.c_str(), entry->d_name)) search->names.emplace_back(entry->d_name);
  ::closedir(dir);
  std::sort(search->names.begin(), search->names.end(), LessIgnoringCase);
  // With no existing match the unique_ptr frees the search. Only a search that found something is
  // registered and handed to the caller by release.
  if (!Advance(*search, found)) return INVALID_HANDLE_VALUE;
  std::lock_guard<std::mutex> lock(SearchesMutex());
  Searches().insert(search.get());
  return search.release();
}

BOOL FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA found) {
  Search* search = FindSearch(handle);
  if (!search || !found) return FALSE;
  return Advance(*search, found) ? TRUE : FALSE;
}

// Deletes only registered searches, under the lock, so closing the same handle again returns
// FALSE.
BOOL FindClose(HANDLE handle) {
  std::lock_guard<std::mutex> lock(SearchesMutex());
  auto* search = static_cast<Search*>(handle);
  if (!Searches().erase(search)) return FALSE;
  delete search;
  return TRUE;
}

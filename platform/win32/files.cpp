// Win32 file functions over POSIX descriptors.
#include "platform/win32/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/win32/paths.h"
#include "platform/win32/synchronization.h"

namespace {

// The descriptors CreateFileA handed out; a handle is its descriptor + 1,
// so it is never null and never INVALID_HANDLE_VALUE.
std::unordered_set<int>& OpenDescriptors() {
  // A handle resolves only while its descriptor is in this set, which is from CreateFileA until
  // CloseHandle.
  static std::unordered_set<int> descriptors;
  return descriptors;
}

// Refuses non-positive values and values above INT_MAX before subtracting one. Example: handle 4
// gives descriptor 3, but only while 3 is in the set.
int DescriptorOf(HANDLE handle) {
  const intptr_t value = reinterpret_cast<intptr_t>(handle);
  if (value <= 0 || value > INT_MAX) return -1;
  const int fd = static_cast<int>(value - 1);
  return OpenDescriptors().count(fd) ? fd : -1;
}

}  // namespace

// The access bits choose O_RDONLY, O_WRONLY or O_RDWR, and no access bits at all opens read-only.
// Only OPEN_EXISTING and CREATE_ALWAYS are accepted. The share mode, flags and template are
// ignored, and a new file gets mode 0644 before the umask.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
  if (!fileName || security) return INVALID_HANDLE_VALUE;
  const bool reading = (desiredAccess & GENERIC_READ) != 0;
  const bool writing = (desiredAccess & GENERIC_WRITE) != 0;
  int flags = writing ? (reading ? O_RDWR : O_WRONLY) : O_RDONLY;
  switch (creationDisposition) {
    case OPEN_EXISTING: break;
    case CREATE_ALWAYS:
      if (!writing) return INVALID_HANDLE_VALUE;  // an emptied file needs write access
      flags |= O_CREAT | O_TRUNC;
      break;
    default: return INVALID_HANDLE_VALUE;
  }
  const int fd = platform::OpenFile(fileName, flags, 0644);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  OpenDescriptors().insert(fd);
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd) + 1);
}

// Loops until the count is reached, read returns 0 at the end of the file, or an error occurs,
// retrying on EINTR. Reaching the end is no error: it returns TRUE with a smaller *bytesRead. On
// an error the partial count is still reported.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped) {
  if (bytesRead) *bytesRead = 0;
  const int fd = DescriptorOf(file);
  if (fd < 0 || overlapped || (!buffer && bytesToRead > 0)) return FALSE;
  DWORD done = 0;
  while (done < bytesToRead) {
    const ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, bytesToRead - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (bytesRead) *bytesRead = done;
      return FALSE;
    }
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  if (bytesRead) *bytesRead = done;
  return TRUE;
}

// Works like ReadFile's loop but has no end-of-file case. A short write continues from where it
// stopped.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped) {
  if (bytesWritten) *bytesWritten = 0;
  const int fd = DescriptorOf(file);
  if (fd < 0 || overlapped || (!buffer && bytesToWrite > 0)) return FALSE;
  DWORD done = 0;
  while (done < bytesToWrite) {
    const ssize_t n = ::write(fd, static_cast<const char*>(buffer) + done, bytesToWrite - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (bytesWritten) *bytesWritten = done;
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (bytesWritten) *bytesWritten = done;
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod) {
  const int fd = DescriptorOf(file);
  if (fd < 0) return INVALID_SET_FILE_POINTER;
  // Without distanceHigh the 32-bit distance is sign-extended. With it, the two halves form one
  // signed 64-bit offset: high 0xFFFFFFFF and low 0xFFFFFFFE give -2.
  int64_t offset = distance;
  if (distanceHigh)
    offset = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                  static_cast<uint32_t>(distance));
  int whence;
  switch (moveMethod) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: return INVALID_SET_FILE_POINTER;
  }
  const off_t position = ::lseek(fd, static_cast<off_t>(offset), whence);
  if (position < 0) return INVALID_SET_FILE_POINTER;
  // The new position is split the same way, with the high half written back through distanceHigh
  // and the low half returned.
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(position) >> 32);
  return static_cast<DWORD>(static_cast<uint64_t>(position) & 0xFFFFFFFFu);
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  const int fd = DescriptorOf(file);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) return INVALID_FILE_SIZE;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

int platform::FileDescriptorOf(HANDLE file) { return DescriptorOf(file); }

// Synchronisation objects are tried first, and only otherwise is the handle taken as a file. The
// descriptor leaves the set before close, so the handle stops resolving even if close fails.
BOOL CloseHandle(HANDLE object) {
  if (platform::CloseSyncObject(object)) return TRUE;
  const int fd = DescriptorOf(object);
  if (fd < 0) return FALSE;
  OpenDescriptors().erase(fd);
  return ::close(fd) == 0 ? TRUE : FALSE;
}

// Builds an absolute path without touching the file system. A relative name starts from the
// current directory's components, empty and "." parts are dropped, and ".." removes one part but
// never goes above the root. Both separators are read and '/' is written. Example: with cwd
// "/home/u", "a\..\b.txt" gives "/home/u/b.txt".
DWORD GetFullPathNameA(LPCSTR fileName, DWORD bufferLength, LPSTR buffer, LPSTR* filePart) {
  if (!fileName || !*fileName) return 0;
  auto isSeparator = [](char c) { return c == '\\' || c == '/'; };

  std::vector<std::string> parts;
  if (!isSeparator(fileName[0])) {
    std::string cwd(PATH_MAX, '\0');
    if (!::getcwd(cwd.data(), cwd.size())) return 0;
    cwd.resize(std::strlen(cwd.c_str()));
    size_t pos = 0;
    while (pos < cwd.size()) {
      size_t end = cwd.find('/', pos);
      if (end == std::string::npos) end = cwd.size();
      if (end > pos) parts.emplace_back(cwd, pos, end - pos);
      pos = end + 1;
    }
  }
  const char* p = fileName;
  while (*p) {
    const char* start = p;
    while (*p && !isSeparator(*p)) ++p;
    const std::string part(start, p);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    while (*p && isSeparator(*p)) ++p;
  }
  const bool endsInSeparator = isSeparator(fileName[std::strlen(fileName) - 1]);

  std::string full;
  for (const std::string& part : parts) full += "/" + part;
  // The root alone, or a name ending in a separator, keeps a trailing '/'.
  if (full.empty() || endsInSeparator) full += '/';

  // A null or too small buffer gets the size needed, terminator included. On success the length is
  // returned without the terminator.
  if (full.size() + 1 > bufferLength || !buffer) return static_cast<DWORD>(full.size() + 1);
  std::memcpy(buffer, full.c_str(), full.size() + 1);
  if (filePart) {
    // filePart points at the last component inside buffer, or is null when the path ends in '/'.
    const size_t slash = full.rfind('/');
    *filePart = slash + 1 < full.size() ? buffer + slash + 1 : nullptr;
  }
  return static_cast<DWORD>(full.size());
}

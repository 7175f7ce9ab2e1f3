// Path mapping from the program's backslash, any-case names to the file system's, and regular-file opens.
#include "platform/win32/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace platform {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The smallest name in byte order in directory dir that equals name apart
// from ASCII case; empty when there is none.
std::string FindIgnoringCase(const std::string& dir, std::string_view name) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return {};
  std::string best;
  while (const dirent* entry = ::readdir(d)) {
    std::string_view candidate(entry->d_name);
    if (candidate == "." || candidate == "..") continue;
    if (!EqualsIgnoringAsciiCase(candidate, name)) continue;
    if (best.empty() || candidate < best) best.assign(candidate);
  }
  ::closedir(d);
  return best;
}

}  // namespace

std::string MapPath(const char* path, bool /*forCreate*/) {
  if (!path) return {};
  std::string written(path);
  for (char& c : written)
    if (c == '\\') c = '/';
  if (written.empty() || Exists(written)) return written;

  // Walk the components; the first one that cannot be resolved ends the
  // search and the rest is kept as written. Opens and creations resolve
  // alike: the last component is looked up like the others, so a file
  // created under a differently cased name reuses the existing file.
  std::string result;
  bool resolving = true;
  size_t pos = 0;
  for (bool first = true;; first = false) {
    size_t end = written.find('/', pos);
    if (end == std::string::npos) end = written.size();
    const std::string_view component(written.data() + pos, end - pos);
    if (!first) result += '/';
    if (resolving && !component.empty() && component != "." && component != "..") {
      std::string exact = result;
      exact.append(component);
      if (Exists(exact)) {
        result = std::move(exact);
      } else {
        const std::string found = FindIgnoringCase(first ? std::string(".") : result, component);
        if (found.empty()) {
          resolving = false;
          result.append(component);
        } else {
          result += found;
        }
      }
    } else {
      result.append(component);
    }
    if (end == written.size()) break;
    pos = end + 1;
  }
  return result;
}

int OpenFile(const char* path, int flags, int mode) {
  if (!path || !*path) {
    errno = ENOENT;
    return -1;
  }
  const std::string mapped = MapPath(path, (flags & O_CREAT) != 0);
  // Non-blocking for the open only, so a FIFO cannot stall the program
  // before it is rejected.
  int fd = ::open(mapped.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
  if (fd < 0) return -1;
  struct stat st = {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : ENOENT;
    ::close(fd);
    errno = error;
    return -1;
  }
  if ((flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>& out, size_t maxBytes) {
  const int fd = OpenFile(path, O_RDONLY);
  if (fd < 0) return false;
  const bool read = ReadWholeFile(fd, out, maxBytes);
  ::close(fd);
  return read;
}

bool ReadWholeFile(int fd, std::vector<uint8_t>& out, size_t maxBytes) {
  // The bytes go straight into the buffer, sized by the file's length; a file
  // that turns out longer (or has no length, like a pipe) grows it as it reads.
  std::vector<uint8_t> data;
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    if (static_cast<uint64_t>(st.st_size) > maxBytes) return false;
    data.resize(static_cast<size_t>(st.st_size));
  }
  size_t filled = 0;
  for (;;) {
    if (filled == data.size()) {
      // Full: a byte more says whether the buffer must grow. Probing with one
      // byte rather than growing first keeps a file read at its known length
      // from touching twice its size.
      uint8_t extra;
      ssize_t n;
      do n = ::read(fd, &extra, 1);
      while (n < 0 && errno == EINTR);
      if (n < 0) return false;
      if (n == 0) break;
      // One more byte than the limit allows is too many.
      if (data.size() >= maxBytes) return false;
      data.resize(std::min(maxBytes, std::max<size_t>(data.size() * 2, 65536)));
      data[filled++] = extra;
      continue;
    }
    const ssize_t n = ::read(fd, data.data() + filled, data.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  data.resize(filled);
  out = std::move(data);
  return true;
}

}  // namespace platform

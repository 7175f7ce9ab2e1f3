// Atomic saves: links followed, a recognisable temporary name, leftovers of crashed saves removed, in-place fallback.
#include "platform/win32/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/win32/paths.h"

namespace platform {
namespace {

constexpr int kMaxLinks = 40;

struct SplitPath {
  std::string folder;  // with its trailing '/', or empty for the working folder
  std::string name;
};

SplitPath Split(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string(), path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string TempPrefix(const std::string& name) { return "." + name + ".tmp"; }

// Removes the temporary files of earlier saves of `name` whose process has
// ended. Files of live processes (a save running now) are left alone.
void RemoveLeftovers(const SplitPath& where) {
  const std::string folder = where.folder.empty() ? "." : where.folder;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const std::string prefix = TempPrefix(where.name);
  const pid_t self = ::getpid();
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string file = entry->d_name;
    if (file.compare(0, prefix.size(), prefix) != 0) continue;
    const char* digits = file.c_str() + prefix.size();
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || errno != 0 || pid <= 0 || pid == self) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    struct stat st;
    if (::fstatat(::dirfd(dir), file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      stale.push_back(file);
  }
  for (const std::string& file : stale) ::unlinkat(::dirfd(dir), file.c_str(), 0);
  ::closedir(dir);
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Rewrites an existing file in place: its start overwritten, then cut to size.
bool RewriteInPlace(const std::string& path, const std::string& bytes) {
  const int fd = OpenFile(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  return ok;
}

}  // namespace

std::string FollowLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<size_t>(n) >= target.size()) return std::string();
    const std::string link(target.data(), static_cast<size_t>(n));
    current = !link.empty() && link[0] == '/' ? link : Split(current).folder + link;
  }
  return std::string();
}

bool SaveFileAtomically(const std::string& path, const std::string& bytes, const mode_t* keepMode) {
  const std::string target = FollowLinks(path);
  if (target.empty()) return false;
  const SplitPath where = Split(target);
  if (where.name.empty()) return false;
  RemoveLeftovers(where);
  // A file that is replaced keeps its permissions unless told otherwise.
  mode_t existingMode = 0;
  struct stat existing;
  if (!keepMode && ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    existingMode = existing.st_mode & 07777;
    keepMode = &existingMode;
  }

  static unsigned serial = 0;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = where.folder + TempPrefix(where.name) + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    fd = OpenFile(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, keepMode ? 0600 : 0666);
    if (fd >= 0 || errno == EEXIST) continue;
    // A folder that takes no new file: the file itself may still be writable.
    if ((errno == EACCES || errno == EPERM) && ::access(target.c_str(), W_OK) == 0)
      return RewriteInPlace(target, bytes);
    return false;
  }
  if (fd < 0) return false;
  bool ok = !keepMode || ::fchmod(fd, *keepMode) == 0;
  ok = ok && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    const int cause = errno;
    ::unlink(temp.c_str());
    errno = cause;
    return false;
  }
  // Make the rename itself durable.
  const int dir = ::open(where.folder.empty() ? "." : where.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace platform

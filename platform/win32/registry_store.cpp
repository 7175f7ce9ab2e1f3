// Reading, changing and atomically rewriting the registry's file.
#include "platform/win32/internal/registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace platform {

namespace {

constexpr const char* kHeader = "Korvash registry 1";
// A store is a few settings; anything this large is not ours.
constexpr size_t kMaxFileBytes = 64u << 20;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Fields are separated by tabs; '%', tab, CR and LF inside a name become %XX.
std::string Escape(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '%' || c == '\t' || c == '\r' || c == '\n') {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const int hi = HexDigit(text[i + 1]);
    const int lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

std::string ToHex(const std::vector<uint8_t>& data) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(data.size() * 2);
  for (const uint8_t b : data) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

bool FromHex(std::string_view text, std::vector<uint8_t>& out) {
  if (text.size() % 2 != 0) return false;
  out.clear();
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = HexDigit(text[i]);
    const int lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return true;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

bool ParseNumber(std::string_view text, uint32_t& out) {
  if (text.empty() || text.size() > 10) return false;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > 0xFFFFFFFFu) return false;
  out = static_cast<uint32_t>(value);
  return true;
}

// True when `path` is `ancestor` or lies below it.
bool IsAtOrBelow(const std::string& path, const std::string& ancestor) {
  if (ancestor.empty()) return true;
  if (path.size() < ancestor.size()) return false;
  if (!RegistryNamesEqual(path.substr(0, ancestor.size()), ancestor)) return false;
  return path.size() == ancestor.size() || path[ancestor.size()] == '\\';
}

bool ReadFile(const std::string& path, std::string& text, bool& missing) {
  missing = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    missing = errno == ENOENT || errno == ENOTDIR;
    return false;
  }
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || text.size() + static_cast<size_t>(n) > kMaxFileBytes) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

// Creates each missing folder of the path, readable by the user alone.
bool MakeFolders(const std::string& folder) {
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st;
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool RegistryNamesEqual(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string RegistryStore::FilePath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
      const passwd* entry = ::getpwuid(::getuid());
      home = entry ? entry->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') return std::string();
    base = std::string(home) + "/.config";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/korvash/registry";
}

bool RegistryStore::Load() {
  keys_.clear();
  unknownLines_.clear();
  const std::string path = FilePath();
  if (path.empty()) return true;  // no home folder: nothing was ever stored
  std::string text;
  bool missing = false;
  if (!ReadFile(path, text, missing)) return missing;

  size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      first = false;
      if (line == kHeader) continue;
    }
    if (line.empty()) continue;
    const std::vector<std::string_view> f = SplitTabs(line);
    std::string root, keyPath, name;
    bool understood = false;
    if (f.size() == 3 && f[0] == "key") {
      understood = Unescape(f[1], root) && Unescape(f[2], keyPath) && !root.empty();
      if (understood) Key(root, keyPath);
    } else if (f.size() == 6 && f[0] == "value") {
      uint32_t type = 0;
      std::vector<uint8_t> data;
      understood = Unescape(f[1], root) && Unescape(f[2], keyPath) && Unescape(f[3], name) && !root.empty() &&
                   ParseNumber(f[4], type) && FromHex(f[5], data);
      if (understood) SetValue(root, keyPath, name, type, std::move(data));
    }
    if (!understood) unknownLines_.emplace_back(line);
  }
  return true;
}

bool RegistryStore::Save() const {
  const std::string path = FilePath();
  if (path.empty()) return false;
  const std::string folder = path.substr(0, path.rfind('/'));
  if (!MakeFolders(folder)) return false;

  std::string text = std::string(kHeader) + "\n";
  for (const RegistryKeyRecord& key : keys_) {
    text += "key\t" + Escape(key.root) + "\t" + Escape(key.path) + "\n";
    for (const RegistryValue& value : key.values) {
      text += "value\t" + Escape(key.root) + "\t" + Escape(key.path) + "\t" + Escape(value.name) + "\t" +
              std::to_string(value.type) + "\t" + ToHex(value.data) + "\n";
    }
  }
  for (const std::string& line : unknownLines_) text += line + "\n";

  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

RegistryUpdateLock::RegistryUpdateLock() {
  const std::string path = RegistryStore::FilePath();
  if (path.empty()) return;
  const std::string folder = path.substr(0, path.rfind('/'));
  if (!MakeFolders(folder)) return;  // the write that follows fails on its own
  folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) return;
  while (::flock(folder_, LOCK_EX) != 0 && errno == EINTR) {
  }
}

RegistryUpdateLock::~RegistryUpdateLock() {
  if (folder_ >= 0) ::close(folder_);
}

bool RegistryStore::KeyExists(const std::string& root, const std::string& path) const {
  if (path.empty()) return true;
  for (const RegistryKeyRecord& key : keys_)
    if (RegistryNamesEqual(key.root, root) && IsAtOrBelow(key.path, path)) return true;
  return false;
}

RegistryKeyRecord& RegistryStore::Key(const std::string& root, const std::string& path) {
  for (RegistryKeyRecord& key : keys_)
    if (RegistryNamesEqual(key.root, root) && RegistryNamesEqual(key.path, path)) return key;
  keys_.push_back(RegistryKeyRecord{root, path, {}});
  return keys_.back();
}

const RegistryValue* RegistryStore::FindValue(const std::string& root, const std::string& path,
                                              const std::string& name) const {
  for (const RegistryKeyRecord& key : keys_) {
    if (!RegistryNamesEqual(key.root, root) || !RegistryNamesEqual(key.path, path)) continue;
    for (const RegistryValue& value : key.values)
      if (RegistryNamesEqual(value.name, name)) return &value;
  }
  return nullptr;
}

void RegistryStore::SetValue(const std::string& root, const std::string& path, const std::string& name, uint32_t type,
                             std::vector<uint8_t> data) {
  RegistryKeyRecord& key = Key(root, path);
  for (RegistryValue& value : key.values) {
    if (RegistryNamesEqual(value.name, name)) {
      value.type = type;
      value.data = std::move(data);
      return;
    }
  }
  key.values.push_back(RegistryValue{name, type, std::move(data)});
}

}  // namespace platform

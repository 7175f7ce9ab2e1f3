// Settings files in the private-profile format, read anew on every call and saved atomically.
#include "platform/win32/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/atomic_file.h"
#include "platform/win32/paths.h"

namespace {

// Settings files larger than this are not read.
constexpr size_t kMaxFileBytes = 64u << 20;

enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadSettings(const char* fileName, std::string& text, mode_t* mode) {
  text.clear();
  const int fd = platform::OpenFile(fileName, O_RDONLY);
  if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
  struct stat st;
  if (::fstat(fd, &st) == 0 && mode) *mode = st.st_mode & 07777;
  char chunk[16384];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return ReadResult::Failed;
    }
    if (n == 0) break;
    if (text.size() + static_cast<size_t>(n) > kMaxFileBytes) {
      ::close(fd);
      return ReadResult::Failed;
    }
    text.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return ReadResult::Ok;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// One line of the file: its text [begin, textEnd) and its line end
// [textEnd, end), which is "\r\n", "\n", "\r" or nothing on the last line.
struct Line {
  size_t begin, textEnd, end;
};

enum class LineKind { Other, Section, Key };

struct ParsedLine {
  LineKind kind = LineKind::Other;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key value, trimmed
};

std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  size_t pos = 0;
  // A UTF-8 byte order mark is not part of the first line.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
  while (pos < text.size()) {
    const size_t textEnd = text.find_first_of("\r\n", pos);
    if (textEnd == std::string::npos) {
      lines.push_back({pos, text.size(), text.size()});
      break;
    }
    const bool crlf = text[textEnd] == '\r' && textEnd + 1 < text.size() && text[textEnd + 1] == '\n';
    const size_t end = textEnd + (crlf ? 2 : 1);
    lines.push_back({pos, textEnd, end});
    pos = end;
  }
  return lines;
}

ParsedLine Parse(const std::string& text, const Line& line) {
  ParsedLine parsed;
  const std::string_view body = Trim(std::string_view(text).substr(line.begin, line.textEnd - line.begin));
  if (body.empty() || body.front() == ';') return parsed;
  if (body.front() == '[') {
    std::string_view name = body.substr(1);
    const size_t close = name.find(']');
    if (close != std::string_view::npos) name = name.substr(0, close);
    parsed.kind = LineKind::Section;
    parsed.name = Trim(name);
    return parsed;
  }
  const size_t equals = body.find('=');
  if (equals == std::string_view::npos) return parsed;
  parsed.kind = LineKind::Key;
  parsed.name = Trim(body.substr(0, equals));
  parsed.value = Trim(body.substr(equals + 1));
  return parsed;
}

// Where a key lives in the file: the index of its section's header line
// (or -1), of its own line (or -1), and of the section's last non-blank line.
struct Location {
  long section = -1;
  long key = -1;
  long lastNonBlank = -1;
};

Location Find(const std::string& text, const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Location where;
  for (size_t i = 0; i < lines.size(); ++i) {
    const ParsedLine parsed = Parse(text, lines[i]);
    if (where.section < 0) {
      if (parsed.kind == LineKind::Section && SameName(parsed.name, section)) {
        where.section = static_cast<long>(i);
        where.lastNonBlank = static_cast<long>(i);
      }
      continue;
    }
    if (parsed.kind == LineKind::Section) break;  // the first matching section ends here
    if (!Trim(std::string_view(text).substr(lines[i].begin, lines[i].textEnd - lines[i].begin)).empty())
      where.lastNonBlank = static_cast<long>(i);
    if (where.key < 0 && parsed.kind == LineKind::Key && SameName(parsed.name, key)) where.key = static_cast<long>(i);
  }
  return where;
}

// The value of key in section; false when the file, section or key is missing.
bool LookUp(const char* section, const char* key, const char* fileName, std::string& value) {
  if (!section || !key || !fileName || !*fileName) return false;
  std::string text;
  if (ReadSettings(fileName, text, nullptr) != ReadResult::Ok) return false;
  const std::vector<Line> lines = SplitLines(text);
  const Location where = Find(text, lines, section, key);
  if (where.key < 0) return false;
  std::string_view v = Parse(text, lines[static_cast<size_t>(where.key)]).value;
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  value.assign(v);
  return true;
}

// The names a null key or section asks for: the key names of the first
// matching section, or every section name; each name once, in file order.
std::vector<std::string> ListNames(const char* section, const char* fileName) {
  std::vector<std::string> names;
  std::string text;
  if (!fileName || !*fileName || ReadSettings(fileName, text, nullptr) != ReadResult::Ok) return names;
  auto addOnce = [&names](std::string_view name) {
    for (const std::string& known : names)
      if (SameName(known, name)) return;
    names.emplace_back(name);
  };
  bool inSection = false, sectionSeen = false;
  for (const Line& line : SplitLines(text)) {
    const ParsedLine parsed = Parse(text, line);
    if (!section) {
      if (parsed.kind == LineKind::Section) addOnce(parsed.name);
      continue;
    }
    if (parsed.kind == LineKind::Section) {
      if (inSection) break;  // only the first matching section is read
      inSection = !sectionSeen && SameName(parsed.name, section);
      sectionSeen = sectionSeen || inSection;
    } else if (inSection && parsed.kind == LineKind::Key) {
      addOnce(parsed.name);
    }
  }
  return names;
}

// Copies names as a list: each followed by a NUL, the list by one more. A
// list that does not fit is cut in its last name, still ending in two NULs,
// and the result is resultSize - 2. Otherwise the result counts every
// character but the final NUL.
DWORD CopyList(const std::vector<std::string>& names, char* result, DWORD resultSize) {
  if (resultSize < 2) {
    result[0] = '\0';
    return 0;
  }
  size_t at = 0;
  for (const std::string& name : names) {
    if (at + name.size() + 2 > resultSize) {
      if (at > resultSize - 2) {
        at = resultSize - 2;
      } else {
        const size_t room = std::min<size_t>(name.size(), resultSize - 2 - at);
        std::memcpy(result + at, name.data(), room);
        at += room;
      }
      result[at] = result[at + 1] = '\0';
      return resultSize - 2;
    }
    std::memcpy(result + at, name.data(), name.size());
    at += name.size();
    result[at++] = '\0';
  }
  result[at] = '\0';
  if (at == 0) result[1] = '\0';
  return static_cast<DWORD>(at);
}

// The number text starts with: an optional sign, then digits up to the first
// non-digit; 0 when it starts with none.
UINT LeadingNumber(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    i = 1;
  }
  UINT number = 0;  // unsigned, so overlong numbers wrap instead of overflowing
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) number = number * 10u + (text[i] - '0');
  return negative ? 0u - number : number;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR result, DWORD resultSize,
                               LPCSTR fileName) {
  if (!result || resultSize == 0) return 0;
  if (!section || !key) return CopyList(ListNames(section, fileName), result, resultSize);
  std::string value;
  if (!LookUp(section, key, fileName, value)) {
    std::string_view fallback = defaultValue ? defaultValue : "";
    while (!fallback.empty() && IsBlank(fallback.back())) fallback.remove_suffix(1);
    value.assign(fallback);
  }
  const size_t length = std::min<size_t>(value.size(), resultSize - 1);
  std::memcpy(result, value.data(), length);
  result[length] = '\0';
  return static_cast<DWORD>(length);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  if (!section || !key) {
    // The list GetPrivateProfileStringA gives for a null section or key: an
    // empty one means the default, any other the number its first name
    // starts with. Without a file name there is nothing to list.
    if (!fileName) return 0;
    const std::vector<std::string> names = ListNames(section, fileName);
    return names.empty() ? static_cast<UINT>(defaultValue) : LeadingNumber(names.front());
  }
  std::string value;
  if (!LookUp(section, key, fileName, value) || value.empty()) return static_cast<UINT>(defaultValue);
  return LeadingNumber(value);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  if (!section || !fileName || !*fileName) return FALSE;
  std::string text;
  mode_t mode = 0644;
  const ReadResult read = ReadSettings(fileName, text, &mode);
  if (read == ReadResult::Failed) return FALSE;
  const bool deleting = !key || !value;
  if (deleting && read == ReadResult::Missing) return TRUE;  // nothing to delete
  const std::string target = platform::MapPath(fileName, true);
  // A file the user made read-only stays as it is.
  if (read == ReadResult::Ok && ::access(target.c_str(), W_OK) != 0) return FALSE;

  const std::vector<Line> lines = SplitLines(text);
  const Location where = Find(text, lines, section, key ? key : "");
  if (!key) {
    // The whole section goes: its header and every line up to the next section.
    if (where.section < 0) return TRUE;
    size_t end = text.size();
    for (size_t i = static_cast<size_t>(where.section) + 1; i < lines.size(); ++i)
      if (Parse(text, lines[i]).kind == LineKind::Section) {
        end = lines[i].begin;
        break;
      }
    text.erase(lines[static_cast<size_t>(where.section)].begin, end - lines[static_cast<size_t>(where.section)].begin);
    return platform::SaveFileAtomically(target, text, &mode) ? TRUE : FALSE;
  }
  if (!value) {
    if (where.key < 0) return TRUE;
    const Line& line = lines[static_cast<size_t>(where.key)];
    text.erase(line.begin, line.end - line.begin);
    return platform::SaveFileAtomically(target, text, &mode) ? TRUE : FALSE;
  }
  const std::string entry = std::string(key) + "=" + value;
  // Lines the file has no line end for take CR LF, or a CR alone where
  // every line of the file ends so.
  const char* const newLineEnd =
      text.find('\r') != std::string::npos && text.find('\n') == std::string::npos ? "\r" : "\r\n";
  if (where.key >= 0) {
    const Line& line = lines[static_cast<size_t>(where.key)];
    text.replace(line.begin, line.textEnd - line.begin, entry);
  } else if (where.section >= 0) {
    const Line& after = lines[static_cast<size_t>(where.lastNonBlank)];
    std::string ending = text.substr(after.textEnd, after.end - after.textEnd);
    if (ending.empty()) {
      // The section's last line ends the file without a line end.
      text.insert(after.end, newLineEnd + entry + newLineEnd);
    } else {
      text.insert(after.end, entry + ending);
    }
  } else {
    if (!text.empty() && text.back() != '\n' && text.back() != '\r' && text != "\xEF\xBB\xBF") text += newLineEnd;
    text.append("[").append(section).append("]").append(newLineEnd).append(entry).append(newLineEnd);
  }
  return platform::SaveFileAtomically(target, text, read == ReadResult::Ok ? &mode : nullptr) ? TRUE : FALSE;
}

// TopScores: reading and writing "score.top", one "score name" pair per line.
#include "game/screens/top_scores.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "assets/resource_path.h"
#include "platform/win32/atomic_file.h"
#include "platform/win32/diagnostics.h"
#include "platform/win32/paths.h"

namespace {

constexpr int kSavedEntries = 15;

// White space inside a line; CR and LF end the line.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// Splits text into lines at CR, LF or CR LF, counting them from 1.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  bool Next(std::string_view& line) {
    if (pos_ == text_.size()) return false;
    const size_t start = pos_;
    while (pos_ < text_.size() && !IsLineEnd(text_[pos_])) ++pos_;
    line = text_.substr(start, pos_ - start);
    if (pos_ < text_.size() && text_[pos_++] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    ++number_;
    return true;
  }

  // The number of the line last read.
  int Number() const { return number_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  int number_ = 0;
};

// A decimal number (optionally signed, within 32 bits) at the start of text;
// its length, or 0 when there is none.
size_t ReadScore(std::string_view text, int32_t& score) {
  size_t p = 0;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  const size_t digits = p;
  int64_t value = 0;
  for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
    value = value * 10 + (text[p] - '0');
    if (value > int64_t{INT32_MAX} + 1) return 0;  // out of range
  }
  if (p == digits) return 0;
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return 0;
  score = static_cast<int32_t>(value);
  return p;
}

size_t SkipBlanks(std::string_view text, size_t p) {
  while (p < text.size() && IsBlank(text[p])) ++p;
  return p;
}

enum class LineKind { Blank, Record, Damaged };

// One line of "score.top" as Save writes it: a score, white space, a name
// (any run of characters up to white space), nothing else but white space.
// A line with a score alone, a name alone or more words is damaged.
LineKind ReadRecord(std::string_view line, int32_t& score, std::string& name) {
  size_t p = SkipBlanks(line, 0);
  if (p == line.size()) return LineKind::Blank;
  const size_t digits = ReadScore(line.substr(p), score);
  if (digits == 0) return LineKind::Damaged;
  p = SkipBlanks(line, p + digits);
  const size_t start = p;
  while (p < line.size() && !IsBlank(line[p])) ++p;
  // No name, or a name with spaces.
  if (p == start || SkipBlanks(line, p) != line.size()) return LineKind::Damaged;
  name.assign(line.substr(start, p - start));
  return LineKind::Record;
}

// The whole file; false when it is there but cannot be read (missing is
// true with `missing` set).
bool ReadScoreFile(const std::string& path, std::string& text, bool& missing) {
  missing = false;
  const int fd = platform::OpenFile(path.c_str(), O_RDONLY);
  if (fd < 0) {
    missing = errno == ENOENT;
    return missing;
  }
  char chunk[16384];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      text.clear();
      return false;
    }
    if (n == 0) break;
    text.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

}  // namespace

void TopScores::Load() {
  const std::string path = ResolveResourcePath("score.top");
  std::string text;
  bool missing = false;
  if (!ReadScoreFile(path, text, missing)) {
    // Saving over a file we could not read would lose it.
    fileUnreadable = true;
    return;
  }
  // An editor may save the file with a UTF-8 byte-order mark, as the
  // settings reader allows too; it is not part of the first line.
  std::string_view body(text);
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  // Each line stands alone: a damaged one costs that line only (the next
  // Save leaves it out) and never takes a word from another.
  LineReader lines(body);
  std::string_view line;
  int32_t score = 0;
  std::string name;
  while (lines.Next(line)) {
    switch (ReadRecord(line, score, name)) {
      case LineKind::Record: entries.insert({score, name}); break;
      case LineKind::Damaged:
        platform::DiagWarning("game", "score.top: line %d is not a \"score name\" line; skipped", lines.Number());
        break;
      case LineKind::Blank: break;
    }
  }
}

void TopScores::Save() {
  const std::string path = ResolveResourcePath("score.top");
  if (fileUnreadable) {
    platform::DiagWarning("game", "score.top exists but cannot be read; not overwritten");
    return;
  }
  std::string text;
  int written = 0;
  for (const auto& [score, name] : entries) {
    if (written++ == kSavedEntries) break;
    // An entry whose player has not finished typing keeps the default name.
    text += std::to_string(score) + " " + (name.empty() ? std::string("someone") : name) + "\r\n";
  }
  const std::string target = platform::MapPath(path.c_str(), true);
  if (!platform::SaveFileAtomically(target, text, nullptr))
    platform::DiagError("game", "score.top: cannot be saved (%s); the previous table is kept", std::strerror(errno));
}

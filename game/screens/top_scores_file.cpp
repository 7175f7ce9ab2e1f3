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

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// Reads "score.top" records from text: a decimal number (optionally signed,
// within 32 bits), white space (line ends too), then a name running to the
// next white space, and nothing else before the line ends. A record that
// does not read so is damaged: the reader skips the rest of the line it
// stands on and goes on at the next one.
class PairReader {
 public:
  enum class Result { Pair, Damaged, End };

  explicit PairReader(std::string_view text) : text_(text) {}

  Result Next(int32_t& score, std::string& name) {
    SkipSpace();
    if (pos_ == text_.size()) return Result::End;
    recordLine_ = line_;
    if (!ReadScore(score)) return SkipDamagedLine();
    SkipSpace();
    const size_t start = pos_;
    while (pos_ < text_.size() && !IsSpace(text_[pos_])) ++pos_;
    if (pos_ == start) return Result::Damaged;  // a score at the end of the file
    name.assign(text_.substr(start, pos_ - start));
    while (pos_ < text_.size() && IsSpace(text_[pos_]) && !IsLineEnd(text_[pos_])) ++pos_;
    // More on the name's line (a name with spaces): the whole record is damaged.
    if (pos_ < text_.size() && !IsLineEnd(text_[pos_])) return SkipDamagedLine();
    return Result::Pair;
  }

  // The line (from 1) on which the record last read begins.
  int RecordLine() const { return recordLine_; }

 private:
  bool ReadScore(int32_t& score) {
    size_t p = pos_;
    bool negative = false;
    if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) negative = text_[p++] == '-';
    const size_t digits = p;
    int64_t value = 0;
    for (; p < text_.size() && text_[p] >= '0' && text_[p] <= '9'; ++p) {
      value = value * 10 + (text_[p] - '0');
      if (value > int64_t{INT32_MAX} + 1) return false;  // out of range
    }
    if (p == digits) return false;
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return false;
    pos_ = p;
    score = static_cast<int32_t>(value);
    return true;
  }

  Result SkipDamagedLine() {
    while (pos_ < text_.size() && !IsLineEnd(text_[pos_])) ++pos_;
    return Result::Damaged;
  }

  void SkipSpace() {
    for (; pos_ < text_.size() && IsSpace(text_[pos_]); ++pos_)
      if (text_[pos_] == '\n') ++line_;
  }

  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
  int recordLine_ = 1;
};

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
  PairReader reader(text);
  int32_t score = 0;
  std::string name;
  for (PairReader::Result read; (read = reader.Next(score, name)) != PairReader::Result::End;) {
    if (read == PairReader::Result::Pair) {
      entries.insert({score, name});
    } else {
      // One bad line costs that line only; the next Save leaves it out.
      platform::DiagWarning("game", "score.top: line %d is not a \"score name\" line; skipped", reader.RecordLine());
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

// Diagnostic lines on standard error and the PLATFORM_DEBUG switch.
#include "platform/win32/diagnostics.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// Moves two indices inward past whitespace and returns what lies between them, so "  gdi " becomes
// "gdi" and an empty or all-blank text becomes an empty string.
std::string Trimmed(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

// Lowers one byte at a time; the cast to unsigned char keeps bytes above 127 inside the range
// tolower accepts.
std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Compares exactly and is case-sensitive against kDiagnosticChannels, so callers pass a name that
// is already lowered.
bool IsChannel(const std::string& name) {
  return std::any_of(std::begin(kDiagnosticChannels), std::end(kDiagnosticChannels),
                     [&](const char* channel) { return name == channel; });
}

const char* LevelName(DiagnosticLevel level) {
  switch (level) {
    case DiagnosticLevel::Error: return "error";
    case DiagnosticLevel::Warning: return "warning";
    case DiagnosticLevel::Info: break;
  }
  return "info";
}

// vsnprintf consumes a va_list, so the length is measured on a copy first. The real call then
// writes into a buffer one byte longer for the terminator, and resize drops that byte. A negative
// length from a bad format, or a zero one, gives an empty string.
__attribute__((format(printf, 1, 0))) std::string Formatted(const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return std::string();
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(length));
  return text;
}

__attribute__((format(printf, 3, 0))) void Write(const char* channel, DiagnosticLevel level, const char* format,
                                                 va_list args) {
  // The filter is checked before formatting, so a hidden info line costs no formatting work.
  if (!ProcessDiagnosticFilter().Shows(channel, level)) return;
  const std::string line = FormatDiagnostic(channel, level, Formatted(format, args).c_str());
  // One write, so lines from two threads do not interleave.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

// Splits the value at commas. The loop runs while start <= size, so the empty piece after a final
// comma, or an empty value, is visited once and dropped as an empty name. Example: " GDI ,Foo"
// lowers "GDI" to the channel "gdi" and keeps "Foo" as an unknown name in its written case.
DiagnosticFilter::DiagnosticFilter(const char* value) {
  if (!value) return;
  const std::string text = value;
  for (size_t start = 0; start <= text.size();) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string written = Trimmed(text.substr(start, comma - start));
    const std::string name = LowerCase(written);
    if (name == "all")
      all_ = true;
    else if (IsChannel(name))
      channels_.push_back(name);
    else if (!name.empty())
      unknown_.push_back(written);
    start = comma + 1;
  }
}

bool DiagnosticFilter::Shows(const char* channel, DiagnosticLevel level) const {
  // Errors and warnings pass whatever the list holds. A null channel is compared as "", which
  // matches no listed channel.
  if (level != DiagnosticLevel::Info || all_) return true;
  const std::string name = channel ? channel : "";
  return std::find(channels_.begin(), channels_.end(), name) != channels_.end();
}

// Trailing CR and LF are removed first, so a text ending in a newline gives no empty last line.
// Each remaining line gets the prefix, its own '\n', and loses a '\r' that stood before its '\n'.
// Example: "a\r\nb\n" gives two lines ending in "a" and "b". An empty text still gives one line
// holding just the prefix, because the do-while runs once with start 0 <= size 0.
std::string FormatDiagnostic(const char* channel, DiagnosticLevel level, const char* text) {
  const std::string prefix = std::string("korvash: ") + (channel ? channel : "") + ": " + LevelName(level) + ": ";
  std::string body = text ? text : "";
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
  std::string out;
  size_t start = 0;
  do {
    size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    out += prefix;
    const size_t stop = (end > start && body[end - 1] == '\r') ? end - 1 : end;
    out.append(body, start, stop - start);
    out += '\n';
    start = end + 1;
  } while (start <= body.size());
  return out;
}

const DiagnosticFilter& ProcessDiagnosticFilter() {
  // The lambda runs once, inside the static initialisation, so unknown names are warned about a
  // single time. The warning is written directly, not through Write, because Write would ask for
  // this filter while it is still being built.
  static const DiagnosticFilter filter = [] {
    DiagnosticFilter read(std::getenv("PLATFORM_DEBUG"));
    for (const std::string& name : read.UnknownNames()) {
      std::string known;
      for (const char* channel : kDiagnosticChannels) known += std::string(channel) + ", ";
      const std::string text =
          "PLATFORM_DEBUG: no channel is called \"" + name + "\"; ignored (channels: " + known + "or all)";
      const std::string line = FormatDiagnostic("win32", DiagnosticLevel::Warning, text.c_str());
      std::fwrite(line.data(), 1, line.size(), stderr);
    }
    return read;
  }();
  return filter;
}

// Each entry point opens its own va_list and hands it to Write, which filters, formats and writes.
void Diagnose(const char* channel, DiagnosticLevel level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Write(channel, level, format, args);
  va_end(args);
}

void DiagError(const char* channel, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Write(channel, DiagnosticLevel::Error, format, args);
  va_end(args);
}

void DiagWarning(const char* channel, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Write(channel, DiagnosticLevel::Warning, format, args);
  va_end(args);
}

void DiagInfo(const char* channel, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Write(channel, DiagnosticLevel::Info, format, args);
  va_end(args);
}

}  // namespace platform

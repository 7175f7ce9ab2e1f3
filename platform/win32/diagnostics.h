// Diagnostics: one line on standard error per problem met, by channel and level, switched by PLATFORM_DEBUG.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class DiagnosticLevel { Error, Warning, Info };

// The channels: the layer's API families, then the code above the layer.
// Every diagnostic names one of them.
inline constexpr const char* kDiagnosticChannels[] = {"win32", "d3d8",      "d3dx",   "xfile",    "dsound",
                                                      "gdi",   "framework", "assets", "services", "game"};

// Which lines are written. Errors and warnings always are; info lines only
// for the channels that PLATFORM_DEBUG names: a list of channel names
// separated by commas, or "all" for every channel. Case and blanks around
// a name do not matter.
class DiagnosticFilter {
 public:
  // value: the variable's value, null when it is unset.
  explicit DiagnosticFilter(const char* value);

  bool Shows(const char* channel, DiagnosticLevel level) const;
  // The names in the value that are no channel, as written there.
  const std::vector<std::string>& UnknownNames() const { return unknown_; }

 private:
  bool all_ = false;
  std::vector<std::string> channels_;  // in lower case
  std::vector<std::string> unknown_;
};

// The text as written: "korvash: <channel>: <level>: <text>" and a line
// end. A text of several lines gives one such line per line; line ends at
// its end are not repeated.
std::string FormatDiagnostic(const char* channel, DiagnosticLevel level, const char* text);

// The filter of the process, read from PLATFORM_DEBUG on first use; names
// in it that are no channel are reported then, once, as a warning.
const DiagnosticFilter& ProcessDiagnosticFilter();

// printf-style: formats the text and writes it, as FormatDiagnostic shows,
// to standard error in one write, when the process's filter shows it.
void Diagnose(const char* channel, DiagnosticLevel level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void DiagError(const char* channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
void DiagWarning(const char* channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
void DiagInfo(const char* channel, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace platform

// The lines of a text, such as standard error captured by a test or a file the game reads line by line.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// The lines without their line ends, which are CR, LF or CR LF; a last line without one counts too.
inline std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
  }
  return lines;
}

}  // namespace test_support

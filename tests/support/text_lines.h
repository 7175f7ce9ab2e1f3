// The lines of a text, such as standard error captured by a test.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// The lines without their line ends; a last line without one counts too.
inline std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

}  // namespace test_support

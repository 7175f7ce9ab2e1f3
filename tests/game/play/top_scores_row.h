// The row a new score takes in the top-scores table a "score.top" file holds.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "tests/support/text_lines.h"

namespace game_play {

// The 0-based row a new score takes in the table: after every entry of as much or more. The file is read as the
// game reads it, one record a line: a score (within 32 bits), white space and a name, nothing else; any other line
// is left out and never takes a word from the next.
inline int RowOf(int score, const std::string& table) {
  int row = 0;
  for (const std::string& line : test_support::LinesOf(table)) {
    std::istringstream in(line);
    int32_t entry = 0;
    std::string name, more;
    if (in >> entry >> name && !(in >> more) && entry >= score) ++row;
  }
  return row;
}

}  // namespace game_play

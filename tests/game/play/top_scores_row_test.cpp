// The row the whole-game test expects a new score in, from the scores file as the game reads it.
#include "tests/game/play/top_scores_row.h"

#include <gtest/gtest.h>

namespace game_play {
namespace {

TEST(TopScoresRowTest, EachLineIsARecordOrLeftOut) {
  struct Case {
    const char* what;
    const char* table;
    int score;
    int row;
  };
  // Traced: for 500 against 900, 500 and 100, the first two are as much or more, giving row 2;
  // 99999999999 overflows int32_t, so its line is left out and only 900 counts; +900 and -5 both
  // reach -10, giving row 2.
  const Case cases[] = {
      {"empty", "", 500, 0},
      {"after equal and higher scores", "900 A\r\n500 B\r\n100 C\r\n", 500, 2},
      {"above all", "900 A\r\n500 B\r\n", 901, 0},
      {"below all", "900 A\r\n500 B\r\n", -3, 2},
      {"LF line ends", "900 A\n500 B\n", 600, 1},
      {"CR line ends", "900 A\r800 B\r", 850, 1},
      {"mixed line ends, last line without one", "900 A\r800 B\n700 C\r\n600 D", 650, 3},
      {"blank lines and blanks around a record", "\r\n  900\tA  \r\n\r\n \r\n800 B\r\n", 850, 1},
      {"a score alone does not take the next line's score as its name", "500\r\n300 bob\r\n", 400, 0},
      {"a line of three words does not stop the reading", "100 two words\r\n900 x\r\n", 500, 1},
      {"a name alone", "bob\r\n900 x\r\n", 500, 1},
      {"a score out of 32 bits", "99999999999 big\r\n900 x\r\n", 500, 1},
      {"signed scores", "+900 A\r\n-5 B\r\n", -10, 2},
  };
  // Each case's description is the failure message, naming which rule broke.
  for (const Case& c : cases) EXPECT_EQ(RowOf(c.score, c.table), c.row) << c.what;
}

}  // namespace
}  // namespace game_play

// The number reader's template part: the longest reading of 1 to 3 digits whose every digit fits.
#pragma once

#include <algorithm>
#include <cmath>

namespace game_play {

template <typename Left>
int ReadNumber(const Image& screen, const std::vector<Picture>& digits, float digitWidth, float digitHeight, float y,
               Left left) {
  // A reading is taken only when every one of its digits fits; of those, the
  // one with the most digits, for a shorter reading may be a part of a longer
  // number: the middle digit of "100" is where a lone "0" is drawn.
  constexpr double kFits = 50.0;
  int best = -1;
  for (int n = 1; n <= 3; ++n) {
    double worst = 0.0;
    int value = 0;
    for (int i = 0; i < n; ++i) {
      const float x = left(n) + static_cast<float>(i) * digitWidth;
      double cellBest = 1e9;
      int cellDigit = 0;
      for (int d = 0; d < 10; ++d) {
        // The quad may start between pixels: the best of the neighbouring placements.
        double e = 1e9;
        for (int dx = -1; dx <= 1; ++dx)
          for (int dy = -1; dy <= 1; ++dy)
            e = std::min(e, Difference(screen, static_cast<int>(std::floor(x)) + dx,
                                       static_cast<int>(std::floor(y)) + dy, static_cast<int>(std::lround(digitWidth)),
                                       static_cast<int>(std::lround(digitHeight)), digits[d]));
        if (e < cellBest) {
          cellBest = e;
          cellDigit = d;
        }
      }
      worst = std::max(worst, cellBest);
      value = value * 10 + cellDigit;
    }
    // A leading zero never starts a number of two or three digits.
    if (n > 1 && value < (n == 2 ? 10 : 100)) continue;
    if (worst < kFits) best = value;
  }
  return best;
}

}  // namespace game_play

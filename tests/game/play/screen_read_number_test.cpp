// The reader of the HUD's numbers, on numbers drawn with stand-in digit pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/game/play/screen.h"

namespace game_play {
namespace {

constexpr int kDigitWidth = 6, kDigitHeight = 8;  // a digit as drawn, in screen pixels
constexpr float kCentre = 100.0f;                 // the numbers are centred on this column
constexpr int kTop = 6;

// Stand-in digit pictures: white texels in a scatter of each digit's own, the rest transparent.
std::vector<Picture> Digits() {
  std::vector<Picture> digits;
  for (int d = 0; d < 10; ++d) {
    std::minstd_rand random(static_cast<unsigned>(d + 1));
    Picture p;
    p.width = kDigitWidth;
    p.height = kDigitHeight;
    p.rgba.assign(kDigitWidth * kDigitHeight * 4, 0);
    for (size_t texel = 0; texel < p.rgba.size(); texel += 4)
      if (random() % 2 == 0) p.rgba[texel] = p.rgba[texel + 1] = p.rgba[texel + 2] = p.rgba[texel + 3] = 255;
    digits.push_back(p);
  }
  return digits;
}

// A dark strip with the number's digits drawn side by side, centred as the HUD centres them.
Image Drawn(const std::string& number, const std::vector<Picture>& digits) {
  Image screen;
  screen.width = 200;
  screen.height = 20;
  screen.rgb.assign(screen.width * screen.height * 3, 30);
  const int n = static_cast<int>(number.size());
  for (int i = 0; i < n; ++i) {
    const Picture& digit = digits[number[i] - '0'];
    const int left = static_cast<int>(kCentre) - n * kDigitWidth / 2 + i * kDigitWidth;
    for (int y = 0; y < kDigitHeight; ++y)
      for (int x = 0; x < kDigitWidth; ++x)
        if (digit.At(x, y)[3] == 255) {
          uint8_t* pixel = &screen.rgb[((kTop + y) * screen.width + left + x) * 3];
          pixel[0] = pixel[1] = pixel[2] = 255;
        }
  }
  return screen;
}

TEST(ReadNumber, ReadsOneToThreeDigitsAndNoPartOfALongerNumber) {
  const std::vector<Picture> digits = Digits();
  struct Case {
    const char* drawn;
    int read;
  };
  // 100 holds a whole "0" where a lone digit is drawn, and 10 a "1" and a "0" half a digit off.
  const Case cases[] = {{"0", 0}, {"7", 7}, {"10", 10}, {"42", 42}, {"99", 99}, {"100", 100}, {"108", 108}, {"", -1}};
  for (const Case& c : cases) {
    const Image screen = Drawn(c.drawn, digits);
    const int read = ReadNumber(screen, digits, kDigitWidth, kDigitHeight, kTop,
                                [](int n) { return kCentre - static_cast<float>(n * kDigitWidth) / 2.0f; });
    EXPECT_EQ(read, c.read) << "drawn: \"" << c.drawn << "\"";
  }
}

}  // namespace
}  // namespace game_play

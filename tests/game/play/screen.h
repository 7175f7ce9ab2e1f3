// What the player sees: the window's pixels from the X server, the game's pictures, and comparisons between them.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace game_play {

// An RGB picture, rows from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// An RGBA picture of the game's data (a TGA or BMP file).
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// While one lives, an X error is ignored instead of ending the program (Xlib's default): the failed call returns
// its failure. A window that goes with its program, while it is read or looked for, is then no error.
class XErrorsIgnored {
 public:
  XErrorsIgnored();
  ~XErrorsIgnored();
  XErrorsIgnored(const XErrorsIgnored&) = delete;
  XErrorsIgnored& operator=(const XErrorsIgnored&) = delete;

 private:
  XErrorHandler previous_;
};

// The window's contents as the X server shows them; empty when it cannot be read (as when it has gone).
Image Capture(Display* display, Window window);
bool SavePng(const Image& image, const std::string& path);
// Empty when the file cannot be read.
Picture LoadPicture(const std::string& path);

// Mean absolute difference per channel (0 to 255) between the screen's
// rectangle (x, y, width, height) and the picture stretched over it, counted
// where the picture is opaque (alpha >= 200); 255 when nothing is counted.
double Difference(const Image& screen, int x, int y, int width, int height, const Picture& picture);

// Mean absolute difference between two screens of the same size.
double Difference(const Image& a, const Image& b);

// Reads a number drawn with the digit pictures digits[0..9] at drawn size
// (digitWidth x digitHeight) whose digits are laid out for n digits by
// left(n) (x of the first digit) at top y: of the readings of 1 to 3 digits
// in which every digit fits well, the longest (so 100 is not read as the 0
// drawn in its middle). -1 when no reading fits well.
template <typename Left>
int ReadNumber(const Image& screen, const std::vector<Picture>& digits, float digitWidth, float digitHeight, float y,
               Left left);

}  // namespace game_play

#include "tests/game/play/screen_read_number.h"

// The pictures: TGA layout, sizes the game draws them at, and alpha (opaque, cut, billboard borders).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/tools/datagen/generated_data.h"
#include "tools/datagen/image.h"
#include "tools/datagen/pictures.h"

namespace datagen::test {
namespace {

// bgra holds 4 bytes per pixel in row-major order, with alpha at byte 3 of each pixel.
struct Tga {
  int w = 0, h = 0;
  std::vector<uint8_t> bgra;  // top row first
  // For example, pixel (2, 1) in a 10-wide picture has its alpha at (1·10 + 2)·4 + 3 = 51.
  uint8_t Alpha(int x, int y) const { return bgra[(static_cast<size_t>(y) * w + x) * 4 + 3]; }
};

// Reads an uncompressed 32-bit TGA as the game's loader does, honouring the origin flag.
bool ReadTga(const Bytes& b, Tga& out, std::string& why) {
  // The comma expression stores the reason and then returns false.
  if (b.size() < 18) return why = "short header", false;
  // Header byte 2 is the image type and byte 16 the bits per pixel.
  if (b[2] != 2) return why = "not an uncompressed true-colour picture", false;
  if (b[16] != 32) return why = "not 32 bits per pixel", false;
  // Width and height are 16-bit little-endian values at offsets 12 and 14.
  out.w = b[12] | (b[13] << 8);
  out.h = b[14] | (b[15] << 8);
  // Pixels start after the 18-byte header plus the ID field, whose length is in byte 0.
  size_t start = 18 + b[0];
  size_t need = start + static_cast<size_t>(out.w) * out.h * 4;
  // The size must match exactly, so any bytes after the pixels also fail.
  if (b.size() != need)
    return why = "pixel data size " + std::to_string(b.size()) + ", expected " + std::to_string(need), false;
  // Bit 5 of the descriptor byte marks the top row as stored first. Otherwise rows are flipped
  // while copying, so bgra is always top row first.
  bool topDown = b[17] & 0x20;
  out.bgra.resize(static_cast<size_t>(out.w) * out.h * 4);
  for (int y = 0; y < out.h; ++y) {
    int src = topDown ? y : out.h - 1 - y;
    std::copy_n(b.begin() + start + static_cast<size_t>(src) * out.w * 4, out.w * 4,
                out.bgra.begin() + static_cast<size_t>(y) * out.w * 4);
  }
  return true;
}

// Band: the top-scores row, nearly opaque inside a clear border so that the game's text over it reads on any
// background.
enum class Alpha { Opaque, Cut, Band, Any };

struct Picture {
  std::string name;
  int w, h;
  Alpha alpha;
};

// Each entry gives a file under Textures/ with its expected size and alpha rule. Pictures marked
// Any only have their size checked.
std::vector<Picture> Pictures() {
  std::vector<Picture> p = {
      {"loading", 640, 499, Alpha::Opaque},
      {"load_0", 640, 499, Alpha::Opaque},
      {"load_1", 640, 499, Alpha::Opaque},
      {"load_2", 640, 499, Alpha::Opaque},
      {"load_3", 640, 499, Alpha::Opaque},
      {"load_4", 640, 499, Alpha::Opaque},
      {"menu1", 1280, 1024, Alpha::Opaque},
      {"logo", 64, 64, Alpha::Cut},
      {"copyright_1", 442, 54, Alpha::Cut},
      {"left_up", 411, 193, Alpha::Cut},
      {"right_up", 411, 193, Alpha::Cut},
      {"pause", 247, 79, Alpha::Cut},
      {"game over", 447, 79, Alpha::Cut},
      {"help1", 100, 40, Alpha::Cut},
      {"credits1", 166, 40, Alpha::Cut},
      {"options1", 169, 40, Alpha::Cut},
      {"help_h", 390, 440, Alpha::Cut},
      {"credits_h", 390, 440, Alpha::Cut},
      {"top_scores1", 233, 40, Alpha::Cut},
      {"top_scores_up", 1200, 64, Alpha::Cut},
      {"top_scores_", 1200, 45, Alpha::Band},
      {"kursor", 33, 33, Alpha::Any},
      {"start game#", 477, 77, Alpha::Cut},
      {"start game", 487, 79, Alpha::Cut},
      {"top scores#", 449, 77, Alpha::Cut},
      {"top scores", 459, 79, Alpha::Cut},
      {"options#", 323, 77, Alpha::Cut},
      {"options", 333, 79, Alpha::Cut},
      {"help#", 185, 77, Alpha::Cut},
      {"help", 195, 79, Alpha::Cut},
      {"credits#", 315, 77, Alpha::Cut},
      {"credits", 325, 79, Alpha::Cut},
      {"exit#", 179, 77, Alpha::Cut},
      {"exit", 189, 79, Alpha::Cut},
      {"main_menu#", 220, 39, Alpha::Cut},
      {"main_menu", 230, 40, Alpha::Cut},
      {"restart_game#", 295, 39, Alpha::Cut},
      {"restart_game", 305, 40, Alpha::Cut},
      {"resume_game#", 270, 39, Alpha::Cut},
      {"resume_game", 280, 40, Alpha::Cut},
  };
  const struct {
    const char* name;
    int w;
  } rows[] = {{"resolution_hi", 316},  {"resolution_low", 360}, {"color_depth_16", 335},   {"color_depth_32", 337},
              {"fullscreen_off", 340}, {"fullscreen_on", 322},  {"sound_off", 227},        {"sound_on", 209},
              {"music_off", 219},      {"music_on", 201},       {"invert_mouse_off", 392}, {"invert_mouse", 373},
              {"crosshair_off", 316},  {"crosshair_on", 298}};
  // Each options row comes in two forms. The "#" form uses the listed width and is 39 high; the
  // plain form is 10 wider and 40 high. For example, sound_on# is 209×39 and sound_on is 219×40.
  for (auto& r : rows) {
    p.push_back({std::string(r.name) + "#", r.w, 39, Alpha::Cut});
    p.push_back({r.name, r.w + 10, 40, Alpha::Cut});
  }
  // The digit pictures "0" to "9" are each 42×61.
  for (char d = '0'; d <= '9'; ++d) p.push_back({std::string(1, d), 42, 61, Alpha::Cut});
  return p;
}

TEST(Pictures, SpritePicturesHaveTheirDrawnSizeAndAlpha) {
  for (const Picture& p : Pictures()) {
    SCOPED_TRACE(p.name);
    Tga t;
    std::string why;
    ASSERT_TRUE(ReadTga(ReadData("Textures/" + p.name + ".tga"), t, why)) << why;
    EXPECT_EQ(t.w, p.w);
    EXPECT_EQ(t.h, p.h);
    int opaque = 0, transparentBorder = 0, border = 0;
    for (int y = 0; y < t.h; ++y)
      for (int x = 0; x < t.w; ++x) {
        uint8_t a = t.Alpha(x, y);
        // Only alpha 255 counts as opaque.
        opaque += a == 255;
        if (x == 0 || y == 0 || x == t.w - 1 || y == t.h - 1) {
          ++border;
          transparentBorder += a == 0;
        }
      }
    if (p.alpha == Alpha::Opaque) {
      EXPECT_EQ(opaque, t.w * t.h) << "opaque picture with see-through pixels";
    }
    if (p.alpha == Alpha::Cut || p.alpha == Alpha::Band) {
      // Every edge pixel must have alpha 0, for cut pictures and for the band alike.
      EXPECT_EQ(transparentBorder, border) << "picture without a clear border";
    }
    if (p.alpha == Alpha::Cut) {
      EXPECT_GT(opaque, 0) << "nothing visible";
    }
    if (p.alpha == Alpha::Band) {
      EXPECT_GE(t.Alpha(t.w / 2, t.h / 2), 230) << "a see-through band";
    }
  }
}

TEST(Pictures, TheCursorTipIsItsTopLeftPixel) {
  Tga t;
  std::string why;
  ASSERT_TRUE(ReadTga(ReadData("Textures/kursor.tga"), t, why)) << why;
  // In the 33×33 cursor, (32, 0) and (0, 32) are the top-right and bottom-left corners, and both
  // must be clear.
  EXPECT_GE(t.Alpha(0, 0), 8);
  EXPECT_EQ(t.Alpha(32, 0), 0);
  EXPECT_EQ(t.Alpha(0, 32), 0);
}

TEST(Pictures, BillboardsAreSquareWithAClearBorderAndAVisibleCore) {
  struct Set {
    const char* folder;
    const char* prefix;
    int first, last;
  };
  const Set sets[] = {{"Textures/", "p", 0, 22}, {"Textures/", "f", 0, 12}, {"Textures/sprite/", "a", 1, 45}};
  for (const Set& s : sets)
    for (int i = s.first; i <= s.last; ++i) {
      char name[64];
      // %04d pads the number to four digits, so for example "Textures/p0007.tga" or
      // "Textures/sprite/a0045.tga".
      std::snprintf(name, sizeof name, "%s%s%04d.tga", s.folder, s.prefix, i);
      SCOPED_TRACE(name);
      Tga t;
      std::string why;
      ASSERT_TRUE(ReadTga(ReadData(name), t, why)) << why;
      EXPECT_EQ(t.w, t.h);
      EXPECT_TRUE(t.w == 64 || t.w == 128);
      int visible = 0;
      for (int y = 0; y < t.h; ++y)
        for (int x = 0; x < t.w; ++x) {
          if (x == 0 || y == 0 || x == t.w - 1 || y == t.h - 1) {
            EXPECT_EQ(t.Alpha(x, y), 0);
          }
          // A pixel counts as visible at alpha 7 or more.
          visible += t.Alpha(x, y) >= 7;
        }
      EXPECT_GT(visible, 0);
    }
  // The muzzle flash's first frames are brightest in the middle.
  Tga flash;
  std::string why;
  ASSERT_TRUE(ReadTga(ReadData("Textures/p0002.tga"), flash, why)) << why;
  EXPECT_GT(flash.Alpha(flash.w / 2, flash.h / 2), 200);
}

TEST(Pictures, ModelTexturesArePowersOfTwo) {
  for (const char* name :
       {"trava",  "kamen",  "pesok",   "put",     "voda", "vodopad", "pena",  "most",  "tonnel", "stena",
        "doski",  "dom",    "krysha",  "derevo",  "el",   "parovoz", "vagon", "limon", "limon2", "limon3",
        "limon4", "limon5", "pulemet", "samolet", "vint", "ryba",    "pulia", "pricel"}) {
    SCOPED_TRACE(name);
    Tga t;
    std::string why;
    ASSERT_TRUE(ReadTga(ReadData(std::string("Textures/") + name + ".tga"), t, why)) << why;
    // A power of two shares no bits with one less than itself. For example, 256 & 255 = 0, while
    // 192 & 191 = 128.
    EXPECT_EQ(t.w & (t.w - 1), 0);
    EXPECT_EQ(t.h & (t.h - 1), 0);
  }
}

TEST(Pictures, SmokeIsA24BitPuffOnBlack) {
  Bytes b = ReadData("Textures/smoke.bmp");
  ASSERT_GE(b.size(), 54u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  // Reads a little-endian 32-bit value.
  auto u32 = [&b](size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
  };
  // In the BMP info header, byte 28 holds bits per pixel, 18 and 22 the width and height, and 10
  // the offset of the pixel data.
  EXPECT_EQ(b[28], 24);
  int w = static_cast<int>(u32(18)), h = static_cast<int>(u32(22));
  EXPECT_TRUE(w == 64 || w == 128);
  EXPECT_EQ(w, h);
  // Each row is padded to a multiple of 4 bytes. A 64-wide row is 192 bytes with no padding, while
  // a 5-wide row of 15 bytes would round up to 16.
  size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t(3);
  ASSERT_EQ(b.size(), u32(10) + stride * h);
  auto px = [&](int x, int y) { return &b[u32(10) + stride * y + x * 3]; };
  // All four edges must be pure black, whatever order the rows are stored in.
  for (int i = 0; i < w; ++i)
    for (auto [x, y] : {std::pair{i, 0}, std::pair{i, h - 1}, std::pair{0, i}, std::pair{w - 1, i}})
      EXPECT_EQ(px(x, y)[0] + px(x, y)[1] + px(x, y)[2], 0);
  // Byte 1 of a BMP pixel is green, and at the centre it must exceed 100.
  EXPECT_GT(px(w / 2, h / 2)[1], 100);
}

// The waterfall's texture repeats along the falling sheet and slides down it: the rows across the wrap (last
// row, then first row) must differ no more than neighbouring rows inside the picture, and likewise the columns.
TEST(Pictures, TheWaterfallRepeatsWithoutASeam) {
  Tga t;
  std::string why;
  ASSERT_TRUE(ReadTga(ReadData("Textures/vodopad.tga"), t, why)) << why;
  ASSERT_GE(t.w, 2);
  ASSERT_GE(t.h, 2);
  // The channel index c runs 0 to 3 in BGRA order, so alpha is compared too.
  auto px = [&t](int x, int y, int c) { return static_cast<int>(t.bgra[(static_cast<size_t>(y) * t.w + x) * 4 + c]); };
  // Gives the mean absolute channel difference between two rows. columnStep does the same for two
  // columns.
  auto rowStep = [&](int y0, int y1) {
    double sum = 0;
    for (int x = 0; x < t.w; ++x)
      for (int c = 0; c < 4; ++c) sum += std::abs(px(x, y0, c) - px(x, y1, c));
    return sum / (t.w * 4.0);
  };
  auto columnStep = [&](int x0, int x1) {
    double sum = 0;
    for (int y = 0; y < t.h; ++y)
      for (int c = 0; c < 4; ++c) sum += std::abs(px(x0, y, c) - px(x1, y, c));
    return sum / (t.h * 4.0);
  };
  double rows = 0, columns = 0;
  for (int y = 0; y + 1 < t.h; ++y) rows = std::max(rows, rowStep(y, y + 1));
  for (int x = 0; x + 1 < t.w; ++x) columns = std::max(columns, columnStep(x, x + 1));
  // The wrap from the last row to the first may differ no more than the largest step between
  // neighbouring rows inside the picture.
  EXPECT_LE(rowStep(t.h - 1, 0), rows) << "a seam where the picture repeats down the fall";
  EXPECT_LE(columnStep(t.w - 1, 0), columns) << "a seam where the picture repeats across the fall";
}

// The menu pages draw their titles centred over the top of the background: at 1280 wide in rows 80 to 120, the
// widest (top scores, placed as if 250 wide) from x 515 to 748. The painted KORVASH lettering, glow and shadow
// included, must leave that band clear and stay in the top 120 rows.
TEST(Pictures, TheMenuLetteringLeavesThePageTitlesClear) {
  // The picture starts clear, so any pixel with alpha counts as lettering.
  Image img(1280, 1024);  // clear, so that only the lettering has ink
  PaintMenuTitle(img);
  const int bandTop = 80, bandBottom = 120, bandLeft = 515, bandRight = 748;
  int lowest = -1, inBand = 0;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) {
      if (img.At(x, y).a * 255 < 0.5f) continue;  // rounds to nothing in the picture
      // Rows are scanned top to bottom, so lowest ends up as the last row that holds any ink.
      lowest = y;
      // The band is half-open: rows 80 to 119 and columns 515 to 747.
      inBand += y >= bandTop && y < bandBottom && x >= bandLeft && x < bandRight;
    }
  ASSERT_GE(lowest, 0) << "no lettering";
  EXPECT_EQ(inBand, 0) << "the lettering reaches down to row " << lowest;
  EXPECT_LT(lowest, 120);
}

}  // namespace
}  // namespace datagen::test

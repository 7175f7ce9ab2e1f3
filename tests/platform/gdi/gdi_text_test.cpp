// Fonts, text measurement and text output of the GDI layer, with the installed DejaVu faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"

namespace {

// The sample mixes digits, a space, capitals and lower case with an underscore; it is measured
// whole and character by character, and drawn, in the tests below.
const char kSample[] = "0123456789 ABCXYZ someone_";
// Every pixel is filled with this value before drawing, so any pixel still equal to it was never
// written. Its top byte is not zero, so it can never pass the zero-top-byte checks that drawn
// pixels must meet.
constexpr uint32_t kCanary = 0x5A123456;

// A negative height asks for the em size and a positive one for the cell height, as the two height
// tests show. Only face, height, weight and slant vary; every other CreateFontA argument is fixed.
HFONT MakeFont(const char* face, int height, int weight = FW_NORMAL, bool italic = false) {
  return CreateFontA(height, 0, 0, 0, weight, italic ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, face);
}

// A memory context with a top-down section selected, as the bitmap font
// prepares it; every pixel starts as a canary so untouched pixels show.
class GdiText : public ::testing::Test {
 protected:
  // Records the live GDI object count so TearDown can require that every object a test created was
  // deleted, including fonts that were never handed to Prepare.
  void SetUp() override { start_ = platform::gdi::LiveObjectCount(); }

  // Call once per test, before Extent, Pixel or any drawing, because they all use dc_ and bits_.
  // Prepare takes over font, and TearDown deletes it.
  void Prepare(int width, int height, HFONT font) {
    width_ = width;
    height_ = height;
    dc_ = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc_, nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the section top-down, so row 0 is the top of the image and bits_[y *
    // width + x] is pixel (x, y).
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    // With 32 bits and BI_RGB, each pixel is one uint32_t: blue in the low byte, then green, then
    // red, and the top byte unused. The tests read the channels in that order.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The pixel memory comes back through bits and belongs to bitmap_; it stays valid until
    // TearDown deletes the bitmap.
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap_, nullptr);
    bits_ = static_cast<uint32_t*>(bits);
    for (int i = 0; i < width * height; ++i) bits_[i] = kCanary;
    font_ = font;
    ASSERT_NE(font_, nullptr);
    // The previous objects are kept so TearDown can select them back before deleting bitmap_ and
    // font_; GDI does not delete an object while it is selected into a context.
    oldBitmap_ = SelectObject(dc_, bitmap_);
    oldFont_ = SelectObject(dc_, font_);
    SetMapMode(dc_, MM_TEXT);
    // White text on black makes every channel carry the glyph coverage. TA_TOP puts the top of the
    // cell at the y given to ExtTextOutA, which the cell-bounds test relies on.
    SetTextColor(dc_, RGB(255, 255, 255));
    SetBkColor(dc_, RGB(0, 0, 0));
    SetTextAlign(dc_, TA_TOP);
  }

  // The order matters: restore the originals, delete bitmap and font, then the context. The count
  // check then reports any object a test left alive; dc_ is null when Prepare never ran.
  void TearDown() override {
    if (dc_ != nullptr) {
      SelectObject(dc_, oldBitmap_);
      SelectObject(dc_, oldFont_);
      EXPECT_TRUE(DeleteObject(bitmap_));
      EXPECT_TRUE(DeleteObject(font_));
      EXPECT_TRUE(DeleteDC(dc_));
    }
    EXPECT_EQ(platform::gdi::LiveObjectCount(), start_) << "GDI objects leaked";
  }

  // The size starts at {-1, -1}, so a call that fails without writing also shows up as negative
  // sizes in the caller's checks.
  SIZE Extent(const std::string& text) {
    SIZE size{-1, -1};
    EXPECT_TRUE(GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &size));
    return size;
  }
  // Valid only after Prepare, for 0 <= x < width_ and 0 <= y < height_.
  uint32_t Pixel(int x, int y) const { return bits_[y * width_ + x]; }
  // Right and bottom are excluded, matching a cell built as origin plus measured extent.
  static bool Inside(int x, int y, const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

  size_t start_ = 0;
  int width_ = 0;
  int height_ = 0;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  HGDIOBJ oldFont_ = nullptr;
  uint32_t* bits_ = nullptr;
};

TEST_F(GdiText, FaceThatIsNotInstalledFallsBackToAnInstalledOne) {
  // The top-scores page's font: 50 points at 96 dots per inch.
  const int height = -MulDiv(50, 96, 72);
  // MulDiv rounds 50 * 96 / 72 = 66.67 to 67. The result is negated so the height is read as the
  // em size.
  ASSERT_EQ(height, -67);
  HFONT font = MakeFont("Pointedly Mad", height);
  ASSERT_NE(font, nullptr);
  // A face that is not installed resolves to the installed family that the header names.
  EXPECT_EQ(platform::gdi::FontFamilyName(font), "DejaVu Sans");
  EXPECT_TRUE(DeleteObject(font));

  // Any unknown face succeeds with the closest installed one.
  for (const char* face : std::vector<const char*>{"No Such Face At All", "", nullptr}) {
    // A null face pointer and an empty name are both accepted and resolve to some family.
    HFONT other = MakeFont(face, -20);
    ASSERT_NE(other, nullptr) << (face ? face : "(null)");
    EXPECT_FALSE(platform::gdi::FontFamilyName(other).empty());
    EXPECT_TRUE(DeleteObject(other));
  }
  EXPECT_EQ(MakeFont("DejaVu Sans", -100000), nullptr);  // absurd size
}

TEST_F(GdiText, NegativeHeightIsTheEmSizeAndTheCellComesFromTheWindowsMetrics) {
  // The font comes straight from MakeFont, so TearDown deletes it.
  Prepare(64, 64, MakeFont("Pointedly Mad", -67));
  // DejaVu Sans: 2048 units per em, Windows ascent 1901, descent 483:
  // ceil(62.19) + ceil(15.80) pixels at an em of 67.
  const SIZE cell = Extent("M");
  // Each part is rounded up on its own, giving 63 + 16 = 79, whereas the exact sum 77.99 would
  // round up to only 78.
  EXPECT_EQ(cell.cy, 63 + 16);
  EXPECT_GT(cell.cx, 0);
}

TEST_F(GdiText, PositiveHeightIsTheCellHeight) {
  Prepare(64, 64, MakeFont("DejaVu Sans", 79));
  // A positive height is the whole cell, so it comes back exactly. 79 equals the cell that the
  // em-67 font gives in the test above.
  EXPECT_EQ(Extent("M").cy, 79);
}

TEST_F(GdiText, ExtentIsTheSumOfTheCharactersAdvances) {
  Prepare(64, 64, MakeFont("Pointedly Mad", -67));
  const std::string sample = kSample;
  const SIZE whole = Extent(sample);
  LONG sum = 0;
  for (char c : sample) {
    const SIZE one = Extent(std::string(1, c));
    // A single character reports the full line height of the font, not the height of its own ink.
    EXPECT_EQ(one.cy, whole.cy) << c;
    EXPECT_GT(one.cx, 0) << c;
    sum += one.cx;
  }
  // The whole width must equal the sum of the single advances, so no pair of neighbours changes
  // the total.
  EXPECT_EQ(whole.cx, sum);

  // The space is blank but has a full cell: line heights are taken from it.
  const SIZE space = Extent(" ");
  EXPECT_GT(space.cy, 0);
  EXPECT_EQ(space.cy, whole.cy);

  // An empty string succeeds with zero width and still reports the cell height.
  const SIZE empty = Extent("");
  EXPECT_EQ(empty.cx, 0);
  EXPECT_EQ(empty.cy, whole.cy);

  SIZE size{};
  // Null text, a negative count or a null output pointer each make the call fail.
  EXPECT_FALSE(GetTextExtentPoint32A(dc_, nullptr, 3, &size));
  EXPECT_FALSE(GetTextExtentPoint32A(dc_, "abc", -1, &size));
  EXPECT_FALSE(GetTextExtentPoint32A(dc_, "abc", 3, nullptr));
}

TEST_F(GdiText, WeightIsHonoured) {
  Prepare(64, 64, MakeFont("DejaVu Sans", -30, FW_NORMAL));
  // The bold font must measure wider at the same height; this is the only sign of weight the test
  // checks.
  const LONG normal = Extent(kSample).cx;
  HFONT bold = MakeFont("DejaVu Sans", -30, FW_BOLD);
  ASSERT_NE(bold, nullptr);
  SelectObject(dc_, bold);
  EXPECT_GT(Extent(kSample).cx, normal);
  // font_ is selected back before bold is deleted, so bold is not deleted while it is selected.
  SelectObject(dc_, font_);
  EXPECT_TRUE(DeleteObject(bold));
}

// The mean ink column of the rows [y0, y1) of the cell drawn at (0, 0).
double InkCentre(const uint32_t* bits, int width, int cellWidth, int y0, int y1) {
  double sum = 0, weight = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < cellWidth; ++x) {
      // Only the blue byte is read, since white-on-black output puts the same coverage in all
      // three channels.
      const double c = bits[y * width + x] & 0xFF;
      sum += c * x;
      weight += c;
    }
  // Returns -1 when the rows hold no ink, which the callers reject. One fully inked column at x =
  // 5 gives 255 * 5 / 255 = 5.
  return weight > 0 ? sum / weight : -1;
}

TEST_F(GdiText, ItalicLeansToTheRight) {
  Prepare(128, 128, MakeFont("DejaVu Sans", -60, FW_NORMAL, true));
  const SIZE cell = Extent("l");
  ASSERT_TRUE(ExtTextOutA(dc_, 0, 0, ETO_OPAQUE, nullptr, "l", 1, nullptr));
  // The stem of an upright "l" is vertical; an italic one's top lies further right.
  const int ascent = cell.cy * 1901 / (1901 + 483);
  // This band runs from a quarter to half of the ascent; the band below runs from three quarters
  // to the full ascent, just above the baseline.
  const double top = InkCentre(bits_, width_, cell.cx, ascent / 4, ascent / 2);
  const double bottom = InkCentre(bits_, width_, cell.cx, ascent * 3 / 4, ascent);
  ASSERT_GE(top, 0);
  ASSERT_GE(bottom, 0);
  // The two bands must be more than two pixels apart, so an upright stem cannot pass through
  // rounding noise alone.
  EXPECT_GT(top, bottom + 2);
}

TEST_F(GdiText, WhiteOnBlackDrawsCoverageInsideTheMeasuredCellOnly) {
  // The bitmap is made wide enough that the whole sample fits at this em size, which the assertion
  // below requires.
  Prepare(1200, 128, MakeFont("Pointedly Mad", -67));
  const std::string sample = kSample;
  const SIZE size = Extent(sample);
  // Nonzero offsets mean that text drawn at (0, 0) instead of the requested origin would land on
  // canary pixels outside the cell.
  const int x0 = 7, y0 = 11;
  ASSERT_LE(x0 + size.cx, width_);
  ASSERT_TRUE(ExtTextOutA(dc_, x0, y0, ETO_OPAQUE, nullptr, sample.data(), static_cast<UINT>(sample.size()), nullptr));
  const RECT cell{x0, y0, x0 + size.cx, y0 + size.cy};

  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const uint32_t p = Pixel(x, y);
      if (!Inside(x, y, cell)) {
        // ASSERT stops at the first stray pixel, so a badly misplaced output is reported once
        // rather than once per pixel.
        ASSERT_EQ(p, kCanary) << "written outside the cell at " << x << "," << y;
        continue;
      }
      // Filled: background black, glyphs grey with B = G = R = coverage.
      const uint32_t b = p & 0xFF;
      // ETO_OPAQUE writes every pixel of the cell. Equal B, G and R with a zero top byte also
      // proves the canary was overwritten.
      ASSERT_EQ(p, b | b << 8 | b << 16) << x << "," << y;
    }

  // Every visible character left ink within its own advance.
  int pen = x0;
  for (char c : sample) {
    const LONG advance = Extent(std::string(1, c)).cx;
    int strongest = 0;
    for (int y = cell.top; y < cell.bottom; ++y)
      for (int x = pen; x < pen + advance; ++x) strongest = std::max<int>(strongest, Pixel(x, y) & 0xFF);
    // The space's box may hold some grey below 128; every other character needs a pixel above 200
    // inside its own box.
    if (c == ' ')
      EXPECT_LT(strongest, 128) << "space";
    else
      EXPECT_GT(strongest, 200) << c;
    pen += advance;
  }
}

TEST_F(GdiText, CoverageBlendsFromBackgroundToTextColour) {
  Prepare(128, 96, MakeFont("DejaVu Sans", -48));
  // Red text on a blue background puts text coverage and background coverage in separate channels,
  // so red and blue show the two blend weights.
  SetTextColor(dc_, RGB(255, 0, 0));
  SetBkColor(dc_, RGB(0, 0, 255));
  ASSERT_TRUE(ExtTextOutA(dc_, 0, 0, ETO_OPAQUE, nullptr, "W", 1, nullptr));
  const SIZE size = Extent("W");
  bool sawText = false, sawBackground = false;
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x) {
      const uint32_t p = Pixel(x, y);
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      ASSERT_EQ(g, 0) << x << "," << y;
      // A pixel of coverage c holds about c red and 255 - c blue, so the two sum to 255, give or
      // take 1 for rounding.
      ASSERT_NEAR(r + b, 255, 1) << x << "," << y;
      ASSERT_EQ(p >> 24, 0u);
      // Pure red and pure blue must both appear, so the blend reaches both of its ends.
      sawText |= p == 0x00FF0000;
      sawBackground |= p == 0x000000FF;
    }
  EXPECT_TRUE(sawText);
  EXPECT_TRUE(sawBackground);
}

TEST_F(GdiText, WritesPastTheBitmapAreClippedAndReportedOnce) {
  Prepare(64, 48, MakeFont("DejaVu Sans", -40, FW_BOLD));
  const std::string text = "WWWWWWWW";
  // Every place in the list below writes past the bitmap, yet the captured stderr may hold only
  // one line for all six calls.
  testing::internal::CaptureStderr();
  const struct {
    int x, y;
  } places[] = {{40, 30}, {-25, -20}, {-5000, 10}, {10, 5000}, {INT32_MAX - 10, 0}, {INT32_MIN, INT32_MIN}};
  for (const auto& p : places)
    EXPECT_TRUE(ExtTextOutA(dc_, p.x, p.y, ETO_OPAQUE, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr));
  const std::string log = testing::internal::GetCapturedStderr();
  // Each diagnostic line ends in a newline, so counting newlines counts lines.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;

  // The first two calls reached the bitmap: its corners were written.
  EXPECT_NE(Pixel(width_ - 1, height_ - 1), kCanary);
  EXPECT_NE(Pixel(0, 0), kCanary);
}

TEST_F(GdiText, UnsupportedOutputIsRefused) {
  Prepare(32, 32, MakeFont("DejaVu Sans", -12));
  const RECT rect{0, 0, 8, 8};
  const INT dx[] = {5};
  // An opaque rectangle, ETO_CLIPPED, a spacing array and null text with a nonzero count are each
  // refused.
  EXPECT_FALSE(ExtTextOutA(dc_, 0, 0, ETO_OPAQUE, &rect, "a", 1, nullptr));
  EXPECT_FALSE(ExtTextOutA(dc_, 0, 0, ETO_CLIPPED, nullptr, "a", 1, nullptr));
  EXPECT_FALSE(ExtTextOutA(dc_, 0, 0, 0, nullptr, "a", 1, dx));
  EXPECT_FALSE(ExtTextOutA(dc_, 0, 0, 0, nullptr, nullptr, 1, nullptr));
  // An empty string with count 0 succeeds; like the refused calls, it writes no pixel, which the
  // loop below checks.
  EXPECT_TRUE(ExtTextOutA(dc_, 0, 0, ETO_OPAQUE, nullptr, "", 0, nullptr));
  for (int i = 0; i < 32 * 32; ++i) ASSERT_EQ(bits_[i], kCanary);

  // The 1 x 1 monochrome bitmap of a fresh context is no drawing target.
  HDC bare = CreateCompatibleDC(nullptr);
  EXPECT_FALSE(ExtTextOutA(bare, 0, 0, ETO_OPAQUE, nullptr, "a", 1, nullptr));
  SIZE size{};
  EXPECT_TRUE(GetTextExtentPoint32A(bare, "a", 1, &size));  // measuring with the stock font works
  EXPECT_GT(size.cy, 0);
  // bare never had a bitmap or font selected, so deleting the context is all it needs.
  EXPECT_TRUE(DeleteDC(bare));
}

}  // namespace

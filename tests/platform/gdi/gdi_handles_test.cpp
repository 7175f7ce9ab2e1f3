// Handle rules, context settings, MulDiv and DIB section layout of the GDI layer.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"

namespace {

// Describes a 32-bit uncompressed DIB; a negative height makes its rows top-down.
BITMAPINFO Header32(LONG width, LONG height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// Creates a 32-bit section without a context and returns its pixel memory through bits. The
// section is top-down when height is negative.
HBITMAP MakeSection(LONG width, LONG height, uint32_t** bits) {
  BITMAPINFO info = Header32(width, height);
  void* raw = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
  *bits = static_cast<uint32_t*>(raw);
  return bitmap;
}

// MulDiv forms a * b in 64 bits, divides by c and rounds halves away from zero. It returns -1 for
// a zero divisor or a quotient outside int. For example 50 * 96 / 72 = 66.67 gives 67, and 5 / -2
// = -2.5 gives -3.
TEST(GdiMulDiv, RoundsHalfAwayFromZeroWithA64BitProduct) {
  struct Case {
    int a, b, c, expected;
  };
  const Case cases[] = {
      {50, 96, 72, 67},    // 66.67: the game's 50-point font
      {-50, 96, 72, -67},  // sign of the product
      {50, 96, -72, -67},  // sign of the divisor
      {-50, -96, -72, -67},
      {50, 48, 72, 33},  // 33.33 rounds down
      {1, 1, 2, 1},      // exact half, away from zero
      {-1, 1, 2, -1},
      {3, 1, 2, 2},
      {5, 1, -2, -3},
      {0, 123, 7, 0},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // the product needs 64 bits
      {INT_MAX, 2, 1, -1},                   // the result does not fit
      {INT_MIN, -1, 1, -1},
      {7, 9, 0, -1},  // division by zero
  };
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

// TearDown compares the live GDI object count with SetUp's count, so every test must free each
// bitmap, font and context it creates.
class GdiHandles : public ::testing::Test {
 protected:
  void SetUp() override { start_ = platform::gdi::LiveObjectCount(); }
  void TearDown() override { EXPECT_EQ(platform::gdi::LiveObjectCount(), start_) << "GDI objects leaked"; }
  size_t start_ = 0;
};

TEST_F(GdiHandles, MemoryContextStartsWithAOneByOneMonochromeBitmap) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  uint32_t* bits = nullptr;
  HBITMAP section = MakeSection(8, -8, &bits);
  ASSERT_NE(section, nullptr);

  // The first selection into a fresh memory context returns the bitmap the context started with.
  HGDIOBJ original = SelectObject(dc, section);
  ASSERT_NE(original, nullptr);
  BITMAP description{};
  ASSERT_EQ(GetObjectA(original, sizeof(description), &description), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(description.bmWidth, 1);
  EXPECT_EQ(description.bmHeight, 1);
  EXPECT_EQ(description.bmBitsPixel, 1);

  EXPECT_EQ(SelectObject(dc, original), section);  // returns what was selected
  // The section can be deleted only after the original bitmap has replaced it in the context.
  EXPECT_TRUE(DeleteObject(section));
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(GdiHandles, SelectedObjectsCannotBeDeleted) {
  HDC dc = CreateCompatibleDC(nullptr);
  uint32_t* bits = nullptr;
  HBITMAP section = MakeSection(4, -4, &bits);
  HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, "DejaVu Sans");
  ASSERT_NE(font, nullptr);
  HGDIOBJ oldBitmap = SelectObject(dc, section);
  HGDIOBJ oldFont = SelectObject(dc, font);
  ASSERT_NE(oldBitmap, nullptr);
  ASSERT_NE(oldFont, nullptr);
  // This snapshot of the live count shows that the refused deletions free nothing.
  const size_t live = platform::gdi::LiveObjectCount();

  // Deleting while selected fails and changes nothing: this is how the
  // clean-up that skips deselecting leaks.
  EXPECT_FALSE(DeleteObject(section));
  EXPECT_FALSE(DeleteObject(font));
  EXPECT_EQ(platform::gdi::LiveObjectCount(), live);
  BITMAP description{};
  EXPECT_NE(GetObjectA(section, sizeof(description), &description), 0);

  // Deselected first, they go.
  EXPECT_EQ(SelectObject(dc, oldBitmap), section);
  EXPECT_EQ(SelectObject(dc, oldFont), font);
  EXPECT_TRUE(DeleteObject(section));
  EXPECT_TRUE(DeleteObject(font));
  // DeleteObject and DeleteDC both fail on handles that are already deleted.
  EXPECT_FALSE(DeleteObject(section));  // stale now
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
}

TEST_F(GdiHandles, DeletingTheContextReleasesItsSelections) {
  HDC dc = CreateCompatibleDC(nullptr);
  uint32_t* bits = nullptr;
  HBITMAP section = MakeSection(4, -4, &bits);
  SelectObject(dc, section);
  // DeleteDC succeeds while the section is still selected, and the section can be deleted
  // afterwards.
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(section));
}

TEST_F(GdiHandles, ABitmapIsSelectedIntoOneContextAtATime) {
  HDC first = CreateCompatibleDC(nullptr);
  // A memory context can also be made compatible with another memory context.
  HDC second = CreateCompatibleDC(first);
  ASSERT_NE(second, nullptr);
  uint32_t* bits = nullptr;
  HBITMAP section = MakeSection(4, -4, &bits);
  HGDIOBJ old = SelectObject(first, section);
  // While the section is selected into first, selecting it into second is refused with null.
  EXPECT_EQ(SelectObject(second, section), nullptr);
  EXPECT_EQ(SelectObject(first, section), section);  // already there
  SelectObject(first, old);
  // Once the section is deselected from first, it can go into second.
  HGDIOBJ secondOld = SelectObject(second, section);
  EXPECT_NE(secondOld, nullptr);
  SelectObject(second, secondOld);
  EXPECT_TRUE(DeleteObject(section));
  EXPECT_TRUE(DeleteDC(first));
  EXPECT_TRUE(DeleteDC(second));
}

TEST_F(GdiHandles, StaleHandlesNeverReachAReusedSlot) {
  uint32_t* bits = nullptr;
  HBITMAP gone = MakeSection(2, -2, &bits);
  ASSERT_TRUE(DeleteObject(gone));
  HBITMAP reused = MakeSection(3, -3, &bits);
  // The new section is made after the old one is freed. The test requires that the two handles
  // differ and that every call on the old handle keeps failing.
  ASSERT_NE(reused, gone);
  EXPECT_FALSE(DeleteObject(gone));
  BITMAP description{};
  EXPECT_EQ(GetObjectA(gone, sizeof(description), &description), 0);
  EXPECT_EQ(GetObjectA(reused, sizeof(description), &description), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(description.bmWidth, 3);
  EXPECT_TRUE(DeleteObject(reused));
}

TEST_F(GdiHandles, ScreenContextIsReleasedNotDeleted) {
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  HDC memory = CreateCompatibleDC(screen);
  ASSERT_NE(memory, nullptr);
  // A GetDC context is freed with ReleaseDC and a memory context with DeleteDC, and each call
  // refuses the other kind.
  EXPECT_FALSE(DeleteDC(screen));
  EXPECT_EQ(ReleaseDC(nullptr, memory), 0);
  uint32_t* bits = nullptr;
  HBITMAP section = MakeSection(2, -2, &bits);
  EXPECT_EQ(SelectObject(screen, section), nullptr);  // bitmaps go into memory contexts only
  EXPECT_TRUE(DeleteObject(section));
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  // ReleaseDC returns 1 once, then 0 for a context that is already released.
  EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
}

TEST_F(GdiHandles, SettersReturnThePreviousValue) {
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_TEXT);
  EXPECT_EQ(SetMapMode(dc, 2), 0);  // other map modes are not provided
  // This reports 96 pixels per logical inch vertically, the 96 used in the MulDiv point-size
  // cases.
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  EXPECT_EQ(SetTextColor(dc, 0x00FFFFFF), 0x00000000u);  // black by default
  EXPECT_EQ(SetTextColor(dc, 0x00010203), 0x00FFFFFFu);
  EXPECT_EQ(SetBkColor(dc, 0x00000000), 0x00FFFFFFu);  // white by default
  EXPECT_EQ(SetBkColor(dc, 0x00040506), 0x00000000u);
  EXPECT_EQ(SetTextAlign(dc, TA_TOP), static_cast<UINT>(TA_TOP));
  EXPECT_EQ(SetTextAlign(dc, 8), GDI_ERROR);  // baseline alignment is not provided
  EXPECT_TRUE(DeleteDC(dc));

  // A deleted context answers every call with its error value.
  EXPECT_EQ(SetMapMode(dc, MM_TEXT), 0);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 0);
  EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
  EXPECT_EQ(SetBkColor(dc, 0), CLR_INVALID);
  EXPECT_EQ(SetTextAlign(dc, TA_TOP), GDI_ERROR);
  EXPECT_EQ(SelectObject(dc, nullptr), nullptr);
}

TEST_F(GdiHandles, TopDownSectionIsZeroFilledWithRowsOfWidthTimesFour) {
  uint32_t* bits = nullptr;
  // A width of 5 and a height of -3 give a top-down section of 15 pixels.
  HBITMAP section = MakeSection(5, -3, &bits);
  ASSERT_NE(section, nullptr);
  ASSERT_NE(bits, nullptr);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(bits[i], 0u) << i;

  BITMAP description{};
  ASSERT_EQ(GetObjectA(section, sizeof(description), &description), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(description.bmWidth, 5);
  // bmHeight is reported as 3 even though the section was created with -3.
  EXPECT_EQ(description.bmHeight, 3);
  // Rows are width * 4 bytes, so 5 * 4 = 20.
  EXPECT_EQ(description.bmWidthBytes, 20);
  EXPECT_EQ(description.bmPlanes, 1);
  EXPECT_EQ(description.bmBitsPixel, 32);
  EXPECT_EQ(description.bmBits, bits);
  // With no buffer, GetObjectA returns the size it needs. A buffer one byte short gets 0.
  EXPECT_EQ(GetObjectA(section, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(GetObjectA(section, sizeof(description) - 1, &description), 0);

  // Row 0 of a top-down section is the top row: it comes last when read back bottom-up.
  bits[0 * 5 + 1] = 0x00AABBCC;
  // bits[0 * 5 + 1] is the top row at column 1, and bits[2 * 5 + 4] is the bottom row at column 4.
  bits[2 * 5 + 4] = 0x00112233;
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info = Header32(5, 3);
  std::vector<uint32_t> read(15, 0xDEADBEEF);
  EXPECT_EQ(GetDIBits(dc, section, 0, 3, read.data(), &info, DIB_RGB_COLORS), 3);
  // Read bottom-up, top row 0 lands at read row 2 and bottom row 2 lands at read row 0.
  EXPECT_EQ(read[2 * 5 + 1], 0x00AABBCCu);
  EXPECT_EQ(read[0 * 5 + 4], 0x00112233u);
  // Untouched pixels keep the section's zero fill.
  EXPECT_EQ(read[1 * 5 + 2], 0u);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(section));
}

TEST_F(GdiHandles, BottomUpSectionKeepsItsFirstRowAtTheBottom) {
  uint32_t* bits = nullptr;
  HBITMAP section = MakeSection(2, 3, &bits);
  ASSERT_NE(section, nullptr);
  bits[0] = 0x00010101;  // memory row 0 = bottom row
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO topDown = Header32(2, -3);
  std::vector<uint32_t> read(6, 0xDEADBEEF);
  EXPECT_EQ(GetDIBits(dc, section, 0, 3, read.data(), &topDown, DIB_RGB_COLORS), 3);
  // Read top-down, the bottom row comes last, so memory row 0 lands at read row 2.
  EXPECT_EQ(read[2 * 2 + 0], 0x00010101u);
  EXPECT_EQ(read[0], 0u);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(section));
}

TEST_F(GdiHandles, UnsupportedSectionsAreRefused) {
  struct Case {
    const char* what;
    void (*edit)(BITMAPINFO&, UINT&);
  };
  // Only 32-bit BI_RGB sections are made, with a positive width, a nonzero height, a full
  // BITMAPINFOHEADER, one plane and DIB_RGB_COLORS. The negation of INT32_MIN does not fit in 32
  // bits.
  const Case cases[] = {
      {"24 bits", [](BITMAPINFO& i, UINT&) { i.bmiHeader.biBitCount = 24; }},
      {"bit fields", [](BITMAPINFO& i, UINT&) { i.bmiHeader.biCompression = 3; }},
      {"zero width", [](BITMAPINFO& i, UINT&) { i.bmiHeader.biWidth = 0; }},
      {"negative width", [](BITMAPINFO& i, UINT&) { i.bmiHeader.biWidth = -4; }},
      {"zero height", [](BITMAPINFO& i, UINT&) { i.bmiHeader.biHeight = 0; }},
      {"short header", [](BITMAPINFO& i, UINT&) { i.bmiHeader.biSize = 12; }},
      {"two planes", [](BITMAPINFO& i, UINT&) { i.bmiHeader.biPlanes = 2; }},
      {"palette colours", [](BITMAPINFO&, UINT& usage) { usage = 1; }},
      {"too large", [](BITMAPINFO& i, UINT&) { i.bmiHeader.biWidth = i.bmiHeader.biHeight = 0x7FFFFFFF; }},
      {"lowest height", [](BITMAPINFO& i, UINT&) { i.bmiHeader.biHeight = INT32_MIN; }},
  };
  for (const Case& c : cases) {
    BITMAPINFO info = Header32(4, -4);
    UINT usage = DIB_RGB_COLORS;
    c.edit(info, usage);
    // bits starts non-null so that each case shows a refusal resets it to null.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, &info, usage, &bits, nullptr, 0), nullptr) << c.what;
    EXPECT_EQ(bits, nullptr) << c.what;
  }
  void* bits = nullptr;
  // A null BITMAPINFO is refused as well.
  EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

}  // namespace

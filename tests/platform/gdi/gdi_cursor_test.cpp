// The arrow cursor's bitmaps as GetIconInfo, GetObjectA and GetDIBits hand them out.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win32/internal/cursor_art.h"

namespace {

// Tests pixel (x, y) of a 1-bit mask 32 pixels wide, where each row is 4 bytes and the leftmost
// pixel is the top bit. For example x = 9, y = 1 tests byte 5 against 0x40.
bool Bit(const uint8_t* mask, int x, int y) { return (mask[y * 4 + x / 8] & (0x80 >> (x % 8))) != 0; }

// Describes 32-bit uncompressed pixels, and the positive height requests bottom-up rows.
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

// TearDown compares the live GDI object count with the one taken in SetUp, so each test must
// delete every bitmap and context it obtains.
class GdiCursor : public ::testing::Test {
 protected:
  void SetUp() override { start_ = platform::gdi::LiveObjectCount(); }
  void TearDown() override { EXPECT_EQ(platform::gdi::LiveObjectCount(), start_) << "GDI objects leaked"; }
  size_t start_ = 0;
};

TEST_F(GdiCursor, ArrowIsAMonochromeMaskWithTheHotspotAtTheTip) {
  ICONINFO info{};
  // GetIconInfo hands the caller a mask bitmap that the caller must delete, as the test's last
  // line does.
  ASSERT_TRUE(GetIconInfo(platform::ArrowCursor(), &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 0u);
  EXPECT_EQ(info.yHotspot, 0u);
  EXPECT_EQ(info.hbmColor, nullptr);
  ASSERT_NE(info.hbmMask, nullptr);

  BITMAP mask{};
  ASSERT_EQ(GetObjectA(info.hbmMask, sizeof(mask), &mask), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(mask.bmWidth, 32);
  EXPECT_EQ(mask.bmHeight, 64);  // AND half above the XOR half
  EXPECT_EQ(mask.bmBitsPixel, 1);
  EXPECT_EQ(mask.bmPlanes, 1);
  // 32 pixels at 1 bit each make 4 bytes per row.
  EXPECT_EQ(mask.bmWidthBytes, 4);
  EXPECT_TRUE(DeleteObject(info.hbmMask));
}

TEST_F(GdiCursor, MaskReadsBackBottomUpWithSetBitsWhite) {
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(platform::ArrowCursor(), &info));
  // Read as the hardware-cursor routine does: through a memory context
  // compatible with the screen's, the mask selected in.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, info.hbmMask);
  ASSERT_NE(old, nullptr);
  BITMAPINFO header = Header32(32, 64);
  // The 0xDEADBEEF fill makes any pixel that GetDIBits leaves unwritten fail the checks below.
  std::vector<uint32_t> pixels(32 * 64, 0xDEADBEEF);
  EXPECT_EQ(GetDIBits(dc, info.hbmMask, 0, 64, pixels.data(), &header, DIB_RGB_COLORS), 64);
  SelectObject(dc, old);

  const platform::CursorArt& art = platform::ArrowCursorArt();
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Read bottom-up, image row y of the AND half (the top 32 rows) lands at read row 63 - y,
      // and the same row of the XOR half lands at 31 - y. For y = 0 these are rows 63 and 31.
      const uint32_t andPixel = pixels[(63 - y) * 32 + x];
      const uint32_t xorPixel = pixels[(31 - y) * 32 + x];
      // A set mask bit reads back as white 0x00FFFFFF, and a clear bit reads back as 0.
      ASSERT_EQ(andPixel, Bit(art.andMask, x, y) ? 0x00FFFFFFu : 0u) << x << "," << y;
      ASSERT_EQ(xorPixel, Bit(art.xorMask, x, y) ? 0x00FFFFFFu : 0u) << x << "," << y;
    }
  // The tip is drawn (AND clear) and the far corner is transparent (AND set, XOR clear).
  EXPECT_EQ(pixels[63 * 32 + 0], 0u);
  // Read row 32 is image row 31 of the AND half, which is its bottom-right corner.
  EXPECT_EQ(pixels[32 * 32 + 31], 0x00FFFFFFu);
  EXPECT_EQ(pixels[0 * 32 + 31], 0u);

  EXPECT_TRUE(DeleteDC(dc));
  // ReleaseDC returns 1 for the screen context taken with GetDC.
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  EXPECT_TRUE(DeleteObject(info.hbmMask));
}

TEST_F(GdiCursor, EveryCallHandsOutFreshCopies) {
  ICONINFO first{}, second{};
  ASSERT_TRUE(GetIconInfo(platform::ArrowCursor(), &first));
  ASSERT_TRUE(GetIconInfo(platform::ArrowCursor(), &second));
  EXPECT_NE(first.hbmMask, second.hbmMask);
  EXPECT_TRUE(DeleteObject(first.hbmMask));
  BITMAP mask{};
  // Deleting the first copy leaves the second copy usable.
  EXPECT_NE(GetObjectA(second.hbmMask, sizeof(mask), &mask), 0);
  EXPECT_TRUE(DeleteObject(second.hbmMask));
}

TEST_F(GdiCursor, BadRequestsFail) {
  ICONINFO info{};
  EXPECT_FALSE(GetIconInfo(nullptr, &info));
  EXPECT_FALSE(GetIconInfo(reinterpret_cast<HICON>(0x1234), &info));
  EXPECT_FALSE(GetIconInfo(platform::ArrowCursor(), nullptr));

  ASSERT_TRUE(GetIconInfo(platform::ArrowCursor(), &info));
  HDC dc = CreateCompatibleDC(nullptr);
  std::vector<uint32_t> pixels(32 * 64, 0);
  struct Case {
    const char* what;
    HDC dc;
    UINT start, lines;
    LONG width, height;
    UINT usage;
    int expected;
  };
  const Case cases[] = {
      {"no context", nullptr, 0, 64, 32, 64, DIB_RGB_COLORS, 0},
      {"wrong width", dc, 0, 64, 16, 64, DIB_RGB_COLORS, 0},
      {"wrong height", dc, 0, 64, 32, 32, DIB_RGB_COLORS, 0},
      {"start past the end", dc, 64, 1, 32, 64, DIB_RGB_COLORS, 0},
      {"palette colours", dc, 0, 64, 32, 64, 1, 0},
      {"lines clamped to the bitmap", dc, 32, 100, 32, 64, DIB_RGB_COLORS, 32},
  };
  for (const Case& c : cases) {
    BITMAPINFO header = Header32(c.width, c.height);
    // The mask is not selected into dc here, yet the last case shows that GetDIBits still copies
    // from it.
    EXPECT_EQ(GetDIBits(c.dc, info.hbmMask, c.start, c.lines, pixels.data(), &header, c.usage), c.expected) << c.what;
  }
  BITMAPINFO header = Header32(32, 64);
  EXPECT_EQ(GetDIBits(dc, info.hbmMask, 0, 64, nullptr, &header, DIB_RGB_COLORS), 0);
  EXPECT_EQ(GetDIBits(dc, nullptr, 0, 64, pixels.data(), &header, DIB_RGB_COLORS), 0);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(info.hbmMask));
  BITMAP mask{};
  // After DeleteObject the handle is stale, and GetObjectA reports 0.
  EXPECT_EQ(GetObjectA(info.hbmMask, sizeof(mask), &mask), 0);
}

}  // namespace

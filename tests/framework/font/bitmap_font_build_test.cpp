// Building the glyph texture: its size and scale, the GDI font asked for, the glyph layout and the alpha texels.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/bitmap_font.h"
#include "platform/gdi/gdi.h"
#include "tests/framework/font/fake_device.h"
#include "tests/framework/font/reference_font.h"

namespace fonttest {
namespace {

struct BuildCase {
  const char* name;
  DWORD points;
  DWORD flags;
  UINT maxTextureWidth;
  UINT pitchPadding;
  // Expected:
  UINT side;
  float textScale;
  int pixelHeight;  // the em height GDI must be asked for
  int weight;
  bool italic;
};

const BuildCase kBuildCases[] = {
    {"50pt", 50, 0, 4096, 0, 1024, 1.0f, 67, FW_NORMAL, false},
    {"41pt", 41, 0, 4096, 0, 1024, 1.0f, 55, FW_NORMAL, false},
    {"40pt", 40, 0, 4096, 0, 512, 1.0f, 53, FW_NORMAL, false},
    {"21pt", 21, 0, 4096, 0, 512, 1.0f, 28, FW_NORMAL, false},
    {"20pt", 20, 0, 4096, 0, 256, 1.0f, 27, FW_NORMAL, false},
    {"15pt", 15, 0, 4096, 0, 256, 1.0f, 20, FW_NORMAL, false},
    // A device whose textures are smaller than wanted: the texture and the
    // font shrink together (LOGPIXELSY × textScale).
    {"50pt on a 512 device", 50, 0, 512, 0, 512, 0.5f, 33, FW_NORMAL, false},
    {"30pt on a 256 device", 30, 0, 256, 0, 256, 0.5f, 20, FW_NORMAL, false},
    {"50pt on a 768 device", 50, 0, 768, 0, 768, 0.75f, 50, FW_NORMAL, false},
    {"bold", 30, BitmapFont::kBold, 4096, 0, 512, 1.0f, 40, FW_BOLD, false},
    {"italic", 20, BitmapFont::kItalic, 4096, 0, 256, 1.0f, 27, FW_NORMAL, true},
    {"bold italic, depth test", 21, BitmapFont::kBold | BitmapFont::kItalic | BitmapFont::kDepthTest, 4096, 0, 512,
     1.0f, 28, FW_BOLD, true},
    // Rows of the locked texture wider than the texels they hold.
    {"padded pitch", 20, 0, 4096, 24, 256, 1.0f, 27, FW_NORMAL, false},
    {"padded pitch, odd", 50, 0, 512, 6, 512, 0.5f, 33, FW_NORMAL, false},
};

// The rectangle of a glyph in whole texels.
struct TexelRect {
  long left, top, right, bottom;
};

TexelRect GlyphTexels(const BitmapFont& font, int c) {
  const float* g = font.glyphCoords[c - 32];
  return {std::lround(g[0] * font.textureWidth), std::lround(g[1] * font.textureHeight),
          std::lround(g[2] * font.textureWidth), std::lround(g[3] * font.textureHeight)};
}

class FontBuild : public ::testing::Test {
 protected:
  // A font of the case on a fresh fake texture.
  void Build(const BuildCase& c) {
    font.reset();
    for (FakeTexture* texture : device.textures) texture->Release();
    device.textures.clear();
    device.calls.clear();
    device.maxTextureWidth = c.maxTextureWidth;
    device.pitchPadding = c.pitchPadding;
    font = std::make_unique<BitmapFont>(kGameFace, c.points, c.flags);
    ASSERT_EQ(font->CreateDeviceResources(&device), S_OK);
    ASSERT_EQ(device.textures.size(), 1u);
  }
  FakeTexture& Texture() { return *device.textures.front(); }

  FakeDevice device;
  std::unique_ptr<BitmapFont> font;
};

TEST_F(FontBuild, TextureSizeAndScaleFollowTheHeightAndTheDeviceLimit) {
  for (const BuildCase& c : kBuildCases) {
    SCOPED_TRACE(c.name);
    Build(c);
    const std::vector<Call> expected = {{"CreateTexture", c.side, c.side, 1},
                                        {"CreateTexture.usage/format/pool", 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED}};
    EXPECT_EQ(device.calls, expected);
    EXPECT_EQ(font->textureWidth, c.side);
    EXPECT_EQ(font->textureHeight, c.side);
    EXPECT_FLOAT_EQ(font->textScale, c.textScale);
    EXPECT_EQ(font->device, &device);
  }
}

TEST_F(FontBuild, GdiFontHasTheScaledPointHeightWeightAndSlant) {
  // The glyphs must be those of the GDI font made with the expected
  // arguments: same cell height and advances, and the same pixels.
  for (const BuildCase& c : kBuildCases) {
    SCOPED_TRACE(c.name);
    Build(c);
    ReferenceFont reference(c.pixelHeight, c.weight, c.italic);
    ASSERT_TRUE(reference.ok());
    for (int ch = 32; ch <= 126; ++ch) {
      SCOPED_TRACE(ch);
      const TexelRect r = GlyphTexels(*font, ch);
      const SIZE extent = reference.Extent(static_cast<char>(ch));
      ASSERT_LE(r.right, static_cast<long>(c.side));
      ASSERT_LE(r.bottom, static_cast<long>(c.side));
      ASSERT_EQ(r.right - r.left, extent.cx);
      ASSERT_EQ(r.bottom - r.top, extent.cy);
      const std::vector<DWORD> pixels = reference.Render(static_cast<char>(ch));
      for (long y = 0; y < extent.cy; ++y)
        for (long x = 0; x < extent.cx; ++x)
          ASSERT_EQ(Texture().Texel(r.left + x, r.top + y), ExpectedTexel(pixels[y * extent.cx + x]))
              << "texel " << x << "," << y << " of the glyph";
    }
  }
}

TEST_F(FontBuild, GlyphsAreLaidOutInRowsWithOneTexelGaps) {
  for (const BuildCase& c : kBuildCases) {
    SCOPED_TRACE(c.name);
    Build(c);
    const long side = static_cast<long>(c.side);
    const long cellHeight = GlyphTexels(*font, ' ').bottom;
    ASSERT_GT(cellHeight, 0);
    int rows = 1;
    TexelRect previous{};
    for (int ch = 32; ch <= 126; ++ch) {
      SCOPED_TRACE(ch);
      const TexelRect r = GlyphTexels(*font, ch);
      ASSERT_GE(r.left, 0);
      ASSERT_GE(r.top, 0);
      ASSERT_LE(r.right, side);
      ASSERT_LE(r.bottom, side);
      EXPECT_EQ(r.bottom - r.top, cellHeight);
      const long width = r.right - r.left;
      if (ch == 32) {
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
      } else if (r.top == previous.top) {
        EXPECT_EQ(r.left, previous.right + 1);
      } else {
        // A new row: only when the glyph and its gap would not fit.
        ++rows;
        EXPECT_GT(previous.right + 1 + width + 1, side);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, previous.top + cellHeight + 1);
      }
      previous = r;
    }
    EXPECT_GT(rows, 1) << "every case needs more than one row";
    for (float coord : font->glyphCoords[127 - 32]) EXPECT_EQ(coord, 0.0f);

    // Only glyph cells hold texels: the gap column right of each glyph, the
    // row under each line and the rest of the texture are transparent.
    std::vector<bool> inGlyph(static_cast<size_t>(side) * side, false);
    for (int ch = 32; ch <= 126; ++ch) {
      const TexelRect r = GlyphTexels(*font, ch);
      for (long y = r.top; y < r.bottom; ++y)
        for (long x = r.left; x < r.right; ++x) inGlyph[y * side + x] = true;
    }
    long stray = 0;
    for (long y = 0; y < side; ++y)
      for (long x = 0; x < side; ++x)
        if (!inGlyph[y * side + x] && Texture().Texel(x, y) != 0) ++stray;
    EXPECT_EQ(stray, 0);
  }
}

TEST_F(FontBuild, AlphaPassWritesOnlyTheTexelsOfEachRow) {
  for (const BuildCase& c : kBuildCases) {
    if (c.pitchPadding == 0) continue;
    SCOPED_TRACE(c.name);
    Build(c);
    const FakeTexture& texture = Texture();
    EXPECT_EQ(texture.locks, 1);
    EXPECT_EQ(texture.unlocks, 1);
    size_t touched = 0;
    for (UINT y = 0; y < texture.height; ++y)
      for (UINT b = texture.width * 2; b < texture.pitch; ++b)
        if (texture.memory[static_cast<size_t>(y) * texture.pitch + b] != FakeTexture::kCanary) ++touched;
    EXPECT_EQ(touched, 0u) << "bytes written into the row padding";
    size_t visible = 0;
    for (UINT y = 0; y < texture.height; ++y)
      for (UINT x = 0; x < texture.width; ++x) {
        const WORD texel = texture.Texel(x, y);
        if (texel != 0) {
          ++visible;
          EXPECT_EQ(texel & 0x0FFF, 0x0FFF);  // white wherever there is coverage
        }
      }
    EXPECT_GT(visible, 0u);
  }
}

TEST_F(FontBuild, GdiObjectsAreAllFreedAfterEachBuild) {
  const size_t before = platform::gdi::LiveObjectCount();
  for (int round = 0; round < 3; ++round) {
    Build(kBuildCases[0]);
    EXPECT_EQ(platform::gdi::LiveObjectCount(), before);
    font->DestroyDeviceResources();
  }
  font.reset();
  EXPECT_EQ(platform::gdi::LiveObjectCount(), before);
}

TEST_F(FontBuild, GlyphsBeyondTheTextureAreClippedToIt) {
  // The installed face is wider than the one the sizes were chosen for: in
  // bold at 20 points its last row starts too low for the 256-texel
  // texture, and at 50 points on a 16-texel device almost nothing fits.
  // Both build, drawing and converting only inside the bitmap and texture.
  struct Case {
    DWORD points, flags;
    UINT maxTextureWidth;
  };
  for (const Case& c : {Case{20, BitmapFont::kBold, 4096}, Case{50, 0, 16}}) {
    SCOPED_TRACE(c.points);
    device.maxTextureWidth = c.maxTextureWidth;
    BitmapFont font(kGameFace, c.points, c.flags);
    const size_t before = platform::gdi::LiveObjectCount();
    EXPECT_EQ(font.CreateDeviceResources(&device), S_OK);
    EXPECT_GT(font.glyphCoords[126 - 32][3], 1.0f) << "the layout was meant to overflow";
    EXPECT_EQ(device.textures.back()->unlocks, 1);
    EXPECT_EQ(platform::gdi::LiveObjectCount(), before);
  }
}

TEST_F(FontBuild, TextureCreationFailureStopsBeforeTheLayout) {
  device.createTextureResult = D3DERR_OUTOFVIDEOMEMORY;
  const size_t before = platform::gdi::LiveObjectCount();
  BitmapFont failing(kGameFace, 50, 0);
  EXPECT_EQ(failing.CreateDeviceResources(&device), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(failing.texture, nullptr);
  EXPECT_EQ(failing.device, &device);
  for (const auto& glyph : failing.glyphCoords)
    for (float coord : glyph) EXPECT_EQ(coord, 0.0f);
  EXPECT_EQ(platform::gdi::LiveObjectCount(), before);
}

TEST_F(FontBuild, FontCreationFailureLeavesTheGlyphsEmptyAndFreesGdi) {
  // 20000 points is more than GDI makes a font for.
  const size_t before = platform::gdi::LiveObjectCount();
  BitmapFont failing(kGameFace, 20000, 0);
  EXPECT_EQ(failing.CreateDeviceResources(&device), E_FAIL);
  ASSERT_EQ(device.textures.size(), 1u);
  EXPECT_EQ(failing.texture, device.textures[0]) << "the texture stays until DestroyDeviceResources";
  EXPECT_EQ(device.textures[0]->locks, 0);
  for (const auto& glyph : failing.glyphCoords)
    for (float coord : glyph) EXPECT_EQ(coord, 0.0f);
  EXPECT_EQ(platform::gdi::LiveObjectCount(), before);
  failing.DestroyDeviceResources();
  EXPECT_EQ(device.textures[0]->references, 1u);
}

TEST_F(FontBuild, FailedTextureLockSkipsTheAlphaPassAndFreesGdi) {
  // The fake hands out its memory even from the failing lock, so any write
  // after the failure would show.
  device.textureLockResult = D3DERR_INVALIDCALL;
  const size_t before = platform::gdi::LiveObjectCount();
  BitmapFont failing(kGameFace, 20, 0);
  EXPECT_EQ(failing.CreateDeviceResources(&device), D3DERR_INVALIDCALL);
  ASSERT_EQ(device.textures.size(), 1u);
  const FakeTexture& texture = *device.textures[0];
  EXPECT_EQ(texture.locks, 1);
  EXPECT_EQ(texture.unlocks, 0);
  size_t written = 0;
  for (BYTE b : texture.memory)
    if (b != FakeTexture::kCanary) ++written;
  EXPECT_EQ(written, 0u);
  EXPECT_GT(failing.glyphCoords['A' - 32][2], 0.0f) << "the layout is kept; the glyphs are transparent";
  EXPECT_EQ(platform::gdi::LiveObjectCount(), before);
}

TEST(FontConstruction, CopiesTheFaceNameCutTo79Characters) {
  const std::string longName(120, 'x');
  BitmapFont font(longName.c_str(), 12, 3);
  EXPECT_EQ(std::string(font.faceName), std::string(79, 'x'));
  EXPECT_EQ(font.height, 12u);
  EXPECT_EQ(font.flags, 3u);
  EXPECT_EQ(font.device, nullptr);
  EXPECT_EQ(font.texture, nullptr);
  EXPECT_EQ(font.vertexBuffer, nullptr);
  EXPECT_EQ(font.savedState, 0u);
  EXPECT_EQ(font.drawState, 0u);
  for (const auto& glyph : font.glyphCoords)
    for (float coord : glyph) EXPECT_EQ(coord, 0.0f);

  BitmapFont shortName("Pointedly Mad", 50, 0);
  EXPECT_STREQ(shortName.faceName, "Pointedly Mad");
}

}  // namespace
}  // namespace fonttest

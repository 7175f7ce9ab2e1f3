// Measuring and drawing with the bitmap font against a recording device: state blocks, batches and quads.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/bitmap_font.h"
#include "framework/screen_vertex.h"
#include "tests/framework/font/fake_device.h"
#include "tests/framework/font/reference_font.h"

namespace fonttest {
namespace {

// Reinterprets the bytes recorded for one draw batch as vertices of the given layout. The count
// rounds down, so a trailing partial vertex is dropped. memcpy is used instead of a pointer cast
// because the byte buffer need not be aligned for the vertex type.
template <typename Vertex>
std::vector<Vertex> Vertices(const DrawBatch& batch) {
  std::vector<Vertex> vertices(batch.bytes.size() / sizeof(Vertex));
  std::memcpy(vertices.data(), batch.bytes.data(), vertices.size() * sizeof(Vertex));
  return vertices;
}

// Gives one entry per recorded DrawPrimitive, in call order. The tests compare this against lists
// such as {100, 2}: 50 quads of two triangles, then one more quad.
std::vector<UINT> PrimitiveCounts(const FakeDevice& device) {
  std::vector<UINT> counts;
  for (const DrawBatch& batch : device.draws) counts.push_back(batch.primitives);
  return counts;
}

// `count` visible characters, cycling through the letters.
std::string Letters(int count) {
  // Every character is a printable capital, so each one yields a quad. For example, a count of 28
  // gives "ABC…ZAB".
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>('A' + i % 26);
  return text;
}

// A 50-point font of the game's face, built and restored on the fake device.
class FontDraw : public ::testing::Test {
 protected:
  // Creating and then restoring gives the font its texture, vertex buffer and both state blocks.
  // Clearing the call log afterwards leaves only the calls made by the test itself.
  void SetUp() override {
    ASSERT_EQ(font.CreateDeviceResources(&device), S_OK);
    ASSERT_EQ(font.RestoreDeviceResources(), S_OK);
    device.calls.clear();
  }
  FakeVertexBuffer& Buffer() { return *device.buffers.back(); }
  // Width and height of a glyph rectangle in texels.
  float GlyphWidth(char c) const {
    // Glyph coordinates are normalised and indexed from the space character, code 32. For example,
    // u from 0.10 to 0.15 on a 1024-texel texture gives a width of 51.2 texels.
    const float* g = font.glyphCoords[c - 32];
    return (g[2] - g[0]) * static_cast<float>(font.textureWidth);
  }
  float LineHeight() const {
    // The space glyph's height stands for every line, because each glyph rectangle is one full
    // cell high.
    const float* g = font.glyphCoords[0];
    return (g[3] - g[1]) * static_cast<float>(font.textureHeight);
  }

  FakeDevice device;
  BitmapFont font{kGameFace, 50, 0};
};

TEST(FontRestore, RecordsTheSavedAndTheDrawingBlockAlike) {
  for (DWORD flags : {DWORD{0}, BitmapFont::kDepthTest, BitmapFont::kBold | BitmapFont::kDepthTest}) {
    SCOPED_TRACE(flags);
    FakeDevice device;
    BitmapFont font(kGameFace, 21, flags);
    ASSERT_EQ(font.CreateDeviceResources(&device), S_OK);
    device.calls.clear();
    ASSERT_EQ(font.RestoreDeviceResources(), S_OK);

    // 8400 bytes is 300 ScreenVertex entries at 28 bytes each. That is 50 characters at six
    // vertices each, which is where the batch size of 50 comes from.
    std::vector<Call> expected = {{"CreateVertexBuffer", 8400, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0},
                                  {"CreateVertexBuffer.pool", D3DPOOL_DEFAULT}};
    const DWORD zEnable = (flags & BitmapFont::kDepthTest) ? TRUE : FALSE;
    // The saved block and the drawing block record identical calls. The fake device hands out ids
    // 1 and 2 in order: the first becomes savedState and the second drawState.
    for (DWORD block : {1u, 2u}) {
      expected.push_back({"BeginStateBlock"});
      expected.push_back({"SetTexture", 0, 1});
      for (const Call& call : ExpectedOverlayCalls(zEnable)) expected.push_back(call);
      expected.push_back({"EndStateBlock", block});
    }
    EXPECT_EQ(device.calls, expected);
    EXPECT_EQ(font.savedState, 1u);
    EXPECT_EQ(font.drawState, 2u);
    EXPECT_NE(font.vertexBuffer, nullptr);
  }
}

TEST_F(FontDraw, DrawCapturesAppliesAndRestoresAroundTheBatches) {
  struct Case {
    DWORD drawFlags;
    bool filtered;
  };
  for (const Case& c : {Case{BitmapFont::kDrawFiltered, true}, Case{0, false},
                        Case{BitmapFont::kDrawCentred | BitmapFont::kDrawTwoSided, false}}) {
    SCOPED_TRACE(c.drawFlags);
    device.calls.clear();
    EXPECT_EQ(font.DrawTextRelative(-0.5f, 0.0f, 0.0f, 0.04f, 0.04f, 0xFFFFFFFF, "AB", c.drawFlags), S_OK);
    // The current state is captured into the saved block first and the drawing block is applied.
    // The stream then uses a stride of 28, the ScreenVertex size. Linear filters are set only for
    // kDrawFiltered. The saved block is applied last so the caller's state comes back.
    std::vector<Call> expected = {{"CaptureStateBlock", 1},
                                  {"ApplyStateBlock", 2},
                                  {"SetVertexShader", kScreenVertexFvf},
                                  {"SetPixelShader", 0},
                                  {"SetStreamSource", 0, 1, 28}};
    if (c.filtered) {
      expected.push_back({"SetTextureStageState", 0, D3DTSS_MINFILTER, D3DTEXF_LINEAR});
      expected.push_back({"SetTextureStageState", 0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR});
    }
    expected.push_back({"GetViewport"});
    // "AB" is two quads, which is four triangles in one batch.
    expected.push_back({"DrawPrimitive", D3DPT_TRIANGLELIST, 0, 4});
    expected.push_back({"ApplyStateBlock", 1});
    EXPECT_EQ(device.calls, expected);
    EXPECT_FALSE(Buffer().locked);
  }
}

TEST_F(FontDraw, DrawsFiftyCharactersPerBatch) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<UINT> primitives;
  };
  // The visible glyphs are A, B, C and 47 letters, which makes 50. The space, newline, tab and the
  // bytes 0x01, 0x7f and 0xff add no quad, so exactly one full batch is drawn.
  const std::string spaced = "A B\nC\x01" + Letters(47) + "\t\x7f\xff";  // 50 visible, 1 space
  const Case cases[] = {
      {"empty", "", {}},
      {"only spaces and newlines", "  \n \n", {}},
      {"one", "A", {2}},
      {"50", Letters(50), {100}},
      {"51", Letters(51), {100, 2}},
      {"120", Letters(120), {100, 100, 40}},
      {"50 among spaces, newlines and others", spaced, {100}},
      {"51 among spaces, newlines and others", spaced + "Z", {100, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device.draws.clear();
    Buffer().lockFlags.clear();
    // A relative x or y of -1 maps to the viewport's left or top edge, so the text starts at pixel
    // 0,0.
    EXPECT_EQ(font.DrawTextRelative(-1.0f, -1.0f, 0.0f, 0.01f, 0.01f, 0xFFFFFFFF, c.text.c_str(), 0), S_OK);
    EXPECT_EQ(PrimitiveCounts(device), c.primitives);
    for (const DrawBatch& batch : device.draws) {
      EXPECT_EQ(batch.type, D3DPT_TRIANGLELIST);
      EXPECT_EQ(batch.fvf, kScreenVertexFvf);
      EXPECT_EQ(batch.stride, 28u);
      EXPECT_LE(batch.primitives * 3 * sizeof(ScreenVertex), BitmapFont::kVertexBufferBytes);
      // The recorded bytes must match exactly the vertices of the primitives drawn, with no
      // leftover vertices from a previous batch.
      EXPECT_EQ(batch.bytes.size(), batch.primitives * 3 * sizeof(ScreenVertex)) << "drawn while locked";
    }
    // Every lock discards the buffer, so each batch is written from its start.
    for (DWORD flags : Buffer().lockFlags) EXPECT_EQ(flags, static_cast<DWORD>(D3DLOCK_DISCARD));
    EXPECT_FALSE(Buffer().locked);
  }
}

TEST_F(FontDraw, BatchesContinueThePenWhereThePreviousOneStopped) {
  const std::string text = Letters(120);
  ASSERT_EQ(font.DrawTextRelative(-1.0f, -1.0f, 0.0f, 0.01f, 0.01f, 0xFFFFFFFF, text.c_str(), 0), S_OK);
  ASSERT_EQ(device.draws.size(), 3u);
  // The scale is pixels per texel across: the viewport width times the relative height, divided by
  // the cell height in texels.
  const float scale = 800.0f * 0.01f / LineHeight();
  float pen = 0.0f;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto vertices = Vertices<ScreenVertex>(device.draws[i / 50]);
    // The second vertex of each six is the top-left corner. The expected pen position carries over
    // from batch to batch, so the 51st letter continues where the 50th ended.
    const ScreenVertex& topLeft = vertices[(i % 50) * 6 + 1];
    // Positions are shifted by half a pixel to line texel centres up with pixel centres.
    ASSERT_NEAR(topLeft.position.x, pen - 0.5f, 0.01f) << "character " << i;
    pen += GlyphWidth(text[i]) * scale;
  }
}

TEST_F(FontDraw, QuadsArePlacedRelativeToTheViewport) {
  device.viewport = {0, 0, 800, 600, 0.0f, 1.0f};
  const D3DCOLOR colour = 0x80FF2010;
  // x −0.5 and y −0.25 are a quarter of the width and 3/8 of the height.
  ASSERT_EQ(font.DrawTextRelative(-0.5f, -0.25f, 0.3f, 0.04f, 0.05f, colour,
                                  "A B\nC\x01"
                                  "D~",
                                  0),
            S_OK);
  ASSERT_EQ(device.draws.size(), 1u);
  const auto vertices = Vertices<ScreenVertex>(device.draws[0]);
  // Only A, B, C, D and ~ make quads. The space moves the pen without drawing, and \x01 neither
  // draws nor moves the pen.
  ASSERT_EQ(vertices.size(), 5u * 6u);

  // Across the line the scale comes from the width: 800 × 0.04 = 32 pixels per cell height. Down
  // the page a line moves by 600 × 0.05 = 30 pixels.
  const float xUnit = 800.0f * 0.04f / LineHeight();  // pixels per texel across
  const float lineAdvance = 600.0f * 0.05f;
  struct Placed {
    char c;
    float x, y;
  };
  const float a = GlyphWidth('A') * xUnit, space = GlyphWidth(' ') * xUnit;
  const float cw = GlyphWidth('C') * xUnit, d = GlyphWidth('D') * xUnit;
  // x = (-0.5 + 1) / 2 × 800 = 200 and y = (-0.25 + 1) / 2 × 600 = 225. B follows A and the space,
  // C starts the next line at x 200, and D directly follows C because \x01 adds nothing.
  const Placed placed[] = {{'A', 200.0f, 225.0f},
                           {'B', 200.0f + a + space, 225.0f},
                           {'C', 200.0f, 225.0f + lineAdvance},
                           {'D', 200.0f + cw, 225.0f + lineAdvance},
                           {'~', 200.0f + cw + d, 225.0f + lineAdvance}};
  for (size_t i = 0; i < std::size(placed); ++i) {
    const Placed& p = placed[i];
    SCOPED_TRACE(p.c);
    const float* g = font.glyphCoords[p.c - 32];
    const float w = GlyphWidth(p.c) * xUnit;
    const float h = lineAdvance;  // every glyph is one cell high
    const struct {
      float x, y, u, v;
    } corners[6] = {{p.x - 0.5f, p.y + h - 0.5f, g[0], g[3]},     {p.x - 0.5f, p.y - 0.5f, g[0], g[1]},
                    {p.x + w - 0.5f, p.y + h - 0.5f, g[2], g[3]}, {p.x + w - 0.5f, p.y - 0.5f, g[2], g[1]},
                    {p.x + w - 0.5f, p.y + h - 0.5f, g[2], g[3]}, {p.x - 0.5f, p.y - 0.5f, g[0], g[1]}};
    for (int k = 0; k < 6; ++k) {
      const ScreenVertex& v = vertices[i * 6 + k];
      EXPECT_NEAR(v.position.x, corners[k].x, 0.01f) << "vertex " << k;
      EXPECT_NEAR(v.position.y, corners[k].y, 0.01f) << "vertex " << k;
      EXPECT_EQ(v.position.z, 0.3f);
      EXPECT_EQ(v.position.w, 1.0f);
      EXPECT_EQ(v.colour, colour);
      EXPECT_EQ(v.tu, corners[k].u);
      EXPECT_EQ(v.tv, corners[k].v);
    }
  }
}

TEST_F(FontDraw, MeasureTextCountsRowsAndPrintableCharacters) {
  // 50 points at 96 pixels per inch is 50 × 96 / 72 ≈ 66.7, rounded to 67 pixels.
  ReferenceFont reference(67, FW_NORMAL, false);  // 50 points at 96 pixels per inch
  auto width = [&](const std::string& row) {
    long sum = 0;
    for (char c : row) sum += reference.Extent(c).cx;
    return sum;
  };
  const long line = reference.Extent(' ').cy;
  struct Case {
    const char* text;
    long cx, cy;
  };
  // An empty string still has one line of height. Each newline adds a row, including a trailing
  // one, and cx is the widest row. Non-printable bytes and the tab add no width.
  const Case cases[] = {
      {"", 0, line},
      {"A", width("A"), line},
      {"0123456789", width("0123456789"), line},
      {"AB\nC", width("AB"), 2 * line},
      {"C\nAB", width("AB"), 2 * line},
      {"\n", 0, 2 * line},
      {"A\n\n", width("A"), 3 * line},
      {"  ", width("  "), line},
      {"A\x01\x1f\x7f\x80\xff"
       "B\t",
       width("AB"), line},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SIZE extent{-1, -1};
    EXPECT_EQ(font.MeasureText(c.text, &extent), S_OK);
    EXPECT_EQ(extent.cx, c.cx);
    EXPECT_EQ(extent.cy, c.cy);
  }

  SIZE untouched{7, 9};
  // A null text or a null extent returns E_FAIL and leaves the caller's SIZE as it was.
  EXPECT_EQ(font.MeasureText(nullptr, &untouched), E_FAIL);
  EXPECT_EQ(untouched.cx, 7);
  EXPECT_EQ(untouched.cy, 9);
  EXPECT_EQ(font.MeasureText("A", nullptr), E_FAIL);
}

TEST(FontDrawAt, GlyphsKeepTheirUnscaledSizeInPixels) {
  FakeDevice device;
  // With a 512-texel limit, a 50-point font is built at half scale. DrawTextAt divides by
  // textScale, so glyphs still come out at the full 50-point pixel size.
  device.maxTextureWidth = 512;  // 50 points: textScale 0.5
  BitmapFont font(kGameFace, 50, 0);
  ASSERT_EQ(font.CreateDeviceResources(&device), S_OK);
  ASSERT_EQ(font.RestoreDeviceResources(), S_OK);
  ASSERT_FLOAT_EQ(font.textScale, 0.5f);
  ASSERT_EQ(font.DrawTextAt(10.0f, 20.0f, 0xFFFFFFFF, "A\nB", BitmapFont::kDrawFiltered), S_OK);
  ASSERT_EQ(device.draws.size(), 1u);
  const auto vertices = Vertices<ScreenVertex>(device.draws[0]);
  ASSERT_EQ(vertices.size(), 12u);
  const float* a = font.glyphCoords['A' - 32];
  // Texel width over textScale gives pixels. For example, 0.05 of 512 is 25.6 texels, which
  // becomes 51.2 pixels.
  const float aWidth = (a[2] - a[0]) * 512.0f / 0.5f;
  const float cell = (a[3] - a[1]) * 512.0f / 0.5f;
  EXPECT_NEAR(vertices[0].position.x, 9.5f, 1e-3f);
  EXPECT_NEAR(vertices[0].position.y, 20.0f + cell - 0.5f, 1e-3f);
  EXPECT_NEAR(vertices[3].position.x, 10.0f + aWidth - 0.5f, 1e-3f);
  EXPECT_NEAR(vertices[3].position.y, 19.5f, 1e-3f);
  for (const ScreenVertex& v : vertices) {
    // DrawTextAt always places its quads at depth 0.9.
    EXPECT_EQ(v.position.z, 0.9f);
    EXPECT_EQ(v.position.w, 1.0f);
  }
  // The newline goes back to x and down one cell.
  EXPECT_NEAR(vertices[7].position.x, 9.5f, 1e-3f);
  EXPECT_NEAR(vertices[7].position.y, 20.0f + cell - 0.5f, 1e-3f);
}

TEST_F(FontDraw, Text3DFlushesBeforeOverrunningTheBuffer) {
  struct Case {
    int visible;
    std::vector<UINT> primitives;
  };
  // 32-byte vertices: 43 characters (258 vertices) fit in 8400 bytes.
  for (const Case& c : {Case{43, {86}}, Case{44, {86, 2}}, Case{120, {86, 86, 68}}}) {
    SCOPED_TRACE(c.visible);
    device.draws.clear();
    ASSERT_EQ(font.DrawText3D(Letters(c.visible).c_str(), 0), S_OK);
    EXPECT_EQ(PrimitiveCounts(device), c.primitives);
    for (const DrawBatch& batch : device.draws) {
      EXPECT_EQ(batch.fvf, kTextMeshVertexFvf);
      EXPECT_EQ(batch.stride, 32u);
      EXPECT_LE(batch.primitives * 3 * sizeof(TextMeshVertex), BitmapFont::kVertexBufferBytes);
      EXPECT_EQ(batch.bytes.size(), batch.primitives * 3 * sizeof(TextMeshVertex));
    }
  }
}

TEST_F(FontDraw, Text3DLiesInThePlaneZeroTenTexelsToAUnit) {
  struct Case {
    DWORD drawFlags;
    bool centred;
    bool twoSided;
  };
  for (const Case& c : {Case{0, false, false}, Case{BitmapFont::kDrawCentred, true, false},
                        Case{BitmapFont::kDrawTwoSided | BitmapFont::kDrawFiltered, false, true}}) {
    SCOPED_TRACE(c.drawFlags);
    device.calls.clear();
    device.draws.clear();
    ASSERT_EQ(font.DrawText3D("AB\nC", c.drawFlags), S_OK);
    ASSERT_EQ(device.draws.size(), 1u);
    const auto vertices = Vertices<TextMeshVertex>(device.draws[0]);
    ASSERT_EQ(vertices.size(), 18u);

    SIZE extent{};
    font.MeasureText("AB\nC", &extent);
    // Centred text is shifted by half its measured extent, scaled at ten texels to a unit.
    // Uncentred text starts at the origin.
    const float x0 = c.centred ? -(extent.cx / 10.0f) / 2.0f : 0.0f;
    const float y0 = c.centred ? -(extent.cy / 10.0f) / 2.0f : 0.0f;
    const float h = LineHeight() / 10.0f;
    const float* a = font.glyphCoords['A' - 32];
    // A: bottom-left at the start, top edge h above it.
    EXPECT_NEAR(vertices[0].position.x, x0, 1e-4f);
    EXPECT_NEAR(vertices[0].position.y, y0, 1e-4f);
    EXPECT_EQ(vertices[0].tu, a[0]);
    EXPECT_EQ(vertices[0].tv, a[3]);
    EXPECT_NEAR(vertices[1].position.y, y0 + h, 1e-4f);
    EXPECT_EQ(vertices[1].tv, a[1]);
    EXPECT_NEAR(vertices[3].position.x, x0 + GlyphWidth('A') / 10.0f, 1e-4f);
    // B follows A; C starts the next line lower down.
    EXPECT_NEAR(vertices[6].position.x, x0 + GlyphWidth('A') / 10.0f, 1e-4f);
    EXPECT_NEAR(vertices[12].position.x, x0, 1e-4f);
    // Lines go toward negative y, one cell height (LineHeight / 10 units) per newline.
    EXPECT_NEAR(vertices[12].position.y, y0 - h, 1e-4f);
    for (const TextMeshVertex& v : vertices) {
      EXPECT_EQ(v.position.z, 0.0f);
      EXPECT_EQ(v.normal.x, 0.0f);
      EXPECT_EQ(v.normal.y, 0.0f);
      EXPECT_EQ(v.normal.z, -1.0f);
    }
    const Call cullNone{"SetRenderState", D3DRS_CULLMODE, D3DCULL_NONE};
    // Two-sided drawing turns culling off exactly once. Every case ends by applying the saved
    // block.
    EXPECT_EQ(std::count(device.calls.begin(), device.calls.end(), cullNone), c.twoSided ? 1 : 0);
    EXPECT_EQ(device.calls.back(), (Call{"ApplyStateBlock", 1}));
  }
}

// The three drawing calls, for the cases they share.
using DrawCall = std::function<HRESULT(BitmapFont&, const char*)>;
// The same flags value, 4, is passed to each of the three calls, so one loop covers the checks
// they share.
const std::pair<const char*, DrawCall> kDrawCalls[] = {
    {"DrawTextRelative",
     [](BitmapFont& f, const char* t) { return f.DrawTextRelative(-1, -1, 0, 0.01f, 0.01f, 0xFFFFFFFF, t, 4); }},
    {"DrawTextAt", [](BitmapFont& f, const char* t) { return f.DrawTextAt(0, 0, 0xFFFFFFFF, t, 4); }},
    {"DrawText3D", [](BitmapFont& f, const char* t) { return f.DrawText3D(t, 4); }},
};

TEST_F(FontDraw, DrawingWithoutBufferDeviceOrTextFailsWithoutTouchingTheDevice) {
  for (const auto& [name, draw] : kDrawCalls) {
    SCOPED_TRACE(name);
    device.calls.clear();
    // A null text is rejected before any device call is made.
    EXPECT_EQ(draw(font, nullptr), E_FAIL);
    EXPECT_TRUE(device.calls.empty());

    BitmapFont unbuilt(kGameFace, 50, 0);
    EXPECT_EQ(draw(unbuilt, "A"), E_FAIL);

    // A built font whose volatile resources were released has no vertex buffer, so drawing fails
    // without touching the device.
    BitmapFont released(kGameFace, 20, 0);
    ASSERT_EQ(released.CreateDeviceResources(&device), S_OK);
    ASSERT_EQ(released.RestoreDeviceResources(), S_OK);
    released.ReleaseVolatileResources();
    device.calls.clear();
    EXPECT_EQ(draw(released, "A"), E_FAIL);
    EXPECT_TRUE(device.calls.empty());
  }
}

TEST_F(FontDraw, FailedLockRestoresTheStateAndReturnsTheFailure) {
  const std::string text = Letters(120);
  for (const auto& [name, draw] : kDrawCalls) {
    // If the first lock fails, no batch is drawn. If the second fails, the first 50 letters have
    // already been drawn. In both cases the saved block is applied last and the buffer is left
    // unlocked.
    for (int failingLock : {1, 2}) {
      SCOPED_TRACE(std::string(name) + " lock " + std::to_string(failingLock));
      device.calls.clear();
      device.draws.clear();
      Buffer().locks = 0;
      Buffer().lockNumberThatFails = failingLock;
      EXPECT_EQ(draw(font, text.c_str()), D3DERR_INVALIDCALL);
      EXPECT_EQ(device.draws.size(), static_cast<size_t>(failingLock - 1));
      EXPECT_EQ(device.calls.back(), (Call{"ApplyStateBlock", 1}));
      EXPECT_FALSE(Buffer().locked);
    }
  }
  // Turns lock failures off again after the loop.
  Buffer().lockNumberThatFails = 0;
}

TEST(FontWithoutGlyphs, DrawsNothingWhenTheFontCouldNotBeMade) {
  FakeDevice device;
  // The GDI font cannot be made, but the texture exists and restoring still succeeds. The glyph
  // rectangles stay all zero.
  BitmapFont font(kGameFace, 20000, 0);  // beyond what GDI makes a font for
  ASSERT_EQ(font.CreateDeviceResources(&device), E_FAIL);
  ASSERT_EQ(font.RestoreDeviceResources(), S_OK);
  device.calls.clear();
  // With all-zero glyph rectangles nothing is drawn and the buffer is never locked, yet the call
  // returns S_OK.
  EXPECT_EQ(font.DrawTextRelative(-1, -1, 0, 0.04f, 0.04f, 0xFFFFFFFF, "Text", 4), S_OK);
  EXPECT_TRUE(device.calls.empty());
  EXPECT_EQ(device.buffers.back()->locks, 0);
  SIZE extent{};
  EXPECT_EQ(font.MeasureText("Text", &extent), S_OK);
  // The line height is taken from the zero-sized cell, so even one line measures 0 high.
  EXPECT_EQ(extent.cx, 0);
  EXPECT_EQ(extent.cy, 0);
}

TEST(FontRestore, VertexBufferFailureIsReturnedAndNothingRecorded) {
  FakeDevice device;
  BitmapFont font(kGameFace, 20, 0);
  ASSERT_EQ(font.CreateDeviceResources(&device), S_OK);
  device.createVertexBufferResult = D3DERR_OUTOFVIDEOMEMORY;
  device.calls.clear();
  // The vertex buffer failure is returned before any state block is recorded. The later draw fails
  // because there is no buffer.
  EXPECT_EQ(font.RestoreDeviceResources(), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(font.vertexBuffer, nullptr);
  EXPECT_EQ(device.CountCalls("BeginStateBlock"), 0u);
  EXPECT_EQ(font.DrawTextRelative(-1, -1, 0, 0.04f, 0.04f, 0xFFFFFFFF, "A", 4), E_FAIL);
}

TEST(FontLifecycle, ReleasesWhatItOwnsAndNeverTheDevice) {
  FakeDevice device;
  {
    BitmapFont font(kGameFace, 20, 0);
    ASSERT_EQ(font.CreateDeviceResources(&device), S_OK);
    ASSERT_EQ(font.RestoreDeviceResources(), S_OK);
    FakeTexture* texture = device.textures[0];
    FakeVertexBuffer* buffer = device.buffers[0];
    // One reference belongs to the font and one to the fake device's own list of what it created.
    EXPECT_EQ(texture->references, 2u);  // the font's and the fake device's
    EXPECT_EQ(buffer->references, 2u);

    device.calls.clear();
    EXPECT_EQ(font.ReleaseVolatileResources(), S_OK);
    EXPECT_EQ(buffer->references, 1u);
    EXPECT_EQ(font.vertexBuffer, nullptr);
    // Releasing deletes both blocks, drops the buffer and zeroes the handles. Because the handles
    // are zero, a second release finds nothing to delete.
    EXPECT_EQ(device.calls, (std::vector<Call>{{"DeleteStateBlock", 1}, {"DeleteStateBlock", 2}}));
    EXPECT_EQ(font.savedState, 0u);
    EXPECT_EQ(font.drawState, 0u);
    device.calls.clear();
    EXPECT_EQ(font.ReleaseVolatileResources(), S_OK);
    EXPECT_TRUE(device.calls.empty()) << "a second release deletes nothing";

    // Around a reset the texture stays and the blocks are recorded again.
    ASSERT_EQ(font.RestoreDeviceResources(), S_OK);
    // The fake device keeps counting block ids, so recording again after a release gives ids 3 and
    // 4.
    EXPECT_EQ(font.savedState, 3u);
    EXPECT_EQ(font.drawState, 4u);
    EXPECT_EQ(device.textures.size(), 1u);
    ASSERT_EQ(font.DrawTextRelative(-1, -1, 0, 0.04f, 0.04f, 0xFFFFFFFF, "A", 4), S_OK);
    EXPECT_EQ(device.draws.size(), 1u);

    font.ReleaseVolatileResources();
    // Destroying drops the texture and clears the device pointer. The glyph rectangles stay, which
    // is why MeasureText still works afterwards.
    EXPECT_EQ(font.DestroyDeviceResources(), S_OK);
    EXPECT_EQ(texture->references, 1u);
    EXPECT_EQ(font.texture, nullptr);
    EXPECT_EQ(font.device, nullptr);
    // Glyph rectangles keep their values; measuring still answers.
    SIZE extent{};
    EXPECT_EQ(font.MeasureText("A", &extent), S_OK);
    EXPECT_GT(extent.cx, 0);
  }
  {
    // The destructor of a live font gives everything back.
    auto font = std::make_unique<BitmapFont>(kGameFace, 20, 0);
    ASSERT_EQ(font->CreateDeviceResources(&device), S_OK);
    ASSERT_EQ(font->RestoreDeviceResources(), S_OK);
    device.calls.clear();
    // The destructor deletes the live blocks 5 and 6 and releases the texture and buffer, just as
    // the explicit release and destroy calls did.
    font.reset();
    EXPECT_EQ(device.textures.back()->references, 1u);
    EXPECT_EQ(device.buffers.back()->references, 1u);
    EXPECT_EQ(device.calls, (std::vector<Call>{{"DeleteStateBlock", 5}, {"DeleteStateBlock", 6}}));
  }
  // The font never adds or drops a reference on the device.
  EXPECT_EQ(device.references, 1u);
}

}  // namespace
}  // namespace fonttest

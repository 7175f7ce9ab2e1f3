// The game's score font on the real Direct3D layer: readable text where it was measured, and the state left as found.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "framework/bitmap_font.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/test_support.h"
#include "platform/win32/window.h"
#include "platform/win32/winmain.h"
#include "tests/framework/font/reference_font.h"

namespace fonttest {
namespace {

constexpr UINT kWidth = 1280;  // the size the top-scores page is authored for
constexpr UINT kHeight = 1024;
// IsInk's threshold is built from this colour's red, green and blue bytes, so changing one means
// changing the other.
constexpr D3DCOLOR kBackground = 0xFF203040;
// It has digits, letters of both cases, an underscore and one space, so the per-character check
// covers an empty cell as well as inked ones.
const char* const kText = "0123456789 ABCXYZ someone_";

// A render state or texture-stage setting of the overlay list, with a value
// unlike the one the font draws with.
struct Setting {
  // Chooses GetTextureStageState and SetTextureStageState over the render-state calls, both when
  // setting the value and in Read.
  bool stage;
  DWORD stageIndex;
  DWORD type;
  // This value is set before the draw and must read back unchanged after it.
  DWORD before;
};

// These are the same 29 settings as ExpectedOverlayCalls, each with a value unlike the font's. If
// a value matched, the after-draw check could pass without the font restoring anything.
const Setting kSettings[] = {
    {false, 0, D3DRS_ZENABLE, TRUE},
    {false, 0, D3DRS_ALPHABLENDENABLE, FALSE},
    {false, 0, D3DRS_SRCBLEND, D3DBLEND_ONE},
    {false, 0, D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {false, 0, D3DRS_ALPHATESTENABLE, FALSE},
    {false, 0, D3DRS_ALPHAREF, 0x40},
    {false, 0, D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {false, 0, D3DRS_FILLMODE, D3DFILL_WIREFRAME},
    {false, 0, D3DRS_CULLMODE, D3DCULL_CW},
    {false, 0, D3DRS_STENCILENABLE, TRUE},
    {false, 0, D3DRS_CLIPPING, FALSE},
    {false, 0, D3DRS_EDGEANTIALIAS, TRUE},
    {false, 0, D3DRS_CLIPPLANEENABLE, 1},
    {false, 0, D3DRS_VERTEXBLEND, D3DVBF_1WEIGHTS},
    {false, 0, D3DRS_INDEXEDVERTEXBLENDENABLE, TRUE},
    {false, 0, D3DRS_FOGENABLE, TRUE},
    {true, 0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
    {true, 0, D3DTSS_COLORARG1, D3DTA_DIFFUSE},
    {true, 0, D3DTSS_COLORARG2, D3DTA_TEXTURE},
    {true, 0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2},
    {true, 0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},
    {true, 0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE},
    {true, 0, D3DTSS_MINFILTER, D3DTEXF_ANISOTROPIC},
    {true, 0, D3DTSS_MAGFILTER, D3DTEXF_ANISOTROPIC},
    {true, 0, D3DTSS_MIPFILTER, D3DTEXF_POINT},
    {true, 0, D3DTSS_TEXCOORDINDEX, 1},
    {true, 0, D3DTSS_TEXTURETRANSFORMFLAGS, 2},
    {true, 1, D3DTSS_COLOROP, D3DTOP_MODULATE},
    {true, 1, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
};

DWORD Read(IDirect3DDevice8* device, const Setting& s) {
  // This starting value is what comes back if the getter leaves the output unwritten.
  DWORD value = 0xDEADBEEF;
  if (s.stage)
    device->GetTextureStageState(s.stageIndex, static_cast<D3DTEXTURESTAGESTATETYPE>(s.type), &value);
  else
    device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(s.type), &value);
  return value;
}

class FontOnScreen : public ::testing::Test {
 protected:
  // Runs once for the suite. A failed ASSERT returns from here early and leaves the later pointers
  // null, which TearDownTestSuite copes with.
  static void SetUpTestSuite() {
    ASSERT_TRUE(platform::StartVideo());
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "FontOnScreen";
    ASSERT_NE(RegisterClassA(&wc), 0);
    window = CreateWindowExA(0, wc.lpszClassName, "Font", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 640, 480,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = kWidth;
    params.BackBufferHeight = kHeight;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    params.Windowed = TRUE;
    // The automatic depth buffer is what lets the Clear in the test include D3DCLEAR_ZBUFFER.
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D16;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_MIXED_VERTEXPROCESSING, &params, &device), D3D_OK);
  }
  // Releases in the reverse order of creation and nulls each pointer, so a partly failed setup is
  // handled too.
  static void TearDownTestSuite() {
    if (device != nullptr) device->Release();
    if (d3d != nullptr) d3d->Release();
    if (window != nullptr) DestroyWindow(window);
    device = nullptr;
    d3d = nullptr;
    window = nullptr;
  }

  // The whole back buffer as 0xAARRGGBB, row by row.
  static std::vector<DWORD> BackBuffer() {
    IDirect3DSurface8* surface = nullptr;
    // The pixels go through an A8R8G8B8 image surface filled by GetFrontBuffer. Any failure yields
    // an empty vector, which the caller's size assertion catches.
    EXPECT_EQ(device->CreateImageSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, &surface), D3D_OK);
    std::vector<DWORD> pixels;
    if (surface == nullptr) return pixels;
    EXPECT_EQ(device->GetFrontBuffer(surface), D3D_OK);
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(surface->LockRect(&locked, nullptr, 0))) {
      pixels.resize(static_cast<size_t>(kWidth) * kHeight);
      // Rows are copied one at a time because locked.Pitch may be larger than kWidth * 4 bytes.
      for (UINT y = 0; y < kHeight; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * kWidth], static_cast<BYTE*>(locked.pBits) + y * locked.Pitch,
                    kWidth * 4);
      surface->UnlockRect();
    }
    surface->Release();
    return pixels;
  }

  // These pointers are shared by every test in the suite and stay live from SetUpTestSuite until
  // TearDownTestSuite.
  static inline HWND window = nullptr;
  static inline IDirect3D8* d3d = nullptr;
  static inline IDirect3DDevice8* device = nullptr;
};

// A pixel the text has touched: clearly brighter than the background.
bool IsInk(DWORD pixel) {
  const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  // The threshold is kBackground's channel sum plus 60: 0x20 + 0x30 + 0x40 = 144, so a pixel
  // counts as ink only when r + g + b is above 204.
  return r + g + b > 0x20 + 0x30 + 0x40 + 60;
}

TEST_F(FontOnScreen, ScoreFontDrawsReadableTextAndLeavesTheStateAsFound) {
  // Texture rows padded beyond the texels they hold: the glyphs must still
  // come out right.
  platform::test::SetLockPitchPadding(12);
  BitmapFont font(kGameFace, 50, 0);
  const HRESULT created = font.CreateDeviceResources(device);
  // The padding is reset before the result is checked, so a failing ASSERT can't leave it on for
  // later tests.
  platform::test::SetLockPitchPadding(0);
  ASSERT_EQ(created, S_OK);
  ASSERT_EQ(font.RestoreDeviceResources(), S_OK);
  // The glyph sizes measured below are scaled through textureWidth, so this value feeds every cell
  // width.
  ASSERT_EQ(font.textureWidth, 1024u);

  // Settings unlike the font's, and another texture on stage 0.
  IDirect3DTexture8* other = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &other), D3D_OK);
  // Every overlay setting and the stage-0 texture are changed before the draw, so the checks after
  // it can tell a restored state from the font's own.
  for (const Setting& s : kSettings) {
    if (s.stage)
      ASSERT_EQ(device->SetTextureStageState(s.stageIndex, static_cast<D3DTEXTURESTAGESTATETYPE>(s.type), s.before),
                D3D_OK);
    else
      ASSERT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.type), s.before), D3D_OK);
  }
  ASSERT_EQ(device->SetTexture(0, other), D3D_OK);

  const float x = -0.75f, y = -0.5f, scale = 0.04f;
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(font.DrawTextRelative(x, y, 0.0f, scale, scale, 0xFFFFFFFF, kText, BitmapFont::kDrawFiltered), S_OK);
  ASSERT_EQ(device->EndScene(), D3D_OK);

  // The font must hand back each setting exactly as it was set above.
  for (const Setting& s : kSettings) {
    SCOPED_TRACE(::testing::Message() << (s.stage ? "stage " : "render state ") << s.stageIndex << " " << s.type);
    EXPECT_EQ(Read(device, s), s.before);
  }
  IDirect3DBaseTexture8* bound = nullptr;
  ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
  EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture8*>(other));
  // GetTexture adds a reference to the texture it returns, hence this Release.
  if (bound != nullptr) bound->Release();

  // Where the text must lie: measured in texels, scaled as the draw scales.
  SIZE extent{};
  ASSERT_EQ(font.MeasureText(kText, &extent), S_OK);
  // glyphCoords is indexed by character code minus 32, so entry 0 is the space. Its elements 1 and
  // 3 span the line vertically, and that span times textureHeight is the line height in texels.
  const float* space = font.glyphCoords[0];
  const float lineHeight = (space[3] - space[1]) * font.textureHeight;
  // This is pixels per texel horizontally, because one line height maps to kWidth * scale pixels.
  const float xUnit = kWidth * scale / lineHeight;
  // With x = -0.75 and y = -0.5: left = 0.25 * 640 = 160, top = 0.5 * 512 = 256, and bottom = 256
  // + 1024 * 0.04 = 296.96. Rows increase as y increases.
  const float left = (x + 1.0f) * kWidth / 2.0f;
  const float top = (y + 1.0f) * kHeight / 2.0f;
  const float right = left + extent.cx * xUnit;
  const float bottom = top + kHeight * scale;

  const std::vector<DWORD> pixels = BackBuffer();
  ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight);
  if (const char* path = std::getenv("KORVASH_FONT_SCREENSHOT")) {
    // For a look by eye: the band of the screen that holds the text.
    const int bandTop = static_cast<int>(top) - 20;
    const int bandHeight = static_cast<int>(bottom - top) + 40;
    std::vector<BYTE> rgb;
    for (int yy = bandTop; yy < bandTop + bandHeight; ++yy)
      for (UINT xx = 0; xx < kWidth; ++xx) {
        const DWORD p = pixels[static_cast<size_t>(yy) * kWidth + xx];
        rgb.insert(rgb.end(), {BYTE(p >> 16), BYTE(p >> 8), BYTE(p)});
      }
    stbi_write_png(path, kWidth, bandHeight, 3, rgb.data(), kWidth * 3);
  }

  // No ink outside the measured box (a pixel of slack for filtering).
  size_t outside = 0, inside = 0;
  for (UINT py = 0; py < kHeight; ++py)
    for (UINT px = 0; px < kWidth; ++px) {
      if (!IsInk(pixels[static_cast<size_t>(py) * kWidth + px])) continue;
      // A pixel counts as inside when it lies within the box widened by one pixel on every side.
      if (px + 1.0f < left || px > right + 1.0f || py + 1.0f < top || py > bottom + 1.0f)
        ++outside;
      else
        ++inside;
    }
  EXPECT_EQ(outside, 0u);
  // This stops a screen with no text at all from passing the outside check.
  EXPECT_GT(inside, 0u);

  // Every character's ink in its own cell; spaces stay empty.
  float pen = left;
  for (const char* p = kText; *p != '\0'; ++p) {
    SCOPED_TRACE(*p);
    const float* g = font.glyphCoords[*p - 32];
    // A glyph's texture width times textureWidth gives texels, and xUnit turns those into pixels.
    // The pen advances by exactly that amount, with no extra gap between characters.
    const float w = (g[2] - g[0]) * font.textureWidth * xUnit;
    size_t ink = 0;
    // Each cell is shrunk by one pixel on every side, so the filtered edges of neighbouring glyphs
    // aren't counted.
    for (int py = static_cast<int>(top) + 1; py < static_cast<int>(bottom) - 1; ++py)
      for (int px = static_cast<int>(pen) + 1; px < static_cast<int>(pen + w) - 1; ++px)
        if (IsInk(pixels[static_cast<size_t>(py) * kWidth + px])) ++ink;
    if (*p == ' ')
      EXPECT_EQ(ink, 0u);
    else
      EXPECT_GE(ink, 20u);
    pen += w;
  }
  // A spot probe through the layer's own read-back agrees with the copy.
  const int probeX = static_cast<int>(left + 2), probeY = static_cast<int>(top + 2);
  // Alpha is masked off on both sides because the back buffer is X8R8G8B8, whose top byte carries
  // no alpha.
  EXPECT_EQ(platform::test::ReadBackBuffer(probeX, probeY) & 0x00FFFFFF,
            pixels[static_cast<size_t>(probeY) * kWidth + probeX] & 0x00FFFFFF);

  other->Release();
}

}  // namespace
}  // namespace fonttest

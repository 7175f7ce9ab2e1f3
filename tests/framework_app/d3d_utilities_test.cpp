// The small Direct3D helpers: screen vertex, overlay settings, material, hardware cursor from the arrow.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "fake_direct3d.h"
#include "framework/d3d_utilities.h"
#include "platform/gdi/gdi.h"
#include "platform/win32/cursor_art.h"

namespace {

TEST(ScreenVertexTest, LayoutAndCopy) {
  EXPECT_EQ(sizeof(ScreenVertex), 28u);
  EXPECT_EQ(offsetof(ScreenVertex, position), 0u);
  EXPECT_EQ(offsetof(ScreenVertex, colour), 16u);
  EXPECT_EQ(offsetof(ScreenVertex, tu), 20u);
  EXPECT_EQ(offsetof(ScreenVertex, tv), 24u);
  EXPECT_EQ(kScreenVertexFvf, 0x144u);
  const ScreenVertex v = MakeScreenVertex(D3DXVECTOR4(1.5f, -2.0f, 0.25f, 4.0f), 0x80FF0010u, 0.125f, 0.75f);
  EXPECT_EQ(v.position.x, 1.5f);
  EXPECT_EQ(v.position.y, -2.0f);
  EXPECT_EQ(v.position.z, 0.25f);
  EXPECT_EQ(v.position.w, 4.0f);
  EXPECT_EQ(v.colour, 0x80FF0010u);
  EXPECT_EQ(v.tu, 0.125f);
  EXPECT_EQ(v.tv, 0.75f);
}

TEST(MaterialTest, DiffuseAndAmbientOnly) {
  D3DMATERIAL8 m;
  std::memset(&m, 0x7F, sizeof(m));
  MakeMaterial(m, 0.5f, 0.5f, 0.5f, 1.0f);
  EXPECT_EQ(m.Diffuse.r, 0.5f);
  EXPECT_EQ(m.Diffuse.a, 1.0f);
  EXPECT_EQ(m.Ambient.g, 0.5f);
  EXPECT_EQ(m.Ambient.a, 1.0f);
  EXPECT_EQ(m.Specular.r, 0.0f);
  EXPECT_EQ(m.Specular.a, 0.0f);
  EXPECT_EQ(m.Emissive.b, 0.0f);
  EXPECT_EQ(m.Power, 0.0f);
}

TEST(OverlayRenderStatesTest, RecordsTheTwentyNineSettingsInOrder) {
  FakeDevice* device = new FakeDevice(nullptr);
  RecordOverlayRenderStates(device, TRUE);
  ASSERT_EQ(device->renderStates.size(), 16u);
  ASSERT_EQ(device->stageStates.size(), 13u);
  EXPECT_EQ(device->renderStates[0].state, static_cast<DWORD>(D3DRS_ZENABLE));
  EXPECT_EQ(device->renderStates[0].value, static_cast<DWORD>(TRUE));
  EXPECT_EQ(device->renderStates[5].state, static_cast<DWORD>(D3DRS_ALPHAREF));
  EXPECT_EQ(device->renderStates[5].value, 8u);
  EXPECT_EQ(device->renderStates[8].value, static_cast<DWORD>(D3DCULL_CCW));
  EXPECT_EQ(device->renderStates[15].state, static_cast<DWORD>(D3DRS_FOGENABLE));
  EXPECT_EQ(device->stageStates[0].type, static_cast<DWORD>(D3DTSS_COLOROP));
  EXPECT_EQ(device->stageStates[0].value, static_cast<DWORD>(D3DTOP_MODULATE));
  EXPECT_EQ(device->stageStates[11].stage, 1u);
  EXPECT_EQ(device->stageStates[12].value, static_cast<DWORD>(D3DTOP_DISABLE));
  device->Release();
}

// The arrow is monochrome: AND clear + XOR set is white, AND clear + XOR
// clear black, AND set transparent.
TEST(HardwareCursorTest, ArrowBecomesAnAlphaSurfaceWithTheMark) {
  const int gdiObjects = platform::gdi::LiveObjectCount();
  const platform::CursorArt& art = platform::ArrowCursorArt();
  for (BOOL addMark : {FALSE, TRUE}) {
    FakeDevice* device = new FakeDevice(nullptr);
    ASSERT_EQ(SetHardwareCursor(device, platform::ArrowCursor(), addMark), S_OK);
    ASSERT_EQ(device->cursorWidth, 32u);
    ASSERT_EQ(device->cursorPixels.size(), 32u * 32u);
    EXPECT_EQ(device->cursorHotspotX, static_cast<UINT>(art.hotspotX));
    EXPECT_EQ(device->cursorHotspotY, static_cast<UINT>(art.hotspotY));
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const int byte = y * 4 + x / 8;
        const unsigned bit = 0x80u >> (x % 8);
        DWORD expected = 0;
        if ((art.andMask[byte] & bit) == 0) expected = (art.xorMask[byte] & bit) ? 0xFFFFFFFFu : 0xFF000000u;
        const unsigned markRows[5] = {0xCCC0, 0xA2A0, 0xA4A0, 0xA2A0, 0xCCC0};
        if (addMark && x < 12 && y < 5 && (markRows[y] & (1u << (15 - x)))) expected |= 0xFF808080u;
        ASSERT_EQ(device->cursorPixels[static_cast<size_t>(y) * 32 + x], expected) << "x " << x << " y " << y;
      }
    }
    device->Release();
  }
  EXPECT_EQ(platform::gdi::LiveObjectCount(), gdiObjects);
}

TEST(HardwareCursorTest, AnUnknownCursorFailsAndLeavesTheDeviceCursor) {
  FakeDevice* device = new FakeDevice(nullptr);
  EXPECT_EQ(SetHardwareCursor(device, nullptr, TRUE), E_FAIL);
  EXPECT_EQ(device->cursorSets, 0);
  device->Release();
}

}  // namespace

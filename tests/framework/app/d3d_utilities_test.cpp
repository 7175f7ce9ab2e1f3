// The small Direct3D helpers: screen vertex, overlay settings, material, hardware cursor from the arrow.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "framework/d3d_utilities.h"
#include "platform/gdi/gdi.h"
#include "platform/win32/internal/cursor_art.h"
#include "tests/support/fake_direct3d.h"

namespace {

// The layout must agree with kScreenVertexFvf: a four-float position at 0, the colour at 16 and
// the texture coordinates at 20 and 24, 28 bytes with no padding.
TEST(ScreenVertexTest, LayoutAndCopy) {
  EXPECT_EQ(sizeof(ScreenVertex), 28u);
  EXPECT_EQ(offsetof(ScreenVertex, position), 0u);
  EXPECT_EQ(offsetof(ScreenVertex, colour), 16u);
  EXPECT_EQ(offsetof(ScreenVertex, tu), 20u);
  EXPECT_EQ(offsetof(ScreenVertex, tv), 24u);
  EXPECT_EQ(kScreenVertexFvf, 0x144u);
  // Every argument value is distinct, so a swapped or dropped field shows up in the checks below.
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
  // Filling with 0x7F first makes any field that MakeMaterial leaves unwritten show as non-zero,
  // so the zero checks prove that specular, emissive and power are cleared.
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
  // Sixteen render states and thirteen stage states make the twenty-nine. The indexed checks pin
  // the order: the TRUE argument comes back as the value of the first state, D3DRS_ZENABLE, fog
  // enable comes last, and stage state 11 belongs to stage 1.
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
  // The live GDI object count must match before and after the loop, so building the cursor surface
  // with either mark setting leaks no GDI object.
  const int gdiObjects = platform::gdi::LiveObjectCount();
  const platform::CursorArt& art = platform::ArrowCursorArt();
  // Both mark settings are run; the expected pixels differ only inside the mark area.
  for (BOOL addMark : {FALSE, TRUE}) {
    FakeDevice* device = new FakeDevice(nullptr);
    ASSERT_EQ(SetHardwareCursor(device, platform::ArrowCursor(), addMark), S_OK);
    ASSERT_EQ(device->cursorWidth, 32u);
    ASSERT_EQ(device->cursorPixels.size(), 32u * 32u);
    EXPECT_EQ(device->cursorHotspotX, static_cast<UINT>(art.hotspotX));
    EXPECT_EQ(device->cursorHotspotY, static_cast<UINT>(art.hotspotY));
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        // Each mask row of 32 pixels takes 4 bytes, with the leftmost pixel in bit 0x80: x 9, y 2
        // reads byte 2 * 4 + 1 = 9 and bit 0x80 >> 1 = 0x40.
        const int byte = y * 4 + x / 8;
        const unsigned bit = 0x80u >> (x % 8);
        DWORD expected = 0;
        // A set AND bit leaves the pixel 0, fully transparent; otherwise the pixel is opaque,
        // white or black depending on the XOR bit.
        if ((art.andMask[byte] & bit) == 0) expected = (art.xorMask[byte] & bit) ? 0xFFFFFFFFu : 0xFF000000u;
        const unsigned markRows[5] = {0xCCC0, 0xA2A0, 0xA4A0, 0xA2A0, 0xCCC0};
        // The mark covers the top-left 12 x 5 pixels, each row a 16-bit pattern read from bit 15
        // for x 0; its pixels are ORed with 0xFF808080 over whatever the arrow put there.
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
  // A null cursor returns E_FAIL without calling the device's cursor setter.
  EXPECT_EQ(SetHardwareCursor(device, nullptr, TRUE), E_FAIL);
  EXPECT_EQ(device->cursorSets, 0);
  device->Release();
}

// A surface that cannot be locked: the code comes back, the device keeps
// its cursor, and neither the surface nor a GDI object is left behind.
TEST(HardwareCursorTest, AFailedLockReturnsItsCodeAndLeaksNothing) {
  const int gdiObjects = platform::gdi::LiveObjectCount();
  FakeDevice* device = new FakeDevice(nullptr);
  // Every image surface lock fails with this code, which SetHardwareCursor must pass back
  // unchanged.
  device->imageLockResult = D3DERR_INVALIDCALL;
  EXPECT_EQ(SetHardwareCursor(device, platform::ArrowCursor(), TRUE), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->cursorSets, 0);
  // A liveSurfaces count of 0 shows that the surface made for the cursor was released on the
  // failure path.
  EXPECT_EQ(FakeDevice::liveSurfaces, 0);
  EXPECT_EQ(platform::gdi::LiveObjectCount(), gdiObjects);
  device->Release();
}

// A 2 x 2 texture in memory, with a padded pitch.
class MemoryTexture : public IDirect3DTexture8 {
 public:
  // Two rows of kPitch bytes each; only the first 2 * bytesPerTexel bytes of a row are texels, and
  // the rest is padding.
  MemoryTexture(D3DFORMAT format, UINT bytesPerTexel) : bytes_(2 * kPitch), format_(format), bpp_(bytesPerTexel) {}
  static constexpr INT kPitch = 16;
  std::vector<BYTE> bytes_;
  bool failLock = false;

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // AddRef and Release keep no count; the texture lives on the stack and is never freed through
  // Release.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 0; }
  HRESULT GetDevice(IDirect3DDevice8**) override { return E_FAIL; }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return 1; }
  HRESULT GetLevelDesc(UINT, D3DSURFACE_DESC* desc) override {
    *desc = D3DSURFACE_DESC{};
    desc->Format = format_;
    desc->Width = 2;
    desc->Height = 2;
    return S_OK;
  }
  // Hands out the vector's storage with the padded pitch, so rows must be stepped by Pitch for the
  // right texels to be reached.
  HRESULT LockRect(UINT, D3DLOCKED_RECT* locked, const RECT*, DWORD) override {
    if (failLock) return E_FAIL;
    locked->Pitch = kPitch;
    locked->pBits = bytes_.data();
    return S_OK;
  }
  HRESULT UnlockRect(UINT) override { return S_OK; }

  // Copies the low bpp bytes of value to texel (x, y), using kPitch to step between rows; Get
  // reads them back the same way.
  void Put(UINT x, UINT y, DWORD value) { std::memcpy(&bytes_[y * kPitch + x * bpp_], &value, bpp_); }
  DWORD Get(UINT x, UINT y) const {
    DWORD value = 0;
    std::memcpy(&value, &bytes_[y * kPitch + x * bpp_], bpp_);
    return value;
  }

 private:
  D3DFORMAT format_;
  UINT bpp_;
};

TEST(ColorKeyTest, KeyedTexelsBecomeTransparentInEachFormat) {
  struct Case {
    D3DFORMAT format;
    UINT bpp;
    DWORD keyed;  // the key 0x00FF8040 in the texture's format
  };
  // Each keyed value is 0x00FF8040 packed into the format. A4R4G4B4 has its alpha nibble set, then
  // the top nibbles F, 8 and 4. A1R5G5B5 sets the alpha bit and keeps 5 bits per channel: red 0xFF
  // >> 3 = 31, green 0x80 >> 3 = 16, blue 0x40 >> 3 = 8.
  const Case cases[] = {
      {D3DFMT_A4R4G4B4, 2, 0xFF84},
      {D3DFMT_A1R5G5B5, 2, 0x8000 + 31 * 1024 + 16 * 32 + 8},
      {D3DFMT_A8R8G8B8, 4, 0x00FF8040},
  };
  for (const Case& c : cases) {
    MemoryTexture texture(c.format, c.bpp);
    texture.Put(0, 0, c.keyed);
    // Flipping the lowest bit gives a near miss that must stay as written, so only an exact match
    // is keyed.
    texture.Put(1, 0, c.keyed ^ 1);
    texture.Put(0, 1, c.keyed);
    texture.Put(1, 1, 0x1234);
    // Byte bpp * 2 is the first padding byte of row 0.
    texture.bytes_[c.bpp * 2] = 0xAB;  // padding past the row stays untouched
    ASSERT_EQ(ApplyColorKey(&texture, 0x00FF8040), S_OK);
    // Keyed texels become 0 in every format, which clears their alpha as well.
    EXPECT_EQ(texture.Get(0, 0), 0u);
    EXPECT_EQ(texture.Get(1, 0), c.keyed ^ 1);
    EXPECT_EQ(texture.Get(0, 1), 0u);
    EXPECT_EQ(texture.Get(1, 1), 0x1234u);
    EXPECT_EQ(texture.bytes_[c.bpp * 2], 0xAB);
  }
  // X8R8G8B8 is not among the handled formats and returns E_FAIL; so does a texture whose lock
  // fails.
  MemoryTexture other(D3DFMT_X8R8G8B8, 4);
  EXPECT_EQ(ApplyColorKey(&other, 0), E_FAIL);
  MemoryTexture locked(D3DFMT_A8R8G8B8, 4);
  locked.failLock = true;
  EXPECT_EQ(ApplyColorKey(&locked, 0), E_FAIL);
}

TEST(UnusedHelpersTest, LightCubeFacesAndTrackball) {
  D3DLIGHT8 light;
  // Filled with 0x55 so that any field MakeLight leaves unset would stand out in the checks.
  std::memset(&light, 0x55, sizeof(light));
  // The last three arguments are the position (0, 3, 4); the direction is that vector normalised
  // by its length 5, giving (0, 0.6, 0.8).
  MakeLight(light, D3DLIGHT_DIRECTIONAL, 0, 3, 4);
  EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(light.Diffuse.r, 1.0f);
  EXPECT_EQ(light.Diffuse.a, 0.0f);
  EXPECT_EQ(light.Position.y, 3.0f);
  EXPECT_NEAR(light.Direction.y, 0.6f, 1e-6);
  EXPECT_NEAR(light.Direction.z, 0.8f, 1e-6);
  EXPECT_EQ(light.Range, 1000.0f);
  EXPECT_EQ(light.Attenuation0, 0.0f);

  // Face 2 looks along +y with up (0, 0, -1): +y ends up straight ahead.
  const D3DXMATRIX view = MakeCubeFaceViewMatrix(2);
  // Transforming the look direction and the up vector by the view matrix should give +z ahead and
  // +y up.
  const D3DXVECTOR3 ahead(0, 1, 0), up(0, 0, -1);
  D3DXVECTOR3 a, u;
  D3DXVec3TransformCoord(&a, &ahead, &view);
  D3DXVec3TransformCoord(&u, &up, &view);
  EXPECT_NEAR(a.z, 1.0f, 1e-6);
  EXPECT_NEAR(u.y, 1.0f, 1e-6);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // A face number past 5 yields the identity matrix.
  EXPECT_TRUE(MakeCubeFaceViewMatrix(6) == identity);

  // Without a client area there is nothing to rotate by.
  const D3DXQUATERNION q = RotationFromCursor(nullptr, 1.0f);
  EXPECT_EQ(q.w, 1.0f);
  EXPECT_EQ(q.x, 0.0f);
}

// Each face looks from the origin at its look point with its up vector:
// the look point lies straight ahead and the up vector straight up.
TEST(UnusedHelpersTest, EveryCubeFaceLooksAtItsFace) {
  const struct {
    D3DXVECTOR3 look, up;
  } kFaces[6] = {{{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}},
                 {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}}};
  // For each face 0 to 5, the look vector must map to +z and the up vector to +y within 1e-6.
  for (DWORD face = 0; face < 6; ++face) {
    SCOPED_TRACE(face);
    const D3DXMATRIX view = MakeCubeFaceViewMatrix(face);
    D3DXVECTOR3 ahead, up;
    D3DXVec3TransformCoord(&ahead, &kFaces[face].look, &view);
    D3DXVec3TransformCoord(&up, &kFaces[face].up, &view);
    EXPECT_NEAR(ahead.x, 0.0f, 1e-6);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-6);
    EXPECT_NEAR(ahead.z, 1.0f, 1e-6);
    EXPECT_NEAR(up.x, 0.0f, 1e-6);
    EXPECT_NEAR(up.y, 1.0f, 1e-6);
    EXPECT_NEAR(up.z, 0.0f, 1e-6);
  }
}

}  // namespace

// ScreenSprite on the in-memory device: the six vertices, sizes from the picture, state restored, lifecycle.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "assets/screen_sprite.h"
#include "framework/screen_vertex.h"
#include "tests/assets/assets_test_support.h"
#include "tests/support/memory_device.h"

namespace {

using test_support::Call;
using test_support::MemoryDevice;

// The fixture's picture is 4 x 2. Its a00 prefix places it under Textures/sprite.
class ScreenSpriteTest : public assets_test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    WriteFile("Textures/sprite/a00pic.tga", assets_test::Tga(4, 2, std::vector<uint32_t>(8, 0xff808080)));
  }
  void TearDown() override {
    // Every texture, buffer and state block a sprite made must be gone by now.
    EXPECT_EQ(MemoryDevice::LiveResources(), 0);
    device->Release();
    DataFolderTest::TearDown();
  }

  // The vertices of each draw since the last call.
  std::vector<std::vector<ScreenVertex>> Draws() {
    std::vector<std::vector<ScreenVertex>> out;
    // Each draw must use the screen-vertex FVF, a 28-byte stride and 2 primitives (the two
    // triangles of one rectangle).
    for (const Call& c : device->CallsOf(Call::Draw)) {
      EXPECT_EQ(c.d, kScreenVertexFvf);
      EXPECT_EQ(c.e, 28u);
      EXPECT_EQ(c.c, 2u);
      std::vector<ScreenVertex> v(c.vertices.size() / sizeof(ScreenVertex));
      std::memcpy(v.data(), c.vertices.data(), v.size() * sizeof(ScreenVertex));
      out.push_back(v);
    }
    // Clearing the calls means the next Draws sees only later draws.
    device->calls.clear();
    return out;
  }

  MemoryDevice* device = new MemoryDevice();
};

void ExpectCorners(const std::vector<ScreenVertex>& v, float left, float top, float right, float bottom) {
  ASSERT_EQ(v.size(), 6u);
  // The two triangles are (left, bottom), (left, top), (right, bottom) and (right, top), (right,
  // bottom), (left, top). Their texture coordinates span the whole picture from 0 to 1.
  const float expected[6][4] = {{left, bottom, 0, 1}, {left, top, 0, 0},     {right, bottom, 1, 1},
                                {right, top, 1, 0},   {right, bottom, 1, 1}, {left, top, 0, 0}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(v[i].position.x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(v[i].position.y, expected[i][1]) << i;
    EXPECT_EQ(v[i].position.z, 0.9f);
    EXPECT_EQ(v[i].position.w, 1.0f);
    EXPECT_EQ(v[i].colour, 0xffffffffu);
    EXPECT_EQ(v[i].tu, expected[i][2]) << i;
    EXPECT_EQ(v[i].tv, expected[i][3]) << i;
  }
}

TEST_F(ScreenSpriteTest, DrawsTwoTrianglesHalfAPixelUpAndLeft) {
  ScreenSprite sprite("A00Pic.TGA", 100, 50, 0, 0);
  // The name is lower-cased and its a00 prefix selects Textures\sprite.
  EXPECT_EQ(sprite.resolvedPath, ".\\Textures\\sprite\\a00pic.tga");
  sprite.CreateDeviceResources(device);
  ASSERT_EQ(sprite.RestoreDeviceResources(), D3D_OK);
  sprite.SetPosition(10, 20);
  sprite.Render();
  sprite.Render();  // no SetPosition in between: the same place
  auto draws = Draws();
  ASSERT_EQ(draws.size(), 2u);
  // Position (10, 20) with size 100 x 50 gives left 10 - 0.5 = 9.5, right 9.5 + 100 = 109.5, top
  // 19.5 and bottom 69.5.
  ExpectCorners(draws[0], 9.5f, 19.5f, 109.5f, 69.5f);
  ExpectCorners(draws[1], 9.5f, 19.5f, 109.5f, 69.5f);
  // Only the vertices carry the half-pixel shift; x keeps the position as given.
  EXPECT_EQ(sprite.x, 10.0f);

  // Pivots put the rectangle around the position.
  ScreenSprite centred("a00pic.tga", 100, 50, 0.5f, 0.5f);
  centred.CreateDeviceResources(device);
  centred.RestoreDeviceResources();
  centred.SetPosition(10, 20);
  centred.Render();
  draws = Draws();
  ASSERT_EQ(draws.size(), 1u);
  // A pivot of 0.5 moves the rectangle back by half its size: left = 10 - 50 - 0.5 = -40.5, top =
  // 20 - 25 - 0.5 = -5.5, right 59.5 and bottom 44.5.
  ExpectCorners(draws[0], -40.5f, -5.5f, 59.5f, 44.5f);
  centred.ReleaseVolatileResources();
  centred.DestroyDeviceResources();
  sprite.ReleaseVolatileResources();
  sprite.DestroyDeviceResources();
}

TEST_F(ScreenSpriteTest, SizeZeroTakesThePictureSize) {
  ScreenSprite sprite("a00pic.tga", 0, 30, 0, 0);
  sprite.CreateDeviceResources(device);
  EXPECT_EQ(sprite.width, 4.0f);
  EXPECT_EQ(sprite.height, 2.0f);  // both sizes are replaced
  sprite.SetSize(10, 20);
  sprite.RestoreDeviceResources();
  sprite.Render();
  // No SetPosition was called, so the position is (0, 0) and the 10 x 20 rectangle spans -0.5..9.5
  // across and -0.5..19.5 down.
  ExpectCorners(Draws().at(0), -0.5f, -0.5f, 9.5f, 19.5f);

  // A missing picture: no texture, the size stays 0, the rectangle is empty but drawn.
  ScreenSprite missing("nothing.bmp", 0, 0, 0, 0);
  missing.CreateDeviceResources(device);
  EXPECT_EQ(missing.texture, nullptr);
  EXPECT_EQ(missing.width, 0.0f);
  missing.RestoreDeviceResources();
  missing.Render();
  EXPECT_EQ(Draws().size(), 1u);
}

TEST_F(ScreenSpriteTest, DrawingLeavesTheDeviceSettingsAsItFoundThem) {
  ScreenSprite sprite("a00pic.tga", 0, 0, 0, 0);
  sprite.CreateDeviceResources(device);
  sprite.RestoreDeviceResources();
  // Non-default values are set here so that restored state can be told apart from defaults.
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_MIRROR);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  device->SetTexture(0, nullptr);
  // Clearing means the loop below sees only what Render does.
  device->calls.clear();
  sprite.Render();

  // While drawing: no depth test, blending on, the sprite's texture, linear filtering.
  bool drawn = false;
  std::map<DWORD, DWORD> states;
  std::map<DWORD, DWORD> stage0;
  IDirect3DBaseTexture8* bound = nullptr;
  // Replays Render's calls in order, so at each draw the maps hold the last value set before it.
  for (const Call& c : device->calls) {
    if (c.kind == Call::RenderState) states[c.a] = c.b;
    if (c.kind == Call::StageState && c.a == 0) stage0[c.b] = c.c;
    if (c.kind == Call::Texture && c.a == 0) bound = c.texture;
    if (c.kind == Call::Draw) {
      drawn = true;
      EXPECT_EQ(states[D3DRS_ZENABLE], 0u);
      EXPECT_EQ(states[D3DRS_ALPHABLENDENABLE], 1u);
      EXPECT_EQ(states[D3DRS_ALPHAREF], 8u);
      EXPECT_EQ(states[D3DRS_FOGENABLE], 0u);
      EXPECT_EQ(stage0[D3DTSS_MINFILTER], DWORD(D3DTEXF_LINEAR));
      EXPECT_EQ(stage0[D3DTSS_MAGFILTER], DWORD(D3DTEXF_LINEAR));
      EXPECT_EQ(stage0[D3DTSS_ADDRESSU], DWORD(D3DTADDRESS_CLAMP));
      EXPECT_EQ(stage0[D3DTSS_ADDRESSV], DWORD(D3DTADDRESS_CLAMP));
      EXPECT_EQ(bound, sprite.texture);
    }
  }
  EXPECT_TRUE(drawn);
  // Afterwards: as before.
  DWORD value = 0;
  device->GetRenderState(D3DRS_ZENABLE, &value);
  EXPECT_EQ(value, 1u);
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
  EXPECT_EQ(value, 0u);
  device->GetRenderState(D3DRS_FOGENABLE, &value);
  EXPECT_EQ(value, 1u);
  device->GetTextureStageState(0, D3DTSS_MINFILTER, &value);
  EXPECT_EQ(value, DWORD(D3DTEXF_POINT));
  device->GetTextureStageState(0, D3DTSS_ADDRESSU, &value);
  EXPECT_EQ(value, DWORD(D3DTADDRESS_MIRROR));
  device->GetTextureStageState(0, D3DTSS_ADDRESSV, &value);
  EXPECT_EQ(value, DWORD(D3DTADDRESS_WRAP));
  // A non-null sentinel proves that GetTexture really wrote null.
  IDirect3DBaseTexture8* texture = reinterpret_cast<IDirect3DBaseTexture8*>(1);
  device->GetTexture(0, &texture);
  EXPECT_EQ(texture, nullptr);
  sprite.ReleaseVolatileResources();
  sprite.DestroyDeviceResources();
}

TEST_F(ScreenSpriteTest, Lifecycle) {
  ScreenSprite sprite("a00pic.tga", 0, 0, 0, 0);
  sprite.Render();  // before any device: nothing
  sprite.CreateDeviceResources(device);
  sprite.Render();  // no vertex buffer yet: nothing
  EXPECT_TRUE(Draws().empty());

  // Created twice: the first picture is released (one live texture).
  sprite.CreateDeviceResources(device);
  // Only the texture is live here, because no vertex buffer exists before RestoreDeviceResources.
  EXPECT_EQ(MemoryDevice::LiveResources(), 1);
  sprite.RestoreDeviceResources();
  // RestoreDeviceResources makes two state blocks; ReleaseVolatileResources frees both and zeroes
  // savedState.
  EXPECT_EQ(device->LiveStateBlocks(), 2u);

  // A device reset: released, restored, the same picture again.
  IDirect3DTexture8* picture = sprite.texture;
  sprite.ReleaseVolatileResources();
  EXPECT_EQ(device->LiveStateBlocks(), 0u);
  EXPECT_EQ(sprite.savedState, 0u);
  sprite.Render();
  EXPECT_TRUE(Draws().empty());
  sprite.RestoreDeviceResources();
  sprite.Render();
  EXPECT_EQ(Draws().size(), 1u);
  // The texture survives releasing the volatile resources, because it belongs to
  // CreateDeviceResources and DestroyDeviceResources.
  EXPECT_EQ(sprite.texture, picture);

  // A failed vertex buffer is reported, and nothing draws.
  sprite.ReleaseVolatileResources();
  // Setting the failure index to the count made so far makes the next vertex buffer creation fail.
  device->failVertexBufferAt = device->vertexBuffersCreated;
  EXPECT_LT(sprite.RestoreDeviceResources(), 0);
  sprite.Render();
  EXPECT_TRUE(Draws().empty());

  sprite.DestroyDeviceResources();
  // With the device pointer dropped, Render has nothing to draw with.
  EXPECT_EQ(sprite.device, nullptr);
  sprite.Render();
  EXPECT_TRUE(Draws().empty());
}

}  // namespace

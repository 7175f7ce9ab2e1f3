// BillboardAnim on the recording device: the quad, the vertex buffer's release/restore cycle, the eye-facing rows and
// the states a draw leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/billboard_anim.h"
#include "tests/support/recording_device.h"

namespace {

using test_support::BytesOf;
using test_support::Recorded;
using test_support::RecordingDevice;

// Each test gets a new device and animation; TearDown frees the animation's buffer before
// releasing the device and then demands zero live buffers, so any test that leaks a vertex buffer
// fails here.
class Billboard : public ::testing::Test {
 protected:
  void TearDown() override {
    anim.ReleaseVolatileResources();
    device->Release();
    EXPECT_EQ(RecordingDevice::LiveBuffers(), 0);
  }
  // Created with new and ended through Release in TearDown, never deleted directly.
  RecordingDevice* device = new RecordingDevice();
  BillboardAnim anim;
};

// Compares only the first three entries of a row, within 1e-5; the fourth column is checked
// separately where it matters.
void ExpectRow(const D3DMATRIX& m, int row, D3DXVECTOR3 v) {
  const float* r = &m.m[row][0];
  EXPECT_NEAR(r[0], v.x, 1e-5f) << "row " << row;
  EXPECT_NEAR(r[1], v.y, 1e-5f) << "row " << row;
  EXPECT_NEAR(r[2], v.z, 1e-5f) << "row " << row;
}

TEST_F(Billboard, LoadBuildsTheQuadAndResolvesEveryFramePicture) {
  // No picture exists here: every frame keeps a null texture and is drawn untextured.
  anim.Load(device, {"p0000.tga", "A0001.TGA"}, 2.0f, 1.0f, 0.25f);
  ASSERT_EQ(anim.framePaths.size(), 2u);
  // A name is mapped to a .dds under .\Textures, lower-cased: p0000.tga stays directly in
  // Textures, while A0001.TGA goes to Textures\sprite as a0001.dds.
  EXPECT_EQ(anim.framePaths[0], ".\\Textures\\p0000.dds");
  EXPECT_EQ(anim.framePaths[1], ".\\Textures\\sprite\\a0001.dds");
  ASSERT_EQ(anim.framePathPointers.size(), 2u);
  // The pointers point into the strings held in framePaths, so the two vectors must stay in step
  // and framePaths must not be changed after Load.
  EXPECT_STREQ(anim.framePathPointers[1], anim.framePaths[1].c_str());
  ASSERT_EQ(anim.frameTextures.size(), 2u);
  EXPECT_EQ(anim.frameTextures[0], nullptr);
  // Load builds only the quad in memory; the device buffer waits for RestoreDeviceResources.
  EXPECT_EQ(anim.vertexBuffer, nullptr);
  // w = 2, h = 1, o = 0.25: corners at -1.25 / 0.75 across and 0.25 / -0.75 up.
  const float expected[6][4] = {{-1.25f, 0.25f, 0, 1}, {-1.25f, -0.75f, 0, 0}, {0.75f, 0.25f, 1, 1},
                                {0.75f, -0.75f, 1, 0}, {0.75f, 0.25f, 1, 1},   {-1.25f, -0.75f, 0, 0}};
  // Vertices 0 to 2 and 3 to 5 make two triangles, with 4 repeating 2 and 5 repeating 1; each edge
  // is the half size shifted by -o, e.g. -1 - 0.25 across and 0.5 - 0.25 up, and v runs from 1 at
  // the top to 0 at the bottom.
  for (int i = 0; i < 6; ++i) {
    const BillboardVertex& v = anim.quad.vertices[i];
    EXPECT_FLOAT_EQ(v.position.x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(v.position.y, expected[i][1]) << i;
    EXPECT_FLOAT_EQ(v.position.z, 0.0f) << i;
    EXPECT_EQ(v.diffuse, 0xFFFFFFFFu) << i;
    EXPECT_FLOAT_EQ(v.u, expected[i][2]) << i;
    EXPECT_FLOAT_EQ(v.v, expected[i][3]) << i;
  }
}

TEST_F(Billboard, TheVertexBufferLivesFromRestoreToRelease) {
  anim.Load(device, {"pricel.tga"}, 0.03f, 0.03f, 0.0f);
  // Two cycles show that a released buffer can be made again from the kept quad.
  for (int cycle = 0; cycle < 2; ++cycle) {
    ASSERT_EQ(anim.RestoreDeviceResources(device), 0);
    ASSERT_NE(anim.vertexBuffer, nullptr);
    ASSERT_EQ(RecordingDevice::LiveBuffers(), 1);
    const auto& made = device->created.back();
    // 144 bytes are the six vertices at the 24-byte stride the draw uses; a default-pool buffer is
    // the kind that has to be released and restored.
    EXPECT_EQ(made.length, 144u);
    EXPECT_EQ(made.usage, DWORD{D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC});
    EXPECT_EQ(made.fvf, 0u);
    EXPECT_EQ(made.pool, D3DPOOL_DEFAULT);
    ASSERT_EQ(BytesOf(anim.vertexBuffer).size(), 144u);
    // Restore copies the quad into the buffer byte for byte.
    EXPECT_EQ(std::memcmp(BytesOf(anim.vertexBuffer).data(), anim.quad.vertices, 144), 0);
    anim.ReleaseVolatileResources();
    EXPECT_EQ(anim.vertexBuffer, nullptr);
    EXPECT_EQ(RecordingDevice::LiveBuffers(), 0);
    anim.ReleaseVolatileResources();  // twice is harmless
  }
}

TEST_F(Billboard, AFailedRestoreReturnsEFailAndRenderDrawsNothing) {
  anim.Load(device, {"pricel.tga"}, 1.0f, 1.0f, 0.0f);
  // With the device told to fail buffer creation, restore reports E_FAIL and keeps no pointer.
  device->failVertexBuffers = 1;
  EXPECT_EQ(anim.RestoreDeviceResources(device), E_FAIL);
  EXPECT_EQ(anim.vertexBuffer, nullptr);
  anim.Render(device, 0, {0, 0, 0}, {0, 0, 5}, {0, -1, 0});
  // Without a buffer, Render returns before making any device call, not even a state change.
  EXPECT_TRUE(device->calls.empty());
  // A buffer that cannot be filled is dropped the same way.
  device->failLocks = 1;
  EXPECT_EQ(anim.RestoreDeviceResources(device), E_FAIL);
  EXPECT_EQ(anim.vertexBuffer, nullptr);
  // No live buffer remains, so the buffer whose lock failed was released, not only forgotten.
  EXPECT_EQ(RecordingDevice::LiveBuffers(), 0);
  // Restored again, it draws.
  ASSERT_EQ(anim.RestoreDeviceResources(device), 0);
  anim.Render(device, 0, {0, 0, 0}, {0, 0, 5}, {0, -1, 0});
  EXPECT_EQ(device->Draws().size(), 1u);
}

// The world matrix's rows for a known eye: third row towards the eye, second
// the negated up point made perpendicular to it, first their cross product.
TEST_F(Billboard, RowsFaceTheEyeWithTheNegatedUpPoint) {
  struct Case {
    D3DXVECTOR3 position, eye, up, right, vUp, look;
  };
  const float r2 = std::sqrt(0.5f);
  // Worked through the last case: look is (0,0,1), the negated up (-1,-1,0) normalised gives
  // (-r2,-r2,0), and its cross product with look gives (-r2,r2,0); in the second case the up
  // length of 5 is normalised away.
  const Case cases[] = {
      {{1, 2, 3}, {1, 2, 13}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 0, 0}, {10, 0, 0}, {0, -5, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
      // An up point not perpendicular to the sight line keeps only its perpendicular part.
      {{0, 0, 0}, {0, 0, 10}, {0, -1, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      // A slanted up point rolls the quad: its y axis is the negated up point.
      {{0, 400, 0}, {0, 400, 10}, {1, 1, 0}, {-r2, r2, 0}, {-r2, -r2, 0}, {0, 0, 1}},
  };
  anim.Load(device, {"one.tga"}, 1.0f, 1.0f, 0.0f);
  ASSERT_EQ(anim.RestoreDeviceResources(device), 0);
  for (const Case& c : cases) {
    device->calls.clear();
    anim.Render(device, 0, c.position, c.eye, c.up);
    const auto draws = device->Draws();
    ASSERT_EQ(draws.size(), 1u);
    ExpectRow(draws[0].world, 0, c.right);
    ExpectRow(draws[0].world, 1, c.vUp);
    ExpectRow(draws[0].world, 2, c.look);
    // The fourth row carries the position as the translation.
    ExpectRow(draws[0].world, 3, c.position);
    EXPECT_FLOAT_EQ(draws[0].world._14, 0.0f);
    EXPECT_FLOAT_EQ(draws[0].world._44, 1.0f);
  }
}

TEST_F(Billboard, DrawsWithItsStatesAndLeavesTheFixedOnes) {
  anim.Load(device, {"a.tga", "b.tga"}, 1.0f, 1.0f, 0.0f);
  anim.frameTextures[1] = reinterpret_cast<IDirect3DTexture8*>(0x1234);  // stands for a loaded picture; never called
  ASSERT_EQ(anim.RestoreDeviceResources(device), 0);
  // Everything the draw touches set the other way first.
  const std::pair<D3DRENDERSTATETYPE, DWORD> before[] = {{D3DRS_ALPHABLENDENABLE, FALSE},
                                                         {D3DRS_ALPHATESTENABLE, FALSE},
                                                         {D3DRS_LIGHTING, TRUE},
                                                         {D3DRS_FOGENABLE, TRUE},
                                                         {D3DRS_FILLMODE, D3DFILL_WIREFRAME},
                                                         {D3DRS_CULLMODE, D3DCULL_NONE},
                                                         {D3DRS_ZENABLE, FALSE},
                                                         {D3DRS_ALPHAREF, 0x80},
                                                         {D3DRS_SRCBLEND, D3DBLEND_ONE}};
  // States go through the device so they are recorded, and clearing the calls leaves only what
  // Render itself does.
  for (auto [state, value] : before) device->SetRenderState(state, value);
  device->calls.clear();

  anim.Render(device, 1, {1, 2, 3}, {1, 2, 13}, {0, -1, 0});
  const auto draws = device->Draws();
  ASSERT_EQ(draws.size(), 1u);
  const Recorded& draw = draws[0];
  // A triangle list from vertex 0 with 2 triangles; FVF 0x142 is position, diffuse and one texture
  // pair, i.e. 12 + 4 + 8 = 24 bytes.
  EXPECT_EQ(draw.a, DWORD{D3DPT_TRIANGLELIST});
  EXPECT_EQ(draw.b, 0u);
  EXPECT_EQ(draw.c, 2u);
  EXPECT_EQ(draw.fvf, 0x142u);
  EXPECT_EQ(draw.stride, 24u);
  EXPECT_EQ(draw.buffer, anim.vertexBuffer);
  EXPECT_EQ(draw.stage0, reinterpret_cast<IDirect3DBaseTexture8*>(0x1234));
  const std::pair<D3DRENDERSTATETYPE, DWORD> during[] = {{D3DRS_ALPHABLENDENABLE, TRUE},
                                                         {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                                                         {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                                                         {D3DRS_ALPHATESTENABLE, TRUE},
                                                         {D3DRS_ALPHAREF, 7},
                                                         {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
                                                         {D3DRS_LIGHTING, FALSE},
                                                         {D3DRS_FOGENABLE, FALSE},
                                                         {D3DRS_FILLMODE, D3DFILL_SOLID},
                                                         {D3DRS_CULLMODE, D3DCULL_CCW}};
  for (auto [state, value] : during) EXPECT_EQ(draw.states.at(state), value) << "state " << state;

  // These are fixed values, not the ones set before: z testing ends on and culling clockwise even
  // though they were off and none, so callers cannot rely on their own earlier states surviving a
  // draw.
  const std::pair<D3DRENDERSTATETYPE, DWORD> after[] = {{D3DRS_ALPHATESTENABLE, FALSE}, {D3DRS_ALPHABLENDENABLE, FALSE},
                                                        {D3DRS_LIGHTING, TRUE},         {D3DRS_ZENABLE, TRUE},
                                                        {D3DRS_CULLMODE, D3DCULL_CW},   {D3DRS_FOGENABLE, TRUE},
                                                        {D3DRS_FILLMODE, D3DFILL_SOLID}};
  for (auto [state, value] : after) EXPECT_EQ(device->states.at(state), value) << "state " << state;
  // The world transform is the identity again.
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // The world transform is compared byte for byte with a fresh identity matrix, not within a
  // tolerance.
  EXPECT_EQ(std::memcmp(&device->world, &identity, sizeof identity), 0);
}

TEST_F(Billboard, SeveralDrawsInOneFrameEachWhereAndAsAsked) {
  anim.Load(device, {"a.tga", "b.tga", "c.tga"}, 1.6f, 1.6f, 0.0f);
  anim.frameTextures[0] = reinterpret_cast<IDirect3DTexture8*>(0x10);
  anim.frameTextures[2] = reinterpret_cast<IDirect3DTexture8*>(0x30);
  ASSERT_EQ(anim.RestoreDeviceResources(device), 0);
  const D3DXVECTOR3 eye(0, 0, 0), up(0, -1, 0);
  const struct {
    int frame;
    D3DXVECTOR3 at;
  } asks[] = {{2, {0, 0, -10}}, {0, {5, 0, -10}}, {1, {-5, 1, -20}}};
  for (const auto& ask : asks) anim.Render(device, ask.frame, ask.at, eye, up);
  const auto draws = device->Draws();
  ASSERT_EQ(draws.size(), 3u);
  const IDirect3DBaseTexture8* textures[] = {reinterpret_cast<IDirect3DBaseTexture8*>(0x30),
                                             reinterpret_cast<IDirect3DBaseTexture8*>(0x10), nullptr};
  for (int i = 0; i < 3; ++i) {
    ExpectRow(draws[i].world, 3, asks[i].at);
    EXPECT_EQ(draws[i].stage0, textures[i]) << i;
  }
  // The last draw's position and matrix stay in the object.
  EXPECT_EQ(anim.quad.position, asks[2].at);
  ExpectRow(anim.world, 3, asks[2].at);
  EXPECT_EQ(std::memcmp(&anim.world, &draws[2].world, sizeof anim.world), 0);
  // A frame beyond the pictures draws nothing.
  device->calls.clear();
  // With three pictures only frames 0 to 2 exist; frame 3 makes no device call at all.
  anim.Render(device, 3, {0, 0, -10}, eye, up);
  EXPECT_TRUE(device->calls.empty());
}

}  // namespace

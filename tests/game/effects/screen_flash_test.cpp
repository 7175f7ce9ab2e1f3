// ScreenFlash on the recording device: grey levels of the three curves, blend modes, vertex colours and positions, the
// states left behind, and a flash without a buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "game/screen_flash.h"
#include "tests/support/recording_device.h"

namespace {

using test_support::BytesOf;
using test_support::Recorded;
using test_support::RecordingDevice;

// Burst, Glare and Fade are 0, 1 and 2, and they index the blends table in
// GreyLevelsBlendModesAndVertexColours. Tint is 3 and falls outside that table, so it must not
// appear among those cases.
enum Renderer { Burst, Glare, Fade, Tint };

// Tint takes no time, so t is ignored for it.
void RenderWith(ScreenFlash& flash, IDirect3DDevice8* device, Renderer renderer, float t) {
  switch (renderer) {
    case Burst: flash.RenderBurst(device, t); break;
    case Glare: flash.RenderGlare(device, t); break;
    case Fade: flash.RenderFade(device, t); break;
    case Tint: flash.RenderTint(device); break;
  }
}

// Each test starts with a created buffer sized 640 x 480. TearDown destroys the flash's buffer
// before it releases the device, then checks that no buffer created through the recording device
// is still alive.
class Flash : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(flash.CreateDeviceResources(device), D3D_OK);
    flash.SetSize(640.0f, 480.0f);
  }
  void TearDown() override {
    flash.DestroyDeviceResources();
    device->Release();
    EXPECT_EQ(RecordingDevice::LiveBuffers(), 0);
  }
  // Allocated with new and freed through Release in TearDown, never with delete.
  RecordingDevice* device = new RecordingDevice();
  ScreenFlash flash;
};

TEST_F(Flash, CreatesAManagedBufferOfFourVerticesAndSizesIt) {
  // 80 bytes is four vertices at a 20-byte stride: x, y, z and rhw as floats plus one DWORD
  // colour. 0x44 is D3DFVF_XYZRHW | D3DFVF_DIFFUSE.
  ASSERT_EQ(device->created.size(), 1u);
  EXPECT_EQ(device->created[0].length, 80u);
  EXPECT_EQ(device->created[0].usage, DWORD{D3DUSAGE_WRITEONLY});
  EXPECT_EQ(device->created[0].fvf, 0x44u);
  EXPECT_EQ(device->created[0].pool, D3DPOOL_MANAGED);
  const auto& bytes = BytesOf(flash.vertexBuffer);
  FlashVertex v[4];
  std::memcpy(v, bytes.data(), sizeof v);
  // Corner order is bottom left, top left, bottom right, top right, which draws the rectangle as a
  // two-triangle strip. Before the first render, each corner is white with zero alpha.
  const float xy[4][2] = {{0, 480}, {0, 0}, {640, 480}, {640, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, xy[i][0]);
    EXPECT_FLOAT_EQ(v[i].y, xy[i][1]);
    EXPECT_FLOAT_EQ(v[i].z, 0.0f);
    EXPECT_FLOAT_EQ(v[i].rhw, 1.0f);
    EXPECT_EQ(v[i].diffuse, 0x00FFFFFFu);
  }
  EXPECT_FLOAT_EQ(flash.width, 640.0f);
  EXPECT_FLOAT_EQ(flash.height, 480.0f);
}

// Grey levels worked out from the curves: burst 8000000 / ((t - 50)^2 + 40000),
// glare 11520000 / (t^2 + 57600), fade 255 - 255 t / 400, each truncated.
TEST_F(Flash, GreyLevelsBlendModesAndVertexColours) {
  struct Case {
    Renderer renderer;
    float t;
    int grey;
  };
  // Worked numbers: Burst at 2871 gives 8000000 / 7998041 = 1.0002, so 1. At 2872 it gives 8000000
  // / 8003684 = 0.9995, so 0. Fade at 200 gives 128, not 127, because 255 x 200 / 400 = 127.5 is
  // truncated to 127 before it is taken from 255.
  const Case cases[] = {
      {Burst, 0, 188},  {Burst, 50, 200}, {Burst, 250, 100}, {Burst, 1000, 8}, {Burst, 2871, 1}, {Burst, 2872, 0},
      {Burst, 6000, 0}, {Glare, 0, 200},  {Glare, 240, 100}, {Glare, 600, 27}, {Glare, 1200, 7}, {Fade, 400, 0},
      {Fade, 200, 128}, {Fade, 100, 192}, {Fade, 1, 255},    {Fade, 0, 255},   {Fade, 399, 1},
  };
  // Rows are Burst, Glare and Fade. Glare adds its grey to the screen. Fade's ZERO / SRCCOLOR
  // multiplies the screen by the grey, so grey 0 blacks it out.
  const DWORD blends[3][2] = {{D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR},
                              {D3DBLEND_SRCCOLOR, D3DBLEND_SRCCOLOR},
                              {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "renderer " << c.renderer << " t " << c.t);
    // Clearing the calls keeps each case's draw apart from the previous case's.
    device->calls.clear();
    RenderWith(flash, device, c.renderer, c.t);
    EXPECT_EQ(flash.brightness, c.grey);
    EXPECT_FLOAT_EQ(flash.timer, c.t);
    const auto draws = device->Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].states.at(D3DRS_SRCBLEND), blends[c.renderer][0]);
    EXPECT_EQ(draws[0].states.at(D3DRS_DESTBLEND), blends[c.renderer][1]);
    FlashVertex v[4];
    ASSERT_EQ(draws[0].vertices.size(), sizeof v);
    std::memcpy(v, draws[0].vertices.data(), sizeof v);
    const DWORD g = static_cast<DWORD>(c.grey);
    // The grey goes into red, green and blue with alpha 1. For example, grey 100 (0x64) gives
    // 0x01646464.
    for (const FlashVertex& corner : v) EXPECT_EQ(corner.diffuse, 0x01000000u | g << 16 | g << 8 | g);
    EXPECT_FLOAT_EQ(v[2].x, 640.0f);
    EXPECT_FLOAT_EQ(v[0].y, 480.0f);
  }
}

TEST_F(Flash, TintIsAFixedTranslucentBlueGrey) {
  // Burst at 50 sets brightness 200 and timer 50, so any change made by the tint would be visible
  // below.
  flash.RenderBurst(device, 50);
  device->calls.clear();
  flash.RenderTint(device);
  const auto draws = device->Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].states.at(D3DRS_SRCBLEND), DWORD{D3DBLEND_SRCALPHA});
  EXPECT_EQ(draws[0].states.at(D3DRS_DESTBLEND), DWORD{D3DBLEND_INVSRCALPHA});
  FlashVertex v[4];
  std::memcpy(v, draws[0].vertices.data(), sizeof v);
  for (const FlashVertex& corner : v) EXPECT_EQ(corner.diffuse, 0x7F181A1Eu);
  // The tint keeps no timer: the last timed renderer's values stay.
  EXPECT_EQ(flash.brightness, 200);
  EXPECT_FLOAT_EQ(flash.timer, 50.0f);
}

TEST_F(Flash, EveryRendererDrawsUntexturedAndLeavesTheFixedStates) {
  for (Renderer renderer : {Burst, Glare, Fade, Tint}) {
    SCOPED_TRACE(renderer);
    // These are set to values that differ from those the render leaves behind. A renderer that
    // restored the earlier values would then fail the device->states checks.
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // A non-null marker, so the test can see stage 0 cleared to nullptr for the draw.
    device->SetTexture(0, reinterpret_cast<IDirect3DBaseTexture8*>(0x40));
    device->calls.clear();
    RenderWith(flash, device, renderer, 100);
    const auto draws = device->Draws();
    ASSERT_EQ(draws.size(), 1u);
    const Recorded& draw = draws[0];
    // a, b and c record the primitive type, start vertex 0 and two primitives, which are the two
    // triangles of the four-vertex strip.
    EXPECT_EQ(draw.a, DWORD{D3DPT_TRIANGLESTRIP});
    EXPECT_EQ(draw.b, 0u);
    EXPECT_EQ(draw.c, 2u);
    EXPECT_EQ(draw.fvf, 0x44u);
    EXPECT_EQ(draw.stride, 20u);
    EXPECT_EQ(draw.stage0, nullptr);
    EXPECT_EQ(draw.states.at(D3DRS_FOGENABLE), DWORD{FALSE});
    EXPECT_EQ(draw.states.at(D3DRS_CULLMODE), DWORD{D3DCULL_CCW});
    EXPECT_EQ(draw.states.at(D3DRS_ALPHABLENDENABLE), DWORD{TRUE});
    EXPECT_EQ(draw.states.at(D3DRS_LIGHTING), DWORD{FALSE});
    // After the draw, the device holds fixed states (blend off, cull CW, fog and lighting on)
    // regardless of what was set before.
    EXPECT_EQ(device->states.at(D3DRS_ALPHABLENDENABLE), DWORD{FALSE});
    EXPECT_EQ(device->states.at(D3DRS_CULLMODE), DWORD{D3DCULL_CW});
    EXPECT_EQ(device->states.at(D3DRS_FOGENABLE), DWORD{TRUE});
    EXPECT_EQ(device->states.at(D3DRS_LIGHTING), DWORD{TRUE});
  }
}

TEST_F(Flash, ANewSizeMovesTheCorners) {
  flash.SetSize(1280.0f, 1024.0f);
  // The drawn corners follow the latest size, not the size the buffer was created with.
  flash.RenderFade(device, 0);
  FlashVertex v[4];
  std::memcpy(v, device->Draws().at(0).vertices.data(), sizeof v);
  EXPECT_FLOAT_EQ(v[0].y, 1024.0f);
  EXPECT_FLOAT_EQ(v[3].x, 1280.0f);
  EXPECT_FLOAT_EQ(v[3].y, 0.0f);
}

// A flash whose buffer could not be created (or was destroyed) draws nothing
// and makes no device call.
TEST(FlashWithoutBuffer, DrawsNothing) {
  auto* device = new RecordingDevice();
  // This makes the next vertex buffer creation fail. The second CreateDeviceResources call below
  // succeeds, so only one creation is affected.
  device->failVertexBuffers = 1;
  ScreenFlash flash;
  EXPECT_EQ(flash.CreateDeviceResources(device), E_FAIL);
  EXPECT_EQ(flash.vertexBuffer, nullptr);
  // The size is still stored without a buffer.
  flash.SetSize(800.0f, 600.0f);
  EXPECT_FLOAT_EQ(flash.width, 800.0f);
  EXPECT_FLOAT_EQ(flash.height, 600.0f);
  device->calls.clear();
  for (Renderer renderer : {Burst, Glare, Fade, Tint}) RenderWith(flash, device, renderer, 10);
  EXPECT_TRUE(device->calls.empty());
  // Destroying with no buffer is accepted.
  flash.DestroyDeviceResources();

  ASSERT_EQ(flash.CreateDeviceResources(device), D3D_OK);
  flash.DestroyDeviceResources();
  // Destroying clears the pointer, so later renders make no device calls, and a second destroy is
  // accepted too.
  EXPECT_EQ(flash.vertexBuffer, nullptr);
  flash.RenderBurst(device, 0);
  EXPECT_TRUE(device->calls.empty());
  flash.DestroyDeviceResources();
  device->Release();
  EXPECT_EQ(RecordingDevice::LiveBuffers(), 0);
}

}  // namespace

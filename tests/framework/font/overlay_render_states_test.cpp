// The screen vertex layout and the overlay settings recorder.
#include <cstddef>

#include <gtest/gtest.h>

#include "framework/overlay_render_states.h"
#include "framework/screen_vertex.h"
#include "tests/framework/font/fake_device.h"

namespace fonttest {
namespace {

// ScreenVertex must be 28 bytes with position at 0, colour at 16 and tu, tv at 20 and 24: four
// floats, a 32-bit colour, then two floats with no padding, in the order the kScreenVertexFvf
// constant declares.
TEST(ScreenVertex, IsTwentyEightBytesInFormatOrder) {
  EXPECT_EQ(sizeof(ScreenVertex), 28u);
  EXPECT_EQ(offsetof(ScreenVertex, position), 0u);
  EXPECT_EQ(offsetof(ScreenVertex, colour), 16u);
  EXPECT_EQ(offsetof(ScreenVertex, tu), 20u);
  EXPECT_EQ(offsetof(ScreenVertex, tv), 24u);
  EXPECT_EQ(kScreenVertexFvf, 0x144u);

  // Every float here is an exact binary fraction (1.5, -2.25, 0.125 and so on), so the stored
  // values can be compared with EXPECT_EQ without a tolerance.
  const ScreenVertex v = MakeScreenVertex(D3DXVECTOR4(1.5f, -2.25f, 0.75f, 0.5f), 0x80402010, 0.125f, 0.875f);
  EXPECT_EQ(v.position.x, 1.5f);
  EXPECT_EQ(v.position.y, -2.25f);
  EXPECT_EQ(v.position.z, 0.75f);
  EXPECT_EQ(v.position.w, 0.5f);
  EXPECT_EQ(v.colour, 0x80402010u);
  EXPECT_EQ(v.tu, 0.125f);
  EXPECT_EQ(v.tv, 0.875f);
}

TEST(OverlayRenderStates, SetsTheTwentyNineSettingsInOrder) {
  // A new FakeDevice on each pass keeps the recorded calls from the FALSE run out of the TRUE run.
  for (DWORD zEnable : {DWORD{FALSE}, DWORD{TRUE}}) {
    FakeDevice device;
    RecordOverlayRenderStates(&device, zEnable);
    EXPECT_EQ(device.calls, ExpectedOverlayCalls(zEnable));
  }
}

}  // namespace
}  // namespace fonttest

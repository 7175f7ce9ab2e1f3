// The Direct3D object: mode list, desktop mode, device and format checks, caps.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/d3d8/d3d8.h"

namespace {

// Each test gets a fresh Direct3D object, and TearDown expects its Release to return 0, so a test
// that leaves an extra reference on the object fails at teardown.
class Enumeration : public ::testing::Test {
 protected:
  void SetUp() override {
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
  }
  void TearDown() override { EXPECT_EQ(d3d_->Release(), 0u); }
  IDirect3D8* d3d_ = nullptr;
};

// Only D3D_SDK_VERSION is accepted; any other number, including 0, gives no object at all.
TEST(Direct3DCreate, RefusesOtherVersions) {
  EXPECT_EQ(Direct3DCreate8(120), nullptr);
  EXPECT_EQ(Direct3DCreate8(0), nullptr);
}

TEST_F(Enumeration, EverySizeComesInBothFormatsAnd800x600IsThere) {
  ASSERT_EQ(d3d_->GetAdapterCount(), 1u);
  UINT count = d3d_->GetAdapterModeCount(0);
  ASSERT_GT(count, 0u);
  std::set<std::pair<UINT, UINT>> sizes16, sizes32;
  for (UINT i = 0; i < count; ++i) {
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d_->EnumAdapterModes(0, i, &mode), D3D_OK);
    EXPECT_GE(mode.Width, 640u);
    EXPECT_GE(mode.Height, 400u);
    // Every mode must be 16-bit R5G6B5 or 32-bit X8R8G8B8; a mode in any other format fails the
    // test but is not counted in either set.
    if (mode.Format == D3DFMT_R5G6B5)
      sizes16.insert({mode.Width, mode.Height});
    else if (mode.Format == D3DFMT_X8R8G8B8)
      sizes32.insert({mode.Width, mode.Height});
    else
      ADD_FAILURE() << "unexpected format " << mode.Format;
  }
  // Equal sets, together with the count check below, mean each size appears exactly once per
  // format: with 20 sizes, for example, there must be exactly 40 modes and no duplicates.
  EXPECT_EQ(sizes16, sizes32);
  EXPECT_EQ(sizes16.size() * 2, count);
  // The list stays small: at most 40 sizes, which is at most 80 modes.
  EXPECT_LE(sizes16.size(), 40u);
  EXPECT_TRUE(sizes16.count({800, 600}));
  EXPECT_TRUE(sizes16.count({640, 480}));
  D3DDISPLAYMODE desktop{};
  ASSERT_EQ(d3d_->GetAdapterDisplayMode(0, &desktop), D3D_OK);
  // The desktop mode is 32-bit, and its size must also be one of the listed modes.
  EXPECT_EQ(desktop.Format, D3DFMT_X8R8G8B8);
  EXPECT_TRUE(sizes32.count({desktop.Width, desktop.Height}));
  D3DDISPLAYMODE mode{};
  // Index `count` is one past the last mode, so it is refused rather than clamped.
  EXPECT_EQ(d3d_->EnumAdapterModes(0, count, &mode), D3DERR_INVALIDCALL);
  // Only adapter 0 exists, so asking about adapter 1 gives no modes.
  EXPECT_EQ(d3d_->GetAdapterModeCount(1), 0u);
}

TEST_F(Enumeration, HardwareOnlyWithTheListedFormats) {
  // Only the HAL device type is offered, and only with a display format equal to the back buffer
  // format in one of the two listed formats.
  EXPECT_EQ(d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE), D3D_OK);
  EXPECT_EQ(d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE), D3D_OK);
  EXPECT_EQ(d3d_->CheckDeviceType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, FALSE), D3DERR_NOTAVAILABLE);
  // Each depth format's expected result is checked through both CheckDeviceFormat and
  // CheckDepthStencilMatch, so the two calls must agree for every format.
  const std::pair<D3DFORMAT, HRESULT> depth[] = {{D3DFMT_D16, D3D_OK},
                                                 {D3DFMT_D24X8, D3D_OK},
                                                 {D3DFMT_D24S8, D3D_OK},
                                                 {D3DFMT_D15S1, D3DERR_NOTAVAILABLE},
                                                 {D3DFMT_D32, D3DERR_NOTAVAILABLE},
                                                 {D3DFMT_D24X4S4, D3DERR_NOTAVAILABLE}};
  for (auto [format, expected] : depth) {
    SCOPED_TRACE(format);
    EXPECT_EQ(
        d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, format),
        expected);
    EXPECT_EQ(d3d_->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, format), expected);
  }
  D3DCAPS8 caps{};
  // The reference device is refused for caps as well as for device checks.
  EXPECT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3DERR_NOTAVAILABLE);
}

// The device reports hardware transform and lighting but not PUREDEVICE, so state getters stay
// usable on it.
TEST_F(Enumeration, CapsOfAHardwareDeviceWithoutPureDevice) {
  D3DCAPS8 caps{};
  ASSERT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  EXPECT_FALSE(caps.DevCaps & D3DDEVCAPS_PUREDEVICE);
  EXPECT_TRUE(caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED);
  EXPECT_FALSE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_NULLREFERENCE);
  EXPECT_EQ(caps.MaxVertexBlendMatrices, 4u);
  // MaxTextureWidth is only bounded, 1024 to 4096, so the exact value can change without breaking
  // this test.
  EXPECT_GE(caps.MaxTextureWidth, 1024u);
  EXPECT_LE(caps.MaxTextureWidth, 4096u);
}

}  // namespace

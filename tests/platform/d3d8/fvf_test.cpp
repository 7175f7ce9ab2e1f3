// Flexible vertex format decoding: strides and offsets of the formats the game draws.
#include <gtest/gtest.h>

#include "platform/d3d8/d3d8_types.h"
#include "platform/d3d8/internal/fvf.h"

namespace {

// One expected layout per FVF. An offset field is only compared when the decoded layout has that
// element, so zeros for absent elements are not checked.
struct FvfCase {
  DWORD fvf;
  UINT stride, weights, normalOffset, diffuseOffset, texOffset;
  bool pretransformed;
};

TEST(Fvf, DecodesTheFormatsInUse) {
  // The blended rows step one weight at a time, and each added weight moves the normal offset, the
  // texture offset and the stride by 4 bytes. The five-weight row has 12 bytes of position and 20
  // of weights, which puts the diffuse colour at 32 and the stride at 36.
  const FvfCase cases[] = {
      {0x144, 28, 0, 0, 16, 20, true},   // screen vertex
      {0x044, 20, 0, 0, 16, 0, true},    // flash quad
      {0x142, 24, 0, 0, 12, 16, false},  // smoke particle
      {0x112, 32, 0, 12, 0, 24, false},  // mesh vertex
      {0x116, 36, 1, 16, 0, 28, false},  // blended, 1 weight
      {0x118, 40, 2, 20, 0, 32, false}, {0x11A, 44, 3, 24, 0, 36, false},
      {0x11C, 48, 4, 28, 0, 40, false}, {0x00E | D3DFVF_DIFFUSE, 36, 5, 0, 32, 0, false},
  };
  for (const FvfCase& c : cases) {
    SCOPED_TRACE(c.fvf);
    platform::d3d8::FvfLayout l = platform::d3d8::DecodeFvf(c.fvf);
    ASSERT_TRUE(l.valid);
    EXPECT_EQ(l.stride, c.stride);
    EXPECT_EQ(l.weightCount, c.weights);
    EXPECT_EQ(l.pretransformed, c.pretransformed);
    if (l.hasNormal) {
      EXPECT_EQ(l.normalOffset, c.normalOffset);
    }
    if (l.hasDiffuse) {
      EXPECT_EQ(l.diffuseOffset, c.diffuseOffset);
    }
    if (l.texCount) {
      EXPECT_EQ(l.texOffset, c.texOffset);
    }
  }
}

TEST(Fvf, RefusesFormatsWithoutPosition) {
  EXPECT_FALSE(platform::d3d8::DecodeFvf(0).valid);
  EXPECT_FALSE(platform::d3d8::DecodeFvf(D3DFVF_NORMAL | D3DFVF_TEX1).valid);
  // The texture-count field holds 9 here, one more than the eight coordinate sets Direct3D 8
  // allows, so the decoder must reject it even though a position is present.
  EXPECT_FALSE(platform::d3d8::DecodeFvf(D3DFVF_XYZ | 0x900).valid);  // 9 coordinate sets
}

}  // namespace

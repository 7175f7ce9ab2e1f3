// The candidate display modes of a device's mode list, and the fog colour's cycle.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/game_app.h"

namespace {

struct Mode {
  UINT width, height;
  D3DFORMAT format;
};

// A device record with the modes in the given order (already sorted as the
// framework sorts them: format code descending, then size ascending).
std::unique_ptr<DeviceRecord> Device(const std::vector<Mode>& modes, UINT current) {
  auto device = std::make_unique<DeviceRecord>();
  *device = DeviceRecord{};
  for (const Mode& m : modes)
    device->modes[device->modeCount++] = ModeRecord{m.width, m.height, m.format, 0, D3DFMT_D16};
  device->currentMode = current;
  return device;
}

// What the layer reports for a 1280 x 1024 desktop: every size in R5G6B5 (23), then in X8R8G8B8 (22).
std::vector<Mode> LayerModes(bool with800x600) {
  std::vector<Mode> modes;
  for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}) {
    modes.push_back({640, 480, format});
    if (with800x600) modes.push_back({800, 600, format});
    modes.push_back({1024, 768, format});
    modes.push_back({1280, 1024, format});
  }
  return modes;
}

TEST(CandidateModesTest, LayerListGivesBothDepthsAtBothSizes) {
  const auto device = Device(LayerModes(true), 3);
  const CandidateModes found = SearchCandidateModes(*device);
  EXPECT_EQ(found.mode800x600x16, 1);
  EXPECT_EQ(found.mode800x600x32, 5);
  EXPECT_EQ(found.lastMode16, 3);  // 1280 x 1024, R5G6B5
  EXPECT_EQ(found.lastMode32, 7);  // 1280 x 1024, X8R8G8B8
}

TEST(CandidateModesTest, MissingModesKeepTheCurrentModeSoEveryIndexIsValid) {
  struct Case {
    const char* name;
    std::vector<Mode> modes;
    UINT current;
    CandidateModes expected;
  };
  const std::vector<Case> cases = {
      {"no 800 x 600", LayerModes(false), 5, {5, 5, 2, 5}},
      {"no 16-bit modes",
       {{640, 480, D3DFMT_X8R8G8B8}, {800, 600, D3DFMT_X8R8G8B8}, {1280, 1024, D3DFMT_X8R8G8B8}},
       2,
       {2, 1, 2, 2}},
      {"no 32-bit modes", {{640, 480, D3DFMT_R5G6B5}, {800, 600, D3DFMT_R5G6B5}}, 0, {1, 0, 1, 0}},
      // X1R5G5B5 is not one of the three 16-bit formats searched for.
      {"only X1R5G5B5", {{800, 600, D3DFMT_X1R5G5B5}, {1024, 768, D3DFMT_X1R5G5B5}}, 1, {1, 1, 1, 1}},
      {"one mode", {{1280, 1024, D3DFMT_X8R8G8B8}}, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto device = Device(c.modes, c.current);
    const CandidateModes found = SearchCandidateModes(*device);
    EXPECT_EQ(found.mode800x600x16, c.expected.mode800x600x16);
    EXPECT_EQ(found.mode800x600x32, c.expected.mode800x600x32);
    EXPECT_EQ(found.lastMode16, c.expected.lastMode16);
    EXPECT_EQ(found.lastMode32, c.expected.lastMode32);
    for (int index : {found.mode800x600x16, found.mode800x600x32, found.lastMode16, found.lastMode32}) {
      EXPECT_GE(index, 0);
      EXPECT_LT(static_cast<UINT>(index), device->modeCount);
    }
  }
}

TEST(CandidateModesTest, FirstMatchUpwardForTheSmallModesLastMatchDownwardForTheLargest) {
  // Sorted by format code descending: A4R4G4B4 26, A1R5G5B5 25, X1R5G5B5 24, R5G6B5 23, X8R8G8B8 22, A8R8G8B8 21.
  const std::vector<Mode> modes = {
      {800, 600, D3DFMT_A4R4G4B4}, {1024, 768, D3DFMT_A4R4G4B4},   // 0, 1
      {800, 600, D3DFMT_A1R5G5B5},                                 // 2
      {800, 600, D3DFMT_X1R5G5B5}, {1600, 1200, D3DFMT_X1R5G5B5},  // 3, 4
      {800, 600, D3DFMT_R5G6B5},   {1280, 1024, D3DFMT_R5G6B5},    // 5, 6
      {800, 600, D3DFMT_X8R8G8B8}, {1280, 1024, D3DFMT_X8R8G8B8},  // 7, 8
      {800, 600, D3DFMT_A8R8G8B8}, {1152, 864, D3DFMT_A8R8G8B8},   // 9, 10
  };
  const auto device = Device(modes, 8);
  const CandidateModes found = SearchCandidateModes(*device);
  EXPECT_EQ(found.mode800x600x16, 0);
  EXPECT_EQ(found.mode800x600x32, 7);
  EXPECT_EQ(found.lastMode16, 6);   // the largest R5G6B5 mode, not the X1R5G5B5 one after it
  EXPECT_EQ(found.lastMode32, 10);  // the largest A8R8G8B8 mode
}

TEST(FogColourTest, RunsFromBlueAtZeroToWarmAt22AndAHalf) {
  struct Case {
    float phase;
    D3DCOLOR colour;
  };
  const Case cases[] = {
      {0.0f, 0xFF7CDCFF},
      {22.5f, 0xFFFFDCFF - 0x9B},  // (255, 220, 100)
      {11.25f, 0xFF000000u + (255 - (131 - 65)) * 65536u + 220 * 256u + (155 - 77) + 100},
      // Below 0 at a lower turn of the cycle: the colour of phase 0, not a wrapped blue.
      {-0.01f, 0xFF7CDCFF},
      {-0.5f, 0xFF7CDCFF},
  };
  for (const Case& c : cases) EXPECT_EQ(FogColourAt(c.phase), c.colour) << c.phase;
}

TEST(FogColourTest, ThePhaseRisesToTheTopTurnsAndFallsBelowZeroForOneFrame) {
  float phase = 0.0f;
  BYTE rising = 1;
  AdvanceFogPhase(&phase, &rising, 10.0f);
  EXPECT_FLOAT_EQ(phase, 10.0f);
  AdvanceFogPhase(&phase, &rising, 10.0f);
  EXPECT_FLOAT_EQ(phase, 20.0f);
  // At the top the rise and the fall cancel in the turning frame.
  AdvanceFogPhase(&phase, &rising, 10.0f);
  EXPECT_FLOAT_EQ(phase, 20.0f);
  EXPECT_EQ(rising, 0);
  AdvanceFogPhase(&phase, &rising, 10.0f);
  EXPECT_FLOAT_EQ(phase, 10.0f);
  AdvanceFogPhase(&phase, &rising, 10.0f);
  EXPECT_FLOAT_EQ(phase, 0.0f);
  AdvanceFogPhase(&phase, &rising, 10.0f);  // at 0 it turns and rises again
  EXPECT_FLOAT_EQ(phase, 10.0f);
  EXPECT_EQ(rising, 1);

  phase = 3.0f;
  rising = 0;
  AdvanceFogPhase(&phase, &rising, 4.0f);
  EXPECT_FLOAT_EQ(phase, -1.0f);              // one frame below 0 ...
  EXPECT_EQ(FogColourAt(phase), 0xFF7CDCFF);  // ... drawn as 0
  AdvanceFogPhase(&phase, &rising, 4.0f);
  EXPECT_FLOAT_EQ(phase, 3.0f);
  EXPECT_EQ(rising, 1);
}

}  // namespace

// The options page in a process that has no settings file: everything off, requests still raised, nothing written.
#include <gtest/gtest.h>

#include "game/screens/options_screen.h"
#include "tests/game/screens/screens_test_support.h"
#include "tests/support/memory_device.h"

namespace {

class NoSettingsFile : public screens_test::ScratchFolderTest {};

TEST_F(NoSettingsFile, OptionsStartOffAndTogglesAreNotKept) {
  test_support::MemoryDevice* device = new test_support::MemoryDevice();
  {
    OptionsScreen options;
    ASSERT_EQ(options.CreateDeviceResources(device), 0);
    for (BYTE value : {options.lowResolution, options.colorDepth32, options.fullscreen, options.sound, options.music,
                       options.invertMouse, options.crosshair})
      EXPECT_EQ(value, 0);
    EXPECT_EQ(options.displayModeChanged, 1);
    EXPECT_EQ(options.musicChanged, 1);
    EXPECT_EQ(options.fullscreenChanged, 0);

    // The toggle takes effect for this run; no file appears.
    options.musicChanged = 0;
    options.UpdateAndRender(1, 1280.0f, 1024.0f, 640.0f, 200.0f + 4 * 80.0f + 10.0f);
    EXPECT_EQ(options.music, 1);
    EXPECT_EQ(options.musicChanged, 1);
    EXPECT_TRUE(Entries().empty());
  }
  device->Release();
}

}  // namespace

// The options page: loading the "Game" settings, toggling rows (written at once, with their requests) and the hit box.
#include <string>

#include <gtest/gtest.h>

#include "game/screens/options_screen.h"
#include "services/ini_settings.h"
#include "tests/game/screens/screens_test_support.h"
#include "tests/support/memory_device.h"

namespace {

// These are the settings keys in row order: row i is read from kKeys[i] and held in kBytes[i].
const char* const kKeys[7] = {"Resolution", "ColorDepth", "Fullscreen", "sound", "music", "invert_mouse", "crosshair"};
BYTE OptionsScreen::*const kBytes[7] = {
    &OptionsScreen::lowResolution, &OptionsScreen::colorDepth32, &OptionsScreen::fullscreen, &OptionsScreen::sound,
    &OptionsScreen::music,         &OptionsScreen::invertMouse,  &OptionsScreen::crosshair};

// Each test has its own device and settings file. The page is created by Start, which can run
// several times in one test.
class OptionsScreenTest : public screens_test::ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    device = new test_support::MemoryDevice();
  }
  // The page is deleted before the device is released.
  void TearDown() override {
    delete options;
    device->Release();
    ScratchFolderTest::TearDown();
  }
  // Writes the settings file, chooses it and creates the page from it.
  void Start(const std::string& settings) {
    Write("korvash.ini", settings);
    ASSERT_TRUE(IniSetFile((root_ / "korvash.ini").c_str()));
    // Any earlier page is freed first, so the case loops can call Start again.
    delete options;
    options = new OptionsScreen();
    ASSERT_EQ(options->CreateDeviceResources(device), 0);
  }
  // The requests are cleared so that a frame's toggle can be checked for exactly the request it
  // raises.
  void ClearRequests() { options->displayModeChanged = options->fullscreenChanged = options->musicChanged = 0; }
  // One frame of the page on a window `width` wide.
  void Frame(float x, float y, BYTE clicked, float width = 1280.0f) {
    // The window height is 0.8 of its width, so 1280 gives 1024.
    options->UpdateAndRender(clicked, width, width * 0.8f, x, y);
  }

  test_support::MemoryDevice* device = nullptr;
  OptionsScreen* options = nullptr;
};

TEST_F(OptionsScreenTest, LoadsEveryRowAndRaisesTheDisplayModeAndMusicRequests) {
  struct Case {
    const char* what;
    std::string settings;
    BYTE values[7];
  };
  // In the third case a number other than 0 counts as on: 2, -1 and 07 give 1. The values 0, "abc"
  // and empty give 0, and the absent crosshair is off.
  const Case cases[] = {
      {"no Game section", "[Sound]\r\nchannel=16\r\n", {0, 0, 0, 0, 0, 0, 0}},
      {"all on",
       "[Game]\r\nResolution=1\r\nColorDepth=1\r\nFullscreen=1\r\nsound=1\r\nmusic=1\r\ninvert_mouse=1\r\n"
       "crosshair=1\r\n",
       {1, 1, 1, 1, 1, 1, 1}},
      {"2 and -1 count as on, other text as off",
       "[Game]\r\nResolution=2\r\nColorDepth=-1\r\nFullscreen=0\r\nsound=abc\r\nmusic=\r\ninvert_mouse=07\r\n",
       {1, 1, 0, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.settings);
    // There are always seven rows, even with no Game section.
    ASSERT_EQ(options->items.size(), 7u);
    for (int i = 0; i < 7; ++i) {
      SCOPED_TRACE(kKeys[i]);
      EXPECT_EQ(options->*kBytes[i], c.values[i]);
      // Each row's state mirrors its byte.
      EXPECT_EQ(options->items[i].state, c.values[i]);
    }
    // Loading always raises the display-mode and music requests and never the fullscreen one.
    EXPECT_EQ(options->displayModeChanged, 1);
    EXPECT_EQ(options->fullscreenChanged, 0);
    EXPECT_EQ(options->musicChanged, 1);
  }
  // Loading writes nothing: the odd values stay until their row is toggled.
  EXPECT_EQ(Read("korvash.ini"),
            "[Game]\r\nResolution=2\r\nColorDepth=-1\r\nFullscreen=0\r\nsound=abc\r\nmusic=\r\ninvert_mouse=07\r\n");
  ClearRequests();
  // x=640 and y=216 fall inside row 0's box (200 < y < 232), so the click turns Resolution from 2
  // (on) to 0. The whole row is rewritten with "Resolution=0".
  Frame(640.0f, 200.0f + 16.0f, 1);
  EXPECT_EQ(options->lowResolution, 0);
  EXPECT_NE(Read("korvash.ini").find("Resolution=0\r\n"), std::string::npos);
}

// Each row's columns are: off width, off highlighted width, on width and on highlighted width.
// Highlighted pictures are 10 wider and 40 high instead of 39.
TEST_F(OptionsScreenTest, RowsAndPicturesAreThoseOfTheTable) {
  Start("[Game]\r\n");
  const int widths[7][4] = {{316, 326, 360, 370}, {335, 345, 337, 347}, {340, 350, 322, 332}, {227, 237, 209, 219},
                            {219, 229, 201, 211}, {392, 402, 373, 383}, {316, 326, 298, 308}};
  for (int i = 0; i < 7; ++i) {
    const OptionItem& item = options->items[i];
    EXPECT_EQ(item.offWidth, widths[i][0]);
    EXPECT_EQ(item.offHighlightedWidth, widths[i][1]);
    EXPECT_EQ(item.onWidth, widths[i][2]);
    EXPECT_EQ(item.onHighlightedWidth, widths[i][3]);
    EXPECT_EQ(item.offSprite->width, widths[i][0]);
    EXPECT_EQ(item.offSprite->height, 39.0f);
    EXPECT_EQ(item.offHighlightedSprite->height, 40.0f);
    EXPECT_EQ(item.onSprite->width, widths[i][2]);
    EXPECT_EQ(item.onHighlightedSprite->width, widths[i][3]);
  }
  // The off picture of the first row uses the "#" name, and the on pictures of the last rows use
  // their own names.
  EXPECT_EQ(options->items[0].offSprite->resolvedPath, ".\\Textures\\resolution_hi#.dds");
  EXPECT_EQ(options->items[5].onSprite->resolvedPath, ".\\Textures\\invert_mouse#.dds");
  EXPECT_EQ(options->items[6].onHighlightedSprite->resolvedPath, ".\\Textures\\crosshair_on.dds");
  EXPECT_EQ(options->title->resolvedPath, ".\\Textures\\options1.dds");
}

TEST_F(OptionsScreenTest, EachToggleWritesTheFileAtOnceAndRaisesItsRequest) {
  // Resolution and ColorDepth share displayModeChanged. The rows for sound, invert_mouse and
  // crosshair raise no request (nullptr).
  BYTE OptionsScreen::*const requests[7] = {&OptionsScreen::displayModeChanged,
                                            &OptionsScreen::displayModeChanged,
                                            &OptionsScreen::fullscreenChanged,
                                            nullptr,
                                            &OptionsScreen::musicChanged,
                                            nullptr,
                                            nullptr};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(kKeys[i]);
    Start("[Game]\r\n");
    // Row i starts at 200 + 80i, and +16 lands inside its 32-row box; for row 4 (music) that gives
    // 536.
    const float y = 200.0f + 80.0f * i + 16.0f;
    // The first click turns the row on and the second turns it back off.
    for (BYTE expected : {1, 0}) {
      ClearRequests();
      Frame(640.0f, y, 1);
      EXPECT_EQ(options->*kBytes[i], expected);
      EXPECT_EQ(options->items[i].state, expected);
      // For example, "music=1\r\n", then "music=0\r\n" on the second click.
      const std::string line = std::string(kKeys[i]) + "=" + (expected ? "1" : "0") + "\r\n";
      EXPECT_NE(Read("korvash.ini").find(line), std::string::npos) << Read("korvash.ini");
      for (BYTE OptionsScreen::*request :
           {&OptionsScreen::displayModeChanged, &OptionsScreen::fullscreenChanged, &OptionsScreen::musicChanged})
        EXPECT_EQ(options->*request, request == requests[i] ? 1 : 0);
      // A click changes one row only.
      for (int other = 0; other < 7; ++other)
        if (other != i) {
          EXPECT_EQ(options->*kBytes[other], 0) << kKeys[other];
        }
    }
    // Without a click, hovering changes nothing.
    Frame(640.0f, y, 0);
    // After two toggles the row is off, and a frame without a click leaves it off.
    EXPECT_EQ(options->*kBytes[i], 0);
  }
}

// On the frame of the click the on-highlighted picture is already placed and sized.
TEST_F(OptionsScreenTest, ToggledRowShowsItsNewStateInTheSameFrame) {
  Start("[Game]\r\n");
  // y=300 lies in row 1's box, since 280 < 300 < 312.
  Frame(640.0f, 300.0f, 1);  // row 1, ColorDepth
  const OptionItem& item = options->items[1];
  EXPECT_EQ(item.onHighlightedSprite->width, 347.0f);
  EXPECT_EQ(item.onHighlightedSprite->height, 40.0f);
  // The picture is centred on 640: 640 - 347/2 = 466.5.
  EXPECT_EQ(item.onHighlightedSprite->x, 640.0f - 347.0f / 2.0f);
  // Row 1's top is at 200 + 80.
  EXPECT_EQ(item.onHighlightedSprite->y, 280.0f);
}

TEST_F(OptionsScreenTest, HitBoxIsStrictAndCoversTheTop32RowsOfTheIdleStateZeroWidth) {
  // Row 0 at s = 1: idle state-0 width 316, so 482 < x < 798 and 200 < y < 232.
  struct Case {
    float x, y;
    bool hit;
  };
  // Both edges are tested on each side. 482 = 640 - 316/2 and 798 = 640 + 316/2 are outside the
  // box, while half a pixel inward is inside.
  const Case cases[] = {
      {482.0f, 216.0f, false}, {482.5f, 216.0f, true}, {797.5f, 216.0f, true}, {798.0f, 216.0f, false},
      {640.0f, 200.0f, false}, {640.0f, 200.5f, true}, {640.0f, 231.5f, true}, {640.0f, 232.0f, false},
      {640.0f, 238.0f, false},  // the bottom 7 rows of the picture do not count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    Start("[Game]\r\n");
    Frame(c.x, c.y, 1);
    EXPECT_EQ(options->lowResolution, c.hit ? 1 : 0);
  }
  // With the row on, the box keeps the state-0 width (316, not 360) and the
  // top 32 of the 40 rows.
  for (const Case& c : {Case{485.0f, 216.0f, true}, Case{470.0f, 216.0f, false}, Case{640.0f, 233.0f, false}}) {
    SCOPED_TRACE(::testing::Message() << "on: " << c.x << ", " << c.y);
    Start("[Game]\r\nResolution=1\r\n");
    Frame(c.x, c.y, 1);
    EXPECT_EQ(options->lowResolution, c.hit ? 0 : 1);
  }
}

TEST_F(OptionsScreenTest, UntilItsIdlePictureIsDrawnARowIsTestedWithTheUnscaledWidth) {
  // At 640 wide (s = 0.5) row 0 spans 320 ± 79 once drawn, but 320 ± 158
  // before; its box is 100 < y < 116.
  Start("[Game]\r\n");
  // Nothing has been drawn yet, so the box is 320 ± 158 (162..478) and x=200 hits.
  Frame(200.0f, 108.0f, 1, 640.0f);  // first frame: the unscaled width counts
  EXPECT_EQ(options->lowResolution, 1);

  Start("[Game]\r\n");
  // With no click, row 0 is drawn idle and off at 316 × 0.5.
  Frame(0.0f, 0.0f, 0, 640.0f);  // drawn once at 158 wide
  EXPECT_EQ(options->items[0].offSprite->width, 158.0f);
  // The box is now 320 ± 79 (241..399), so x=200 misses and x=250 hits.
  Frame(200.0f, 108.0f, 1, 640.0f);
  EXPECT_EQ(options->lowResolution, 0);
  Frame(250.0f, 108.0f, 1, 640.0f);
  EXPECT_EQ(options->lowResolution, 1);

  // A row that has been on since start-up never drew its idle state-0
  // picture: it keeps the unscaled width frame after frame.
  Start("[Game]\r\nResolution=1\r\n");
  // The row draws its on picture, so its off picture keeps the unscaled 316, and x=200 still falls
  // in 162..478.
  for (int frame = 0; frame < 3; ++frame) Frame(0.0f, 0.0f, 0, 640.0f);
  Frame(200.0f, 108.0f, 1, 640.0f);
  EXPECT_EQ(options->lowResolution, 0);
}

TEST_F(OptionsScreenTest, DeviceResetReleasesAndRestoresEveryPictureWithoutCreatingOne) {
  Start("[Game]\r\n");
  // Counting textures here shows that the two restores create none.
  const long textures = device->texturesCreated;
  const ScreenSprite* first = options->items[0].offSprite;
  for (int reset = 0; reset < 2; ++reset) {
    const long buffers = device->vertexBuffersCreated;
    options->RestoreDeviceResources();
    EXPECT_EQ(device->vertexBuffersCreated - buffers, 29);  // 7 rows of 4, and the title
    for (const OptionItem& item : options->items) EXPECT_NE(item.onHighlightedSprite->vertexBuffer, nullptr);
    // Releasing clears every picture's buffer, the title's included.
    options->ReleaseVolatileResources();
    for (const OptionItem& item : options->items) EXPECT_EQ(item.offSprite->vertexBuffer, nullptr);
    EXPECT_EQ(options->title->vertexBuffer, nullptr);
  }
  EXPECT_EQ(device->texturesCreated, textures);
  EXPECT_EQ(options->items[0].offSprite, first);
  // Destroying the resources clears the pictures' device pointers; row 3's on picture is checked.
  options->DestroyDeviceResources();
  EXPECT_EQ(options->items[3].onSprite->device, nullptr);
}

// A page that was never created has every option, every request and the title zero, and no rows.
TEST(OptionsScreenFields, StartZeroed) {
  OptionsScreen options;
  for (BYTE OptionsScreen::*option : kBytes) EXPECT_EQ(options.*option, 0);
  EXPECT_EQ(options.displayModeChanged, 0);
  EXPECT_EQ(options.fullscreenChanged, 0);
  EXPECT_EQ(options.musicChanged, 0);
  EXPECT_TRUE(options.items.empty());
  EXPECT_EQ(options.title, nullptr);
}

}  // namespace

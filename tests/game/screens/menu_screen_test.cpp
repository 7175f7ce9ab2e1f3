// The menu's records and lifecycle: creation, a second creation, the start of a game and a device reset.
#include <string>

#include <gtest/gtest.h>

#include "game/screens/menu_screen.h"
#include "services/ini_settings.h"
#include "tests/game/screens/screens_test_support.h"
#include "tests/support/memory_device.h"

namespace {

// Each test gets a new MenuScreen, an in-memory device, a score file with two entries and a
// settings file. The settings file is chosen through IniSetFile, so any CreateDeviceResources call
// in a test reads these values.
class MenuScreenTest : public screens_test::ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    device = new test_support::MemoryDevice();
    // Two CR LF lines, so the table built at creation must hold exactly two entries.
    Write("score.top", "40 STOKER\r\n25 ENGINEER\r\n");
    // ColorDepth=1 and music=1 show up as colorDepth32 and music on the options page after
    // creation; Fullscreen and the other keys are absent and read as off.
    Write("korvash.ini", "[Game]\r\nResolution=0\r\nColorDepth=1\r\nsound=1\r\nmusic=1\r\n");
    // The path is built from the scratch folder, and an ASSERT here ends the test before any menu
    // call runs.
    ASSERT_TRUE(IniSetFile((root_ / "korvash.ini").c_str()));
  }
  // The menu is deleted while the device is still alive, and only then is the device released, so
  // nothing the menu frees outlives its device.
  void TearDown() override {
    delete menu;
    device->Release();
    ScratchFolderTest::TearDown();
  }

  test_support::MemoryDevice* device = nullptr;
  // Each test starts from a newly constructed menu, which TearDown deletes whether or not it was
  // ever created.
  MenuScreen* menu = new MenuScreen();
};

// These are pointers to the ten single pictures, in the same order as the texture names listed in
// the creation test. Iterating them lets every test check all ten the same way.
ScreenSprite* MenuScreen::*const kPictures[10] = {
    &MenuScreen::gameOverPicture, &MenuScreen::resumeButton, &MenuScreen::resumeButtonHighlighted,
    &MenuScreen::pausePicture,    &MenuScreen::background,   &MenuScreen::cursor,
    &MenuScreen::helpTitle,       &MenuScreen::helpPage,     &MenuScreen::creditsTitle,
    &MenuScreen::creditsPage};

// Construction alone loads nothing: all twelve flags are 0, and there is no table, no options
// page, no items and no picture.
TEST_F(MenuScreenTest, ConstructedWithEveryFlagAndPointerZero) {
  for (BYTE MenuScreen::*flag :
       {&MenuScreen::clicked, &MenuScreen::visible, &MenuScreen::exitHighlighted, &MenuScreen::showTopScores,
        &MenuScreen::scorePending, &MenuScreen::nameEntryActive, &MenuScreen::showOptions, &MenuScreen::showCredits,
        &MenuScreen::showHelp, &MenuScreen::showGameOver, &MenuScreen::backByKey, &MenuScreen::backByRightButton})
    EXPECT_EQ(menu->*flag, 0);
  EXPECT_EQ(menu->topScores, nullptr);
  EXPECT_EQ(menu->options, nullptr);
  EXPECT_TRUE(menu->items.empty());
  for (ScreenSprite* MenuScreen::*picture : kPictures) EXPECT_EQ(menu->*picture, nullptr);
}

TEST_F(MenuScreenTest, CreationStartsOnTheMainMenuWithTheTableAndOptionsLoaded) {
  // The flag is set before creation so the test can show that creation clears it.
  menu->clicked = 1;  // a press before creation is dropped
  // A return of 0 is what the tests treat as success.
  EXPECT_EQ(menu->CreateDeviceResources(device), 0);
  // After creation, visible is the only one of the twelve flags that is set.
  EXPECT_EQ(menu->visible, 1);
  for (BYTE MenuScreen::*flag :
       {&MenuScreen::clicked, &MenuScreen::exitHighlighted, &MenuScreen::showTopScores, &MenuScreen::scorePending,
        &MenuScreen::nameEntryActive, &MenuScreen::showOptions, &MenuScreen::showCredits, &MenuScreen::showHelp,
        &MenuScreen::showGameOver, &MenuScreen::backByKey, &MenuScreen::backByRightButton})
    EXPECT_EQ(menu->*flag, 0);

  // ASSERT rather than EXPECT, because the next lines dereference the table.
  ASSERT_NE(menu->topScores, nullptr);
  EXPECT_EQ(menu->topScores->entries.size(), 2u);
  EXPECT_NE(menu->topScores->rowSprite, nullptr);
  // The options page is built during creation and reads the settings chosen in SetUp. Both
  // requests below are raised even though nothing was toggled.
  ASSERT_NE(menu->options, nullptr);
  EXPECT_EQ(menu->options->colorDepth32, 1);
  EXPECT_EQ(menu->options->music, 1);
  EXPECT_EQ(menu->options->displayModeChanged, 1);
  EXPECT_EQ(menu->options->musicChanged, 1);

  // This holds one button's two texture names (the "#" name is the unhighlighted one). A width of
  // -1 marks the buttons whose widths are not checked.
  struct Button {
    const char* normal;
    const char* highlighted;
    int normalWidth, highlightedWidth;
  };
  // These are the eight items in order. Every checked highlighted width is 10 more than its normal
  // width, for example start game at 477 and 487.
  const Button buttons[8] = {
      {"main_menu#", "main_menu", -1, -1},     {"restart_game#", "restart_game", -1, -1},
      {"start game#", "start game", 477, 487}, {"top scores#", "top scores", 449, 459},
      {"options#", "options", 323, 333},       {"help#", "help", 185, 195},
      {"credits#", "credits", 315, 325},       {"exit#", "exit", 179, 189},
  };
  ASSERT_EQ(menu->items.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    // The path is ".\\Textures\\" plus the name plus ".dds", so "exit#" gives
    // ".\\Textures\\exit#.dds".
    EXPECT_EQ(menu->items[i].normal->resolvedPath, std::string(".\\Textures\\") + buttons[i].normal + ".dds");
    EXPECT_EQ(menu->items[i].highlighted->resolvedPath, std::string(".\\Textures\\") + buttons[i].highlighted + ".dds");
    if (buttons[i].normalWidth < 0) continue;
    EXPECT_EQ(menu->items[i].normalWidth, buttons[i].normalWidth);
    EXPECT_EQ(menu->items[i].highlightedWidth, buttons[i].highlightedWidth);
  }
  const char* names[10] = {"game over", "resume_game#", "resume_game", "pause",    "menu1",
                           "kursor",    "help1",        "help_h",      "credits1", "credits_h"};
  for (int i = 0; i < 10; ++i) {
    // The name is streamed into the failure message so a missing picture can be identified.
    ASSERT_NE(menu->*kPictures[i], nullptr) << names[i];
    EXPECT_EQ((menu->*kPictures[i])->resolvedPath, std::string(".\\Textures\\") + names[i] + ".dds");
  }
}

// A second creation builds a new set of items, a new table and a new options page instead of
// reusing the first ones.
TEST_F(MenuScreenTest, CreatedAgainTheMenuHasEightButtonsAndANewTableAndPage) {
  menu->CreateDeviceResources(device);
  // The first set is left to the end of the program; the test frees it.
  const std::vector<MenuItem> first = menu->items;
  TopScores* firstTable = menu->topScores;
  OptionsScreen* firstOptions = menu->options;
  std::vector<ScreenSprite*> firstPictures;
  // The pointers are kept so the first pictures can be freed at the end of the test.
  for (ScreenSprite* MenuScreen::*picture : kPictures) firstPictures.push_back(menu->*picture);

  // This flag is set before the second creation to show that creation clears it again.
  menu->showHelp = 1;
  menu->CreateDeviceResources(device);
  EXPECT_EQ(menu->items.size(), 8u);
  // Item 2 is "start game", and its normal picture is now a different object.
  EXPECT_NE(menu->items[2].normal, first[2].normal);
  EXPECT_NE(menu->topScores, firstTable);
  EXPECT_NE(menu->options, firstOptions);
  EXPECT_EQ(menu->showHelp, 0);
  EXPECT_EQ(menu->visible, 1);

  for (const MenuItem& item : first) {
    delete item.normal;
    delete item.highlighted;
  }
  for (ScreenSprite* picture : firstPictures) delete picture;
  delete firstTable;
  delete firstOptions;
}

// Reset starts a game: it ends name entry, hides the menu and marks a score as awaited.
TEST_F(MenuScreenTest, ResetStartsAGameThatHandsInItsScore) {
  menu->CreateDeviceResources(device);
  // The chained assignment sets all five flags to 1.
  menu->showTopScores = menu->nameEntryActive = menu->showOptions = menu->clicked = menu->showGameOver = 1;
  menu->backByKey = menu->backByRightButton = 1;
  // Editing is turned on to show that Reset turns off the table's name entry.
  menu->topScores->editing = true;
  menu->showHelp = 1;  // left alone (never set when a game starts)
  menu->showCredits = 1;
  menu->Reset();
  EXPECT_EQ(menu->scorePending, 1);
  EXPECT_EQ(menu->visible, 0);
  EXPECT_FALSE(menu->topScores->editing);
  for (BYTE MenuScreen::*flag :
       {&MenuScreen::showTopScores, &MenuScreen::nameEntryActive, &MenuScreen::showOptions, &MenuScreen::clicked,
        &MenuScreen::showGameOver, &MenuScreen::backByKey, &MenuScreen::backByRightButton})
    EXPECT_EQ(menu->*flag, 0);
  // Reset does not touch showHelp or showCredits.
  EXPECT_EQ(menu->showHelp, 1);
  EXPECT_EQ(menu->showCredits, 1);
}

// Across two release/restore cycles the same objects are kept, and only vertex buffers and live
// resources come and go.
TEST_F(MenuScreenTest, DeviceResetReleasesAndRestoresEveryPictureAndTheFontWithoutCreatingThemAgain) {
  menu->CreateDeviceResources(device);
  // Textures are counted after creation, so any texture made by a restore would show up in the
  // final comparison.
  const long textures = device->texturesCreated;
  // This baseline lets the test check that each release returns the live count to exactly this
  // value.
  const long live = test_support::MemoryDevice::LiveResources();
  ScreenSprite* const firstButton = menu->items[0].normal;
  ScreenSprite* const firstRow = menu->options->items[0].offSprite;
  for (int reset = 0; reset < 2; ++reset) {
    const long buffers = device->vertexBuffersCreated;
    menu->RestoreDeviceResources();
    // 16 button pictures, 10 others, the table's 3 and its font, 29 options pictures.
    EXPECT_EQ(device->vertexBuffersCreated - buffers, 16 + 10 + 3 + 1 + 29);
    // 59 is the same total as the buffers, 16 + 10 + 3 + 1 + 29: each restore adds one live
    // resource per buffer.
    EXPECT_EQ(test_support::MemoryDevice::LiveResources() - live, 59);
    for (const MenuItem& item : menu->items) {
      EXPECT_NE(item.normal->vertexBuffer, nullptr);
      EXPECT_NE(item.highlighted->vertexBuffer, nullptr);
    }
    for (ScreenSprite* MenuScreen::*picture : kPictures) EXPECT_NE((menu->*picture)->vertexBuffer, nullptr);
    EXPECT_NE(menu->topScores->largeFont->vertexBuffer, nullptr);
    menu->ReleaseVolatileResources();
    // The release drops every resource the restore added.
    EXPECT_EQ(test_support::MemoryDevice::LiveResources(), live);
    EXPECT_EQ(menu->background->vertexBuffer, nullptr);
    EXPECT_EQ(menu->topScores->titleSprite->vertexBuffer, nullptr);
  }
  EXPECT_EQ(device->texturesCreated, textures);
  // The button and the options row are still the same sprite objects, so restoring did not create
  // anything new.
  EXPECT_EQ(menu->items[0].normal, firstButton);
  EXPECT_EQ(menu->options->items[0].offSprite, firstRow);
  // Destroying resources clears the device pointer of each picture, here a single picture and the
  // last button's highlighted one.
  menu->DestroyDeviceResources();
  EXPECT_EQ(menu->cursor->device, nullptr);
  EXPECT_EQ(menu->items[7].highlighted->device, nullptr);
}

}  // namespace

// The menu per frame: buttons and their boxes, pages and backs, the overlays, score submission and the game flow.
#include <string>

#include <gtest/gtest.h>

#include "game/game_world.h"
#include "game/screens/menu_screen.h"
#include "services/ini_settings.h"
#include "tests/game/screens/screens_test_support.h"
#include "tests/game/screens/test_world.h"
#include "tests/support/memory_device.h"

namespace {

using screens_test::currentWorld;

constexpr float kFar = -10000.0f;  // a position no draw sets

class MenuFlowTest : public screens_test::ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    device = new test_support::MemoryDevice();
    std::string fifteen;
    for (int i = 0; i < 15; ++i) fifteen += std::to_string(150 - i) + " N" + std::to_string(i) + "\r\n";
    Write("score.top", fifteen);  // 150 down to 136
    Write("korvash.ini", "[Game]\r\nsound=1\r\n");
    ASSERT_TRUE(IniSetFile((root_ / "korvash.ini").c_str()));

    scene = screens_test::TestScene();
    scene->score = 0;
    scene->stopped = true;
    screens_test::resetCalls = 0;
    currentWorld = new GameWorld();
    world = currentWorld;
    world->scene = scene;
    menu = &world->menu;
    menu->CreateDeviceResources(device);
    world->overlay = 1;  // as the world leaves it: the main menu
  }
  void TearDown() override {
    delete world;
    currentWorld = nullptr;
    device->Release();
    ScratchFolderTest::TearDown();
  }

  // One menu frame on a w x h client area.
  void Frame(float x, float y, float time = 1.0f) { menu->UpdateAndRender(w, h, x, y, time, {1024, 768}); }
  void Click(float x, float y, float time = 1.0f) {
    menu->clicked = 1;
    Frame(x, y, time);
  }
  // Starts a game from the main menu (the start button's centre).
  void StartGame(float time = 5.0f) {
    Click(w / 2.0f, 77.0f * 2.5f * (w / 1280.0f), time);
    ASSERT_EQ(world->overlay, 0);
  }
  // The game ends: the scene stops and, after the glare, the overlay returns.
  void EndGame(int score) {
    scene->score = score;
    scene->stopped = true;
    world->overlay = 1;
    menu->showGameOver = 1;
  }
  // Marks pictures so that the test can tell which were drawn in a frame.
  static void Unmark(ScreenSprite* sprite) { sprite->x = kFar; }
  static bool Drawn(const ScreenSprite* sprite) { return sprite->x != kFar; }

  float w = 1280.0f, h = 1024.0f;
  test_support::MemoryDevice* device = nullptr;
  GameWorld* world = nullptr;
  Scene* scene = nullptr;
  MenuScreen* menu = nullptr;
};

TEST_F(MenuFlowTest, TheColumnsBoxesIncludeTheirEdges) {
  // Start game at s = 1: x from 640 - 238.5 - 33 to 640 + 238.5, y from 154 - 33 to 231.
  struct Case {
    float x, y;
    bool hit;
  };
  const Case cases[] = {
      {368.5f, 121.0f, true},  {878.5f, 231.0f, true},  {368.5f, 231.0f, true},  {878.5f, 121.0f, true},
      {368.4f, 150.0f, false}, {878.6f, 150.0f, false}, {500.0f, 120.9f, false}, {500.0f, 231.1f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    TearDown();
    SetUp();
    Click(c.x, c.y, 7.5f);
    EXPECT_EQ(screens_test::resetCalls, c.hit ? 1 : 0);
    EXPECT_EQ(menu->visible, c.hit ? 0 : 1);
    EXPECT_EQ(world->overlay, c.hit ? 0 : 1);
    EXPECT_EQ(scene->stopped, !c.hit);
    EXPECT_EQ(menu->clicked, 0);
    if (!c.hit) continue;
    EXPECT_EQ(screens_test::resetTime, 7.5f);
    EXPECT_EQ(menu->scorePending, 1);
  }
}

TEST_F(MenuFlowTest, ColumnItemsOpenTheirPagesFromTheNextFrame) {
  struct Case {
    int item;
    BYTE MenuScreen::*page;
    ScreenSprite* MenuScreen::*picture;  // drawn only by that page
  };
  const Case cases[] = {{3, &MenuScreen::showTopScores, nullptr},
                        {4, &MenuScreen::showOptions, nullptr},
                        {5, &MenuScreen::showHelp, &MenuScreen::helpPage},
                        {6, &MenuScreen::showCredits, &MenuScreen::creditsPage}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const float r = 2.0f + 1.7f * static_cast<float>(c.item - 2);
    for (MenuItem& item : menu->items) Unmark(item.normal), Unmark(item.highlighted);
    if (c.picture) Unmark(menu->*c.picture);
    Click(640.0f, 77.0f * r + 30.0f);
    EXPECT_EQ(menu->*c.page, 1);
    EXPECT_EQ(menu->visible, 1);
    // The whole column was drawn in the frame of the click, the page not yet.
    EXPECT_TRUE(Drawn(menu->items[c.item].highlighted));
    for (int i = 2; i <= 7; ++i)
      if (i != c.item) {
        EXPECT_TRUE(Drawn(menu->items[i].normal)) << i;
      }
    if (c.picture) {
      EXPECT_FALSE(Drawn(menu->*c.picture));
    }
    for (MenuItem& item : menu->items) Unmark(item.normal), Unmark(item.highlighted);
    Frame(10.0f, 10.0f);
    if (c.picture) {
      EXPECT_TRUE(Drawn(menu->*c.picture));
    }
    EXPECT_FALSE(Drawn(menu->items[2].normal));  // no column under a page
    EXPECT_TRUE(Drawn(menu->items[0].normal));   // its back button
    menu->backByKey = 1;
    Frame(10.0f, 10.0f);
    EXPECT_EQ(menu->*c.page, 0);
  }
  EXPECT_EQ(screens_test::resetCalls, 0);
}

TEST_F(MenuFlowTest, ExitIsHighlightedOnlyAfterAFrameFoundTheCursorOnIt) {
  const float exitY = 77.0f * 10.5f + 30.0f;  // item 7
  EXPECT_EQ(menu->exitHighlighted, 0);
  // A press in the first frame over it (the message handler saw 0) does
  // nothing but mark it for the next press.
  Click(640.0f, exitY);
  EXPECT_EQ(menu->exitHighlighted, 1);
  EXPECT_EQ(menu->visible, 1);
  for (BYTE MenuScreen::*page :
       {&MenuScreen::showTopScores, &MenuScreen::showOptions, &MenuScreen::showHelp, &MenuScreen::showCredits})
    EXPECT_EQ(menu->*page, 0);
  EXPECT_EQ(screens_test::resetCalls, 0);
  Frame(640.0f, 77.0f * 8.8f + 30.0f);  // on credits
  EXPECT_EQ(menu->exitHighlighted, 0);
  Frame(640.0f, exitY);
  EXPECT_EQ(menu->exitHighlighted, 1);
  Frame(5.0f, 5.0f);
  EXPECT_EQ(menu->exitHighlighted, 0);
}

TEST_F(MenuFlowTest, OverlayAndBackButtonBoxesIncludeTheirEdges) {
  struct Case {
    const char* what;
    float w, h, x, y;
    bool paused;  // the pause overlay, else the game-over one; both only when not on a page
    bool page;    // the help page
    BYTE MenuScreen::*flag;
    bool hit;
  };
  // s = 1 on 1280 x 1024 and s = 0.5 on 640 x 499.
  const Case cases[] = {
      {"overlay main menu, bottom right", 1280, 1024, 1241.0f, 985.0f, false, false, nullptr, true},
      {"overlay main menu, top left", 1280, 1024, 988.0f, 913.0f, true, false, nullptr, true},
      {"overlay main menu, right of it", 1280, 1024, 1241.5f, 985.0f, false, false, nullptr, false},
      {"overlay main menu, below it", 1280, 1024, 1100.0f, 985.5f, false, false, nullptr, false},
      {"overlay main menu at s = 0.5", 640, 499, 620.5f, 479.5f, false, false, nullptr, true},
      {"overlay main menu at s = 0.5, outside", 640, 499, 621.0f, 479.5f, false, false, nullptr, false},
      {"back, bottom right", 1280, 1024, 1248.0f, 985.0f, false, true, nullptr, true},
      {"back, top left", 1280, 1024, 995.0f, 913.0f, false, true, nullptr, true},
      {"back, left of it", 1280, 1024, 994.5f, 950.0f, false, true, nullptr, false},
      {"back at s = 0.5", 640, 499, 624.0f, 479.5f, false, true, nullptr, true},
      {"back at s = 0.5, above", 640, 499, 600.0f, 443.0f, false, true, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    w = c.w;
    h = c.h;
    if (c.page) {
      menu->showHelp = 1;
      Click(c.x, c.y);
      EXPECT_EQ(menu->showHelp, c.hit ? 0 : 1);
      continue;
    }
    menu->visible = 0;
    world->paused = c.paused ? 1 : 0;
    scene->stopped = false;
    menu->showGameOver = c.paused ? 0 : 1;
    Click(c.x, c.y);
    EXPECT_EQ(menu->visible, c.hit ? 1 : 0);
    EXPECT_EQ(scene->stopped, c.hit);
    EXPECT_EQ(world->paused, c.paused ? 1 : 0);  // the main-menu button keeps the pause
  }
}

TEST_F(MenuFlowTest, RestartAndResumeBoxesIncludeTheirEdges) {
  struct Case {
    float x, y;
    bool paused, hit;
  };
  const Case cases[] = {
      {6.0f, 913.0f, false, true},  {367.0f, 985.0f, false, true}, {367.5f, 950.0f, false, false},
      {5.5f, 950.0f, false, false}, {6.0f, 912.5f, false, false},  {6.0f, 913.0f, true, true},
      {309.0f, 985.0f, true, true}, {309.5f, 950.0f, true, false}, {200.0f, 985.5f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y << (c.paused ? " paused" : " game over"));
    TearDown();
    SetUp();
    StartGame();
    if (c.paused) {
      world->paused = 1;
      world->overlay = 1;
      world->pauseStart = 20.0f;
    } else {
      EndGame(0);
      Frame(0.0f, 0.0f);  // the score goes in; game over shows
      ASSERT_EQ(menu->showGameOver, 1);
    }
    const int resets = screens_test::resetCalls;
    Click(c.x, c.y, 30.0f);
    EXPECT_EQ(world->overlay, c.hit ? 0 : 1);
    if (c.paused) {
      EXPECT_EQ(world->paused, c.hit ? 0 : 1);
      EXPECT_EQ(screens_test::resetCalls, resets);
    } else {
      EXPECT_EQ(screens_test::resetCalls, resets + (c.hit ? 1 : 0));
      EXPECT_EQ(menu->showGameOver, c.hit ? 0 : 1);
      EXPECT_EQ(scene->stopped, !c.hit);
    }
  }
}

TEST_F(MenuFlowTest, ResumeMovesTheStartOnByThePause) {
  StartGame(4.0f);
  world->startTime = 10.0f;
  world->paused = 1;  // paused at 25 by the message handler
  world->overlay = 1;
  world->pauseStart = 25.0f;
  Frame(100.0f, 950.0f, 30.0f);  // hovering only
  EXPECT_EQ(world->paused, 1);
  Click(100.0f, 950.0f, 40.0f);
  EXPECT_EQ(world->paused, 0);
  EXPECT_EQ(world->overlay, 0);
  EXPECT_EQ(world->startTime, 25.0f);
  EXPECT_EQ(world->pausedSpan, 15.0f);
  EXPECT_EQ(menu->clicked, 0);
  EXPECT_FALSE(scene->stopped);
  EXPECT_EQ(menu->scorePending, 1);  // the game goes on, its score still to come
}

TEST_F(MenuFlowTest, AScoreGoesInOnceAtTheEndOfEachGame) {
  struct Case {
    int score;
    int rank;
    bool nameEntry;
  };
  // The table holds 150 down to 136: a new 137 comes after the old one, in
  // the 15th place (rank 14); a new 136 would be 16th (rank 15).
  const Case cases[] = {{137, 14, true}, {136, 15, false}, {135, 15, false}, {500, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    TearDown();
    SetUp();
    StartGame();
    EndGame(c.score);
    Frame(0.0f, 0.0f);
    EXPECT_EQ(menu->topScores->entries.size(), 16u);
    EXPECT_EQ(menu->topScores->editRank, c.rank);
    EXPECT_EQ(menu->scorePending, 0);
    EXPECT_EQ(menu->showTopScores, c.nameEntry ? 1 : 0);
    EXPECT_EQ(menu->nameEntryActive, c.nameEntry ? 1 : 0);
    EXPECT_EQ(menu->topScores->editing, c.nameEntry);
    EXPECT_EQ(menu->visible, c.nameEntry ? 1 : 0);
    EXPECT_EQ(menu->showGameOver, 1);  // set by the world; the table page covers it
    Frame(0.0f, 0.0f);
    EXPECT_EQ(menu->topScores->entries.size(), 16u);  // once per game
  }
}

TEST_F(MenuFlowTest, NoScoreWhilePausedAndNoneForAGameLeftFromThePause) {
  StartGame();
  scene->score = 149;
  world->paused = 1;
  world->overlay = 1;
  Frame(0.0f, 0.0f);
  EXPECT_EQ(menu->scorePending, 1);
  EXPECT_EQ(menu->topScores->entries.size(), 15u);
  // Main menu from the pause: the pause stays, so the score never goes in.
  Click(1100.0f, 950.0f);
  EXPECT_EQ(menu->visible, 1);
  EXPECT_TRUE(scene->stopped);
  EXPECT_EQ(world->paused, 1);
  for (int frame = 0; frame < 3; ++frame) Frame(0.0f, 0.0f);
  EXPECT_EQ(menu->topScores->entries.size(), 15u);
  EXPECT_EQ(menu->scorePending, 1);
  // Escape there only sets a back flag, which nothing takes up.
  menu->backByKey = 1;
  Frame(0.0f, 0.0f);
  EXPECT_EQ(menu->backByKey, 0);
  EXPECT_EQ(menu->visible, 1);
  // The next game starts afresh and hands in its own score.
  StartGame();
  EXPECT_EQ(world->paused, 0);
  EndGame(3);
  Frame(0.0f, 0.0f);
  EXPECT_EQ(menu->topScores->entries.size(), 16u);
  EXPECT_EQ((*menu->topScores->editEntry)->first, 3);
}

TEST_F(MenuFlowTest, LeavingNameEntryStoresTheTypedNameOrSomeone) {
  struct Case {
    const char* what;
    std::string typed;
    int how;  // 0 back button, 1 Escape, 2 right button
    std::string stored;
  };
  const Case cases[] = {
      {"back button with a name", "AB", 0, "AB"},
      {"Escape with a name", "XY7", 1, "XY7"},
      {"right button, nothing typed", "", 2, "someone"},
      {"Escape, nothing typed", "", 1, "someone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    StartGame();
    EndGame(400);
    Frame(0.0f, 0.0f);
    ASSERT_EQ(menu->nameEntryActive, 1);
    for (char key : c.typed) menu->topScores->HandleKey(key);
    for (MenuItem& item : menu->items) Unmark(item.normal), Unmark(item.highlighted);
    if (c.how == 0) {
      Click(1248.0f, 985.0f);
    } else {
      (c.how == 1 ? menu->backByKey : menu->backByRightButton) = 1;
      Frame(0.0f, 0.0f);
    }
    EXPECT_EQ((*menu->topScores->editEntry)->second, c.stored);
    EXPECT_EQ(menu->nameEntryActive, 0);
    EXPECT_FALSE(menu->topScores->editing);
    EXPECT_EQ(menu->showTopScores, 0);
    EXPECT_EQ(menu->visible, 1);
    EXPECT_TRUE(Drawn(menu->items[2].normal));  // the column in the same frame
    EXPECT_EQ(menu->backByKey, 0);
    EXPECT_EQ(menu->backByRightButton, 0);
  }
}

TEST_F(MenuFlowTest, EnterHandledFirstLeavesTheNameAsTypedWhenThePageCloses) {
  StartGame();
  EndGame(400);
  Frame(0.0f, 0.0f);
  // What the message handler does for Enter: entry off, then the key.
  menu->topScores->HandleKey('Q');
  menu->nameEntryActive = 0;
  menu->topScores->editing = false;
  menu->topScores->HandleKey(13);
  Frame(0.0f, 0.0f);
  EXPECT_EQ(menu->showTopScores, 1);  // the page stays open to be read
  menu->backByRightButton = 1;
  Frame(0.0f, 0.0f);
  EXPECT_EQ((*menu->topScores->editEntry)->second, "Q");
  EXPECT_EQ(menu->showTopScores, 0);
}

TEST_F(MenuFlowTest, EscapeDuringTheGlareEndsTheNameEntryInTheFirstOverlayFrame) {
  StartGame();
  scene->score = 300;
  scene->stopped = true;  // the glare runs: the menu does not
  menu->backByKey = 1;
  menu->clicked = 1;
  world->overlay = 1;
  menu->showGameOver = 1;
  Frame(3000.0f, 3000.0f);
  EXPECT_EQ(menu->topScores->editRank, 0);
  EXPECT_EQ((*menu->topScores->editEntry)->second, "someone");
  EXPECT_EQ(menu->nameEntryActive, 0);
  EXPECT_EQ(menu->showTopScores, 0);
  EXPECT_EQ(menu->visible, 1);
}

TEST_F(MenuFlowTest, AClickLatchedWhileTheOverlayWasHiddenActsInItsFirstFrame) {
  StartGame(2.0f);
  menu->clicked = 1;  // pressed during play: the menu does not run
  EndGame(1);         // a low score: game over
  Frame(100.0f, 950.0f, 60.0f);
  EXPECT_EQ(screens_test::resetCalls, 2);  // restarted at once
  EXPECT_EQ(screens_test::resetTime, 60.0f);
  EXPECT_EQ(world->overlay, 0);
  EXPECT_FALSE(scene->stopped);
  EXPECT_EQ(menu->showGameOver, 0);
  EXPECT_EQ(menu->scorePending, 1);
  EXPECT_EQ(menu->topScores->entries.size(), 16u);
}

TEST_F(MenuFlowTest, MainMenuFromGameOverShowsTheColumnInTheSameFrame) {
  StartGame();
  EndGame(1);
  Frame(0.0f, 0.0f);
  for (MenuItem& item : menu->items) Unmark(item.normal), Unmark(item.highlighted);
  Unmark(menu->gameOverPicture);
  Click(1100.0f, 950.0f);
  EXPECT_EQ(menu->visible, 1);
  EXPECT_EQ(menu->showGameOver, 0);
  EXPECT_TRUE(scene->stopped);
  EXPECT_TRUE(Drawn(menu->gameOverPicture));  // drawn before the button acted
  EXPECT_TRUE(Drawn(menu->items[7].normal));
  EXPECT_EQ(world->overlay, 1);
}

TEST_F(MenuFlowTest, OverlaysDrawTheirPicturesWhereTheLayoutPutsThem) {
  w = 640.0f;
  h = 499.0f;
  StartGame();
  world->paused = 1;
  world->overlay = 1;
  Unmark(menu->background);
  Frame(0.0f, 0.0f);
  EXPECT_FALSE(Drawn(menu->background));  // the game shows through the pause
  EXPECT_EQ(menu->pausePicture->x, 320.0f - 247.0f * 0.5f / 2.0f);
  EXPECT_EQ(menu->pausePicture->y, 249.5f - 79.0f * 0.5f / 2.0f);
  EXPECT_EQ(menu->pausePicture->width, 123.5f);
  EXPECT_EQ(menu->resumeButton->x, 19.5f);
  EXPECT_EQ(menu->resumeButton->y, 499.0f - 39.0f);
  EXPECT_EQ(menu->items[0].normal->x, 640.0f - 129.5f);
  Frame(20.0f, 470.0f);  // on resume
  EXPECT_EQ(menu->resumeButtonHighlighted->x, 17.0f);
  EXPECT_EQ(menu->resumeButtonHighlighted->width, 140.0f);
  Frame(520.0f, 470.0f);  // on main menu
  EXPECT_EQ(menu->items[0].highlighted->x, 640.0f - 132.0f);
  EXPECT_EQ(menu->cursor->x, 520.0f);
  EXPECT_EQ(menu->cursor->width, 16.5f);

  world->paused = 0;
  EndGame(1);
  Frame(0.0f, 0.0f);
  EXPECT_EQ(menu->background->width, 640.0f);
  EXPECT_EQ(menu->background->height, 512.0f);  // reaches below a 499-high window
  EXPECT_EQ(menu->gameOverPicture->x, 320.0f - 447.0f * 0.5f / 2.0f);
  EXPECT_EQ(menu->items[1].normal->x, 19.5f);
  EXPECT_EQ(menu->items[1].normal->width, 147.5f);
}

}  // namespace

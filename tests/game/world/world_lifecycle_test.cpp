// The world's device objects across their whole life: destroyed at shutdown, built again by a device fall-back
// before the game has started, and frames that still run on what is left after a destroy.
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "game/machine_gun.h"
#include "tests/game/world/world_fixture.h"

namespace {

using world_test::WorldTest;

// What a second build replaces: kept alive, unused, until the process ends,
// as in the game.
std::vector<void*>* kept = new std::vector<void*>();

void KeepFirstSet(GameWorld* world) {
  MachineGun* gun = MachineGun::Instance();
  MenuScreen& menu = world->menu;
  for (void* p : std::initializer_list<void*>{world->scene,       world->scoreDisplay,
                                              world->flash,       world->logo,
                                              world->creditLine,  menu.topScores,
                                              menu.options,       menu.gameOverPicture,
                                              menu.resumeButton,  menu.resumeButtonHighlighted,
                                              menu.pausePicture,  menu.background,
                                              menu.cursor,        menu.helpTitle,
                                              menu.helpPage,      menu.creditsTitle,
                                              menu.creditsPage,   gun->model,
                                              gun->leftBullet,    gun->rightBullet,
                                              gun->crosshair.anim})
    kept->push_back(p);
  for (const MenuItem& item : menu.items) {
    kept->push_back(item.normal);
    kept->push_back(item.highlighted);
  }
}

TEST_F(WorldTest, AfterTheDestroyTheSceneNoLongerPointsAtTheSmokeAndFramesStillRun) {
  StartGame(0.0f);
  Frame(1.0f, 0.02f);
  world->ReleaseVolatileResources();
  world->DestroyDeviceResources();
  EXPECT_EQ(world->scene->smoke, nullptr);

  // A device created again after the start (a fall-back while playing) does
  // not rebuild the world: the frames run on what is left.
  world->RestoreDeviceResources(device, world_test::kWidth, world_test::kHeight);
  for (int i = 0; i < 5; ++i) Frame(1.02f + 0.02f * i, 0.02f);
  world->scene->stopped = true;
  world->scene->gameOverFlashes = {700.0f};
  world->menu.scorePending = 0;
  for (int i = 0; i < 5; ++i) Frame(2.0f + 0.1f * i, 0.1f);
  EXPECT_EQ(world->overlay, 1);
  world->DestroyDeviceResources();  // the shutdown after that
}

TEST_F(WorldTest, AFallBackBeforeTheStartBuildsTheWorldAgainWithoutDuplicates) {
  KeepFirstSet(world);
  Scene* first = world->scene;
  world->CreateDeviceResources(device);
  world->RestoreDeviceResources(device, world_test::kWidth, world_test::kHeight);
  EXPECT_NE(world->scene, first);
  EXPECT_NE(world->scene->smoke, nullptr);
  EXPECT_EQ(world->menu.items.size(), 8u);
  EXPECT_EQ(world->overlay, 1);
  EXPECT_EQ(world->paused, 0);
  EXPECT_TRUE(world->scene->stopped);

  // Playable: a game starts, runs and is drawn.
  device->calls.clear();
  Frame(1.0f, 0.02f);
  StartGame(1.0f);
  for (int i = 0; i < 10; ++i) Frame(1.02f + 0.02f * i, 0.02f);
  EXPECT_FALSE(world->scene->stopped);
  EXPECT_FALSE(device->CallsOf(test_support::Call::Draw).empty());
  world->ReleaseVolatileResources();
  world->DestroyDeviceResources();
}

}  // namespace

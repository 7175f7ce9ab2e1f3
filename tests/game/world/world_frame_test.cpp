// The world's drawing pass on the generated data: hit flashes, the game-over glare ending into the overlay and the
// fade, the push-back and its ray, the music request, the pause tint and the credit line and logo.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "assets/mesh_container_list.h"
#include "game/machine_gun.h"
#include "game/scene_support.h"
#include "services/ini_settings.h"
#include "services/sound/sound_facade.h"
#include "services/sound/ysound.h"
#include "tests/game/world/world_fixture.h"

namespace {

using world_test::RecordedFlashes;
using world_test::WorldTest;

int BurstGrey(float t) { return static_cast<int>(8000000.0f / ((t - 50.0f) * (t - 50.0f) + 40000.0f)); }
int GlareGrey(float t) { return static_cast<int>(11520000.0f / (t * t + 57600.0f)); }
int FadeGrey(float t) { return 255 - static_cast<int>(255.0f * t / 400.0f); }

// The game has just ended: the scene stopped itself with one glare timer.
void EndGame(GameWorld* world, float glare) {
  world->scene->stopped = true;
  world->scene->gameOverFlashes = {glare};
  world->menu.scorePending = 0;  // the table is not touched here
}

TEST_F(WorldTest, AHitFlashStillRunningWhenTheGameEndsIsDroppedUndrawn) {
  RecordedFlashes flashes(world);
  StartGame(0.0f);
  world->scene->hitFlashes = {100.0f};
  Frame(1.0f, 0.02f);
  ASSERT_EQ(world->scene->hitFlashes.size(), 1u);
  EXPECT_FLOAT_EQ(world->scene->hitFlashes[0], 140.0f);
  EXPECT_EQ(flashes.sceneRecorded.Greys(), std::vector<int>{BurstGrey(140.0f)});
  flashes.sceneRecorded.Clear();
  EndGame(world, 0.0f);
  Frame(1.02f, 0.02f);
  EXPECT_TRUE(world->scene->hitFlashes.empty());
  // Only the glare was drawn with the scene's flash.
  EXPECT_EQ(flashes.sceneRecorded.Greys(), std::vector<int>{GlareGrey(1.5f * 380.0f * 0.02f)});
}

// The gun fires in the frame in which the last projectile empties the
// counter; in the game-over frames after it the gun does not run, and the
// scene's effects, still drawn under the glare, add no flash of that shot again.
TEST_F(WorldTest, AShotInTheLastLiveFrameFlashesOnceAndTheGameOverFramesAddNone) {
  MachineGun* gun = MachineGun::Instance();
  Scene* scene = world->scene;
  StartGame(0.0f);
  gun->model->finished = 1;  // an idle gun: its first shot comes in the fifth frame
  gun->model->playing = 0;
  gun->model->time = 0.0f;
  gun->trigger = 1;
  scene->gunFlashEffects.clear();
  const float step = 1.0f / 60.0f;
  int frame = 0;
  for (; frame < 4; ++frame) Frame(step * static_cast<float>(frame + 1), step);
  ASSERT_TRUE(gun->shotsFired.empty());
  ASSERT_TRUE(scene->gunFlashEffects.empty());

  // A projectile at the gun point, about to take the counter's last point in the frame the first shot fires.
  scene->counter = 1;
  scene->projectiles.clear();
  ASSERT_NE(GunFrame(), nullptr);
  const D3DXVECTOR3 gunPoint(0.0f, 0.0f, -1.619f);
  D3DXVECTOR3 target;
  D3DXVec3TransformCoord(&target, &gunPoint, &GunFrame()->combinedMatrix);
  const D3DXVECTOR3 from = target - D3DXVECTOR3(-0.29f, 0.35f, 1.205f);  // the throw point of type 0
  D3DXMATRIX thrower;
  D3DXMatrixTranslation(&thrower, from.x, from.y, from.z);
  scene->SpawnProjectile(0, step * static_cast<float>(frame), thrower, target);
  Frame(step * static_cast<float>(++frame), step);
  ASSERT_TRUE(scene->stopped) << "the counter reached 0";
  world->menu.scorePending = 0;  // the table is not touched here
  ASSERT_EQ(gun->shotsFired, std::vector<int>{1});
  ASSERT_EQ(scene->gunFlashEffects.size(), 1u);

  // The glare runs for about two seconds, the scene drawn under it for part of them.
  int sceneFrames = 0;
  for (int k = 0; k < 150 && !scene->gameOverFlashes.empty(); ++k) {
    const size_t flashes = scene->gunFlashEffects.size();
    sceneFrames += world->SceneShowsAfterGame() ? 1 : 0;
    Frame(step * static_cast<float>(++frame), step);
    EXPECT_TRUE(gun->shotsFired.empty());
    EXPECT_LE(scene->gunFlashEffects.size(), flashes) << "game-over frame " << k;
  }
  EXPECT_GT(sceneFrames, 0);
  EXPECT_TRUE(scene->gunFlashEffects.empty()) << "the one flash ran its course";
  gun->trigger = 0;
}

// A game is lost while a projectile thrown from far down the track is still
// on its way: it flies on under the glare and stands still while the menu
// shows. The next game starts without it, so nothing of the last game takes
// a point: its counter stays at 100 through its first seconds, before any
// target of its own has thrown.
TEST_F(WorldTest, AProjectileOfALostGameTakesNothingFromTheNextGame) {
  Scene* scene = world->scene;
  const float step = 1.0f / 60.0f;
  float time = 0.0f;
  StartGame(time);
  Frame(time += step, step);

  // One projectile at the gun point takes the counter's last point; the other,
  // thrown in the same frame 750 units away, is 2.5 seconds from the gun.
  ASSERT_NE(GunFrame(), nullptr);
  const D3DXVECTOR3 gunPoint(0.0f, 0.0f, -1.619f), throwPoint(-0.29f, 0.35f, 1.205f);
  D3DXVECTOR3 target;
  D3DXVec3TransformCoord(&target, &gunPoint, &GunFrame()->combinedMatrix);
  const float farAway = 750.0f;
  scene->counter = 1;
  scene->projectiles.clear();
  for (float distance : {0.0f, farAway}) {
    const D3DXVECTOR3 from = target + D3DXVECTOR3(0.0f, 0.0f, distance) - throwPoint;
    D3DXMATRIX thrower;
    D3DXMatrixTranslation(&thrower, from.x, from.y, from.z);
    scene->SpawnProjectile(0, scene->time, thrower, target);
  }
  Frame(time += step, step);
  ASSERT_TRUE(scene->stopped) << "the counter reached 0";
  world->menu.scorePending = 0;  // the table is not touched here

  // The glare runs out into the menu, the far projectile still on its way.
  for (int k = 0; k < 600 && !scene->gameOverFlashes.empty(); ++k) Frame(time += step, step);
  ASSERT_TRUE(scene->gameOverFlashes.empty());
  ASSERT_EQ(world->overlay, 1);
  ASSERT_EQ(scene->projectiles.size(), 2u) << "both in their 3 seconds";
  ASSERT_LT(300.04f * scene->projectiles[1].flownBefore, farAway - 3.0f) << "the far one short of the gun";
  for (int k = 0; k < 60; ++k) Frame(time += step, step);  // a second of the menu

  StartGame(time);
  EXPECT_TRUE(scene->projectiles.empty());
  for (int k = 0; k < 240; ++k) {
    Frame(time += step, step);
    ASSERT_EQ(scene->counter, 100) << "frame " << k << " of the new game";
    ASSERT_TRUE(scene->hitFlashes.empty()) << "frame " << k << " of the new game";
  }
}

TEST_F(WorldTest, TheGlareEndsIntoTheGameOverOverlayAndTheFadeInTheSameFrame) {
  struct Case {
    float glare, elapsed;
  } cases[] = {{790.0f, 0.1f}, {420.0f, 1.0f} /* lands exactly on 800 */};
  for (const Case& c : cases) {
    StartGame(0.0f);
    Frame(1.0f, 0.02f);
    EndGame(world, c.glare);
    world->menu.showGameOver = 0;
    RecordedFlashes flashes(world);

    Frame(2.0f, c.elapsed);

    EXPECT_TRUE(world->scene->gameOverFlashes.empty()) << c.glare;
    EXPECT_EQ(world->overlay, 1) << c.glare;
    EXPECT_EQ(world->menu.showGameOver, 1) << c.glare;
    ASSERT_EQ(world->fadeList.size(), 1u) << c.glare;
    // The fade started at 400 and already ran for this frame, drawn after the glare.
    const float fade = 400.0f - 150.0f * c.elapsed;
    EXPECT_FLOAT_EQ(world->fadeList[0], fade) << c.glare;
    const float glare = c.glare + 380.0f * c.elapsed;
    EXPECT_EQ(flashes.sceneRecorded.Greys(), std::vector<int>{GlareGrey(1.5f * glare)}) << c.glare;
    EXPECT_EQ(flashes.worldRecorded.Greys(), std::vector<int>{FadeGrey(fade)}) << c.glare;
  }
}

TEST_F(WorldTest, TheMenuSubmitsTheScoreInTheFrameTheGlareEnds) {
  StartGame(0.0f);
  Frame(1.0f, 0.02f);
  world->scene->score = 12;  // between the table's 15 and 10: a good score
  world->scene->stopped = true;
  world->scene->gameOverFlashes = {790.0f};
  ASSERT_EQ(world->menu.scorePending, 1);
  Frame(2.0f, 0.1f);
  EXPECT_EQ(world->overlay, 1);
  EXPECT_EQ(world->menu.scorePending, 0);
  EXPECT_EQ(world->menu.topScores->editRank, 3);
  EXPECT_EQ(world->menu.showTopScores, 1);
  EXPECT_EQ(world->menu.nameEntryActive, 1);
  EXPECT_EQ(world->menu.visible, 1);
  // Leave the entry as the back button would.
  world->menu.backByKey = 1;
  Frame(2.1f, 0.1f);
  EXPECT_EQ(world->menu.nameEntryActive, 0);
  EXPECT_EQ(world->menu.showTopScores, 0);
}

TEST_F(WorldTest, TheGlareShowsTheSceneWhileThePushBackRunsOrOnceItIsPastFiveHundred) {
  StartGame(0.0f);
  Frame(1.0f, 0.02f);
  struct Case {
    float glare, firstDistance, rayDistance;
    bool shows;
  } cases[] = {
      {100.0f, 1.0f, 1.0f, true},    // pushing back: 1 / 1.3 < 1
      {100.0f, 13.0f, 1.0f, false},  // push-back over, glare early
      {499.0f, 13.0f, 1.0f, false},
      {501.0f, 13.0f, 1.0f, true},
  };
  for (const Case& c : cases) {
    EndGame(world, c.glare);
    world->firstDistance = c.firstDistance;
    world->rayDistance = c.rayDistance;
    world->firstHitTaken = 1;
    EXPECT_EQ(world->SceneShowsAfterGame(), c.shows) << c.glare;
  }
}

TEST_F(WorldTest, TheCameraIsPushedBackAlongTheCameraFrameDuringTheGlare) {
  StartGame(0.0f);
  Frame(1.0f, 0.02f);
  EndGame(world, 0.0f);
  // Without a scenery hit the distances stay at 1: the push-back runs.
  MeshContainerList* scenery = world->scene->sceneryMeshes;
  MeshContainerList empty;
  world->scene->sceneryMeshes = &empty;
  world->Update(device, Identity(), 0.02f, 1.02f, 640.0f);
  world->scene->sceneryMeshes = scenery;
  D3DXVECTOR3 away(0.0f, 1.0f, 1.0f), step;
  D3DXVec3TransformNormal(&step, &away, &world->cameraFrame);
  EXPECT_NEAR(world->pushBack._41, step.x * 0.0042f, 1e-6f);
  EXPECT_NEAR(world->pushBack._42, step.y * 0.0042f, 1e-6f);
  EXPECT_NEAR(world->pushBack._43, step.z * 0.0042f, 1e-6f);
  EXPECT_EQ(world->firstHitTaken, 1);
  EXPECT_FLOAT_EQ(world->firstDistance, 1.0f);
  EXPECT_FLOAT_EQ(world->rayDistance, 1.0f);
}

TEST_F(WorldTest, WithoutTheThirdSceneryMeshTheGlareStillEnds) {
  StartGame(0.0f);
  Frame(1.0f, 0.02f);
  MeshContainerList* scenery = world->scene->sceneryMeshes;
  MeshContainerList empty;  // fewer than three containers
  world->scene->sceneryMeshes = &empty;
  EndGame(world, 0.0f);
  float t = 1.0f;
  int frames = 0;
  while (!world->scene->gameOverFlashes.empty() && frames < 100) {
    t += 0.1f;
    Frame(t, 0.1f);
    ++frames;
  }
  world->scene->sceneryMeshes = scenery;
  EXPECT_TRUE(world->scene->gameOverFlashes.empty());
  EXPECT_EQ(frames, 22);  // 800 / (380 x 0.1), rounded up
  EXPECT_EQ(world->overlay, 1);
  EXPECT_FLOAT_EQ(world->rayDistance, 1.0f);
}

TEST_F(WorldTest, TheMusicRequestIsTakenOnceWhetherOrNotAGameRuns) {
  // A sound device on SDL's dummy driver, with the data folder's settings and music.
  ASSERT_TRUE(IniSetFile("korvash.ini"));
  SoundInit();
  ASSERT_TRUE(YSound::Instance().IsOpen());
  auto busy = [] {
    int n = 0;
    for (int i = 0; i < YSound::Instance().channelCount; ++i) n += YSound::Instance().channels[i].source ? 1 : 0;
    return n;
  };
  OptionsScreen* options = world->menu.options;
  ASSERT_NE(options, nullptr);
  for (bool playing : {false, true}) {
    if (playing) {
      StartGame(0.0f);
    } else {
      world->scene->stopped = true;
      world->overlay = 1;
    }
    options->sound = 0;
    options->music = 1;
    options->musicChanged = 1;
    Frame(1.0f, 0.02f);
    EXPECT_EQ(options->musicChanged, 0) << playing;
    EXPECT_EQ(busy(), 1) << playing;
    // Taken once: stopped from outside, it is not started again by the next frame.
    SoundStopAll();
    Frame(1.02f, 0.02f);
    EXPECT_EQ(busy(), 0) << playing;
    SoundPlayMusic();
    options->music = 0;
    options->musicChanged = 1;
    Frame(1.04f, 0.02f);
    EXPECT_EQ(options->musicChanged, 0) << playing;
    EXPECT_EQ(busy(), 0) << playing;
  }
  SoundResetForTest();
}

TEST_F(WorldTest, ThePauseTintIsDrawnBehindThePauseOverlayOnly) {
  RecordedFlashes flashes(world);
  auto tints = [&] {
    int n = 0;
    for (DWORD colour : flashes.worldRecorded.Colours()) n += colour == 0x7F181A1Eu ? 1 : 0;
    flashes.worldRecorded.Clear();
    return n;
  };
  StartGame(0.0f);
  Frame(1.0f, 0.02f);
  EXPECT_EQ(tints(), 0);
  world->paused = 1;
  world->overlay = 1;
  Frame(1.02f, 0.02f);
  EXPECT_EQ(tints(), 1);
  // The main menu opened from the pause keeps the paused flag: the tint stays under it.
  world->menu.visible = 1;
  world->scene->stopped = true;
  Frame(1.04f, 0.02f);
  EXPECT_EQ(tints(), 1);
  // The game-over overlay is not tinted.
  world->menu.visible = 0;
  world->paused = 0;
  Frame(1.06f, 0.02f);
  EXPECT_EQ(tints(), 0);
}

TEST_F(WorldTest, TheCreditLineAndTheLogoScaleWithTheWindowWidth) {
  struct Case {
    float w, h;
  } cases[] = {{640.0f, 499.0f}, {1280.0f, 1024.0f}, {800.0f, 600.0f}, {1024.0f, 768.0f}};
  for (const Case& c : cases) {
    const float s = c.w / 1280.0f;
    for (bool playing : {false, true}) {
      if (playing) {
        StartGame(0.0f);
      } else {
        world->scene->stopped = true;
        world->overlay = 1;
      }
      Frame(1.0f, 0.02f, c.w, c.h);
      ScreenSprite* credit = world->creditLine;
      ScreenSprite* logo = world->logo;
      EXPECT_FLOAT_EQ(credit->width, 442.0f * s) << c.w;
      EXPECT_FLOAT_EQ(credit->height, 54.0f * s) << c.w;
      EXPECT_FLOAT_EQ(credit->x, 10.0f * s) << c.w;
      EXPECT_FLOAT_EQ(credit->y, c.h - 60.0f * s) << c.w;
      EXPECT_FLOAT_EQ(logo->width, 64.0f * s) << c.w;
      EXPECT_FLOAT_EQ(logo->height, 64.0f * s) << c.w;
      EXPECT_FLOAT_EQ(logo->x, c.w - 80.0f * s) << c.w;
      EXPECT_FLOAT_EQ(logo->y, c.h - 70.0f * s) << c.w;
    }
  }
}

TEST_F(WorldTest, ADeviceResetLeavesEveryPartDrawableAtTheNewSize) {
  StartGame(0.0f);
  world->ReleaseVolatileResources();
  world->RestoreDeviceResources(device, 1024.0f, 768.0f);
  EXPECT_FLOAT_EQ(world->flash->width, 1024.0f);
  EXPECT_FLOAT_EQ(world->flash->height, 768.0f);
  EXPECT_FLOAT_EQ(world->scene->flash->width, 1024.0f);
  EXPECT_FLOAT_EQ(world->scene->flash->height, 768.0f);
  EXPECT_NE(world->logo->vertexBuffer, nullptr);
  EXPECT_NE(world->creditLine->vertexBuffer, nullptr);
  EXPECT_NE(world->scene->explosionBillboard.anim->vertexBuffer, nullptr);
  EXPECT_NE(MachineGun::Instance()->crosshair.anim->vertexBuffer, nullptr);
  device->calls.clear();
  Frame(1.0f, 0.02f, 1024.0f, 768.0f);
  EXPECT_FALSE(device->CallsOf(test_support::Call::Draw).empty());
  world->ReleaseVolatileResources();
  world->RestoreDeviceResources(device, world_test::kWidth, world_test::kHeight);
}

}  // namespace

// The game world on the generated data: its start state, a new game, the clocks, recoil and view of the update
// pass, and the game-over, music, overlay and picture steps of the drawing pass.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/machine_gun.h"
#include "game/world_timers.h"
#include "tests/game/world/world_fixture.h"

namespace {

using world_test::WorldTest;

constexpr float kTicksPerSecond = 4800.0f;

float ModelTicks(AnimatedModel* model) { return model && model->selectedRoot ? model->selectedRoot->time : -1.0f; }

bool IsIdentity(const D3DXMATRIX& m) {
  D3DXMATRIX id;
  D3DXMatrixIdentity(&id);
  return std::memcmp(&m, &id, sizeof m) == 0;
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

TEST_F(WorldTest, StartsOnTheMainMenuWithEverythingBuilt) {
  // This test runs first: the world is as its creation left it.
  Scene* scene = world->scene;
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(scene->stopped);
  EXPECT_NE(scene->smoke, nullptr);
  EXPECT_EQ(world->overlay, 1);
  EXPECT_EQ(world->paused, 0);
  EXPECT_EQ(world->aimInitialised, 0);
  EXPECT_TRUE(IsIdentity(world->pushBack));
  EXPECT_EQ(world->menu.visible, 1);
  EXPECT_EQ(world->menu.items.size(), 8u);
  ASSERT_NE(world->scoreDisplay, nullptr);
  ASSERT_NE(world->logo, nullptr);
  ASSERT_NE(world->creditLine, nullptr);
  EXPECT_TRUE(EndsWith(world->logo->resolvedPath, "logo.tga")) << world->logo->resolvedPath;
  EXPECT_TRUE(EndsWith(world->creditLine->resolvedPath, "copyright_1.tga")) << world->creditLine->resolvedPath;
  // Both screen flashes have the back buffer's size.
  ASSERT_NE(world->flash, nullptr);
  EXPECT_FLOAT_EQ(world->flash->width, world_test::kWidth);
  EXPECT_FLOAT_EQ(world->flash->height, world_test::kHeight);
  ASSERT_NE(scene->flash, nullptr);
  EXPECT_FLOAT_EQ(scene->flash->width, world_test::kWidth);

  // The main menu: models animate, but nothing of the game is drawn and the gun does not run.
  MachineGun* gun = MachineGun::Instance();
  const float before = ModelTicks(scene->aircraftModel);
  gun->trigger = 1;
  Frame(1.0f, 0.1f);
  gun->trigger = 0;
  EXPECT_FLOAT_EQ(ModelTicks(scene->aircraftModel), before + 0.1f * kTicksPerSecond);
  EXPECT_EQ(gun->shots.size(), 0u);
  EXPECT_EQ(gun->model->finished, 1);
}

TEST_F(WorldTest, ANewGameStartsNinetySecondsIntoTheRide) {
  Scene* scene = world->scene;
  world->overlay = 1;
  world->paused = 1;
  world->pauseStart = 3.0f;
  world->aimInitialised = 1;
  world->rayDistance = 7.0f;
  world->firstDistance = 8.0f;
  world->firstHitTaken = 1;
  world->pushBack._41 = 2.0f;
  scene->aircraftModel->AdvanceAnimation(5.0f);

  world->Reset(12.5f);

  EXPECT_FLOAT_EQ(ModelTicks(scene->locomotiveModel), 90.0f * kTicksPerSecond);
  EXPECT_FLOAT_EQ(ModelTicks(scene->cameraModel), 90.0f * kTicksPerSecond);
  EXPECT_FLOAT_EQ(ModelTicks(scene->aircraftModel), 0.0f);
  EXPECT_FALSE(scene->stopped);
  EXPECT_EQ(scene->counter, 100);
  EXPECT_EQ(world->overlay, 0);
  EXPECT_EQ(world->paused, 0);
  EXPECT_EQ(world->aimInitialised, 0);
  EXPECT_FLOAT_EQ(world->startTime, 12.5f);
  EXPECT_FLOAT_EQ(world->pauseStart, 0.0f);
  EXPECT_FLOAT_EQ(world->rayDistance, 1.0f);
  EXPECT_FLOAT_EQ(world->firstDistance, 1.0f);
  EXPECT_EQ(world->firstHitTaken, 0);
  EXPECT_TRUE(IsIdentity(world->pushBack));
  EXPECT_EQ(world->menu.scorePending, 1);
  EXPECT_EQ(world->menu.visible, 0);
}

TEST_F(WorldTest, ResetModelAnimationsRewindsTheAircraftLocomotiveAndCameraOnly) {
  Scene* scene = world->scene;
  AnimatedModel* const rewound[] = {scene->aircraftModel, scene->locomotiveModel, scene->cameraModel};
  AnimatedModel* const kept[] = {scene->fishModel, scene->shootingTargets[0].model, scene->sceneryModel};
  for (AnimatedModel* model : rewound) model->AdvanceAnimation(7.0f);
  for (AnimatedModel* model : kept) model->AdvanceAnimation(3.0f);
  std::vector<float> keptTicks;
  for (AnimatedModel* model : kept) keptTicks.push_back(ModelTicks(model));
  ModelFrame* camera = scene->cameraModel->selectedRoot->FindNamedFrame("camera");
  ASSERT_NE(camera, nullptr);
  const D3DXMATRIX cameraMatrix = camera->localMatrix;

  EXPECT_EQ(world->ResetModelAnimations(), 0);

  for (AnimatedModel* model : rewound) EXPECT_EQ(ModelTicks(model), 0.0f);
  for (size_t i = 0; i < keptTicks.size(); ++i) EXPECT_EQ(ModelTicks(kept[i]), keptTicks[i]) << i;
  // Only the clocks: nothing is evaluated, the frames keep their matrices.
  EXPECT_EQ(std::memcmp(&camera->localMatrix, &cameraMatrix, sizeof cameraMatrix), 0);
}

TEST_F(WorldTest, TheTrainAndCameraSpeedUpFromHalfToOneAndAHalfOverTwoHundredSeconds) {
  Scene* scene = world->scene;
  StartGame(100.0f);
  struct Case {
    float time, factor;
  } cases[] = {{100.0f, 0.0f}, {150.0f, 0.25f}, {200.0f, 0.5f}, {300.0f, 1.0f}, {700.0f, 1.0f}};
  const float elapsed = 0.05f;
  for (const Case& c : cases) {
    const float loco = ModelTicks(scene->locomotiveModel);
    const float camera = ModelTicks(scene->cameraModel);
    const float aircraft = ModelTicks(scene->aircraftModel);
    const float fish = ModelTicks(scene->fishModel);
    world->Update(device, Identity(), elapsed, c.time, 640.0f);
    EXPECT_FLOAT_EQ(world->speedFactor, c.factor) << c.time;
    const float ticks = (c.factor + 0.5f) * elapsed * kTicksPerSecond;
    EXPECT_NEAR(ModelTicks(scene->locomotiveModel) - loco, ticks, 0.1f) << c.time;
    EXPECT_NEAR(ModelTicks(scene->cameraModel) - camera, ticks, 0.1f) << c.time;
    // The aircraft and the fish keep their own pace.
    EXPECT_NEAR(ModelTicks(scene->aircraftModel) - aircraft, elapsed * kTicksPerSecond, 0.1f) << c.time;
    EXPECT_NEAR(ModelTicks(scene->fishModel) - fish, elapsed * kTicksPerSecond, 0.1f) << c.time;
    EXPECT_FLOAT_EQ(scene->time, c.time);
    EXPECT_FLOAT_EQ(scene->frameTime, elapsed);
  }
}

TEST_F(WorldTest, APauseFreezesModelsSceneClockSmokeAndRecoil) {
  Scene* scene = world->scene;
  MachineGun* gun = MachineGun::Instance();
  StartGame(0.0f);
  Frame(1.0f, 0.02f);
  world->paused = 1;
  world->overlay = 1;
  world->pauseStart = 1.0f;
  world->recoil.y = 0.5f;
  gun->trigger = 1;
  gun->model->time = 500.0f;
  gun->model->finished = 0;
  const float loco = ModelTicks(scene->locomotiveModel);
  const float aircraft = ModelTicks(scene->aircraftModel);
  const D3DXVECTOR3 particle = scene->smoke->particles[0].position;
  const float smokeTime = scene->smoke->lastTime;

  world->Update(device, Identity(), 0.02f, 2.0f, 640.0f);

  EXPECT_FLOAT_EQ(ModelTicks(scene->locomotiveModel), loco);
  EXPECT_FLOAT_EQ(ModelTicks(scene->aircraftModel), aircraft);
  EXPECT_FLOAT_EQ(scene->frameTime, 0.0f);
  EXPECT_FLOAT_EQ(scene->time, 1.0f);
  EXPECT_FLOAT_EQ(scene->smoke->lastTime, smokeTime);
  EXPECT_TRUE(scene->smoke->particles[0].position == particle);
  EXPECT_TRUE(world->recoil == D3DXVECTOR3(0.0f, 0.0f, 0.0f));

  // The main menu opened from the pause: the scene is stopped, so the models go on.
  scene->stopped = true;
  world->Update(device, Identity(), 0.02f, 2.0f, 640.0f);
  EXPECT_GT(ModelTicks(scene->aircraftModel), aircraft);
  EXPECT_FLOAT_EQ(scene->frameTime, 0.0f);

  gun->trigger = 0;
  gun->model->time = 0.0f;
  gun->model->finished = 1;
}

TEST_F(WorldTest, TheSmokeIsGivenAPausedSpanOnceAfterAResume) {
  Scene* scene = world->scene;
  StartGame(0.0f);
  Frame(10.0f, 0.02f);
  // Resumed after a pause of 4 seconds: the smoke's clock skips it.
  world->pausedSpan = 4.0f;
  world->Update(device, Identity(), 0.02f, 14.02f, 640.0f);
  EXPECT_FLOAT_EQ(world->pausedSpan, 0.0f);
  EXPECT_FLOAT_EQ(scene->smoke->lastTime, 14.02f);
}

TEST_F(WorldTest, RecoilMovesTheEyeUpAndDownInTheBandsOfTheBurst) {
  MachineGun* gun = MachineGun::Instance();
  StartGame(0.0f);
  const float elapsed = 0.02f;
  const float step = 0.022f * 2.0f * elapsed * 30.0f;
  gun->trigger = 1;
  gun->model->finished = 0;
  struct Case {
    float ticks, sign;
  } cases[] = {{0.0f, 1},    {500.0f, 1},  {1000.0f, 0},  {1500.0f, -1}, {2000.0f, 0},
               {2500.0f, 1}, {3000.0f, 0}, {3500.0f, -1}, {4000.0f, 0},  {4200.0f, 0}};
  for (const Case& c : cases) {
    world->recoil = D3DXVECTOR3(0.0f, 0.0f, 0.1f);
    gun->model->time = c.ticks;
    world->Update(device, Identity(), elapsed, 1.0f, 640.0f);
    EXPECT_NEAR(world->recoil.y, c.sign * step, 1e-6f) << c.ticks;
    // The offset is added to the camera frame's position: the eye moves with it.
    EXPECT_NEAR(EyePosition.y, world->cameraFrame._42 + world->recoil.y, 1e-4f) << c.ticks;
    EXPECT_NEAR(EyePosition.z, world->cameraFrame._43 + 0.1f, 1e-4f) << c.ticks;
    EXPECT_NEAR(world->aimCamera._42, world->cameraFrame._42 + world->recoil.y, 1e-4f) << c.ticks;
  }

  // The burst ends: the offset still counts in this frame and is gone afterwards.
  world->recoil = D3DXVECTOR3(0.0f, 0.3f, 0.0f);
  gun->model->time = 500.0f;
  gun->model->finished = 1;
  world->Update(device, Identity(), elapsed, 1.0f, 640.0f);
  EXPECT_NEAR(EyePosition.y, world->cameraFrame._42 + 0.3f + step, 1e-4f);
  EXPECT_TRUE(world->recoil == D3DXVECTOR3(0.0f, 0.0f, 0.0f));

  // The trigger released: no offset at all.
  world->recoil = D3DXVECTOR3(0.0f, 0.3f, 0.0f);
  gun->trigger = 0;
  world->Update(device, Identity(), elapsed, 1.0f, 640.0f);
  EXPECT_TRUE(world->recoil == D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  EXPECT_NEAR(EyePosition.y, world->cameraFrame._42, 1e-4f);
  gun->model->time = 0.0f;
}

// Held fire for a minute of game time: a held trigger starts the next burst in
// the frame in which the last one ends, and the recoil still comes back to
// rest at every burst's end, so the view never climbs out of one burst's
// swing. At 60 frames a second its height is the one of bursts that start a
// frame after the last one ended: 18 frames a burst, at most 4 steps up.
TEST_F(WorldTest, HeldFireKeepsTheRecoilWithinOneBurstsSwingAtAnyFrameRate) {
  MachineGun* gun = MachineGun::Instance();
  // The view's rise at 60 frames a second, in steps of 0.022, frame by frame
  // from the trigger going down; the first of each cycle is the frame after a
  // burst's end, which still shows one step before the recoil comes back to 0.
  const int kSixtyCycle[18] = {1, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 4, 3, 2, 1, 0, 0};
  for (float step : {1.0f / 60.0f, 1.0f / 25.0f, 1.0f / 10.0f, 1.0f / 4.0f}) {
    SCOPED_TRACE(testing::Message() << "frames of " << step << " s");
    StartGame(0.0f);
    gun->model->finished = 1;  // no burst left running from before
    gun->model->playing = 0;
    gun->model->time = 0.0f;
    gun->trigger = 1;
    const float change = 0.022f * 2.0f * step * 30.0f;  // one frame's recoil step
    float highest = 0.0f;
    int shots = 0;
    const int frames = static_cast<int>(60.0f / step + 0.5f);
    for (int frame = 0; frame < frames; ++frame) {
      Frame(step * static_cast<float>(frame + 1), step);
      ASSERT_FALSE(world->scene->stopped);
      shots += static_cast<int>(gun->shotsFired.size());
      const float rise = EyePosition.y - world->cameraFrame._42;
      highest = std::max(highest, std::fabs(rise));
      ASSERT_LE(std::fabs(rise), 4.0f * change + 1e-4f) << "frame " << frame;
      if (step == 1.0f / 60.0f) ASSERT_NEAR(rise, 0.022f * kSixtyCycle[frame % 18], 1e-4f) << "frame " << frame;
    }
    EXPECT_GT(highest, 0.0f);
    EXPECT_GT(shots, 6 * 60) << "the trigger held fires on";
  }

  // The game ends in the middle of a burst with the button still held: the
  // gun stands still from then on, and so does the view, under the glare too.
  for (int frame = 1; frame <= 18 && (gun->model->time < 1200.0f || gun->model->time > 1900.0f); ++frame)
    Frame(61.0f + static_cast<float>(frame) / 60.0f, 1.0f / 60.0f);
  ASSERT_GT(gun->model->time, 1000.0f);
  ASSERT_LT(gun->model->time, 4000.0f);
  world->scene->stopped = true;
  world->scene->gameOverFlashes = {0.0f};
  world->menu.scorePending = 0;  // the table is not touched here
  for (int frame = 1; frame <= 120; ++frame) {
    Frame(61.5f + static_cast<float>(frame) / 60.0f, 1.0f / 60.0f);
    ASSERT_NEAR(EyePosition.y, world->cameraFrame._42, 1e-4f) << "game-over frame " << frame;
  }
  gun->trigger = 0;
  Frame(64.0f, 0.02f);
  EXPECT_TRUE(world->recoil == D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

TEST_F(WorldTest, TheViewLooksFromTheCameraFrameThroughTheAim) {
  StartGame(0.0f);
  D3DXMATRIX aim;
  D3DXMatrixRotationY(&aim, 0.3f);
  world->Update(device, aim, 0.02f, 1.0f, 640.0f);
  const D3DXMATRIX& camera = world->cameraFrame;
  D3DXVECTOR3 origin(0, 0, 0), ahead(0, 0, -1), up(0, 1, 0), eye, look, upPoint;
  D3DXVec3TransformCoord(&eye, &origin, &camera);
  D3DXVec3TransformCoord(&look, &ahead, &camera);
  D3DXVec3TransformCoord(&upPoint, &up, &camera);
  EXPECT_TRUE(world->eye == eye);
  EXPECT_TRUE(EyePosition == eye);
  EXPECT_TRUE(world->lookPoint == look);
  EXPECT_TRUE(world->upPoint == upPoint);
  D3DXMATRIX lookAt, view;
  D3DXMatrixLookAtLH(&lookAt, &eye, &look, &upPoint);
  D3DXMatrixMultiply(&view, &lookAt, &aim);
  EXPECT_EQ(std::memcmp(&view, &world->view, sizeof view), 0);
  D3DXMATRIX aimCamera;
  D3DXMatrixMultiply(&aimCamera, &aim, &camera);
  EXPECT_EQ(std::memcmp(&aimCamera, &world->aimCamera, sizeof aimCamera), 0);
  EXPECT_EQ(std::memcmp(&aimCamera, &world->scene->aircraftModel->translation, sizeof aimCamera), 0);
  // The device got the view.
  bool viewSet = false;
  for (const test_support::Call& c : device->CallsOf(test_support::Call::Transform))
    if (c.a == D3DTS_VIEW) viewSet = std::memcmp(&c.matrix, &view, sizeof view) == 0;
  EXPECT_TRUE(viewSet);
}

TEST_F(WorldTest, WithoutTheCameraOrLocomotiveFrameTheMatricesKeepTheirLastValue) {
  Scene* scene = world->scene;
  StartGame(0.0f);
  world->Update(device, Identity(), 0.02f, 1.0f, 640.0f);
  const D3DXMATRIX camera = world->cameraFrame;
  const D3DXMATRIX locomotive = world->locomotiveFrame;
  EXPECT_FALSE(IsIdentity(camera));
  AnimatedModel* realCamera = scene->cameraModel;
  AnimatedModel* realLocomotive = scene->locomotiveModel;
  AnimatedModel bareCamera, bareLocomotive;  // no file loaded: no frames at all
  scene->cameraModel = &bareCamera;
  scene->locomotiveModel = &bareLocomotive;
  Frame(1.02f, 0.02f);
  Frame(1.04f, 0.02f);
  EXPECT_EQ(std::memcmp(&camera, &world->cameraFrame, sizeof camera), 0);
  EXPECT_EQ(std::memcmp(&locomotive, &world->locomotiveFrame, sizeof locomotive), 0);
  scene->cameraModel = realCamera;
  scene->locomotiveModel = realLocomotive;
}

TEST_F(WorldTest, TheSmokeLeavesTheChimneyOfTheLocomotiveFrame) {
  Scene* scene = world->scene;
  StartGame(0.0f);
  world->Update(device, Identity(), 0.02f, 1.0f, 640.0f);
  D3DXVECTOR3 chimney(0.0f, 3.519f, 1.402f), expected;
  D3DXVec3TransformCoord(&expected, &chimney, &world->locomotiveFrame);
  expected.y = -expected.y;
  EXPECT_NEAR(scene->smoke->emitter.x, expected.x, 1e-4f);
  EXPECT_NEAR(scene->smoke->emitter.y, expected.y, 1e-4f);
  EXPECT_NEAR(scene->smoke->emitter.z, expected.z, 1e-4f);
}

}  // namespace

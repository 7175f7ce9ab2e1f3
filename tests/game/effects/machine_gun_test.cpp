// MachineGun on the recording device without data: the burst clock and its two shots, bullet flight and removal,
// resets, and a gun model without its "pulemet" frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/machine_gun.h"
#include "tests/support/recording_device.h"

namespace {

using test_support::Recorded;
using test_support::RecordingDevice;

// 305 x cos(182.7 degrees with pi taken as 3.14): units per second, negative along z.
const double kSpeed = 305.0 * std::cos(182.7 * 3.14 / 180.0);

class Gun : public ::testing::Test {
 protected:
  void SetUp() override {
    gun.model = new AnimatedModel();  // an empty model: nothing to draw, no frames
    gun.model->finished = 1;
    D3DXMatrixIdentity(&placement);
  }
  void TearDown() override {
    delete gun.model;
    device->Release();
  }
  // One frame of play: the world's update pass, then its drawing pass.
  void Frame(float elapsed, BYTE paused = 0) {
    now += elapsed;
    gun.SetTime(now);
    gun.SetFrameTime(elapsed);
    gun.UpdateAndRender(device, placement, 0, paused);
  }
  // Runs frames of `elapsed` while the trigger is held; the frame number (from 1) of each shot that left, and
  // the shots' sides in firing order.
  std::vector<int> Hold(int frames, float elapsed, std::vector<int>* sides = nullptr) {
    std::vector<int> shotFrames;
    for (int k = 1; k <= frames; ++k) {
      gun.trigger = 1;
      Frame(elapsed);
      for (int side : gun.shotsFired) {
        shotFrames.push_back(k);
        if (sides) sides->push_back(side);
      }
    }
    return shotFrames;
  }

  RecordingDevice* device = new RecordingDevice();
  MachineGun gun;
  D3DXMATRIX placement;
  float now = 10.0f;
};

// At 0.01 s per frame the burst clock gains 144 ticks a frame: it reaches
// 1000 in frame 7 (0.07 s), passes 3000 in frame 21 (0.21 s) and 4320 in
// frame 31, which ends the burst; the held trigger carries the 144 ticks past
// the end into the next burst, whose shots leave in frames 37 and 51.
TEST_F(Gun, AHeldTriggerFiresTwoShotsPerBurstLeftThenRight) {
  const std::vector<int> shots = Hold(55, 0.01f);
  EXPECT_EQ(shots, (std::vector<int>{7, 21, 37, 51}));
  ASSERT_EQ(gun.shots.size(), 4u);
  const int sides[] = {1, 2, 1, 2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(gun.shots[i].side, sides[i]) << i;
  EXPECT_FLOAT_EQ(gun.shots[0].spawnTime, 10.07f);
  EXPECT_NEAR(gun.shots[1].spawnTime, 10.21f, 1e-4f);
  EXPECT_EQ(gun.model->playing, 1);
  EXPECT_NEAR(gun.model->time, 25 * 144.0f, 0.01f);
}

// Held fire gives the same shots per second of game time whatever the frame
// length: a burst of 4320 ticks every 0.3 s, each shot in the frame its moment
// falls in, left and right in turn. In 20 s the clock runs 66 whole bursts and
// 2880 ticks of the next: 133 shots. At 60 frames a second the shots leave in
// the frames they always did: 5 and 13 of each burst of 18 frames.
TEST_F(Gun, AHeldTriggerFiresAsManyShotsASecondAtAnyFrameRate) {
  for (float fps : {60.0f, 25.0f, 10.0f, 4.0f}) {
    SCOPED_TRACE(testing::Message() << fps << " frames a second");
    gun.model->finished = 1;
    gun.model->playing = 0;
    gun.model->time = 0.0f;
    gun.shots.clear();
    std::vector<int> sides;
    const int frames = static_cast<int>(20.0f * fps + 0.5f);
    const std::vector<int> shotFrames = Hold(frames, 1.0f / fps, &sides);
    EXPECT_EQ(shotFrames.size(), 133u);
    for (size_t i = 0; i < sides.size(); ++i) ASSERT_EQ(sides[i], i % 2 == 0 ? 1 : 2) << "shot " << i;
    if (fps == 60.0f && shotFrames.size() >= 6)
      EXPECT_EQ(std::vector<int>(shotFrames.begin(), shotFrames.begin() + 6), (std::vector<int>{5, 13, 23, 31, 41, 49}));
  }
}

TEST_F(Gun, TheBurstClockAndItsEnd) {
  gun.trigger = 1;
  Frame(0.01f);
  EXPECT_EQ(gun.model->playing, 1);
  EXPECT_EQ(gun.model->finished, 0);
  EXPECT_FLOAT_EQ(gun.model->time, 144.0f);
  EXPECT_EQ(gun.shotIndex, 1);
  EXPECT_EQ(gun.nextShotTick, 1000);
  gun.trigger = 0;  // released: the burst runs to its end
  std::vector<int> shots;
  for (int k = 2; k <= 31; ++k) {
    Frame(0.01f);
    if (!gun.shotsFired.empty()) shots.push_back(k);
  }
  EXPECT_EQ(shots, (std::vector<int>{7, 21}));
  EXPECT_EQ(gun.shotIndex, 3);
  EXPECT_EQ(gun.nextShotTick, 5000);
  EXPECT_EQ(gun.model->finished, 1);
  EXPECT_EQ(gun.model->playing, 0);
  EXPECT_FLOAT_EQ(gun.model->time, 0.0f);
  Frame(0.01f);
  EXPECT_EQ(gun.model->finished, 1);  // no new burst without the trigger
}

TEST_F(Gun, AClickShorterThanAFrameFiresNothing) {
  Frame(0.01f);
  gun.trigger = 1;  // press and release between two frames
  gun.trigger = 0;
  for (int k = 0; k < 40; ++k) Frame(0.01f);
  EXPECT_EQ(gun.model->finished, 1);
  EXPECT_TRUE(gun.shots.empty());
  EXPECT_EQ(gun.fireRequest, 0);
}

// A frame that carries the clock past shot moments and the burst's end fires
// those shots in that frame, in order, each with its own bullet; released, the
// burst then ends, held, the time past the end runs on in the next burst.
TEST_F(Gun, AFrameLongerThanTheBurstFiresTheShotsItPassed) {
  gun.trigger = 1;
  Frame(0.01f);  // the burst starts: 144 ticks
  gun.trigger = 0;
  Frame(0.35f);  // 5040 ticks more: past both shots and the end
  EXPECT_EQ(gun.shotsFired, (std::vector<int>{1, 2}));
  ASSERT_EQ(gun.shots.size(), 2u);
  EXPECT_EQ(gun.shots[0].side, 1);
  EXPECT_EQ(gun.shots[1].side, 2);
  EXPECT_EQ(gun.model->finished, 1);
  EXPECT_EQ(gun.model->playing, 0);
  EXPECT_FLOAT_EQ(gun.model->time, 0.0f);

  gun.shots.clear();
  gun.trigger = 1;
  Frame(0.35f);  // a new burst: 5040 ticks, its two shots, then 720 ticks into the next
  EXPECT_EQ(gun.shotsFired, (std::vector<int>{1, 2}));
  EXPECT_EQ(gun.model->playing, 1);
  EXPECT_NEAR(gun.model->time, 720.0f, 0.01f);
  Frame(0.35f);  // to 5760: the next burst's two shots, then 1440 ticks into the third, past its first
  EXPECT_EQ(gun.shotsFired, (std::vector<int>{1, 2, 1}));
  Frame(0.35f);  // to 6480: the third's second shot, then 2160 ticks into the fourth, past its first
  EXPECT_EQ(gun.shotsFired, (std::vector<int>{2, 1}));
  EXPECT_EQ(gun.shots.size(), 7u);
}

TEST_F(Gun, PausingStopsTheBurstClockButNotTheBullets) {
  Hold(8, 0.01f);  // one shot has left
  ASSERT_EQ(gun.shots.size(), 1u);
  const float tick = gun.model->time;
  const float flownBefore = gun.shots[0].flight._43;
  for (int k = 0; k < 5; ++k) Frame(0.01f, 1);
  EXPECT_FLOAT_EQ(gun.model->time, tick);
  EXPECT_EQ(gun.shots.size(), 1u);
  EXPECT_LT(gun.shots[0].flight._43, flownBefore);  // still flying along -z
}

// The bullet flies along -z of the placement it left with, by the time since it left.
TEST_F(Gun, BulletDistanceAndRemoval) {
  D3DXMATRIX spawn;
  D3DXMatrixTranslation(&spawn, 1, 2, 3);
  gun.EjectShot(5.0f, spawn, 1);
  ASSERT_EQ(gun.shots.size(), 1u);
  EXPECT_EQ(gun.shots[0].side, 1);
  EXPECT_EQ(gun.shots[0].hit, 0);
  EXPECT_FLOAT_EQ(gun.shots[0].radius, 0.0f);  // no bullet mesh: a zero hit sphere
  struct Case {
    float time;
    bool kept;
  };
  const Case cases[] = {{5.0f, true}, {5.5f, true}, {6.0f, true}, {8.5f, true}, {8.999f, true}, {9.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    ASSERT_EQ(gun.shots.size(), 1u);
    device->calls.clear();
    EXPECT_EQ(gun.UpdateShot(0, c.time, device), 0);
    const float distance = static_cast<float>(kSpeed * (c.time - 5.0f));
    EXPECT_NEAR(gun.shotOffset.z, distance, 1e-3f);
    EXPECT_FLOAT_EQ(gun.shotSpeed, 305.0f);
    EXPECT_NEAR(gun.shotWorld._41, 1.0f, 1e-5f);
    EXPECT_NEAR(gun.shotWorld._42, 2.0f, 1e-5f);
    EXPECT_NEAR(gun.shotWorld._43, 3.0f + distance, 1e-3f);
    const auto transforms = device->CountOf(Recorded::Transform);
    EXPECT_EQ(transforms, 1u);
    EXPECT_EQ(gun.shots.size(), c.kept ? 1u : 0u);
    if (c.kept) {
      EXPECT_NEAR(gun.shots[0].flight._43, distance, 1e-3f);
      EXPECT_EQ(std::memcmp(&gun.shots[0].world, &gun.shotWorld, sizeof gun.shotWorld), 0);
    } else {
      EXPECT_FLOAT_EQ(gun.shotAge, 0.0f);
    }
  }
  // Removed four seconds after leaving, about 1219 units away.
  EXPECT_NEAR(kSpeed * 4.0, -1218.7, 0.1);
}

TEST_F(Gun, ABulletThatHitIsDrawnOnceMoreWhereItHitThenRemoved) {
  gun.EjectShot(0.0f, placement, 2);
  gun.UpdateShot(0, 0.5f, device);
  const float atHit = gun.shots[0].flight._43;
  gun.shots[0].hit = 1;  // as the scene's hit test marks it
  device->calls.clear();
  gun.UpdateShot(0, 0.6f, device);
  EXPECT_TRUE(gun.shots.empty());
  EXPECT_FLOAT_EQ(gun.shotWorld._43, atHit);
  EXPECT_EQ(device->CountOf(Recorded::Transform), 1u);
}

TEST_F(Gun, EveryBulletIsVisitedOnceWhenOneIsRemoved) {
  // Three bullets: the oldest expires this frame; the two behind it still move.
  for (float spawned : {5.0f, 8.5f, 8.6f}) gun.EjectShot(spawned, placement, 1);
  now = 9.0f - 0.01f;
  gun.trigger = 0;
  device->calls.clear();
  Frame(0.01f);  // time 9.0
  ASSERT_EQ(gun.shots.size(), 2u);
  EXPECT_NEAR(gun.shots[0].flight._43, kSpeed * 0.5, 1e-3);
  EXPECT_NEAR(gun.shots[1].flight._43, kSpeed * 0.4, 1e-3);
  // The placement, then one world transform per bullet.
  EXPECT_EQ(device->CountOf(Recorded::Transform), 4u);
}

TEST_F(Gun, UpdateAndRenderPlacesTheGun) {
  D3DXMatrixTranslation(&placement, 4, 5, 6);
  Frame(0.01f);
  EXPECT_EQ(std::memcmp(&gun.model->translation, &placement, sizeof placement), 0);
  ASSERT_GE(device->calls.size(), 1u);
  EXPECT_EQ(device->calls[0].kind, Recorded::Transform);
  EXPECT_EQ(device->calls[0].a, DWORD{D3DTS_WORLD});
  EXPECT_EQ(std::memcmp(&device->calls[0].matrix, &placement, sizeof placement), 0);
}

TEST_F(Gun, ResetClearsTheTriggerAndFlagsButKeepsBurstAndBullets) {
  Hold(10, 0.01f);
  ASSERT_EQ(gun.shots.size(), 1u);
  gun.fireRequest = 1;
  gun.shotsFired = {1};
  gun.Reset();
  EXPECT_EQ(gun.trigger, 0);
  EXPECT_EQ(gun.fireRequest, 0);
  EXPECT_TRUE(gun.shotsFired.empty());
  EXPECT_EQ(gun.model->playing, 1);
  EXPECT_EQ(gun.shots.size(), 1u);
}

TEST_F(Gun, WithoutTheFramePulemetNoCrosshairIsDrawn) {
  gun.crosshair.anim = new BillboardAnim();
  gun.crosshair.anim->Load(device, {"pricel.tga"}, 0.03f, 0.03f, 0.0f);
  gun.RestoreDeviceResources(device);
  device->calls.clear();
  gun.DrawCrosshair(device, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
  EXPECT_TRUE(device->calls.empty());
  gun.ReleaseVolatileResources();
  EXPECT_EQ(gun.crosshair.anim->vertexBuffer, nullptr);
  delete gun.crosshair.anim;
}

TEST_F(Gun, TheCrosshairSitsAtItsPointOfTheFramePulemet) {
  // A hand-built model with the one frame the crosshair needs.
  gun.model->roots = gun.model->selectedRoot = new ModelRoot();
  gun.model->roots->frame = new ModelFrame();
  gun.model->roots->frame->name = "pulemet";
  D3DXMatrixTranslation(&gun.model->roots->frame->combinedMatrix, 0, 1, 5);
  gun.crosshair.anim = new BillboardAnim();
  gun.crosshair.anim->Load(device, {"pricel.tga"}, 0.03f, 0.03f, 0.0f);
  gun.RestoreDeviceResources(device);
  device->calls.clear();
  gun.DrawCrosshair(device, D3DXVECTOR3(0, 0.97f, 10), D3DXVECTOR3(0, -1, 0));
  const auto draws = device->Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_FLOAT_EQ(draws[0].world._41, 0.0f);
  EXPECT_FLOAT_EQ(draws[0].world._42, 0.97f);
  EXPECT_FLOAT_EQ(draws[0].world._43, 3.381f);
  EXPECT_FLOAT_EQ(draws[0].world._33, 1.0f);  // facing the eye
  gun.ReleaseVolatileResources();
  delete gun.crosshair.anim;
}

}  // namespace

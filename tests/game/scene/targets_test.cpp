// Shooting and side targets on the generated models: activation, points, throws, sounds, speed, knock-down and side
// stretches.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "services/sound/sound_facade.h"
#include "tests/game/scene/scene_fixture.h"

namespace scene_test {
namespace {

class Targets : public LoadedSceneWithSound {
 protected:
  void SetUp() override {
    LoadedSceneWithSound::SetUp();
    if (IsSkipped()) return;
    View(&eye, &look, &up);
  }
  // One shooting-target step at scene time `time` with `frameTime` seconds.
  void Shooting(float time, float frameTime, float startTime = 10.0f, BYTE paused = 0, BYTE sound = 1) {
    scene->SetTime(time);
    scene->SetFrameTime(frameTime);
    scene->UpdateShootingTargets(device, look, 0.0f, eye, up, paused, startTime, sound);
  }
  void Side(float frameTime, BYTE paused = 0, BYTE sound = 1) {
    scene->SetFrameTime(frameTime);
    scene->UpdatePesTargets(device, look, eye, up, paused, sound);
  }
  // Target 0 appearing on `point` at animation tick `tick`, its next throw at `nextThrow`.
  TargetRecord& Appearing(int point, float tick, int32_t nextThrow) {
    TargetRecord& t = scene->shootingTargets[0];
    t.active = true;
    t.idle = false;
    t.hasPoint = true;
    t.trainPoint = point;
    scene->trainPoints[point].free = false;
    t.model->finished = 0;
    t.model->playing = 1;
    t.model->time = tick;
    t.nextThrowTick = nextThrow;
    t.leaveSoundPlayed = false;
    scene->idleTargetQueue.erase(scene->idleTargetQueue.begin());
    return t;
  }

  // The left side target, hidden and armed with its pause over, coming up on its stretch (route 800).
  TargetRecord& SideComingUp() {
    TargetRecord& side = scene->sideTargets[0];
    side.model->finished = 1;
    side.model->playing = 0;
    side.model->time = 0.0f;
    side.active = true;
    side.hitTimer = 0.0f;
    SetRoute(800);
    Side(0.0f);
    return side;
  }

  D3DXVECTOR3 eye, look, up;
};

TEST_F(Targets, TheNextTargetComesOnAfterTheIntervalAndOutsideTheTunnel) {
  struct Case {
    float sinceStart, sinceLast;
    int route;
    bool activated;
  } cases[] = {
      // 3 × 1 / (1 + x²) with x = 3 / 50 at the start of a game: 2.989 seconds.
      {2.98f, 2.98f, 1, false},
      {3.0f, 3.0f, 1, true},
      // 1 / (1 + x²) with x = 25 / 50: 2.4 seconds.
      {25.0f, 2.35f, 1, false},
      {25.0f, 2.45f, 1, true},
      // 0.7 from about 32.7 seconds on: 2.1 seconds.
      {40.0f, 2.05f, 1, false},
      {40.0f, 2.15f, 1, true},
      {170.0f, 2.15f, 1, true},
      // The route positions 342 to 660 block it.
      {5.0f, 5.0f, 341, true},
      {5.0f, 5.0f, 342, false},
      {5.0f, 5.0f, 500, false},
      {5.0f, 5.0f, 660, false},
      {5.0f, 5.0f, 661, true},
      {5.0f, 5.0f, 1900, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sinceStart << " s into the game, " << c.sinceLast
                                    << " s since the last, route " << c.route);
    scene->Reset(10.0f);
    SetRoute(c.route);
    scene->lastActivationTime = 10.0f + c.sinceStart - c.sinceLast;
    Shooting(10.0f + c.sinceStart, 0.0f);
    EXPECT_EQ(scene->shootingTargets[0].active, c.activated);
    EXPECT_EQ(scene->idleTargetQueue.size(), c.activated ? 4u : 5u);
    if (c.activated) {
      EXPECT_FLOAT_EQ(scene->lastActivationTime, 10.0f + c.sinceStart);
      EXPECT_FALSE(scene->shootingTargets[0].idle);
      EXPECT_EQ(scene->shootingTargets[0].trainPoint, 2);
    }
  }
}

TEST_F(Targets, AllFiveUpLeaveNoneToActivate) {
  float t = 10.0f;
  for (int i = 0; i < 5; ++i) Shooting(t += 3.5f, 0.0f);
  EXPECT_TRUE(scene->idleTargetQueue.empty());
  std::vector<int> points;
  for (const TargetRecord& target : scene->shootingTargets) points.push_back(target.trainPoint);
  EXPECT_EQ(points, (std::vector<int>{2, 3, 4, 5, 6}));
  for (int p = 2; p <= 6; ++p) EXPECT_FALSE(scene->trainPoints[p].free) << p;
  EXPECT_TRUE(scene->trainPoints[7].free);
  Shooting(t += 3.5f, 0.0f);
  for (const TargetRecord& target : scene->shootingTargets) EXPECT_TRUE(target.active);
}

TEST_F(Targets, AReactivatedTargetMovesToAnotherFreePointAndFreesItsOld) {
  float t = 10.0f;
  for (int i = 0; i < 5; ++i) Shooting(t += 3.5f, 0.0f);  // targets 0 to 4 on points 2 to 6
  // Target 0's appearance ends; it waits in the queue, still holding point 2.
  TargetRecord& first = scene->shootingTargets[0];
  first.model->time = 36700.0f;
  Shooting(t += 0.1f, 0.1f);
  ASSERT_FALSE(first.active);
  EXPECT_EQ(scene->idleTargetQueue, std::vector<int32_t>{0});
  EXPECT_FALSE(scene->trainPoints[2].free);
  Shooting(t += 3.5f, 0.0f);
  EXPECT_TRUE(first.active);
  EXPECT_EQ(first.trainPoint, 7);
  EXPECT_TRUE(scene->trainPoints[2].free);
  EXPECT_FALSE(scene->trainPoints[7].free);
  // A new game frees every point and queues all five again.
  scene->Reset(t);
  EXPECT_EQ(scene->idleTargetQueue, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  for (const TrainPoint& p : scene->trainPoints) EXPECT_TRUE(p.free);
}

TEST_F(Targets, ThrowsAtTheirTwoTicksWithTheirSounds) {
  TargetRecord& t = Appearing(2, 24000.0f, 24349);
  // At time 10 a target runs at 1.1 times speed: 0.1 s is 528 ticks.
  Shooting(10.0f, 0.1f);
  EXPECT_FLOAT_EQ(t.model->time, 24528.0f);
  ASSERT_EQ(scene->projectiles.size(), 1u);
  EXPECT_EQ(scene->projectiles[0].type, 0);
  EXPECT_FLOAT_EQ(scene->projectiles[0].spawnTime, 10.0f);
  ASSERT_EQ(scene->targetFlashEffects.size(), 1u);
  EXPECT_EQ(scene->targetFlashEffects[0].throwType, 0);
  EXPECT_EQ(scene->targetFlashEffects[0].targetIndex, 0);
  EXPECT_EQ(scene->targetFlashEffects[0].sideFlag, 0);
  EXPECT_EQ(scene->targetFlashEffects[0].frame, 1);
  EXPECT_FALSE(SoundIsPlaying("shotlimon")) << "the first throw is silent";
  EXPECT_EQ(t.nextThrowTick, 25078);
  // The matrix of the throwing hand goes with the projectile.
  ModelFrame* hand = FindFrame(t.model, "nurbsCircle1");
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(D3DXMATRIX(scene->projectiles[0].thrower), D3DXMATRIX(hand->combinedMatrix));

  Shooting(10.0f, 0.1f);  // 25056: not yet
  EXPECT_EQ(scene->projectiles.size(), 1u);
  Shooting(10.0f, 0.1f);  // 25584
  ASSERT_EQ(scene->projectiles.size(), 2u);
  EXPECT_EQ(scene->projectiles[1].type, 1);
  EXPECT_EQ(scene->targetFlashEffects.back().throwType, 1);
  EXPECT_TRUE(SoundIsPlaying("shotlimon"));
  EXPECT_EQ(t.nextThrowTick, 37000);
  for (int i = 0; i < 10; ++i) Shooting(10.0f, 0.1f);
  EXPECT_EQ(scene->projectiles.size(), 2u) << "no third throw";
}

TEST_F(Targets, NoThrowInsideThePointsWindowWhileTheTickMovesOn) {
  const struct {
    int point, first, last;
  } windows[] = {{2, 410, 660}, {3, 372, 620}, {4, 392, 640}, {5, 392, 640}, {6, 342, 590}, {7, 362, 600}};
  for (const auto& w : windows) {
    for (const auto& [route, throws] : {std::pair{w.first - 1, true}, std::pair{w.first, false},
                                        std::pair{w.last, false}, std::pair{w.last + 1, true}}) {
      SCOPED_TRACE(testing::Message() << "point " << w.point << ", route " << route);
      scene->Reset(10.0f);
      scene->projectiles.clear();
      scene->targetFlashEffects.clear();
      SetRoute(route);
      TargetRecord& t = Appearing(w.point, 24300.0f, 24349);
      scene->lastActivationTime = 1000.0f;  // no activation during the test
      Shooting(10.0f, 0.1f);
      EXPECT_EQ(scene->projectiles.size(), throws ? 1u : 0u);
      EXPECT_EQ(scene->targetFlashEffects.size(), throws ? 1u : 0u);
      EXPECT_EQ(t.nextThrowTick, 25078);
      t.model->time = 25070.0f;
      Shooting(10.0f, 0.1f);
      EXPECT_EQ(scene->projectiles.size(), throws ? 2u : 0u);
      EXPECT_EQ(t.nextThrowTick, 37000);
    }
  }
}

TEST_F(Targets, TheLeaveSoundPlaysOnceAndTheAppearanceEndsAt36720) {
  TargetRecord& t = Appearing(3, 33500.0f, 37000);
  Shooting(10.0f, 0.1f);  // 34028
  EXPECT_TRUE(t.leaveSoundPlayed);
  EXPECT_TRUE(SoundIsPlaying("dis_limon"));
  for (int i = 0; i < 4; ++i) Shooting(10.0f, 0.1f);  // 36140
  EXPECT_FALSE(SoundIsPlaying("dis_limon_d1")) << "the leave sound played twice";
  EXPECT_TRUE(t.active);
  EXPECT_EQ(t.model->playing, 1);
  scene->lastActivationTime = 10.0f;
  Shooting(10.0f, 0.1f);  // 36668
  EXPECT_TRUE(t.active);
  Shooting(10.0f, 0.1f);  // 37196
  EXPECT_FALSE(t.active);
  EXPECT_TRUE(t.idle);
  EXPECT_EQ(t.model->playing, 0);
  EXPECT_EQ(t.model->finished, 1);
  EXPECT_EQ(scene->idleTargetQueue.back(), 0);
  EXPECT_FALSE(scene->trainPoints[3].free) << "the point stays taken until the target comes on again";
}

TEST_F(Targets, ANewAppearanceStartsWithTheAppearSound) {
  Shooting(13.5f, 0.0f);  // target 0 comes on
  TargetRecord& t = scene->shootingTargets[0];
  ASSERT_TRUE(t.active);
  EXPECT_FALSE(SoundIsPlaying("pes_limon"));
  Shooting(13.6f, 0.1f);
  EXPECT_EQ(t.model->playing, 1);
  EXPECT_EQ(t.model->finished, 0);
  EXPECT_GT(t.model->time, 0.0f);
  EXPECT_EQ(t.nextThrowTick, 24349);
  EXPECT_FALSE(t.leaveSoundPlayed);
  EXPECT_TRUE(SoundIsPlaying("pes_limon"));
}

TEST_F(Targets, AnimationSpeedGrowsWithTheApplicationTime) {
  const struct { float time, ticks; } cases[] = {{0.0f, 480.0f}, {30.0f, 624.0f}, {50.0f, 720.0f}, {400.0f, 720.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    scene->Reset(0.0f);
    TargetRecord& t = Appearing(2, 1000.0f, 24349);
    scene->lastActivationTime = c.time;
    Shooting(c.time, 0.1f, 0.0f);
    EXPECT_NEAR(t.model->time - 1000.0f, c.ticks, 0.05f);
    // Paused: it stands still.
    Shooting(c.time, 0.1f, 0.0f, 1);
    EXPECT_NEAR(t.model->time - 1000.0f, c.ticks, 0.05f);
  }
}

TEST_F(Targets, AKnockedDownTargetRestsFor8000TicksWhateverTheSpeed) {
  TargetRecord& t = Appearing(4, 5000.0f, 24349);
  scene->lastActivationTime = 1000.0f;
  t.model->hit = 1;
  t.hitTimer = 0.0f;
  const float before = t.model->time;
  Shooting(100.0f, 1.0f);  // 4800 ticks, not 1.5 times that
  EXPECT_FLOAT_EQ(t.hitTimer, 4800.0f);
  EXPECT_FLOAT_EQ(t.model->time, before) << "a knocked-down target is not advanced";
  EXPECT_EQ(t.model->hit, 1);
  Shooting(100.0f, 0.6f);  // 7680
  EXPECT_EQ(t.model->hit, 1);
  Shooting(100.0f, 0.1f);  // 8160
  EXPECT_EQ(t.model->hit, 0);
  EXPECT_FLOAT_EQ(t.hitTimer, 0.0f);
  EXPECT_FLOAT_EQ(t.model->time, 0.0f);
  EXPECT_EQ(t.model->finished, 1);
  EXPECT_FALSE(t.active);
  EXPECT_TRUE(t.idle);
  EXPECT_EQ(scene->idleTargetQueue.back(), 0) << "behind the targets idle before it";
  EXPECT_EQ(scene->idleTargetQueue.size(), 5u);
}

TEST_F(Targets, SideTargetsShowOnTheirStretchesOnly) {
  const struct {
    int side, route;
    bool shown;
  } cases[] = {
      {0, 219, false}, {0, 220, true},  {0, 350, true},  {0, 351, false},  {0, 770, true},   {0, 900, true},
      {0, 901, false}, {0, 1180, true}, {0, 1250, true}, {0, 1251, false}, {1, 679, false},  {1, 680, true},
      {1, 720, true},  {1, 721, false}, {1, 1370, true}, {1, 1420, true},  {1, 1421, false}, {1, 300, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << c.side << ", route " << c.route);
    scene->Reset(10.0f);
    SetRoute(1);  // a game starts off every stretch, which arms both
    Side(0.1f);
    SetRoute(c.route);
    Side(0.1f);
    const TargetRecord& t = scene->sideTargets[c.side];
    EXPECT_EQ(scene->trainPoints[c.side].free, !c.shown);
    EXPECT_EQ(t.model->playing, c.shown ? 1 : 0);
    EXPECT_TRUE(t.active || c.shown);
  }
}

TEST_F(Targets, ASideTargetLeavingItsStretchJumpsTo30000AndStillEnds) {
  Side(0.1f);
  SetRoute(230);
  Side(0.1f);
  TargetRecord& left = scene->sideTargets[0];
  ASSERT_EQ(left.model->playing, 1);
  EXPECT_TRUE(SoundIsPlaying("pes_limon"));
  left.model->time = 10000.0f;
  SetRoute(351);
  Side(0.1f);
  EXPECT_FALSE(scene->trainPoints[0].free) << "it stays shown";
  EXPECT_NEAR(left.model->time, 30000.0f + 528.0f, 0.05f);
  EXPECT_EQ(left.nextThrowTick, 37000);
  EXPECT_TRUE(scene->projectiles.empty()) << "the throw is skipped";
  for (int i = 0; i < 20 && left.model->playing; ++i) Side(0.1f);
  EXPECT_EQ(left.model->playing, 0);
  EXPECT_FLOAT_EQ(left.model->time, 0.0f);
  Side(0.1f);
  EXPECT_TRUE(scene->trainPoints[0].free) << "hidden once its time is back at 0";
  EXPECT_TRUE(scene->projectiles.empty());
}

TEST_F(Targets, ASideTargetThrowsOnceSilentlyWithItsOwnHand) {
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    scene->Reset(10.0f);
    scene->projectiles.clear();
    scene->targetFlashEffects.clear();
    Side(0.1f);
    SetRoute(side == 0 ? 800 : 700);
    Side(0.1f);
    TargetRecord& t = scene->sideTargets[side];
    ASSERT_EQ(t.model->playing, 1);
    t.model->time = 24300.0f;
    for (int i = 0; i < 10; ++i) Side(0.1f);
    ASSERT_EQ(scene->projectiles.size(), 1u);
    EXPECT_EQ(scene->projectiles[0].type, side);
    ASSERT_EQ(scene->targetFlashEffects.size(), 1u);
    EXPECT_EQ(scene->targetFlashEffects[0].throwType, side);
    EXPECT_EQ(scene->targetFlashEffects[0].targetIndex, side);
    EXPECT_EQ(scene->targetFlashEffects[0].sideFlag, 1);
    EXPECT_EQ(t.nextThrowTick, 37000);
    EXPECT_FALSE(SoundIsPlaying("shotlimon"));
  }
}

// However long the frames, a whole appearance throws a shooting target's two
// throws and a side target's one: the tick that marks "no throw left" lies
// past the appearance's end, and a long frame reaching it is no throw.
TEST_F(Targets, EachAppearanceThrowsItsOwnThrowsAtAnyFrameRate) {
  const float steps[] = {1 / 60.0f, 1 / 30.0f, 1 / 10.0f, 1 / 4.0f};
  for (float time : {10.0f, 60.0f}) {  // 1.1 and 1.5 times speed
    for (float step : steps) {
      SCOPED_TRACE(testing::Message() << "time " << time << ", step " << step);
      scene->Reset(10.0f);
      scene->projectiles.clear();
      scene->targetFlashEffects.clear();
      scene->SetTime(time);
      TargetRecord& shooting = Appearing(2, 0.0f, 24349);
      scene->lastActivationTime = time;  // no other target comes on
      int frames = 0;
      while (shooting.model->playing && ++frames < 10000) Shooting(time, step);
      std::vector<int> types;
      for (const PlacedEffectEntry& flash : scene->targetFlashEffects) types.push_back(flash.throwType);
      EXPECT_EQ(types, (std::vector<int>{0, 1})) << "shooting target";
      EXPECT_EQ(scene->projectiles.size(), 2u);

      scene->projectiles.clear();
      scene->targetFlashEffects.clear();
      TargetRecord& side = SideComingUp();
      ASSERT_EQ(side.model->playing, 1);
      for (frames = 0; side.model->playing && frames < 10000; ++frames) Side(step);
      EXPECT_EQ(scene->targetFlashEffects.size(), 1u) << "side target";
      EXPECT_EQ(scene->projectiles.size(), 1u);
    }
  }
}

// The frame that ends an appearance is built to carry the time from below the
// end (36720 ticks) onto the tick that marks "no throw left" (37000, or less
// than a tick past it) at each speed-up of the animation, whatever the
// speed-up is: the ticks a second are measured in the appearance's first
// frame. Still no throw beyond the appearance's own.
TEST_F(Targets, AFrameFromBelowTheEndOntoTheNoThrowTickThrowsNothingMore) {
  const float kEnd = 36720.0f, kNoThrowLeft = 37000.0f;
  const float step = 1 / 60.0f;
  for (float time : {0.0f, 10.0f, 25.0f, 50.0f, 100.0f}) {
    for (bool sideTarget : {false, true}) {
      SCOPED_TRACE(testing::Message() << "time " << time << (sideTarget ? ", side target" : ", shooting target"));
      scene->Reset(10.0f);
      scene->projectiles.clear();
      scene->targetFlashEffects.clear();
      scene->SetTime(time);
      scene->lastActivationTime = time;  // no other target comes on
      AnimatedModel* model;
      std::function<void(float)> frame;
      if (sideTarget) {
        model = SideComingUp().model;
        frame = [&](float seconds) { Side(seconds); };
      } else {
        model = Appearing(2, 0.0f, 24349).model;
        frame = [&](float seconds) { Shooting(time, seconds); };
      }
      ASSERT_EQ(model->playing, 1);
      frame(step);
      const float ticksPerSecond = model->time / step;
      ASSERT_GT(ticksPerSecond, 0.0f);
      while (model->time + ticksPerSecond * step < kEnd) frame(step);
      ASSERT_LT(model->time, kEnd);
      ASSERT_EQ(model->playing, 1);
      // Half a tick more, so that the rounding of the step cannot stop short.
      frame((kNoThrowLeft + 0.5f - model->time) / ticksPerSecond);
      EXPECT_EQ(model->playing, 0) << "the appearance ended";
      if (!sideTarget) {  // a side target's time goes back to 0 at the end
        EXPECT_GE(model->time, kNoThrowLeft);
        EXPECT_LT(model->time, kNoThrowLeft + 1.0f);
      }
      EXPECT_EQ(scene->projectiles.size(), sideTarget ? 1u : 2u);
      EXPECT_EQ(scene->targetFlashEffects.size(), sideTarget ? 1u : 2u);
    }
  }
}

TEST_F(Targets, ASideTargetRestsBetweenAppearancesOnItsStretch) {
  Side(0.1f);
  SetRoute(800);
  Side(0.1f);
  TargetRecord& left = scene->sideTargets[0];
  left.model->time = 36700.0f;
  Side(0.1f);
  EXPECT_EQ(left.model->playing, 0);
  EXPECT_FALSE(left.active);
  EXPECT_FALSE(scene->trainPoints[0].free);
  EXPECT_FLOAT_EQ(left.hitTimer, 480.0f) << "the rest starts in the frame the appearance ends";
  Side(1.0f);  // resting: 5280 ticks
  EXPECT_FLOAT_EQ(left.hitTimer, 5280.0f);
  EXPECT_FALSE(left.active);
  Side(1.0f);  // 10080: armed again
  EXPECT_TRUE(left.active);
  EXPECT_EQ(left.model->finished, 1);
  Side(0.1f);
  EXPECT_EQ(left.model->playing, 1) << "the next appearance starts";
}

TEST_F(Targets, VoicesAreThePlainSampleThenNineCopies) {
  std::vector<std::string> keys = {"pes_limon", "pes_limon_d1"};
  for (char c = 1; c <= 8; ++c) keys.push_back(std::string("pes_limon_d") + c);
  for (size_t n = 0; n < keys.size(); ++n) {
    scene->PlaySoundVoice("pes_limon", "pes_limon_d1", 1, 0);
    for (size_t k = 0; k < keys.size(); ++k) EXPECT_EQ(SoundIsPlaying(keys[k].c_str()), k <= n) << n << " " << k;
  }
  scene->PlaySoundVoice("pes_limon", "pes_limon_d1", 1, 0);  // all ten busy: dropped
  for (const std::string& key : keys) EXPECT_TRUE(SoundIsPlaying(key.c_str()));
  // Sound off or paused: the plain sample stops; the copies play on.
  scene->PlaySoundVoice("pes_limon", "pes_limon_d1", 0, 0);
  EXPECT_FALSE(SoundIsPlaying("pes_limon"));
  EXPECT_TRUE(SoundIsPlaying("pes_limon_d1"));
  scene->PlaySoundVoice("pes_limon", "pes_limon_d1", 1, 0);
  EXPECT_TRUE(SoundIsPlaying("pes_limon"));
  scene->PlaySoundVoice("pes_limon", "pes_limon_d1", 1, 1);
  EXPECT_FALSE(SoundIsPlaying("pes_limon"));
}

TEST_F(Targets, MissingFramesSkipTheThrowTheCopyOrTheDrawing) {
  // No "nurbsCircle1": no projectile and no flash, but the throw moment passes.
  TargetRecord& t = Appearing(2, 24300.0f, 24349);
  scene->lastActivationTime = 1000.0f;
  ModelFrame* hand = FindFrame(t.model, "nurbsCircle1");
  ASSERT_NE(hand, nullptr);
  hand->name = "renamed";
  Shooting(10.0f, 0.1f);
  hand->name = "nurbsCircle1";
  EXPECT_TRUE(scene->projectiles.empty());
  EXPECT_TRUE(scene->targetFlashEffects.empty());
  EXPECT_EQ(t.nextThrowTick, 25078);

  // A copied frame the target lacks is left as it is; the others still follow the pose driver.
  ModelFrame* leaf = FindFrame(t.model, "polySurface6");
  ModelFrame* mouth = FindFrame(t.model, "polySurface7");
  ASSERT_NE(leaf, nullptr);
  ASSERT_NE(mouth, nullptr);
  leaf->name = "renamed";
  D3DXMatrixTranslation(&leaf->localMatrix, 1.0f, 2.0f, 3.0f);
  Shooting(10.0f, 0.1f);
  leaf->name = "polySurface6";
  EXPECT_EQ(leaf->localMatrix._42, 2.0f);
  EXPECT_EQ(D3DXMATRIX(mouth->localMatrix),
            D3DXMATRIX(FindFrame(scene->shootingTargets[4].model, "polySurface7")->localMatrix));

  // A point whose locomotive frame is missing: the target is neither placed nor drawn, but its time runs.
  const char* frame = scene->trainPoints[2].frameName;
  scene->trainPoints[2].frameName = "nosuch";
  D3DXMATRIX placement;
  D3DXMatrixTranslation(&placement, 5.0f, 5.0f, 5.0f);
  t.model->translation = placement;
  const float before = t.model->time;
  device->calls.clear();
  Shooting(10.0f, 0.1f);
  scene->trainPoints[2].frameName = frame;
  EXPECT_EQ(t.model->translation, placement);
  EXPECT_GT(t.model->time, before);
  EXPECT_TRUE(device->CallsOf(test_support::Call::DrawIndexed).empty());
}

}  // namespace
}  // namespace scene_test

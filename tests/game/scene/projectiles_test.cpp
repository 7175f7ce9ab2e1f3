// Projectiles: straight flight at 300.04 units/s to the gun point, the counter lowered once per projectile, game over
// once, expiry.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/machine_gun.h"
#include "tests/game/scene/scene_fixture.h"

namespace scene_test {
namespace {

// The gun's frame "pulemet" is the identity in these tests, so the gun point is (0, 0, -1.619).
const D3DXVECTOR3 kGunPoint(0.0f, 0.0f, -1.619f);

class Projectiles : public LoadedScene {
 protected:
  // A projectile of type 0 thrown at time 10 from a hand 30.3 units in front of the gun point.
  void Throw(float time = 10.0f) {
    D3DXMATRIX thrower;
    D3DXMatrixTranslation(&thrower, 0.29f, -0.35f, 30.3f);
    scene->SpawnProjectile(0, time, thrower, D3DXVECTOR3(0, 0, 0));
  }
  // The start of that flight: the type 0 throw point moved by the thrower.
  static D3DXVECTOR3 Start() { return D3DXVECTOR3(0.0f, 0.0f, 31.505f); }
  void Update(float time) {
    for (size_t i = 0; i < scene->projectiles.size();) {
      const size_t before = scene->projectiles.size();
      scene->UpdateProjectile(device, static_cast<int32_t>(i), time, device, D3DXVECTOR3(0, 0, -50),
                              D3DXVECTOR3(0, 1, 0));
      if (scene->projectiles.size() == before) ++i;
    }
  }
  // The projectiles updated every `step` seconds of scene time from time 10 on, as
  // the frames of that rate come: the frames in which the counter fell.
  std::vector<int> HitFrames(float step) {
    std::vector<int> frames;
    int counter = scene->counter;
    for (int frame = 0; frame * step <= 3.5f; ++frame) {
      Update(10.0f + frame * step);
      if (scene->counter != counter) frames.push_back(frame);
      counter = scene->counter;
    }
    return frames;
  }
  // The position of the last projectile billboard drawn.
  D3DXVECTOR3 LastDrawnAt() {
    const D3DXMATRIX& w = scene->projectileBillboard.anim->world;
    return D3DXVECTOR3(w._41, w._42, w._43);
  }
};

TEST_F(Projectiles, FlyStraightToWhereTheGunWasAtTheThrow) {
  Throw();
  ASSERT_EQ(scene->projectiles.size(), 1u);
  const Projectile& p = scene->projectiles[0];
  EXPECT_TRUE(p.armed);
  EXPECT_EQ(p.type, 0);
  EXPECT_NEAR(p.target.z, kGunPoint.z, 1e-5f);
  const D3DXVECTOR3 start = Start();
  const D3DXVECTOR3 path = kGunPoint - start;
  const float length = D3DXVec3Length(&path);
  for (float t : {0.0f, 0.01f, 0.05f, 0.1f}) {
    SCOPED_TRACE(t);
    Update(10.0f + t);
    const D3DXVECTOR3 expected = start + path * (300.04f * t / length);
    const D3DXVECTOR3 at = LastDrawnAt();
    EXPECT_NEAR(at.x, expected.x, 1e-3f);
    EXPECT_NEAR(at.y, expected.y, 1e-3f);
    EXPECT_NEAR(at.z, expected.z, 2e-3f);
  }
  // The gun moving after the throw does not steer it.
  D3DXMatrixTranslation(&MachineGun::Instance()->model->translation, 5.0f, 0.0f, 0.0f);
  MachineGun::Instance()->model->UpdateMatrices();
  Update(10.05f);
  EXPECT_NEAR(LastDrawnAt().x, 0.0f, 1e-3f);
}

TEST_F(Projectiles, EachTypeStartsAtItsOwnHandOfTheThrower) {
  // The thrower turned a quarter about y ((x, y, z) becomes (z, y, -x)) and moved to (5, -2, 40).
  D3DXMATRIX turn, move, thrower;
  D3DXMatrixRotationY(&turn, 3.14159265f / 2);
  D3DXMatrixTranslation(&move, 5.0f, -2.0f, 40.0f);
  D3DXMatrixMultiply(&thrower, &turn, &move);
  struct Case {
    int32_t type;
    D3DXVECTOR3 start;  // the type's throw point (-0.29 or 0.29, 0.35, 1.205) placed by the thrower
  };
  const Case cases[] = {{0, D3DXVECTOR3(6.205f, -1.65f, 40.29f)}, {1, D3DXVECTOR3(6.205f, -1.65f, 39.71f)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    scene->projectiles.clear();
    scene->SpawnProjectile(c.type, 10.0f, thrower, D3DXVECTOR3(0, 0, 0));
    ASSERT_EQ(scene->projectiles.size(), 1u);
    EXPECT_EQ(scene->projectiles[0].type, c.type);
    Update(10.0f);  // no time has passed: drawn where it starts
    const D3DXVECTOR3 at = LastDrawnAt();
    EXPECT_NEAR(at.x, c.start.x, 1e-4f);
    EXPECT_NEAR(at.y, c.start.y, 1e-4f);
    EXPECT_NEAR(at.z, c.start.z, 1e-4f);
    // A moment later it has flown 3.0004 units from there straight at the gun point.
    Update(10.01f);
    const D3DXVECTOR3 flown = LastDrawnAt() - c.start;
    const D3DXVECTOR3 toGun = kGunPoint - c.start;
    EXPECT_NEAR(D3DXVec3Length(&flown), 3.0004f, 1e-3f);
    EXPECT_NEAR(D3DXVec3Dot(&flown, &toGun) / (D3DXVec3Length(&flown) * D3DXVec3Length(&toGun)), 1.0f, 1e-5f);
  }
}

TEST_F(Projectiles, TakeOneFromTheCounterOnceHoweverLongTheyStayNearTheGun) {
  Throw();
  // 33.124 units to fly: within 3 units from about 0.1004 s to 0.1204 s, past it later.
  for (float t = 0.1f; t < 0.2f; t += 0.002f) Update(10.0f + t);
  EXPECT_EQ(scene->counter, 99);
  EXPECT_EQ(scene->hitFlashes.size(), 1u);
  EXPECT_FLOAT_EQ(scene->hitFlashes[0], 0.0f);
  EXPECT_FALSE(scene->projectiles[0].armed);
  EXPECT_FALSE(scene->stopped);
  EXPECT_TRUE(scene->gameOverFlashes.empty());
}

TEST_F(Projectiles, TakeOneFromTheCounterOnceAtAnyFrameRate) {
  // 33.124 units to fly: within 3 units of the gun point from 0.1004 s to 0.1204 s of flight.
  const struct {
    float step;
    int frame;  // the first frame whose path since the previous one came within 3 units
  } cases[] = {{1 / 60.0f, 7}, {1 / 30.0f, 4}, {1 / 10.0f, 2}, {1 / 4.0f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    scene->Reset(10.0f);
    scene->projectiles.clear();
    scene->hitFlashes.clear();
    Throw();
    EXPECT_EQ(HitFrames(c.step), std::vector<int>{c.frame});
    EXPECT_EQ(scene->counter, 99);
    EXPECT_EQ(scene->hitFlashes.size(), 1u);
    EXPECT_TRUE(scene->projectiles.empty()) << "expired after its 3 seconds";
  }
}

TEST_F(Projectiles, AtFiftyFramesASecondOrMoreTheyHitInTheFrameTheirPositionReachesTheGun) {
  for (float step : {1 / 50.0f, 1 / 60.0f, 1 / 75.0f, 1 / 144.0f}) {
    SCOPED_TRACE(step);
    scene->Reset(10.0f);
    scene->projectiles.clear();
    scene->hitFlashes.clear();
    Throw();
    // The frame in which the drawn position is first within 3 units of the gun point.
    int expected = -1;
    for (int frame = 0; expected < 0 && frame * step <= 3.0f; ++frame) {
      const float flown = 300.04f * frame * step;
      if (std::fabs(33.124f - flown) < 3.0f) expected = frame;
    }
    ASSERT_GE(expected, 0);
    EXPECT_EQ(HitFrames(step), std::vector<int>{expected});
  }
}

TEST_F(Projectiles, APauseDoesNotLetThemPass) {
  // Paused 0.05 s after the throw, 15 units out; the scene time stands still,
  // then jumps by the pause's length when the game resumes.
  Throw();
  Update(10.05f);
  for (int frame = 0; frame < 10; ++frame) Update(10.05f);
  EXPECT_EQ(scene->counter, 100);
  Update(12.05f);
  EXPECT_EQ(scene->counter, 99) << "its path since the last update came through the gun point";
  EXPECT_EQ(scene->projectiles.size(), 1u);
  Update(13.05f);
  EXPECT_TRUE(scene->projectiles.empty());
  EXPECT_EQ(scene->counter, 99);
}

TEST_F(Projectiles, TheLastLifeEndsTheGameOnce) {
  scene->counter = 1;
  Throw();
  Throw();
  Update(10.11f);
  EXPECT_EQ(scene->counter, 0);
  EXPECT_TRUE(scene->stopped);
  EXPECT_EQ(scene->gameOverFlashes.size(), 1u);
  EXPECT_EQ(scene->hitFlashes.size(), 1u);
  EXPECT_TRUE(scene->projectiles[1].armed) << "the counter at 0 is not lowered again";
  Update(10.115f);
  EXPECT_EQ(scene->counter, 0);
  EXPECT_EQ(scene->gameOverFlashes.size(), 1u);
}

TEST_F(Projectiles, ExpireAfterThreeSecondsWithoutSkippingTheNext) {
  Throw(10.0f);
  Throw(12.9f);
  Update(13.0f);
  EXPECT_EQ(scene->projectiles.size(), 2u);
  EXPECT_EQ(scene->counter, 99) << "the first came through the gun point on its way";
  // At 13.011 s the first is over; the second, moved into its place, is still
  // updated in the same pass and reaches the gun.
  Update(13.011f);
  ASSERT_EQ(scene->projectiles.size(), 1u);
  EXPECT_EQ(scene->counter, 98);
  EXPECT_FLOAT_EQ(scene->projectiles[0].spawnTime, 12.9f);
}

TEST_F(Projectiles, StandStillWhileTheSceneTimeDoesNot) {
  Throw();
  Update(10.05f);
  const D3DXVECTOR3 first = LastDrawnAt();
  Update(10.05f);
  EXPECT_EQ(LastDrawnAt(), first);
  EXPECT_EQ(scene->projectiles.size(), 1u);
}

TEST_F(Projectiles, WithoutTheGunsFrameNothingIsThrown) {
  MachineGun* gun = MachineGun::Instance();
  AnimatedModel empty;
  gun->model = &empty;
  Throw();
  EXPECT_TRUE(scene->projectiles.empty());
  // A target's throw still shows its flash, and the counter stays.
  TargetRecord& t = scene->shootingTargets[4];
  t.active = true;
  t.trainPoint = 2;
  t.model->finished = 0;
  t.model->playing = 1;
  t.model->time = 24340.0f;
  t.nextThrowTick = 24349;
  D3DXVECTOR3 eye, look, up;
  View(&eye, &look, &up);
  scene->SetFrameTime(0.01f);
  scene->lastActivationTime = 1000.0f;
  scene->UpdateShootingTargets(device, look, 0.0f, eye, up, 0, 10.0f, 0);
  EXPECT_TRUE(scene->projectiles.empty());
  EXPECT_EQ(scene->targetFlashEffects.size(), 1u);
  EXPECT_EQ(scene->counter, 100);
}

}  // namespace
}  // namespace scene_test

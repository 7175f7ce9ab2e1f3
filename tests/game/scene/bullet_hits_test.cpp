// Bullet hits on the generated models: targets, the train and the scenery, their score, effects and sounds, and what
// cannot be hit.
#include <gtest/gtest.h>

#include "game/machine_gun.h"
#include "services/sound/sound_facade.h"
#include "tests/game/scene/scene_fixture.h"

namespace scene_test {
namespace {

class BulletHits : public LoadedSceneWithSound {
 protected:
  void SetUp() override {
    LoadedSceneWithSound::SetUp();
    if (IsSkipped()) return;
    View(&eye, &look, &up);
    scene->locomotiveModel->Render();  // the cars' matrices
  }
  // Puts shooting target `index` (on train point `point`), or side target `index`, up at its point, posed and drawn.
  TargetRecord& Up(bool sideTarget = false, int index = 0, int point = 3) {
    if (sideTarget) {
      scene->SetFrameTime(0.0f);
      TargetRecord& t = scene->sideTargets[index];
      t.active = true;
      scene->trainPoints[index].free = false;
      t.model->finished = 0;
      t.model->playing = 1;
      t.model->time = 10000.0f;
      SetRoute(index == 0 ? 800 : 700);
      scene->UpdatePesTargets(device, look, eye, up, 0, 0);
      return t;
    }
    TargetRecord& t = scene->shootingTargets[index];
    t.active = true;
    t.trainPoint = point;
    t.model->finished = 0;
    t.model->playing = 1;
    t.model->time = 10000.0f;
    t.nextThrowTick = 24349;
    scene->lastActivationTime = 1000.0f;
    scene->SetFrameTime(0.0f);
    scene->UpdateShootingTargets(device, look, 0.0f, eye, up, 0, 10.0f, 0);
    return t;
  }
  // A bullet whose ray starts `distance` units from the point, towards the eye, and points at it.
  static ShotRecord BulletAt(const D3DXVECTOR3& point, float distance, const D3DXVECTOR3& from) {
    D3DXVECTOR3 back = from - point;
    D3DXVec3Normalize(&back, &back);
    const D3DXVECTOR3 origin = point + back * distance;
    ShotRecord shot;
    D3DXMatrixTranslation(&shot.world, origin.x, origin.y, origin.z);
    shot.centre = -back;
    shot.radius = 1.0f;  // reaches 40 units for targets, 25 for the train
    D3DXMatrixIdentity(&shot.spawnMatrix);
    D3DXMatrixIdentity(&shot.flight);
    shot.side = 1;
    return shot;
  }
  static D3DXVECTOR3 BodyCentre(const TargetRecord& t) {
    ModelFrame* body = FindFrame(t.model, "polySurface23");
    const D3DXVECTOR3 middle(0.0f, 0.72f, 0.0f);
    D3DXVECTOR3 c(0, 0, 0);
    if (body) D3DXVec3TransformCoord(&c, &middle, &body->combinedMatrix);
    return c;
  }
  // The world centre of car "three"'s bounding sphere.
  D3DXVECTOR3 CarThreeCentre() {
    ModelFrame* car = FindFrame(scene->locomotiveModel, "three");
    EXPECT_NE(car, nullptr);
    D3DXVECTOR3 centre(0, 0, 0);
    if (car) D3DXVec3TransformCoord(&centre, &car->sphereCentre, &car->combinedMatrix);
    return centre;
  }
  void Fire(const ShotRecord& shot, BYTE sound = 1, BYTE paused = 0) {
    MachineGun::Instance()->shots.push_back(shot);
    scene->TestBulletHits(device, eye, up, sound, paused);
  }
  const ShotRecord& Last() { return MachineGun::Instance()->shots.back(); }
  // A bullet fired at time 10 straight at the point from `distance` units away towards `from`: the gun's placement
  // looks along its -z axis at the point, and the bullet's hit sphere lies on that axis.
  static ShotRecord FiredAt(const D3DXVECTOR3& point, float distance, const D3DXVECTOR3& from) {
    D3DXVECTOR3 back = from - point, side, above;
    D3DXVec3Normalize(&back, &back);
    const D3DXVECTOR3 worldUp(0.0f, 1.0f, 0.0f);
    D3DXVec3Cross(&side, &worldUp, &back);
    D3DXVec3Normalize(&side, &side);
    D3DXVec3Cross(&above, &back, &side);
    const D3DXVECTOR3 muzzle = point + back * distance;
    ShotRecord shot;
    D3DXMatrixIdentity(&shot.spawnMatrix);
    D3DXMATRIX& m = shot.spawnMatrix;
    m._11 = side.x, m._12 = side.y, m._13 = side.z;
    m._21 = above.x, m._22 = above.y, m._23 = above.z;
    m._31 = back.x, m._32 = back.y, m._33 = back.z;
    m._41 = muzzle.x, m._42 = muzzle.y, m._43 = muzzle.z;
    shot.spawnTime = 10.0f;
    shot.centre = D3DXVECTOR3(0.0f, 0.0f, -4.4f);
    shot.radius = 0.1f;  // looks 17.6 units ahead for targets, 11 for the train, as the game's bullets
    D3DXMatrixIdentity(&shot.world);
    D3DXMatrixIdentity(&shot.flight);
    shot.side = 1;
    return shot;
  }
  // The bullet flown by the gun and tested by the scene every `step` seconds from time 10 on, for up to a second:
  // the frame in which it hit, -1 when it did not. perFrame: every test looks only ahead of where the bullet is.
  int HitFrame(const ShotRecord& shot, float step, bool perFrame = false, BYTE sound = 0) {
    MachineGun* gun = MachineGun::Instance();
    gun->shots.assign(1, shot);
    for (int frame = 0; frame * step <= 1.0f; ++frame) {
      gun->UpdateShot(0, 10.0f + frame * step, device);
      if (gun->shots.empty()) return -1;
      if (perFrame) gun->shots[0].tested = false;
      scene->TestBulletHits(device, eye, up, sound, 0);
      if (gun->shots[0].hit) return frame;
    }
    return -1;
  }
  static constexpr float kFrameSteps[] = {1 / 60.0f, 1 / 30.0f, 1 / 10.0f, 1 / 4.0f};

  D3DXVECTOR3 eye, look, up;
};

TEST_F(BulletHits, AHitTargetScoresExplodesAndSounds) {
  TargetRecord& t = Up();
  t.hitTimer = 55.0f;
  Fire(BulletAt(BodyCentre(t), 5.0f, eye));
  EXPECT_EQ(Last().hit, 1);
  EXPECT_EQ(t.model->hit, 1);
  EXPECT_TRUE(t.wasHit);
  EXPECT_FLOAT_EQ(t.hitTimer, 0.0f);
  EXPECT_EQ(scene->score, 1);
  ASSERT_EQ(scene->explosionEffects.size(), 1u);
  EXPECT_EQ(scene->explosionEffects[0].frame, 1);
  EXPECT_EQ(scene->explosionEffects[0].index, 0);
  EXPECT_EQ(scene->explosionEffects[0].sideFlag, 0);
  EXPECT_TRUE(scene->ricochetEffects.empty()) << "a bullet in a target goes no further";
  EXPECT_TRUE(SoundIsPlaying("limon"));
  // A second bullet finds the target already down.
  Fire(BulletAt(BodyCentre(t), 5.0f, eye));
  EXPECT_EQ(scene->score, 1);
  EXPECT_EQ(scene->explosionEffects.size(), 1u);
}

TEST_F(BulletHits, WhatCannotBeHit) {
  const struct {
    const char* what;
    int playing, hitFlag, shotHit;
    float distance;
    const char* hitFrame;
  } cases[] = {
      {"a target not playing", 0, 0, 0, 5.0f, "polySurface23"},
      {"a target already hit", 1, 1, 0, 5.0f, "polySurface23"},
      {"a bullet that has hit", 1, 0, 1, 5.0f, "polySurface23"},
      {"a ray starting more than 25 units from the frame", 1, 0, 0, 27.0f, "polySurface23"},
      {"a target without its hit frame", 1, 0, 0, 5.0f, "nosuch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scene->Reset(10.0f);
    MachineGun::Instance()->shots.clear();
    TargetRecord& t = Up();
    t.model->playing = c.playing;
    t.model->hit = c.hitFlag;
    t.hitFrameName = c.hitFrame;
    ShotRecord shot = BulletAt(BodyCentre(t), c.distance, eye);
    shot.hit = c.shotHit;
    Fire(shot);
    EXPECT_EQ(scene->score, 0);
    EXPECT_TRUE(scene->explosionEffects.empty());
    EXPECT_EQ(t.model->hit, c.hitFlag);
    t.hitFrameName = "polySurface23";
  }
  // Within 25 units it is hit.
  scene->Reset(10.0f);
  TargetRecord& t = Up();
  Fire(BulletAt(BodyCentre(t), 23.0f, eye));
  EXPECT_EQ(scene->score, 1);
}

TEST_F(BulletHits, AFrameWithoutAnInverseIsPassedBy) {
  TargetRecord& t = Up();
  const D3DXVECTOR3 centre = BodyCentre(t);
  ModelFrame* body = FindFrame(t.model, "polySurface23");
  ASSERT_NE(body, nullptr);
  D3DXMATRIX flat;
  D3DXMatrixScaling(&flat, 0.0f, 0.0f, 0.0f);
  body->combinedMatrix = flat;
  Fire(BulletAt(centre, 5.0f, eye));
  EXPECT_EQ(scene->score, 0);
  EXPECT_TRUE(scene->explosionEffects.empty());
  EXPECT_EQ(t.model->hit, 0);
}

TEST_F(BulletHits, ASideTargetHitIsDisarmed) {
  TargetRecord& t = Up(true, 1);
  ASSERT_TRUE(t.active);
  Fire(BulletAt(BodyCentre(t), 5.0f, eye));
  EXPECT_EQ(scene->score, 1);
  EXPECT_FALSE(t.active);
  ASSERT_EQ(scene->explosionEffects.size(), 1u);
  EXPECT_EQ(scene->explosionEffects[0].index, 1);
  EXPECT_EQ(scene->explosionEffects[0].sideFlag, 1);
}

TEST_F(BulletHits, HitsCountWithSoundOffOrPaused) {
  SoundLoadSample("limon");
  SoundPlay("limon", 0, 0);
  TargetRecord& t = Up();
  Fire(BulletAt(BodyCentre(t), 5.0f, eye), 0, 0);
  EXPECT_EQ(scene->score, 1);
  EXPECT_EQ(scene->explosionEffects.size(), 1u);
  EXPECT_FALSE(SoundIsPlaying("limon")) << "stopped and rewound";
  EXPECT_FALSE(SoundIsPlaying("limon_d1"));
  // The target's sound still plays while the game-over glare runs.
  scene->stopped = true;
  TargetRecord& other = Up(false, 1);
  Fire(BulletAt(BodyCentre(other), 5.0f, eye), 1, 0);
  EXPECT_EQ(scene->score, 2);
  EXPECT_TRUE(SoundIsPlaying("limon"));
}

TEST_F(BulletHits, TheTrainRicochetsFromWhereTheRayStarts) {
  const D3DXVECTOR3 centre = CarThreeCentre();
  ASSERT_FALSE(HasFailure());
  const ShotRecord shot = BulletAt(centre, 5.0f, eye);
  Fire(shot);
  EXPECT_EQ(Last().hit, 1);
  ASSERT_EQ(scene->ricochetEffects.size(), 1u) << "struck once: the scenery is not tested";
  EXPECT_EQ(scene->ricochetEffects[0].position, D3DXVECTOR3(shot.world._41, shot.world._42, shot.world._43));
  EXPECT_EQ(scene->ricochetEffects[0].frame, 1);
  EXPECT_TRUE(SoundIsPlaying("pingbridge"));
  EXPECT_EQ(scene->score, 0);
  // Stopped: the ricochet still shows, silently.
  scene->stopped = true;
  Fire(shot);
  EXPECT_EQ(scene->ricochetEffects.size(), 2u);
  EXPECT_FALSE(SoundIsPlaying("pingbridge"));
  EXPECT_FALSE(SoundIsPlaying("pingbridge_d1"));
}

TEST_F(BulletHits, ABulletFiredAtATargetHitsItAtAnyFrameRate) {
  for (bool sideTarget : {false, true}) {
    for (float step : kFrameSteps) {
      SCOPED_TRACE(testing::Message() << (sideTarget ? "side target" : "shooting target") << ", step " << step);
      scene->Reset(10.0f);
      scene->explosionEffects.clear();
      scene->ricochetEffects.clear();
      TargetRecord& t = Up(sideTarget, sideTarget ? 1 : 0);
      const ShotRecord shot = FiredAt(BodyCentre(t), 60.0f, eye);
      if (step == kFrameSteps[0]) {
        const int perFrame = HitFrame(shot, step, true);
        ASSERT_GT(perFrame, 0);
        scene->Reset(10.0f);
        scene->explosionEffects.clear();
        Up(sideTarget, sideTarget ? 1 : 0);
        EXPECT_EQ(HitFrame(shot, step), perFrame) << "the frame the test from where the bullet is finds";
      } else {
        EXPECT_GE(HitFrame(shot, step), 1);
      }
      EXPECT_EQ(scene->score, 1);
      EXPECT_EQ(scene->explosionEffects.size(), 1u);
      if (!scene->explosionEffects.empty()) {
        EXPECT_EQ(scene->explosionEffects[0].sideFlag, sideTarget ? 1 : 0);
      }
      EXPECT_TRUE(scene->ricochetEffects.empty());
    }
  }
}

TEST_F(BulletHits, ABulletFiredAtTheTrainStrikesItAtAnyFrameRate) {
  const D3DXVECTOR3 centre = CarThreeCentre();
  ASSERT_FALSE(HasFailure());
  const ShotRecord shot = FiredAt(centre, 60.0f, eye);
  const int perFrame = HitFrame(shot, kFrameSteps[0], true);
  ASSERT_GT(perFrame, 0);
  for (float step : kFrameSteps) {
    SCOPED_TRACE(step);
    scene->ricochetEffects.clear();
    const int frame = HitFrame(shot, step);
    if (step == kFrameSteps[0])
      EXPECT_EQ(frame, perFrame) << "the frame the test from where the bullet is finds";
    else
      EXPECT_GE(frame, 1);
    EXPECT_EQ(scene->ricochetEffects.size(), 1u);
    if (scene->ricochetEffects.empty()) continue;
    // The spark shows where the ray that struck started: on the bullet's path, short of the car's centre.
    const D3DXVECTOR3 toCar = centre - scene->ricochetEffects[0].position;
    EXPECT_GT(D3DXVec3Length(&toCar), 0.0f);
    EXPECT_LT(D3DXVec3Length(&toCar), 25.0f);
    EXPECT_EQ(scene->score, 0);
  }
}

// What the bullet reaches first along its path ends it, whatever the frame
// length: a car 14 units before a target on the line of fire takes the bullet
// with a ricochet, and the target stands. Fired from several distances, so the
// frames fall at other points of the path.
TEST_F(BulletHits, ACarBeforeATargetTakesTheBulletAtAnyFrameRate) {
  const D3DXVECTOR3 car = CarThreeCentre();
  ASSERT_FALSE(HasFailure());
  for (float from = 30.0f; from < 50.0f; from += 1.5f) {
    for (float step : kFrameSteps) {
      SCOPED_TRACE(testing::Message() << "fired from " << from << " units, step " << step);
      scene->Reset(10.0f);
      scene->explosionEffects.clear();
      scene->ricochetEffects.clear();
      TargetRecord& t = Up(false, 0, 6);
      const D3DXVECTOR3 target = BodyCentre(t);
      const D3DXVECTOR3 carToTarget = target - car;
      ASSERT_NEAR(D3DXVec3Length(&carToTarget), 14.0f, 1.0f) << "car three stands before the target on point 6";
      // The line of fire runs through the car's centre to the target's.
      EXPECT_GE(HitFrame(FiredAt(target, from, car), step), 0);
      EXPECT_EQ(scene->ricochetEffects.size(), 1u);
      EXPECT_EQ(scene->score, 0);
      EXPECT_TRUE(scene->explosionEffects.empty());
      EXPECT_EQ(t.model->hit, 0);
    }
  }
}

// The path flown since the previous test is tested from points no farther
// apart than the bullet's hit sphere reaches, but however small the sphere of
// the bullet mesh, from at most 256 points a bullet: the frame ends. The
// game's bullet keeps its points: one a frame at 60 frames a second.
TEST_F(BulletHits, ThePathIsTestedFromABoundedNumberOfPointsWhateverTheHitSphere) {
  const float reach = scene->sceneryMeshes->Container(2)->radius + 0.5f;
  const D3DXVECTOR3 aim(0.0f, reach + 200.0f, 0.0f), from(300.0f, reach + 200.0f, 0.0f);  // far from everything
  struct Case {
    const char* name;
    float radius;
    int pointsAt60, pointsAt4;  // a frame's points after the first; 0: only bounded
  };
  const Case cases[] = {
      {"the game's bullet", 0.1f, 1, 14},  // about 5.5 units apart: 5.1 and 76 units a frame
      {"a sphere of a millionth", 1e-6f, 0, 0},
      {"a sphere whose points would be beyond any int", 1e-12f, 0, 0},
      {"no sphere", 0.0f, 1, 1},
  };
  MachineGun* gun = MachineGun::Instance();
  for (const Case& c : cases) {
    for (float step : {kFrameSteps[0], kFrameSteps[3]}) {
      SCOPED_TRACE(testing::Message() << c.name << ", step " << step);
      ShotRecord shot = FiredAt(aim, 300.0f, from);
      shot.radius = c.radius;
      gun->shots.assign(1, shot);
      bool bounded = true;
      for (int frame = 0; frame * step < 1.0f && bounded; ++frame) {
        gun->UpdateShot(0, 10.0f + frame * step, device);
        ASSERT_EQ(gun->shots.size(), 1u);
        scene->TestBulletHits(device, eye, up, 0, 0);
        EXPECT_EQ(gun->shots[0].hit, 0);
        const int points = scene->bulletPathPoints;
        const int expected = frame == 0 ? 1 : step == kFrameSteps[0] ? c.pointsAt60 : c.pointsAt4;
        bounded = expected > 0 ? points == expected : points >= 1 && points <= 256;
        EXPECT_TRUE(bounded) << "frame " << frame << ": " << points << " points";
      }
    }
  }
}

// Two targets in the bullet's line at one point of its path: the first in the
// list takes the bullet, the second stands, and the score grows by one.
TEST_F(BulletHits, ABulletScoresOnceWhereTwoTargetsStandInItsLine) {
  TargetRecord& first = Up(false, 0);
  TargetRecord& second = Up(false, 1);  // on the same point, in the same pose
  Fire(BulletAt(BodyCentre(first), 5.0f, eye));
  EXPECT_EQ(scene->score, 1);
  ASSERT_EQ(scene->explosionEffects.size(), 1u);
  EXPECT_EQ(scene->explosionEffects[0].index, 0);
  EXPECT_EQ(first.model->hit, 1);
  EXPECT_EQ(second.model->hit, 0);
  EXPECT_FALSE(second.wasHit);
}

// A bullet seen from the gun: fired from `muzzleAt` (file coordinates) straight down, `flown` units so far.
ShotRecord Falling(const D3DXVECTOR3& above, float flown, int side = 1) {
  ShotRecord shot;
  const D3DXVECTOR3 muzzle(side == 1 ? -0.19f : 0.19f, -0.328f, -4.014f);
  D3DXMATRIX down, place;
  D3DXMatrixRotationX(&down, 3.14159265f / 2);  // the gun's -z turned to the world's +y: down in the file
  D3DXVECTOR3 turned;
  D3DXVec3TransformCoord(&turned, &muzzle, &down);
  // The muzzle at the point above, in world coordinates (y mirrored).
  D3DXMatrixTranslation(&place, above.x - turned.x, -above.y - turned.y, above.z - turned.z);
  D3DXMatrixMultiply(&shot.spawnMatrix, &down, &place);
  D3DXMatrixTranslation(&shot.flight, 0.0f, 0.0f, -flown);
  D3DXMatrixIdentity(&shot.world);
  shot.world._41 = 5000.0f;  // far from every target and car
  shot.radius = 0.1f;
  shot.side = side;
  return shot;
}

float GroundBelow(Scene* scene, size_t container, float x, float z) {
  const MeshContainer* c = scene->sceneryMeshes->Container(container);
  const D3DXVECTOR3 from(x, 600.0f, z), down(0.0f, -1.0f, 0.0f);
  BOOL hit = FALSE;
  float distance = 0.0f;
  D3DXIntersect(c->mesh, &from, &down, &hit, nullptr, nullptr, nullptr, &distance, nullptr, nullptr);
  return hit ? 600.0f - distance : -1.0f;
}

TEST_F(BulletHits, TheGroundAndTheBridgesRicochetWithTheirOwnSounds) {
  // The ground: 1 unit above it after 20 units of flight, a strike at 1/20 of the path ahead.
  const float ground = GroundBelow(scene, 2, 30.0f, -150.0f);
  ASSERT_GT(ground, 0.0f);
  Fire(Falling(D3DXVECTOR3(30.0f, ground + 1.0f + 20.0f, -150.0f), 20.0f));
  EXPECT_EQ(Last().hit, 1);
  ASSERT_EQ(scene->ricochetEffects.size(), 1u);
  EXPECT_NEAR(scene->ricochetEffects[0].position.y, -(ground + 1.0f), 1e-3f);
  EXPECT_TRUE(SoundIsPlaying("pingsands"));
  EXPECT_FALSE(SoundIsPlaying("pingbridge"));
  // Farther ahead than 0.2 of the path: no strike yet.
  Fire(Falling(D3DXVECTOR3(30.0f, ground + 5.0f + 20.0f, -150.0f), 20.0f));
  EXPECT_EQ(Last().hit, 0);
  // The first bridge's deck and the river bed below it, both within 0.2 of a 100-unit path: the deck, which the
  // bullet meets first, takes it, with one spark and one sound.
  const float deck = GroundBelow(scene, 0, 0.0f, 172.0f);
  const float bed = GroundBelow(scene, 2, 0.0f, 172.0f);
  ASSERT_GT(deck, bed);
  ASSERT_LT(deck - bed, 18.0f);
  scene->ricochetEffects.clear();
  Fire(Falling(D3DXVECTOR3(0.0f, deck + 1.0f + 100.0f, 172.0f), 100.0f));
  EXPECT_EQ(Last().hit, 1);
  ASSERT_EQ(scene->ricochetEffects.size(), 1u);
  EXPECT_NEAR(scene->ricochetEffects[0].position.y, -(deck + 1.0f), 1e-3f) << "at the bullet: the deck lies ahead";
  EXPECT_TRUE(SoundIsPlaying("pingbridge"));
  EXPECT_FALSE(SoundIsPlaying("pingsands_d1")) << "the ground's sample plays once, for the first strike";
}

TEST_F(BulletHits, TheGroundIsStruckWhereALongFrameCarriedTheBulletThroughIt) {
  const float ground = GroundBelow(scene, 2, 30.0f, -150.0f);
  ASSERT_GT(ground, 0.0f);
  MachineGun* gun = MachineGun::Instance();
  Fire(Falling(D3DXVECTOR3(30.0f, ground + 50.0f, -150.0f), 20.0f));
  ASSERT_EQ(Last().hit, 0) << "30 units above the ground, looking 4 units ahead";
  // A quarter of a second later the bullet is 46 units below the ground.
  D3DXMatrixTranslation(&gun->shots.back().flight, 0.0f, 0.0f, -96.0f);
  scene->TestBulletHits(device, eye, up, 1, 0);
  EXPECT_EQ(Last().hit, 1);
  ASSERT_EQ(scene->ricochetEffects.size(), 1u);
  EXPECT_NEAR(scene->ricochetEffects[0].position.y, -ground, 1e-2f) << "the spark shows where it struck";
  EXPECT_TRUE(SoundIsPlaying("pingsands"));
}

// The bridge's deck, then the river bed below it: however long the frames,
// the deck takes the bullet, with one spark and its own sound.
TEST_F(BulletHits, ADeckBeforeTheRiverBedTakesTheBulletAtAnyFrameRate) {
  const float deck = GroundBelow(scene, 0, 0.0f, 172.0f);
  const float bed = GroundBelow(scene, 2, 0.0f, 172.0f);
  ASSERT_GT(deck, bed);
  for (float step : kFrameSteps) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    scene->ricochetEffects.clear();
    ShotRecord shot = Falling(D3DXVECTOR3(0.0f, deck + 40.0f, 172.0f), 0.0f);
    shot.spawnTime = 10.0f;
    shot.centre = D3DXVECTOR3(0.0f, 0.0f, -4.4f);
    EXPECT_GE(HitFrame(shot, step, false, 1), 1);
    ASSERT_EQ(scene->ricochetEffects.size(), 1u);
    EXPECT_GT(-scene->ricochetEffects[0].position.y, deck - 0.5f) << "the spark is at the deck or above it";
    EXPECT_TRUE(SoundIsPlaying("pingbridge"));
    EXPECT_FALSE(SoundIsPlaying("pingsands"));
  }
}

TEST_F(BulletHits, NoScenerySoundWhenStoppedButTheStrikeStays) {
  const float ground = GroundBelow(scene, 2, 30.0f, -150.0f);
  SoundLoadSample("pingsands");
  SoundPlay("pingsands", 0, 0);
  scene->stopped = true;
  Fire(Falling(D3DXVECTOR3(30.0f, ground + 21.0f, -150.0f), 20.0f));
  EXPECT_EQ(scene->ricochetEffects.size(), 1u);
  EXPECT_FALSE(SoundIsPlaying("pingsands")) << "the sample this strike would play is silenced";
}

TEST_F(BulletHits, ABulletInItsFirstFrameOrFarOutDoesNotStrike) {
  const float ground = GroundBelow(scene, 2, 30.0f, -150.0f);
  // No flight yet: the path has no direction.
  Fire(Falling(D3DXVECTOR3(30.0f, ground + 0.05f, -150.0f), 0.0f));
  EXPECT_EQ(Last().hit, 0);
  // Beyond the ground's bounding sphere (plus 0.5) nothing is tested.
  const float reach = scene->sceneryMeshes->Container(2)->radius + 0.5f;
  Fire(Falling(D3DXVECTOR3(0.0f, reach + 30.0f, 0.0f), 20.0f));
  EXPECT_EQ(Last().hit, 0);
  // A bullet mesh centred on its own origin gives targets and cars no direction.
  TargetRecord& t = Up();
  ShotRecord centred = BulletAt(BodyCentre(t), 5.0f, eye);
  centred.centre = D3DXVECTOR3(0, 0, 0);
  Fire(centred);
  EXPECT_EQ(scene->score, 0);
  EXPECT_TRUE(scene->ricochetEffects.empty());
}

}  // namespace
}  // namespace scene_test

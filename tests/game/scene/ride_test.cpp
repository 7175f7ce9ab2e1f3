// Three minutes of the train ride on the generated data: the gun aimed at the nearest target and firing, sound on SDL's
// dummy driver.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "game/machine_gun.h"
#include "services/ini_settings.h"
#include "services/sound/sound_facade.h"
#include "tests/game/scene/ride.h"
#include "tests/game/scene/scene_fixture.h"

namespace scene_test {
namespace {

constexpr float kFrame = 1.0f / 30.0f;
constexpr float kRideSeconds = 180.0f;

struct Figures {
  std::set<int> pointsShown;           // train points on which a target was seen
  std::map<int, int> sideShownFrames;  // side target -> frames shown
  int sideOffStretch = 0;              // frames a side target showed off its stretches before tick 30000
  int appearances = 0;                 // shooting-target appearances begun
  int sideAppearances = 0;             // side-target appearances begun
  int throws = 0;
  int hits = 0;
  int trainRicochets = 0;
  int sceneryRicochets = 0;
  int shots = 0;
  float stoppedAt = -1.0f;
  int gameOvers = 0;
  std::string timeline;
};

// The body centre of a target, the point the gun aims at.
bool BodyCentre(const TargetRecord& target, D3DXVECTOR3* centre) {
  ModelFrame* body = FindFrame(target.model, "polySurface23");
  if (!body) return false;
  const D3DXVECTOR3 middle(0.0f, 0.72f, 0.0f);
  D3DXVec3TransformCoord(centre, &middle, &body->combinedMatrix);
  return true;
}

class TrainRide : public LoadedScene {
 protected:
  void SetUp() override {
    LoadedScene::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(IniSetFile("korvash.ini"));
    SoundInit();
  }
  void TearDown() override {
    SoundResetForTest();
    LoadedScene::TearDown();
  }
};

TEST_F(TrainRide, ThreeMinutesWithTheGunOnTheNearestTarget) {
  Ride ride(device, scene);
  ride.Start(5.0f);
  // Throws reach the gun about once in five seconds while the gun knocks targets down, so a game of 100 runs
  // for several minutes; this one starts with 34 to reach its end within the three minutes.
  scene->counter = 34;
  MachineGun* gun = MachineGun::Instance();
  Figures f;
  D3DXMATRIX aim;
  D3DXMatrixIdentity(&aim);
  int frames = static_cast<int>(kRideSeconds / kFrame);
  for (int frame = 0; frame < frames && !scene->stopped; ++frame) {
    device->calls.clear();
    // The nearest target that is up and not knocked down.
    const TargetRecord* nearest = nullptr;
    float best = 1e30f;
    D3DXVECTOR3 aimPoint;
    auto consider = [&](const TargetRecord& t, bool shown) {
      if (!shown || !t.model->playing || t.model->hit) return;
      D3DXVECTOR3 c;
      if (!BodyCentre(t, &c)) return;
      const D3DXVECTOR3 d = c - ride.eye;
      if (D3DXVec3Length(&d) < best) best = D3DXVec3Length(&d), nearest = &t, aimPoint = c;
    };
    for (const TargetRecord& t : scene->shootingTargets) consider(t, t.active);
    for (size_t i = 0; i < scene->sideTargets.size(); ++i) consider(scene->sideTargets[i], !scene->trainPoints[i].free);
    // The gun rests every other ten seconds, so that throws get through and the counter runs down, and
    // otherwise clicks once every half second: each click fires one burst of two bullets.
    const bool resting = static_cast<int>((ride.time - ride.startTime) / 10.0f) % 2 == 1;
    if (nearest) aim = ride.AimAt(aimPoint);
    const bool fire = nearest != nullptr && !resting && frame % 15 == 0;

    int playingBefore[7];
    for (int i = 0; i < 5; ++i) playingBefore[i] = scene->shootingTargets[i].model->playing;
    for (int i = 0; i < 2; ++i) playingBefore[5 + i] = scene->sideTargets[i].model->playing;
    const int scoreBefore = scene->score;
    const int counterBefore = scene->counter;
    const size_t gameOversBefore = scene->gameOverFlashes.size();
    ride.Frame(kFrame, aim, fire);

    f.hits += scene->score - scoreBefore;
    for (int i = 0; i < 5; ++i) f.appearances += !playingBefore[i] && scene->shootingTargets[i].model->playing;
    for (int i = 0; i < 2; ++i) f.sideAppearances += !playingBefore[5 + i] && scene->sideTargets[i].model->playing;
    EXPECT_LE(counterBefore - scene->counter, 1);
    f.gameOvers += static_cast<int>(scene->gameOverFlashes.size() - gameOversBefore);
    for (const Projectile& p : scene->projectiles) f.throws += p.spawnTime == scene->time ? 1 : 0;
    f.shots += static_cast<int>(gun->shotsFired.size());
    for (const PlacedEffectEntry& r : scene->ricochetEffects) {
      if (r.age != 0.0f) continue;
      bool fromTrain = false;
      for (const ShotRecord& s : gun->shots)
        if (s.hit && r.position == D3DXVECTOR3(s.world._41, s.world._42, s.world._43)) fromTrain = true;
      (fromTrain ? f.trainRicochets : f.sceneryRicochets) += 1;
    }
    for (const TargetRecord& t : scene->shootingTargets)
      if (t.active && t.model->playing && !t.model->hit) f.pointsShown.insert(t.trainPoint);
    const int route = static_cast<int>(scene->locomotiveModel->roots->animationFrames->scaleKeyIndex);
    for (int i = 0; i < 2; ++i)
      if (!scene->trainPoints[i].free && scene->sideTargets[i].model->playing) {
        f.pointsShown.insert(i);
        f.sideShownFrames[i] += 1;
        const bool onStretch = i == 0 ? (route >= 220 && route <= 350) || (route >= 770 && route <= 900) ||
                                            (route >= 1180 && route <= 1250)
                                      : (route >= 680 && route <= 720) || (route >= 1370 && route <= 1420);
        if (!onStretch && scene->sideTargets[i].model->time < 30000.0f) f.sideOffStretch += 1;
      }
    if (frame % 300 == 299 || scene->stopped) {
      char line[160];
      std::snprintf(line, sizeof line, "t %6.1f s  route %4d  counter %3d  score %3d  throws %3d  ricochets %d+%d\n",
                    ride.time - ride.startTime, route, scene->counter, scene->score, f.throws, f.trainRicochets,
                    f.sceneryRicochets);
      f.timeline += line;
    }
    if (scene->stopped) f.stoppedAt = ride.time - ride.startTime;
  }
  std::printf("%s", f.timeline.c_str());
  std::string points;
  for (int p : f.pointsShown) points += std::to_string(p) + " ";
  std::printf(
      "points shown: %s\nappearances %d (side %d), shots %d, throws %d, hits %d, ricochets: train %d, "
      "scenery %d; side frames %d/%d; stopped at %.1f s\n",
      points.c_str(), f.appearances, f.sideAppearances, f.shots, f.throws, f.hits, f.trainRicochets, f.sceneryRicochets,
      f.sideShownFrames[0], f.sideShownFrames[1], f.stoppedAt);

  EXPECT_EQ(f.pointsShown.size(), 8u) << "targets on every point: " << points;
  EXPECT_GT(f.sideShownFrames[0], 0);
  EXPECT_GT(f.sideShownFrames[1], 0);
  // Side targets show only on their stretches, or finishing from tick 30000 an appearance begun there.
  EXPECT_EQ(f.sideOffStretch, 0);
  EXPECT_GT(f.throws, 0);
  EXPECT_GT(f.hits, 0);
  EXPECT_EQ(f.hits, scene->score);
  EXPECT_GT(f.trainRicochets, 0);
  EXPECT_GT(f.sceneryRicochets, 0);
  EXPECT_EQ(scene->counter, 0);
  EXPECT_TRUE(scene->stopped);
  EXPECT_EQ(f.gameOvers, 1);
  EXPECT_GT(f.stoppedAt, 0.0f);
}

}  // namespace
}  // namespace scene_test

// Bullets against the targets, the train and the scenery: score, explosions, ricochets and their sounds.
#include <cmath>

#include "game/machine_gun.h"
#include "game/scene.h"
#include "game/scene_support.h"

namespace {

constexpr int kTargetSteps = 40;
constexpr int kTrainSteps = 25;
constexpr float kSceneryReach = 0.5f;
constexpr float kSceneryHitDistance = 0.2f;
const char* const kTrainFrames[] = {"one", "two", "three", "four", "parovoz"};
const D3DXVECTOR3 kMuzzles[2] = {D3DXVECTOR3(-0.19f, -0.328f, -4.014f), D3DXVECTOR3(0.19f, -0.328f, -4.014f)};
// The most points one bullet's path is tested from in one test. The game's
// bullets are tested about every 5.5 units, and a path since the previous test
// is never longer than a bullet's whole 4-second flight (about 1220 units,
// about 225 points), so the bound never changes their tests (at 60 frames a
// second they take one point a frame). A bullet mesh with a tiny hit sphere
// would otherwise have its path tested from millions of points a frame; with
// the bound the points lie farther apart than such a bullet reaches.
constexpr int kMostPathPoints = 256;

// Brings the ray into the frame's space and tests it against the frame's first
// mesh; the model's hit flag tells the result. False when there is nothing to
// test: no frame, no mesh, or a frame matrix without an inverse.
bool TestFrame(AnimatedModel* model, const char* frameName, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
               float stepLength, int stepCount) {
  ModelFrame* frame = FindFrame(model, frameName);
  ID3DXMesh* mesh = FirstMesh(frame);
  if (!mesh) return false;
  D3DXMATRIX inverse;
  if (!D3DXMatrixInverse(&inverse, nullptr, &frame->combinedMatrix)) return false;
  D3DXVECTOR3 localOrigin, localDirection;
  D3DXVec3TransformCoord(&localOrigin, &origin, &inverse);
  inverse._41 = inverse._42 = inverse._43 = 0.0f;
  D3DXVec3TransformCoord(&localDirection, &direction, &inverse);
  model->IntersectRay(mesh, localOrigin, localDirection, stepLength, stepCount);
  return true;
}

// How many starting points the path from `from` to `to` is tested from, so that
// no two are farther apart than `spacing`: 1 (only `to`) when the path is
// shorter than that or there is no spacing (a bullet without a hit sphere),
// and at most kMostPathPoints.
int PathSteps(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float spacing) {
  const D3DXVECTOR3 path = to - from;
  const float length = D3DXVec3Length(&path);
  if (!(spacing > 0.0f) || !(length > spacing)) return 1;
  // Compared as a float: the ratio of a tiny spacing may lie beyond any int.
  const float steps = std::ceil(length / spacing);
  return steps < static_cast<float>(kMostPathPoints) ? static_cast<int>(steps) : kMostPathPoints;
}

// Starting point `step` of `steps` on the path from `from` to `to`; the last is `to` itself.
D3DXVECTOR3 PathPoint(const D3DXVECTOR3& from, const D3DXVECTOR3& to, int step, int steps) {
  if (step >= steps) return to;
  return from + (to - from) * (static_cast<float>(step) / static_cast<float>(steps));
}

void PlacedEffect(std::vector<PlacedEffectEntry>& list, const D3DXVECTOR3& position) {
  PlacedEffectEntry entry;
  entry.frame = 1;
  entry.age = 0.0f;
  entry.position = position;
  list.push_back(entry);
}

}  // namespace

// The bullet's ray from `from` against the targets: the shooting targets first,
// then the side targets, each list in order; the first one hit takes the bullet.
static void HitTargets(Scene& scene, ShotRecord& shot, const D3DXVECTOR3& from, const D3DXVECTOR3& direction,
                       BYTE soundOn, BYTE paused) {
  for (int side = 0; side < 2; ++side) {
    std::vector<TargetRecord>& list = side ? scene.sideTargets : scene.shootingTargets;
    for (size_t c = 0; c < list.size(); ++c) {
      TargetRecord& target = list[c];
      AnimatedModel* model = target.model;
      if (!model || model->hit != 0 || shot.hit != 0 || !model->playing) continue;
      if (!TestFrame(model, target.hitFrameName, from, direction, shot.radius, kTargetSteps)) continue;
      if (model->hit != 1) continue;
      shot.hit = 1;
      EffectEntry explosion;
      explosion.frame = 1;
      explosion.age = 0.0f;
      explosion.index = static_cast<int32_t>(c);
      explosion.sideFlag = static_cast<BYTE>(side);
      scene.explosionEffects.push_back(explosion);
      target.wasHit = true;
      target.hitTimer = 0.0f;
      scene.score += 1;
      if (side) target.active = false;
      if (soundOn && !paused)
        PlayOnFreeVoice("limon", "limon_d1", 9);
      else
        SilenceSample("limon");
    }
  }
}

// The bullet's ray from `from` against the train's cars, in order; the
// ricochet shows where the ray started.
static void StrikeTrain(Scene& scene, ShotRecord& shot, const D3DXVECTOR3& from, const D3DXVECTOR3& direction,
                        bool ricochetSound) {
  AnimatedModel* train = scene.locomotiveModel;
  if (!train) return;
  for (const char* frame : kTrainFrames) {
    if (shot.hit != 0) return;
    train->hit = 0;
    if (!TestFrame(train, frame, from, direction, shot.radius, kTrainSteps)) continue;
    if (train->hit != 1) continue;
    shot.hit = 1;
    PlacedEffect(scene.ricochetEffects, from);
    if (ricochetSound)
      PlayOnFreeVoice("pingbridge", "pingbridge_d1", 9);
    else
      SilenceSample("pingbridge");
  }
}

// The bridges and the ground, for a bullet that came from `before` to `point`
// on its path from the muzzle at `start`, as a test at `point` sees them: the
// ray starts at `before` and reaches past `point` by 0.2 of the path from the
// muzzle. What the bullet meets first strikes it, with one spark: where it
// struck when that lies behind the bullet, at the bullet when ahead of it.
static void StrikeScenery(Scene& scene, ShotRecord& shot, const D3DXVECTOR3& before, const D3DXVECTOR3& point,
                          const D3DXVECTOR3& start, bool ricochetSound) {
  if (!scene.sceneryMeshes) return;
  const MeshContainer* ground = scene.sceneryMeshes->Container(2);
  if (!ground) return;
  const float sphere = ground->radius + kSceneryReach;
  if (!(D3DXVec3Length(&point) < sphere) && !(D3DXVec3Length(&before) < sphere)) return;
  const D3DXVECTOR3 path = point - start;
  const D3DXVECTOR3 sinceBefore = point - before;
  const float pathLength = D3DXVec3Length(&path);
  const float behind = pathLength > 0.0f ? D3DXVec3Length(&sinceBefore) / pathLength : 0.0f;
  const D3DXVECTOR3 meshOrigin(before.x, -before.y, before.z), meshDirection(path.x, -path.y, path.z);
  int struck = -1;
  float nearest = behind + kSceneryHitDistance;
  for (size_t k = 0; k < 3; ++k) {
    const MeshContainer* container = scene.sceneryMeshes->Container(k);
    if (!container || !container->mesh) continue;
    BOOL met = FALSE;
    float distance = 0.0f;
    D3DXIntersect(container->mesh, &meshOrigin, &meshDirection, &met, nullptr, nullptr, nullptr, &distance, nullptr,
                  nullptr);
    if (!met || !(distance < nearest)) continue;
    struck = static_cast<int>(k);
    nearest = distance;
  }
  if (struck < 0) return;
  const char* sample = struck == 2 ? "pingsands" : "pingbridge";
  if (ricochetSound)
    PlayOnFreeVoice(sample, std::string(sample) + "_d1", 8);
  else
    SilenceSample(sample);
  shot.hit = 1;
  PlacedEffect(scene.ricochetEffects, nearest < behind ? before + path * nearest : point);
}

void Scene::TestBulletHits(IDirect3DDevice8*, D3DXVECTOR3, D3DXVECTOR3, BYTE soundOn, BYTE paused) {
  MachineGun* gun = MachineGun::Instance();
  const bool ricochetSound = soundOn && !stopped && !paused;
  bulletPathPoints = 0;
  for (ShotRecord& shot : gun->shots) {
    const D3DXVECTOR3 origin(shot.world._41, shot.world._42, shot.world._43);
    D3DXVECTOR3 direction;
    D3DXVec3TransformNormal(&direction, &shot.centre, &shot.world);

    // The bullet's point on its path from the muzzle, for the scenery.
    const D3DXVECTOR3& muzzle = kMuzzles[shot.side == 1 ? 0 : 1];
    const D3DXVECTOR3 flown(muzzle.x + shot.flight._41, muzzle.y + shot.flight._42, muzzle.z + shot.flight._43);
    D3DXVECTOR3 point, start;
    D3DXVec3TransformCoord(&point, &flown, &shot.spawnMatrix);
    D3DXVec3TransformCoord(&start, &muzzle, &shot.spawnMatrix);

    // The whole path flown since the previous test is tested, as tests at
    // points along it would: at each point, in the path's order, the targets,
    // the train, then the scenery, so what the bullet reaches first ends it.
    // The points lie no farther apart than half the train's reach (the
    // shorter reach), the last where the bullet is, so a car before a target
    // is in reach at a point before the target is in its longer one. A bullet
    // flying no farther than that between two tests (at 60 frames a second it
    // flies about 5.1 units of its 5.5) is tested once, from where it is.
    // Whatever the hit sphere, no more than kMostPathPoints points are taken.
    const D3DXVECTOR3 before = shot.tested ? shot.testedOrigin : origin;
    const D3DXVECTOR3 pointBefore = shot.tested ? shot.testedPoint : point;
    shot.tested = true;
    shot.testedOrigin = origin;
    shot.testedPoint = point;
    if (shot.hit != 0) continue;
    const int steps = PathSteps(before, origin, 0.5f * kTrainSteps * shot.radius * D3DXVec3Length(&direction));
    for (int step = 1; step <= steps && shot.hit == 0; ++step) {
      ++bulletPathPoints;
      const D3DXVECTOR3 from = PathPoint(before, origin, step, steps);
      HitTargets(*this, shot, from, direction, soundOn, paused);
      if (shot.hit == 0) StrikeTrain(*this, shot, from, direction, ricochetSound);
      if (shot.hit == 0)
        StrikeScenery(*this, shot, PathPoint(pointBefore, point, step - 1, steps),
                      PathPoint(pointBefore, point, step, steps), start, ricochetSound);
    }
  }
}


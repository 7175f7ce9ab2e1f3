// The loaded scene's records and a new game's reset, and the scene's frame: camera position, states, sounds, aircraft
// and fish.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/model_root.h"
#include "game/machine_gun.h"
#include "services/sound/sound_facade.h"
#include "tests/game/scene/scene_fixture.h"

namespace scene_test {
namespace {

using test_support::Call;

// The size check comes first so that `s.size() - tail.size()` cannot wrap around. Paths are
// matched on their ending because the models are loaded from inside the data folder.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

using SceneLoad = LoadedScene;

// The side targets use points 0 and 1, and the shooting targets are placed on points 2 to 7.
TEST_F(SceneLoad, TheEightTrainPointsInTheirOrder) {
  const struct {
    D3DXVECTOR3 offset;
    const char* frame;
  } points[] = {{{0.6f, 1.66f, -0.04f}, "two"},     {{-0.6f, 1.66f, -0.004f}, "two"}, {{0.2f, 3.114f, 1.0f}, "four"},
                {{0.0f, 3.357f, 1.2f}, "two"},      {{0.0f, 3.357f, 1.2f}, "three"},  {{0.0f, 3.357f, -1.0f}, "three"},
                {{0.0f, 3.659f, -3.0f}, "parovoz"}, {{0.0f, 3.262f, 0.0f}, "one"}};
  // The count is asserted first so that indexing up to 7 below stays in range.
  ASSERT_EQ(scene->trainPoints.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(scene->trainPoints[i].offset, points[i].offset);
    EXPECT_STREQ(scene->trainPoints[i].frameName, points[i].frame);
    // Each point's frame name must exist in the locomotive model, or targets on that point cannot
    // be placed.
    EXPECT_NE(FindFrame(scene->locomotiveModel, points[i].frame), nullptr);
  }
}

TEST_F(SceneLoad, ModelsInTheirPlacesAndTheSceneryFramesShownOrHidden) {
  const char* shooting[] = {"limon2.x", "limon3.x", "limon4.x", "limon5.x", "limon1.x"};
  ASSERT_EQ(scene->shootingTargets.size(), 5u);
  ASSERT_EQ(scene->sideTargets.size(), 2u);
  for (size_t i = 0; i < 5; ++i) {
    // The load order puts "limon1.x" last, after 2 to 5.
    EXPECT_TRUE(EndsWith(scene->shootingTargets[i].model->path, shooting[i])) << scene->shootingTargets[i].model->path;
    EXPECT_EQ(scene->shootingTargets[i].model->translation, MirrorY);
  }
  EXPECT_TRUE(EndsWith(scene->sideTargets[0].model->path, "limon_l.x"));
  EXPECT_TRUE(EndsWith(scene->sideTargets[1].model->path, "limon_r.x"));
  for (AnimatedModel* m : {scene->locomotiveModel, scene->cameraModel, scene->sideTargets[0].model})
    EXPECT_EQ(m->translation, MirrorY);
  EXPECT_TRUE(EndsWith(scene->gunModel->path, "pulemet.x"));
  EXPECT_TRUE(EndsWith(scene->fishModel->path, "fish.x"));
  EXPECT_TRUE(EndsWith(scene->aircraftModel->path, "samolet.x"));
  // These two checks pin `MirrorY` as a flip of Y alone: `_22` is -1, and the other diagonal terms
  // multiply to 1.
  EXPECT_EQ(MirrorY._22, -1.0f);
  EXPECT_EQ(MirrorY._11 * MirrorY._33 * MirrorY._44, 1.0f);
  for (const char* name : {"vodopad", "vodopad1"}) EXPECT_EQ(FindFrame(scene->sceneryModel, name)->visible, 1) << name;
  for (const char* name : {"reka", "most_1", "most_2", "zemlia"})
    EXPECT_EQ(FindFrame(scene->sceneryModel, name)->visible, 0) << name;
  // This is a lower bound only, so extra scenery meshes do not break the test.
  EXPECT_GE(scene->sceneryMeshes->Count(), 4u);
  EXPECT_NE(scene->skyMesh->mesh, nullptr);
  EXPECT_NE(scene->flash, nullptr);
}

TEST_F(SceneLoad, TheFourBillboardsWithTheirPictures) {
  const struct {
    const BillboardSlot* slot;
    const char* first;
    const char* last;
    size_t count;
    float size;
  } slots[] = {{&scene->flashBillboard, "p0000.tga", "p0022.tga", 23, 1.6f},
               {&scene->projectileBillboard, "pulia.tga", "pulia.tga", 1, 0.5f},
               {&scene->ricochetBillboard, "f0000.tga", "f0012.tga", 13, 1.6f},
               {&scene->explosionBillboard, "a0001.tga", "a0045.tga", 45, 4.0f}};
  // For each slot, the frame names and the loaded textures must match in count, and the billboard
  // must be square with its given size.
  for (const auto& s : slots) {
    SCOPED_TRACE(s.first);
    ASSERT_NE(s.slot->anim, nullptr);
    ASSERT_EQ(s.slot->frameNames.size(), s.count);
    EXPECT_EQ(s.slot->frameNames.front(), s.first);
    EXPECT_EQ(s.slot->frameNames.back(), s.last);
    EXPECT_EQ(s.slot->anim->frameTextures.size(), s.count);
    for (IDirect3DTexture8* t : s.slot->anim->frameTextures) EXPECT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(s.slot->anim->width, s.size);
    EXPECT_FLOAT_EQ(s.slot->anim->height, s.size);
    EXPECT_NE(s.slot->anim->vertexBuffer, nullptr);
  }
}

// Every field that `Reset` is expected to clear is set to a non-default value first, so a field
// `Reset` skipped would show up.
TEST_F(SceneLoad, ANewGameStartsEveryTargetIdle) {
  // Leave a game in some state, then start another.
  scene->score = 7;
  scene->counter = 3;
  scene->stopped = true;
  scene->idleTargetQueue = {3, 1};
  scene->trainPoints[4].free = false;
  scene->shootingTargets[2].active = true;
  scene->shootingTargets[2].hasPoint = true;
  scene->shootingTargets[2].model->hit = 1;
  scene->shootingTargets[2].model->time = 5000.0f;
  scene->sideTargets[1].hitTimer = 300.0f;
  scene->sideTargets[1].model->playing = 1;
  // The time is set to 77 so the test can prove that `Reset` puts it back to 0, and not to its
  // argument.
  scene->SetTime(77.0f);
  scene->Reset(42.0f);
  EXPECT_EQ(scene->score, 0);
  EXPECT_EQ(scene->counter, 100);
  EXPECT_FALSE(scene->stopped);
  EXPECT_FLOAT_EQ(scene->lastActivationTime, 42.0f);
  EXPECT_FLOAT_EQ(scene->time, 0.0f);
  // The queue is rebuilt in index order, whatever it held before.
  EXPECT_EQ(scene->idleTargetQueue, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  for (const TrainPoint& p : scene->trainPoints) EXPECT_TRUE(p.free);
  for (const auto* list : {&scene->shootingTargets, &scene->sideTargets})
    for (const TargetRecord& t : *list) {
      EXPECT_FLOAT_EQ(t.hitTimer, 0.0f);
      EXPECT_FALSE(t.wasHit);
      EXPECT_STREQ(t.hitFrameName, "polySurface23");
      EXPECT_FALSE(t.active);
      EXPECT_TRUE(t.idle);
      EXPECT_EQ(t.model->finished, 1);
      EXPECT_EQ(t.model->playing, 0);
      EXPECT_EQ(t.model->hit, 0);
      EXPECT_FLOAT_EQ(t.model->time, 0.0f);
    }
  // `hasPoint` is checked only for shooting targets, since side targets use fixed points.
  for (const TargetRecord& t : scene->shootingTargets) EXPECT_FALSE(t.hasPoint);
}

// This test uses no fixture, so it runs even without a data folder.
TEST(TargetRecordTest, AFreshRecordHoldsDefinedValues) {
  const TargetRecord t;
  EXPECT_EQ(t.trainPoint, 2);
  EXPECT_EQ(t.nextThrowTick, 37000);
  EXPECT_FALSE(t.hasPoint);
  EXPECT_FALSE(t.leaveSoundPlayed);
  EXPECT_FALSE(t.active);
  EXPECT_TRUE(t.idle);
  EXPECT_STREQ(t.hitFrameName, "polySurface23");
  EXPECT_EQ(t.model, nullptr);
  // A scene that was never loaded holds null resource pointers and no projectiles.
  const Scene fresh;
  EXPECT_EQ(fresh.skyMesh, nullptr);
  EXPECT_EQ(fresh.smoke, nullptr);
  EXPECT_EQ(fresh.flashBillboard.anim, nullptr);
  EXPECT_TRUE(fresh.projectiles.empty());
}

class SceneFrame : public LoadedSceneWithSound {
 protected:
  // The camera and the locomotive are advanced by 20 before the view is read, so each frame draws
  // from a moved camera and not from the rest pose.
  void SetUp() override {
    LoadedSceneWithSound::SetUp();
    if (IsSkipped()) return;
    scene->cameraModel->AdvanceAnimation(20.0f);
    scene->locomotiveModel->AdvanceAnimation(20.0f);
    scene->cameraModel->UpdateMatrices();
    View(&eye, &look, &up);
  }
  void Frame(bool paused = false, bool sound = true) {
    device->calls.clear();
    // The test's own view and the scene's current time are passed in, with a start time of 10,
    // matching the fixture's reset.
    scene->UpdateAndRender(device, look, scene->time, eye, up, paused, 10.0f, sound);
  }
  D3DXVECTOR3 eye, look, up;
};

TEST_F(SceneFrame, TheCameraPositionIsTheCameraFramesOrigin) {
  // `CameraPosition` is preset to an unrelated value, so the test shows that the frame overwrites
  // it.
  CameraPosition = D3DXVECTOR3(9, 9, 9);
  Frame();
  ModelFrame* camera = FindFrame(scene->cameraModel, "camera");
  const D3DXMATRIX& m = camera->combinedMatrix;
  // The translation row of the camera frame's combined matrix is that frame's origin in world
  // space.
  EXPECT_EQ(CameraPosition, D3DXVECTOR3(m._41, m._42, m._43));
}

TEST_F(SceneFrame, TheSkyIsDrawnMirroredWithClockwiseCullingAndDepthWritesBackOn) {
  Frame();
  // The scenery model's first pass without depth writes, then depth writes back on, clockwise culling and
  // the mirror as the sky's world transform.
  bool depthWritesOff = false, depthWritesOn = false, clockwise = false, mirrored = false;
  for (const Call& c : device->calls) {
    // The loop stops at the first call that turns depth writes on, so `depthWritesOff` is set only
    // if depth writes were turned off before that.
    if (c.kind == Call::RenderState && c.a == D3DRS_ZWRITEENABLE) (c.b ? depthWritesOn : depthWritesOff) = true;
    if (depthWritesOn) break;
  }
  EXPECT_TRUE(depthWritesOff);
  EXPECT_TRUE(depthWritesOn);
  for (const Call& c : device->calls) {
    if (c.kind == Call::RenderState && c.a == D3DRS_CULLMODE && c.b == D3DCULL_CW) clockwise = true;
    // A world transform equal to `MirrorY` is taken as the sky being drawn mirrored.
    if (c.kind == Call::Transform && c.a == D3DTS_WORLD && D3DXMATRIX(c.matrix) == MirrorY) mirrored = true;
  }
  EXPECT_TRUE(clockwise);
  EXPECT_TRUE(mirrored);
  // The frame ends with fog on, lighting on and blending off.
  DWORD fog = 0, lighting = 0, blend = 1, alphaTest = 1;
  device->GetRenderState(D3DRS_FOGENABLE, &fog);
  device->GetRenderState(D3DRS_LIGHTING, &lighting);
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
  device->GetRenderState(D3DRS_ALPHATESTENABLE, &alphaTest);
  EXPECT_EQ(fog, 1u);
  EXPECT_EQ(lighting, 1u);
  EXPECT_EQ(blend, 0u);
  EXPECT_EQ(alphaTest, 0u);
}

TEST_F(SceneFrame, TheTrainAndTheAircraftAreHeardWhileAGameRunsWithSound) {
  const struct {
    const char* what;
    bool paused, sound, stopped, heard;
  } cases[] = {
      {"playing", false, true, false, true},
      {"sound off", false, false, false, false},
      {"paused", true, true, false, false},
      {"game over", false, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case first runs a normal frame that must start both sounds, so that the tested frame
    // can only stop them.
    Frame();
    ASSERT_TRUE(SoundIsPlaying("train"));
    ASSERT_TRUE(SoundIsPlaying("airplane"));
    scene->stopped = c.stopped;
    Frame(c.paused, c.sound);
    EXPECT_EQ(SoundIsPlaying("train"), c.heard);
    EXPECT_EQ(SoundIsPlaying("airplane"), c.heard);
    // `stopped` is set only around the tested frame and then cleared, so the next case starts from
    // a running game.
    scene->stopped = false;
  }
}

TEST_F(SceneFrame, TheAircraftIsDrawnOnlyWhileAGameRuns) {
  ModelRoot* root = scene->aircraftModel->roots;
  ASSERT_NE(root, nullptr);
  // Translation x = 7 reaches the root's combined matrix only if the aircraft's matrices are
  // updated. While the game is stopped, `_41` must differ from 7.
  D3DXMatrixTranslation(&scene->aircraftModel->translation, 7.0f, 8.0f, 9.0f);
  scene->stopped = true;
  Frame();
  EXPECT_NE(root->frame->combinedMatrix._41, 7.0f);
  scene->stopped = false;
  Frame();
  EXPECT_EQ(root->frame->combinedMatrix._41, 7.0f);
}

TEST_F(SceneFrame, TheFishAreDrawnAtTheirTwoPlaces) {
  D3DXMATRIX turn, rotation, second;
  D3DXMatrixRotationYawPitchRoll(&turn, 30.0f, 363.0f, -354.0f);
  // The expected rotation is `MirrorY` times the turn, and the expected translation is the turn
  // with the position (-4, -49, 1). After the call the fish model holds the second place's values.
  D3DXMatrixMultiply(&rotation, &MirrorY, &turn);
  second = turn;
  second._41 = -4.0f, second._42 = -49.0f, second._43 = 1.0f;
  // `DrawFish` is called directly, outside a full frame.
  scene->DrawFish(device);
  EXPECT_EQ(scene->fishModel->rotation, rotation);
  EXPECT_EQ(scene->fishModel->translation, second);
}

TEST_F(SceneFrame, AFrameRunsTheTargetsEffectsHitsAndProjectiles) {
  // A projectile past its time is removed by the frame; a target due to come on comes on.
  D3DXMATRIX thrower;
  D3DXMatrixIdentity(&thrower);
  scene->SpawnProjectile(0, 1.0f, thrower, eye);
  // At time 13.5, 3.5 s have passed since the activation at 10. That exceeds the roughly 2.99 s
  // interval at the start of a game, so target 0 comes on, and the projectile is past its time.
  scene->SetTime(13.5f);
  scene->SetFrameTime(0.02f);
  scene->ricochetEffects.push_back(PlacedEffectEntry{1, 0.0f, eye, 0, 0, 0});
  SetRoute(1);  // outside the tunnel, wherever the locomotive's animation stands after the tests before
  Frame();
  EXPECT_TRUE(scene->projectiles.empty());
  EXPECT_TRUE(scene->shootingTargets[0].active);
  // The ricochet starts at age 0. One frame of 0.02 s at 4800 ticks a second adds 96.
  EXPECT_FLOAT_EQ(scene->ricochetEffects[0].age, 96.0f);
}

}  // namespace
}  // namespace scene_test

// Billboard effects: pictures and lifetimes of the four kinds, frozen while paused, barrels, hands, depth order and
// missing frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/machine_gun.h"
#include "game/smoke_emitter.h"
#include "tests/game/scene/scene_fixture.h"

namespace scene_test {
namespace {

using test_support::Call;

class Effects : public LoadedScene {
 protected:
  void SetUp() override {
    LoadedScene::SetUp();
    if (IsSkipped()) return;
    View(&eye, &look, &up);
    CameraPosition = eye;
  }
  void Step(float frameTime) {
    device->calls.clear();
    scene->SetFrameTime(frameTime);
    scene->UpdateEffects(device, look, 0.0f, eye, up, 0);
  }
  // Picture numbers (from 0) of the given billboard bound in the last step, in drawing order.
  std::vector<int> Drawn(const BillboardSlot& slot) const {
    std::vector<int> pictures;
    for (const Call& c : device->CallsOf(Call::Texture)) {
      const auto& textures = slot.anim->frameTextures;
      auto it = std::find(textures.begin(), textures.end(), c.texture);
      if (c.texture && it != textures.end()) pictures.push_back(static_cast<int>(it - textures.begin()));
    }
    return pictures;
  }
  // The translation of every world transform set in the last step that is not the identity's.
  std::vector<D3DXVECTOR3> Places() const {
    std::vector<D3DXVECTOR3> places;
    for (const Call& c : device->CallsOf(Call::Transform))
      if (c.a == D3DTS_WORLD && (c.matrix._41 != 0 || c.matrix._42 != 0 || c.matrix._43 != 0))
        places.emplace_back(c.matrix._41, c.matrix._42, c.matrix._43);
    return places;
  }

  D3DXVECTOR3 eye, look, up;
};

struct Kind {
  const char* name;
  int pictures;
  int lifetime;
};

// An effect of each kind from its creation to its removal, at frame lengths from 80 ticks (60 frames a second)
// to 1200 (4 a second): every frame draws the picture the effect's age had reached when the frame began, so the
// sequence runs its whole course over the effect's life whatever the frame rate.
TEST_F(Effects, EachKindRunsItsPicturesOverItsLifeAtAnyFrameRate) {
  const Kind kinds[] = {
      {"explosion", 45, 5760}, {"gun flash", 23, 2944}, {"ricochet", 13, 1664}, {"target flash", 23, 2944}};
  for (float frameTime : {1.0f / 60.0f, 1.0f / 25.0f, 1.0f / 10.0f, 1.0f / 4.0f}) {
    const float ticks = frameTime * 4800.0f;
    for (const Kind& k : kinds) {
      SCOPED_TRACE(testing::Message() << k.name << " at " << ticks << " ticks a frame");
      const BillboardSlot* slot = nullptr;
      float (*age)(Scene*) = nullptr;  // the new entry's age, or -1 once it is gone
      const std::string name = k.name;
      if (name == "explosion") {
        scene->shootingTargets[0].trainPoint = 3;
        scene->explosionEffects.push_back(EffectEntry{1, 0.0f, 0, 0});
        slot = &scene->explosionBillboard;
        age = [](Scene* s) { return s->explosionEffects.empty() ? -1.0f : s->explosionEffects[0].age; };
      } else if (name == "gun flash") {
        scene->gunFlashEffects.push_back(EffectEntry{1, 0.0f, 0, 0});
        slot = &scene->flashBillboard;
        age = [](Scene* s) { return s->gunFlashEffects.empty() ? -1.0f : s->gunFlashEffects[0].age; };
      } else if (name == "ricochet") {
        scene->ricochetEffects.push_back(PlacedEffectEntry{1, 0.0f, D3DXVECTOR3(1, -400, 2), 0, 0, 0});
        slot = &scene->ricochetBillboard;
        age = [](Scene* s) { return s->ricochetEffects.empty() ? -1.0f : s->ricochetEffects[0].age; };
      } else {
        scene->targetFlashEffects.push_back(PlacedEffectEntry{1, 0.0f, D3DXVECTOR3(0, 0, 0), 1, 4, 0});
        slot = &scene->flashBillboard;
        age = [](Scene* s) { return s->targetFlashEffects.empty() ? -1.0f : s->targetFlashEffects[0].age; };
      }
      std::vector<int> shown;
      float lastFrameBegan = 0.0f;
      while (age(scene) >= 0.0f && shown.size() < 1000) {
        lastFrameBegan = age(scene);
        Step(frameTime);
        const std::vector<int> drawn = Drawn(*slot);
        ASSERT_EQ(drawn.size(), 1u) << "frame " << shown.size() + 1;
        shown.push_back(drawn[0]);
        EXPECT_EQ(drawn[0], static_cast<int>(lastFrameBegan / 128.0f)) << "frame " << shown.size();
      }
      // Removed in the first frame in which its age reaches the lifetime.
      EXPECT_LT(lastFrameBegan, static_cast<float>(k.lifetime));
      EXPECT_GE(lastFrameBegan + ticks * 1.0001f, static_cast<float>(k.lifetime));
      EXPECT_EQ(shown.front(), 0);
      EXPECT_LE(shown.back(), k.pictures - 1);
      // The last picture drawn is the one of an age within the last frame's span of the effect's life.
      EXPECT_GT((shown.back() + 1) * 128.0f, lastFrameBegan);
      EXPECT_GT((shown.back() + 1) * 128.0f, static_cast<float>(k.lifetime) - ticks);
      if (ticks <= 128.0f) {
        EXPECT_EQ(shown.back(), k.pictures - 1) << "the last picture is shown";
      }
    }
  }
}

// At 60 frames a second (80 ticks a frame) every picture is shown for one or two frames, in this order.
TEST_F(Effects, AtSixtyFramesASecondARicochetShowsEachPictureForOneOrTwoFrames) {
  scene->ricochetEffects.push_back(PlacedEffectEntry{1, 0.0f, D3DXVECTOR3(1, -400, 2), 0, 0, 0});
  std::vector<int> shown;
  while (!scene->ricochetEffects.empty() && shown.size() < 100) {
    Step(1.0f / 60.0f);
    const std::vector<int> drawn = Drawn(scene->ricochetBillboard);
    ASSERT_EQ(drawn.size(), 1u);
    shown.push_back(drawn[0]);
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 10, 11, 11, 12}));
}

TEST_F(Effects, PausedEffectsKeepTheirPictureAndAge) {
  scene->ricochetEffects.push_back(PlacedEffectEntry{1, 0.0f, D3DXVECTOR3(1, -400, 2), 0, 0, 0});
  scene->gunFlashEffects.push_back(EffectEntry{1, 0.0f, 1, 0});
  for (int i = 0; i < 5; ++i) Step(0.025f);  // 120 ticks a frame: the pictures keep up with the age
  const PlacedEffectEntry ricochet = scene->ricochetEffects[0];
  const EffectEntry flash = scene->gunFlashEffects[0];
  for (int i = 0; i < 50; ++i) {
    Step(0.0f);
    EXPECT_EQ(Drawn(scene->ricochetBillboard), std::vector<int>{ricochet.frame - 1});
  }
  EXPECT_EQ(scene->ricochetEffects[0].frame, ricochet.frame);
  EXPECT_EQ(scene->ricochetEffects[0].age, ricochet.age);
  EXPECT_EQ(scene->gunFlashEffects[0].frame, flash.frame);
  EXPECT_EQ(scene->gunFlashEffects[0].age, flash.age);
}

TEST_F(Effects, AfterLongFramesThePictureIsTheOneItsAgeHasReached) {
  scene->explosionEffects.push_back(EffectEntry{1, 0.0f, 0, 0});
  scene->shootingTargets[0].trainPoint = 2;
  for (int i = 0; i < 3; ++i) Step(0.1f);  // 480 ticks a frame, several pictures a frame
  EXPECT_FLOAT_EQ(scene->explosionEffects[0].age, 1440.0f);
  EXPECT_EQ(scene->explosionEffects[0].frame, 12) << "the picture of 1440 ticks: 1440 / 128 + 1";
  Step(0.0f);  // paused: it shows that picture and stays on it
  EXPECT_EQ(Drawn(scene->explosionBillboard), std::vector<int>{11});
  EXPECT_EQ(scene->explosionEffects[0].frame, 12);
}

TEST_F(Effects, TheTwoShotsOfABurstFlashAtTheirOwnBarrels) {
  MachineGun* gun = MachineGun::Instance();
  gun->shotsFired = {1};  // the first shot, from the left barrel
  Step(0.01f);
  gun->shotsFired = {2};  // the second, from the right
  Step(0.01f);
  gun->shotsFired.clear();
  ASSERT_EQ(scene->gunFlashEffects.size(), 2u);
  EXPECT_EQ(scene->gunFlashEffects[0].index, 1);
  EXPECT_EQ(scene->gunFlashEffects[1].index, 0);
  EXPECT_EQ(scene->gunFlashEffects[0].frame, 1);
  const std::vector<D3DXVECTOR3> places = Places();  // the gun's frame is the identity here
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[0], D3DXVECTOR3(-0.19f, -0.328f, -4.248f));
  EXPECT_EQ(places[1], D3DXVECTOR3(0.19f, -0.328f, -4.248f));
  // A long frame in which the second shot of one burst and the first of the next left: a flash for each.
  scene->gunFlashEffects.clear();
  gun->shotsFired = {2, 1};
  Step(0.01f);
  gun->shotsFired.clear();
  ASSERT_EQ(scene->gunFlashEffects.size(), 2u);
  EXPECT_EQ(scene->gunFlashEffects[0].index, 0);
  EXPECT_EQ(scene->gunFlashEffects[1].index, 1);
}

TEST_F(Effects, ATargetFlashFollowsTheHandUpsideDown) {
  TargetRecord& t = scene->sideTargets[1];
  ModelFrame* hand = FindFrame(t.model, "nurbsCircle1");
  ASSERT_NE(hand, nullptr);
  scene->targetFlashEffects.push_back(PlacedEffectEntry{1, 0.0f, D3DXVECTOR3(0, 0, 0), 1, 1, 1});
  D3DXMatrixTranslation(&hand->combinedMatrix, 3.0f, -401.0f, 5.0f);
  Step(0.01f);
  EXPECT_EQ(scene->targetFlashEffects[0].position, D3DXVECTOR3(3.292f, -400.642f, 6.205f));
  D3DXMatrixTranslation(&hand->combinedMatrix, 4.0f, -401.0f, 5.0f);
  Step(0.01f);
  EXPECT_EQ(scene->targetFlashEffects[0].position, D3DXVECTOR3(4.292f, -400.642f, 6.205f));
  const D3DXMATRIX flashWorld = scene->flashBillboard.anim->world;
  // A ricochet at the same place is drawn with the view's own up vector: the flash's quad is turned over.
  scene->targetFlashEffects.clear();
  scene->ricochetEffects.push_back(PlacedEffectEntry{1, 0.0f, D3DXVECTOR3(4.292f, -400.642f, 6.205f), 0, 0, 0});
  Step(0.01f);
  const D3DXMATRIX ricochetWorld = scene->ricochetBillboard.anim->world;
  EXPECT_NEAR(flashWorld._21, -ricochetWorld._21, 1e-5f);
  EXPECT_NEAR(flashWorld._22, -ricochetWorld._22, 1e-5f);
  EXPECT_NEAR(flashWorld._23, -ricochetWorld._23, 1e-5f);
}

TEST_F(Effects, AnExplosionShowsAboveTheHitTargetsPoint) {
  scene->shootingTargets[2].trainPoint = 6;
  scene->explosionEffects.push_back(EffectEntry{1, 0.0f, 2, 0});  // shooting target 2, on point 6
  scene->explosionEffects.push_back(EffectEntry{1, 0.0f, 1, 1});  // side target 1, on point 1
  Step(0.01f);
  std::vector<D3DXVECTOR3> expected;
  for (int point : {6, 1}) {
    const TrainPoint& p = scene->trainPoints[point];
    ModelFrame* frame = FindFrame(scene->locomotiveModel, p.frameName);
    ASSERT_NE(frame, nullptr);
    D3DXVECTOR3 at;
    const D3DXVECTOR3 raised(p.offset.x, p.offset.y + 0.5f, p.offset.z);
    D3DXVec3TransformCoord(&at, &raised, &frame->localMatrix);
    at.y = -at.y;
    expected.push_back(at);
  }
  std::vector<D3DXVECTOR3> places = Places();
  ASSERT_EQ(places.size(), 2u);
  for (const D3DXVECTOR3& e : expected) EXPECT_NE(std::find(places.begin(), places.end(), e), places.end());
}

TEST_F(Effects, ExplosionsAndSmokeAreDrawnFarthestFirst) {
  SmokeEmitter smoke(device, D3DXVECTOR3(0, 0, 0));
  scene->smoke = &smoke;
  // Particles in a row away from the camera; the explosion lies among them.
  for (int k = 0; k < SmokeEmitter::kParticleCount; ++k)
    smoke.particles[k].position = CameraPosition + D3DXVECTOR3(0.0f, 0.0f, 2.0f + k);
  scene->shootingTargets[0].trainPoint = 2;
  scene->explosionEffects.push_back(EffectEntry{1, 0.0f, 0, 0});
  Step(0.01f);
  scene->smoke = nullptr;
  // Every world transform of the pass in drawing order: each farther than the next.
  const std::vector<D3DXVECTOR3> places = Places();
  ASSERT_EQ(places.size(), 51u);
  for (size_t i = 1; i < places.size(); ++i) {
    const D3DXVECTOR3 a = places[i - 1] - CameraPosition, b = places[i] - CameraPosition;
    EXPECT_GE(D3DXVec3Length(&a) + 1e-3f, D3DXVec3Length(&b)) << i;
  }
  smoke.DestroyDeviceResources();
  if (smoke.texture) smoke.texture->Release();  // kept by the game until it ends
}

TEST_F(Effects, RicochetsAreDrawnFarthestFirstAndManyAreAllDrawn) {
  for (int i = 0; i < 200; ++i)
    scene->ricochetEffects.push_back(
        PlacedEffectEntry{1, 0.0f, CameraPosition + D3DXVECTOR3(0.0f, 0.0f, 1.0f + (i * 37) % 200), 0, 0, 0});
  Step(0.01f);
  ASSERT_EQ(scene->ricochetEffects.size(), 200u);
  EXPECT_EQ(Drawn(scene->ricochetBillboard).size(), 200u);
  for (size_t i = 1; i < scene->ricochetEffects.size(); ++i)
    EXPECT_GT(scene->ricochetEffects[i - 1].position.z, scene->ricochetEffects[i].position.z);
  for (const PlacedEffectEntry& r : scene->ricochetEffects) EXPECT_FLOAT_EQ(r.age, 48.0f);
}

TEST_F(Effects, ComparisonsAreAStrictOrderWithTiesEqual) {
  CameraPosition = D3DXVECTOR3(0, 0, 0);
  DepthSortRecord near{1, D3DXVECTOR3(1, 0, 0), 0}, far{0, D3DXVECTOR3(0, 5, 0), 1},
      alsoFar{1, D3DXVECTOR3(0, 0, -5), 2};
  EXPECT_EQ(CompareByCameraDistance(&far, &near), -1);
  EXPECT_EQ(CompareByCameraDistance(&near, &far), 1);
  EXPECT_EQ(CompareByCameraDistance(&far, &alsoFar), 0);
  EXPECT_EQ(CompareByCameraDistance(&alsoFar, &far), 0);
  PlacedEffectEntry a{1, 0, D3DXVECTOR3(3, 4, 0), 0, 0, 0}, b{1, 0, D3DXVECTOR3(0, 0, 5), 0, 0, 0};
  EXPECT_EQ(CompareByCameraDistance2(&a, &b), 0);
  b.position.z = 6;
  EXPECT_EQ(CompareByCameraDistance2(&b, &a), -1);
  EXPECT_EQ(CompareByCameraDistance2(&a, &b), 1);
  // Many ties sort without complaint (a checked standard library aborts on an inconsistent order).
  for (int i = 0; i < 100; ++i)
    scene->ricochetEffects.push_back(PlacedEffectEntry{1, 0.0f, D3DXVECTOR3(0, 0, (i % 2) ? 3.0f : -3.0f), 0, 0, 0});
  Step(0.01f);
  EXPECT_EQ(scene->ricochetEffects.size(), 100u);
}

TEST_F(Effects, AnEffectWithoutItsFrameIsNotDrawnButRunsOut) {
  const char* frameName = scene->trainPoints[2].frameName;
  scene->trainPoints[2].frameName = "nosuch";
  scene->shootingTargets[0].trainPoint = 2;
  scene->explosionEffects.push_back(EffectEntry{1, 0.0f, 0, 0});
  MachineGun* gun = MachineGun::Instance();
  AnimatedModel empty;
  AnimatedModel* model = gun->model;
  gun->model = &empty;
  scene->gunFlashEffects.push_back(EffectEntry{1, 0.0f, 0, 0});
  int frames = 0;
  while (!(scene->explosionEffects.empty() && scene->gunFlashEffects.empty()) && frames < 100) {
    Step(0.1f);  // 480 ticks
    ++frames;
    EXPECT_TRUE(Drawn(scene->explosionBillboard).empty());
    EXPECT_TRUE(Drawn(scene->flashBillboard).empty());
    if (frames == 7) {
      EXPECT_TRUE(scene->gunFlashEffects.empty()) << "2944 ticks";
    }
  }
  EXPECT_EQ(frames, 12) << "5760 ticks";
  gun->model = model;
  scene->trainPoints[2].frameName = frameName;
}

}  // namespace
}  // namespace scene_test

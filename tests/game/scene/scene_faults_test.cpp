// The scene without its data and on small made-up models: missing models and frames, short mesh lists, three strikes
// in one frame, the orders of its restore and its destroy.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/machine_gun.h"
#include "game/scene.h"
#include "services/ini_settings.h"
#include "services/sound/sound_facade.h"
#include "tests/services/test_support.h"
#include "tests/support/memory_device.h"

namespace scene_test {
namespace {

using services_test::Bytes;

// A horizontal square at height y (file coordinates), 200 units wide, facing up.
std::string Square(const std::string& frame, float y) {
  const std::string h = std::to_string(y);
  return "Frame " + frame +
         " {\nFrameTransformMatrix { 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0;; "
         "}\n"
         "Mesh {\n4; -100.0; " +
         h + "; -100.0;, -100.0; " + h + "; 100.0;, 100.0; " + h + "; 100.0;, 100.0; " + h +
         "; -100.0;;\n2; 3; 0, 1, 2;, 3; 0, 2, 3;;\n"
         "MeshNormals { 1; 0.0; 1.0; 0.0;; 2; 3; 0, 0, 0;, 3; 0, 0, 0;; }\n"
         "MeshMaterialList { 1; 2; 0, 0;;\n Material { 0.5; 0.5; 0.5; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; } }\n"
         "}\n}\n";
}

// A model of one triangle whose every vertex has x = `tag`: the first float of
// each of its vertex buffers tells whose buffer it is.
std::string TaggedModel(float tag) {
  const std::string x = std::to_string(tag);
  return "xof 0303txt 0032\nFrame F {\n"
         "FrameTransformMatrix { 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0;; }\n"
         "Mesh {\n3; " +
         x + "; 0.0; 0.0;, " + x + "; 1.0; 0.0;, " + x +
         "; 0.0; 1.0;;\n1; 3; 0, 1, 2;;\n"
         "MeshNormals { 1; 1.0; 0.0; 0.0;; 1; 3; 0, 0, 0;; }\n"
         "MeshMaterialList { 1; 1; 0;;\n Material { 0.5; 0.5; 0.5; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; } }\n"
         "}\n}\n";
}

// Runs in an empty scratch folder with a sound archive of the two ricochet samples.
class SceneWithoutData : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories("Meshes");
    Bytes hdr, rus;
    services_test::MakeArchive({{"pingbridge", 0, 1}, {"pingsands", 1, 1}},
                               {{22050, 16, services_test::ConstantPcm16(1, 4410, 3000)},
                                {22050, 16, services_test::ConstantPcm16(1, 4410, 3000)}},
                               &hdr, &rus);
    services_test::WriteFile("hdr", hdr);
    services_test::WriteFile("rus", rus);
    services_test::WriteText("korvash.ini", "[Sound]\r\npath=\r\nchannel=16\r\n");
    ASSERT_TRUE(IniSetFile("korvash.ini"));
    SoundInit();
    services_test::Pump(1);
    gunModel = MachineGun::Instance()->model;
    MachineGun::Instance()->model = nullptr;
  }
  void TearDown() override {
    test_support::MemoryDevice::onVertexBufferGone = nullptr;
    MachineGun::Instance()->model = gunModel;
    MachineGun::Instance()->shots.clear();
    delete scene;
    SoundResetForTest();
    device->Release();
  }
  void Load(const std::string& stay = "") {
    if (!stay.empty()) services_test::WriteText("Meshes/stay.x", "xof 0303txt 0032\n" + stay);
    scene = new Scene();
    scene->Load(device);
    scene->RestoreDeviceResources(device, 640.0f, 480.0f);
    scene->Reset(1.0f);
  }
  // A bullet falling straight down in the file, its current point at `y`, having flown `flown` units.
  void Falling(float y, float flown, BYTE sound = 1) {
    ShotRecord shot;
    D3DXMATRIX down, place;
    D3DXMatrixRotationX(&down, 3.14159265f / 2);
    const D3DXVECTOR3 muzzle(-0.19f, -0.328f, -4.014f);
    D3DXVECTOR3 turned;
    D3DXVec3TransformCoord(&turned, &muzzle, &down);
    D3DXMatrixTranslation(&place, -turned.x, -(y + flown) - turned.y, -turned.z);
    D3DXMatrixMultiply(&shot.spawnMatrix, &down, &place);
    D3DXMatrixTranslation(&shot.flight, 0.0f, 0.0f, -flown);
    D3DXMatrixIdentity(&shot.world);
    shot.side = 1;
    MachineGun::Instance()->shots.push_back(shot);
    scene->TestBulletHits(device, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0), sound, 0);
  }

  services_test::ScratchDir dir_;
  test_support::MemoryDevice* device = new test_support::MemoryDevice();
  Scene* scene = nullptr;
  AnimatedModel* gunModel = nullptr;
};

TEST_F(SceneWithoutData, FramesRunWithEveryFileMissing) {
  Load();
  EXPECT_TRUE(scene->locomotiveModel->roots == nullptr);
  EXPECT_EQ(scene->sceneryMeshes->Count(), 0u);
  const D3DXVECTOR3 eye(0, -405, 100), look(0, -405, 99), up(0, -406, 100);
  float time = 1.0f;
  for (int frame = 0; frame < 400; ++frame) {
    time += 0.05f;
    scene->SetTime(time);
    scene->SetFrameTime(0.05f);
    CameraPosition = D3DXVECTOR3(1, 2, 3);
    scene->UpdateAndRender(device, look, time, eye, up, false, 1.0f, true);
    EXPECT_EQ(CameraPosition, D3DXVECTOR3(0, 0, 0)) << "no camera frame: the camera stays at the origin";
    device->calls.clear();
  }
  // Without the locomotive's animation the route stands at 0, outside the tunnel: targets still come on and
  // run through their appearances, but without their frames none is drawn and none throws.
  int appeared = 0;
  for (const TargetRecord& t : scene->shootingTargets) appeared += t.model->playing || t.nextThrowTick == 37000;
  EXPECT_GE(appeared, 3);
  EXPECT_TRUE(scene->projectiles.empty());
  EXPECT_TRUE(scene->targetFlashEffects.empty());
  EXPECT_EQ(scene->counter, 100);
  EXPECT_FALSE(SoundIsPlaying("train")) << "no gun and no locomotive: nothing to place the train sound at";
}

// Several surfaces within one test's reach: the one the bullet meets first
// takes it, with one spark and one sound, whatever the order of the meshes.
TEST_F(SceneWithoutData, OfTheSurfacesATestReachesTheBulletStrikesTheNearest) {
  Load(Square("most_1", 10.0f) + Square("most_2", 9.95f) + Square("zemlia", 9.9f) + Square("reka", 9.0f));
  ASSERT_EQ(scene->sceneryMeshes->Count(), 4u);
  // 0.05, 0.10 and 0.15 below the bullet after 1 unit of flight: all within 0.2 of its path.
  Falling(10.05f, 1.0f);
  EXPECT_EQ(MachineGun::Instance()->shots.back().hit, 1);
  ASSERT_EQ(scene->ricochetEffects.size(), 1u);
  EXPECT_NEAR(scene->ricochetEffects[0].position.y, -10.05f, 1e-4f);
  EXPECT_TRUE(SoundIsPlaying("pingbridge"));
  EXPECT_FALSE(SoundIsPlaying("pingbridge_d1")) << "no second strike";
  EXPECT_FALSE(SoundIsPlaying("pingsands"));
}

TEST_F(SceneWithoutData, TheGroundNearerThanTheBridgesTakesTheBullet) {
  Load(Square("most_1", 9.9f) + Square("most_2", 9.95f) + Square("zemlia", 10.0f) + Square("reka", 9.0f));
  ASSERT_EQ(scene->sceneryMeshes->Count(), 4u);
  Falling(10.05f, 1.0f);
  ASSERT_EQ(scene->ricochetEffects.size(), 1u);
  EXPECT_TRUE(SoundIsPlaying("pingsands"));
  EXPECT_FALSE(SoundIsPlaying("pingbridge"));
}

TEST_F(SceneWithoutData, ABulletInItsFirstFrameStrikesNothing) {
  Load(Square("most_1", 10.0f) + Square("most_2", 9.95f) + Square("zemlia", 9.9f) + Square("reka", 9.0f));
  Falling(10.01f, 0.0f);
  EXPECT_EQ(MachineGun::Instance()->shots.back().hit, 0);
  EXPECT_TRUE(scene->ricochetEffects.empty());
}

TEST_F(SceneWithoutData, WithoutTheGroundNoSurfaceIsTested) {
  Load(Square("most_1", 10.0f) + Square("most_2", 9.95f));
  ASSERT_EQ(scene->sceneryMeshes->Count(), 2u);
  Falling(10.05f, 1.0f);
  EXPECT_EQ(MachineGun::Instance()->shots.back().hit, 0);
  EXPECT_TRUE(scene->ricochetEffects.empty());
  // And a frame draws what there is.
  scene->UpdateAndRender(device, D3DXVECTOR3(0, 0, -1), 2.0f, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0), false, 1.0f,
                         false);
}

TEST_F(SceneWithoutData, WithSoundOffAStrikeSilencesOnlyTheSampleItWouldPlay) {
  Load(Square("most_1", 10.0f) + Square("most_2", 5.0f) + Square("zemlia", 0.0f) + Square("reka", -1.0f));
  SoundLoadSample("pingsands");
  SoundPlay("pingsands", 0, 0);
  SoundLoadSample("pingbridge");
  SoundPlay("pingbridge", 0, 0);
  Falling(10.05f, 1.0f, 0);  // the first bridge
  EXPECT_EQ(scene->ricochetEffects.size(), 1u);
  EXPECT_FALSE(SoundIsPlaying("pingbridge"));
  EXPECT_TRUE(SoundIsPlaying("pingsands"));
  Falling(0.05f, 1.0f, 0);  // the ground
  EXPECT_EQ(scene->ricochetEffects.size(), 2u);
  EXPECT_FALSE(SoundIsPlaying("pingsands"));
}

TEST_F(SceneWithoutData, ARestoreSizesTheFlashAndRemakesTheBillboardsInTheirOrder) {
  Load();
  BillboardSlot* const order[] = {&scene->explosionBillboard, &scene->flashBillboard, &scene->ricochetBillboard,
                                  &scene->projectileBillboard};
  // The n-th vertex buffer made by the restore fails: only the n-th billboard of the order is left without one.
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    device->failVertexBufferAt = device->vertexBuffersCreated + n;
    scene->RestoreDeviceResources(device, 800.0f + static_cast<float>(n), 600.0f);
    for (int slot = 0; slot < 4; ++slot)
      EXPECT_EQ(order[slot]->anim->vertexBuffer == nullptr, slot == n) << "billboard " << slot << " of the order";
    EXPECT_EQ(scene->flash->width, 800.0f + static_cast<float>(n));
    EXPECT_EQ(scene->flash->height, 600.0f);
  }
  device->failVertexBufferAt = -1;
}

TEST_F(SceneWithoutData, TheDestroyFreesTheModelsMeshesAndFlashInItsOrder) {
  const char* const files[] = {"samolet.x", "pulemet.x", "stay.x",   "nebo.x",   "parovoz.x", "camera.x",  "limon2.x",
                               "limon3.x",  "limon4.x",  "limon5.x", "limon1.x", "limon_l.x", "limon_r.x", "fish.x"};
  std::map<float, std::string> owners;
  float tag = 1001.0f;
  for (const char* file : files) {
    services_test::WriteText(std::string("Meshes/") + file, TaggedModel(tag));
    owners[tag] = file;
    tag += 1.0f;
  }
  Load();
  ASSERT_NE(scene->fishModel->selectedRoot, nullptr) << "the made-up models load";

  // Whose vertex buffers go, in order; a run of one owner's buffers counts once.
  std::vector<std::string> gone;
  test_support::MemoryDevice::onVertexBufferGone = [&](const std::vector<uint8_t>& bytes) {
    float first = 0.0f;
    if (bytes.size() >= sizeof first) std::memcpy(&first, bytes.data(), sizeof first);
    const auto owner = owners.find(first);
    const std::string name = owner != owners.end() ? owner->second : "the scene's flash";
    if (gone.empty() || gone.back() != name) gone.push_back(name);
  };
  scene->DestroyDeviceResources();
  test_support::MemoryDevice::onVertexBufferGone = nullptr;

  // "stay.x" twice: the flattened mesh list, then the scenery model.
  const std::vector<std::string> expected = {
      "samolet.x", "pulemet.x", "stay.x",   "nebo.x",   "parovoz.x", "camera.x",  "stay.x", "limon2.x",
      "limon3.x",  "limon4.x",  "limon5.x", "limon1.x", "limon_l.x", "limon_r.x", "fish.x", "the scene's flash"};
  EXPECT_EQ(gone, expected);
}

}  // namespace
}  // namespace scene_test

// The loaded-scene fixture.
#include "tests/game/scene/scene_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "assets/model_root.h"
#include "game/machine_gun.h"
#include "services/ini_settings.h"
#include "services/sound/sound_facade.h"
#include "tests/services/test_support.h"
#include "tests/support/data_folder.h"

namespace scene_test {

// These pointers are shared by every test in the program. `scene` stays null when there is no data
// folder or the directory change fails, and `SetUp` reads that as a reason to skip the test.
test_support::MemoryDevice* LoadedScene::device = nullptr;
Scene* LoadedScene::scene = nullptr;
std::string LoadedScene::previous;

namespace {

// One device for the whole program: the gun singleton keeps it.
test_support::MemoryDevice* ProcessDevice() {
  // The device is created on first use and never deleted, so it outlives every suite and whatever
  // the gun singleton loaded on it.
  static test_support::MemoryDevice* device = new test_support::MemoryDevice();
  return device;
}

// This is the model the gun received when it was loaded here. Each test's `SetUp` and `TearDown`
// put it back, because a test may swap `gun->model`.
AnimatedModel* gunModel = nullptr;

}  // namespace

void LoadedScene::SetUpTestSuite() {
  const std::string& dir = test_support::DataFolder();
  // With no data folder, `scene` stays null and every test skips.
  if (dir.empty()) return;
  previous = std::filesystem::current_path().string();
  if (chdir(dir.c_str()) != 0) return;
  device = ProcessDevice();
  MachineGun* gun = MachineGun::Instance();
  // The gun is loaded only while it has no model, so a later suite in the same program does not
  // load it twice.
  if (!gun->model) {
    gun->Load(device);
    gun->RestoreDeviceResources(device);
    gunModel = gun->model;
  }
  // One scene for the whole program, as in the game: loading it takes seconds.
  static Scene* loaded = nullptr;
  if (!loaded) {
    loaded = new Scene();
    loaded->Load(device);
    // 640 and 480 are the view size the scene restores its device resources for.
    loaded->RestoreDeviceResources(device, 640.0f, 480.0f);
  }
  scene = loaded;
}

void LoadedScene::TearDownTestSuite() {
  scene = nullptr;
  // Going back to the old working directory is required; if it fails, the program aborts rather
  // than let later suites run from the data folder.
  if (!previous.empty() && chdir(previous.c_str()) != 0) std::abort();
  previous.clear();
}

void LoadedScene::SetUp() {
  if (!scene) GTEST_SKIP() << test_support::kNoDataMessage;
  MachineGun* gun = MachineGun::Instance();
  gun->model = gunModel;
  gun->shots.clear();
  gun->shotsFired.clear();
  // The gun's translation is set to identity and its matrices are recomputed, so each test starts
  // from the gun's rest placement.
  D3DXMatrixIdentity(&gun->model->translation);
  gun->model->UpdateMatrices();
  scene->projectiles.clear();
  scene->explosionEffects.clear();
  scene->gunFlashEffects.clear();
  scene->ricochetEffects.clear();
  scene->targetFlashEffects.clear();
  scene->hitFlashes.clear();
  scene->gameOverFlashes.clear();
  // `Reset(10)` leaves `lastActivationTime` at 10 and the scene time at 0. `SetTime` then moves
  // the time to 10, and a frame time of 0 keeps the first step from advancing anything.
  scene->Reset(10.0f);
  scene->SetTime(10.0f);
  scene->SetFrameTime(0.0f);
  // Route position 1 lies outside the stretch that blocks target activation.
  SetRoute(1);
  // The device's call log is cleared so that a test sees only the calls it made itself.
  device->calls.clear();
}

void LoadedScene::TearDown() {
  if (scene) MachineGun::Instance()->model = gunModel;
}

void LoadedScene::SetRoute(int position) {
  ModelRoot* root = scene->locomotiveModel->roots;
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->animationFrames, nullptr);
  // The route position is stored as the scale key index of the locomotive's first root. Each
  // `ASSERT` here returns only from this helper, not from the test.
  root->animationFrames->scaleKeyIndex = static_cast<DWORD>(position);
}

void LoadedScene::View(D3DXVECTOR3* eye, D3DXVECTOR3* look, D3DXVECTOR3* up) {
  scene->cameraModel->UpdateMatrices();
  D3DXMATRIX camera;
  D3DXMatrixIdentity(&camera);
  // If the camera model has no "camera" frame, the matrix stays identity: the eye is at the
  // origin, looking along -Z with +Y up.
  if (ModelFrame* frame = FindFrame(scene->cameraModel, "camera")) camera = frame->combinedMatrix;
  const D3DXVECTOR3 origin(0, 0, 0), ahead(0, 0, -1), above(0, 1, 0);
  D3DXVec3TransformCoord(eye, &origin, &camera);
  D3DXVec3TransformCoord(look, &ahead, &camera);
  D3DXVec3TransformCoord(up, &above, &camera);
}

void LoadedSceneWithSound::SetUp() {
  LoadedScene::SetUp();
  // When the base class skipped the test, sound is never started, so `TearDown` has nothing
  // started to reset.
  if (IsSkipped()) return;
  ASSERT_TRUE(IniSetFile("korvash.ini"));
  SoundInit();
  // One pump lets the mixer take in the facade's start-up before the test plays anything.
  services_test::Pump(1);
}

void LoadedSceneWithSound::TearDown() {
  // Sound is reset before the base class's `TearDown`, so no voice carries over into the next
  // test.
  SoundResetForTest();
  LoadedScene::TearDown();
}

}  // namespace scene_test

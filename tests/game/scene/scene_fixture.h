// The generated scene loaded once per test program on one in-memory device, with the machine gun loaded on it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/scene.h"
#include "tests/support/memory_device.h"

namespace scene_test {

// Runs in the generated data folder (KORVASH_DATA_DIR); skips every test when
// there is none. Each test starts from a new game at application time 10 with
// the route at position 1, no bullets, projectiles or effects, and the gun's
// model back in place.
class LoadedScene : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Sets the route position the target steps read.
  static void SetRoute(int position);

  // The view's points as the camera model's frame "camera" gives them now.
  static void View(D3DXVECTOR3* eye, D3DXVECTOR3* look, D3DXVECTOR3* up);

  static test_support::MemoryDevice* device;
  static Scene* scene;
  static std::string previous;
};

// The same with the sound facade started on the data folder's archive; the
// mixer advances only when pumped, so a voice once started stays busy.
class LoadedSceneWithSound : public LoadedScene {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace scene_test

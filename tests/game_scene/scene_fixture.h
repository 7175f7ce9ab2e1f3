// The generated scene loaded once per test suite on one process-wide in-memory device, with the machine gun loaded on it.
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

  static test_support::MemoryDevice* device;
  static Scene* scene;
  static std::string previous;
};

}  // namespace scene_test

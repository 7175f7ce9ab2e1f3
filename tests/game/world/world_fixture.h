// The one game world, built once per test program from the generated data folder on the in-memory device.
#pragma once

#include <gtest/gtest.h>

#include "game/game_app.h"
#include "game/game_world.h"
#include "tests/game/world/flash_recorder.h"
#include "tests/support/memory_device.h"

namespace world_test {

inline constexpr float kWidth = 640.0f;
inline constexpr float kHeight = 480.0f;

// Builds GameWorld::Instance() once, in the data folder, with its device
// resources restored for a 640 x 480 back buffer; skips every test when the
// data folder is missing.
class WorldTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;

  static D3DXMATRIX Identity();
  static RECT Client(float width = kWidth, float height = kHeight);
  // One whole frame as the application runs it: the update, then the drawing pass.
  void Frame(float time, float elapsed, float width = kWidth, float height = kHeight);
  // The playing state at `time`: a new game, the overlay and the pause gone.
  void StartGame(float time);

  static test_support::MemoryDevice* device;
  static GameWorld* world;
};

// For the life of this object the world and the scene draw their screen
// flashes into recording ones.
struct RecordedFlashes {
  explicit RecordedFlashes(GameWorld* world);
  ~RecordedFlashes();
  RecordedFlashes(const RecordedFlashes&) = delete;
  RecordedFlashes& operator=(const RecordedFlashes&) = delete;

  GameWorld* world;
  ScreenFlash* worldFlash;
  ScreenFlash* sceneFlash;
  RecordedFlash worldRecorded;  // the pause tint and the fade
  RecordedFlash sceneRecorded;  // the hit bursts and the glare
};

}  // namespace world_test

// The menu tests' world: GameWorld::Instance gives the test's world, and a new game sets the flags the menu sees.
#include "tests/game/screens/test_world.h"

namespace screens_test {

GameWorld* currentWorld = nullptr;
int resetCalls = 0;
float resetTime = 0.0f;

Scene* TestScene() {
  static Scene* scene = new Scene();
  return scene;
}

}  // namespace screens_test

GameWorld* GameWorld::Instance() { return screens_test::currentWorld; }

// The world's part of a new game that the menu relies on; the scene, gun
// and display are not involved in these tests.
void GameWorld::Reset(float time) {
  ++screens_test::resetCalls;
  screens_test::resetTime = time;
  overlay = 0;
  paused = 0;
  aimInitialised = 0;
  startTime = time;
  pauseStart = 0.0f;
  menu.Reset();
}

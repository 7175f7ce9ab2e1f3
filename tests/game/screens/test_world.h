// A stand-in for the game world in the menu tests: the world's flags and a scene, with a recorded game start.
#pragma once

#include "game/game_world.h"
#include "game/scene.h"

namespace screens_test {

// The world GameWorld::Instance returns; the test creates and deletes it.
extern GameWorld* currentWorld;
// One scene for the whole run (a scene is never freed by the game either).
Scene* TestScene();

// What GameWorld::Reset was asked for: the number of calls and the last time.
extern int resetCalls;
extern float resetTime;

}  // namespace screens_test

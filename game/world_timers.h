// Timer walks of the screen flashes and the numbers of the world's clocks and recoil.
#pragma once

#include <vector>

#include "game/screen_flash.h"
#include "platform/d3d8/d3d8.h"

// The fade from black starts at this timer value.
inline constexpr float kFadeStart = 400.0f;

// The train's and the camera path's speed-up, 0 at the start of a game and 1
// from 200 seconds of play on.
float SpeedFactor(float time, float startTime);
// The change of the camera's recoil height in a frame of `elapsed` seconds
// at the gun's burst clock `burstTicks`: up, down, up, down in the four
// bands of the burst, nothing on their borders and from 4000 ticks on.
float RecoilChange(float burstTicks, float elapsed);

// Each walk visits every timer once, in order, also when one is removed.
// Hit flashes: while a game runs, each grows and is drawn, and ends at 6000;
// once the game has stopped every timer is dropped undrawn.
void AgeHitFlashes(std::vector<float>& timers, bool stopped, float elapsed, ScreenFlash* flash,
                   IDirect3DDevice8* device);
// The game-over glare: grows up to 800, is drawn at 1.5 times its timer and
// ends when it has reached 800. The number of timers that ended.
int AgeGlare(std::vector<float>& timers, float elapsed, ScreenFlash* flash, IDirect3DDevice8* device);
// The fade from black: each timer shrinks and is drawn; the first that drops
// below 0 is removed and ends the walk for this frame.
void AgeFade(std::vector<float>& timers, float elapsed, ScreenFlash* flash, IDirect3DDevice8* device);

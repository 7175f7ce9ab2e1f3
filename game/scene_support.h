// Lookups and sound helpers shared by the scene's per-frame steps: route position, train-point places, the gun frame,
// voices.
#pragma once

#include <string>

#include "assets/animated_model.h"
#include "game/scene.h"
#include "platform/d3dx/d3dx_math.h"

// Animation ticks per second.
inline constexpr float kTicksPerSecond = 4800.0f;

// The route position: the scale key last found by the first animation frame of
// the locomotive's first root. 0 when the locomotive has no animation.
int RoutePosition(const AnimatedModel* locomotive);

// The world position of a train point: its offset, raised by `raise` in y, in
// the space of its locomotive frame (the frame's local matrix), with y
// negated. False, and nothing written, when the frame is missing.
bool TrainPointPosition(AnimatedModel* locomotive, const TrainPoint& point, float raise, D3DXVECTOR3* position);

// The frame "pulemet" of the machine gun's model; null when the gun has no
// model or the model lacks the frame.
ModelFrame* GunFrame();

// The first mesh of the frame, or null when the frame has none.
ID3DXMesh* FirstMesh(const ModelFrame* frame);

// Plays `name`, or, when it is busy, the first free one of `keyCount` copy
// keys: `copyName` itself, then `copyName` with its last character replaced
// by the characters of codes 1, 2, ... When all are busy nothing plays.
void PlayOnFreeVoice(const char* name, const std::string& copyName, int keyCount);
// Stops and rewinds the sample when it is playing.
void SilenceSample(const char* name);

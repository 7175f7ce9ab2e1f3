// Records of the scene's timed billboard effects: explosions, gun flashes, ricochets and target flashes.
#pragma once

#include <cstdint>

#include "platform/d3dx/d3dx_math.h"

// An effect drawn at a place computed each frame (explosions, gun flashes).
struct EffectEntry {
  int32_t frame = 0;  // 1-based picture number
  float age = 0.0f;   // animation ticks since creation
  int32_t index = 0;  // explosion: the hit target's index; gun flash: barrel, 1 left, 0 right
  BYTE sideFlag = 0;  // explosion: 1 for a side target
};

// An effect with a stored position (ricochets, target flashes).
struct PlacedEffectEntry {
  int32_t frame = 0;
  float age = 0.0f;
  D3DXVECTOR3 position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);  // ricochet: impact point; target flash: recomputed each frame
  int32_t throwType = 0;                                 // target flash: the throwing hand, 0 or 1
  int32_t targetIndex = 0;                               // target flash: index of the throwing target in its list
  BYTE sideFlag = 0;                                     // target flash: 1 for a side target
};

// One element of the back-to-front sort of explosions and smoke particles.
struct DepthSortRecord {
  int32_t kind = 0;  // 1 explosion entry, 0 smoke particle
  D3DXVECTOR3 position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  int32_t index = 0;  // position in the explosion list, or the particle number
};

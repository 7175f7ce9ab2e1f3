// One projectile thrown by a target at the gun.
#pragma once

#include <cstdint>

#include "platform/d3dx/d3dx_math.h"

struct Projectile {
  D3DXMATRIX thrower{};                                // the thrower's frame matrix at the throw
  float spawnTime = 0.0f;                              // scene time of the throw, seconds
  D3DXVECTOR3 target = D3DXVECTOR3(0.0f, 0.0f, 0.0f);  // the gun point at the throw
  int32_t type = 0;                                    // which of the thrower's two throw points it starts from: 0 or 1
  bool armed = false;                                  // only an armed projectile lowers the counter
  float flownBefore = 0.0f;  // seconds of flight at its previous update (0 before the first): its path since then is
                             // what that update's hit test covers
};

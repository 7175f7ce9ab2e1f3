// Animation key records of a model frame: rotation, scale/position and matrix keys.
#pragma once

#include "platform/d3dx/d3dx_math.h"

// Times are ticks of 1/4800 second.
struct RotationKey {
  DWORD time = 0;
  D3DXQUATERNION rotation{0, 0, 0, 1};
};

// Scale and position keys.
struct VectorKey {
  DWORD time = 0;
  D3DXVECTOR3 value{0, 0, 0};
};

struct MatrixKey {
  DWORD time = 0;
  D3DXMATRIX matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// Decoding of flexible vertex formats into byte offsets.
#pragma once

#include "platform/internal_only.h"

#include "platform/win32/win_types.h"

namespace platform::d3d8 {

struct FvfLayout {
  bool valid = false;
  bool pretransformed = false;  // XYZRHW
  UINT stride = 0;
  UINT weightCount = 0;  // blend weights stored after the position
  UINT weightOffset = 0;
  bool hasNormal = false;
  UINT normalOffset = 0;
  bool hasDiffuse = false;
  UINT diffuseOffset = 0;
  bool hasSpecular = false;
  UINT specularOffset = 0;
  UINT texCount = 0;
  UINT texOffset = 0;  // the first coordinate set
  UINT texSize = 0;    // floats in the first set
};

// Memory order: position, weights, normal, point size, diffuse, specular,
// texture coordinates. An FVF without a position is not valid.
FvfLayout DecodeFvf(DWORD fvf);

}  // namespace platform::d3d8

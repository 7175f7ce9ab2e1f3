/*
 * Turns a D3D8 flexible vertex format into the byte offset of each attribute and the total stride.
 * If the position type is unknown or there are more than 8 texture sets, the layout comes back
 * with valid left false.
 */
#include "platform/d3d8/internal/fvf.h"

#include "platform/d3d8/d3d8_types.h"

namespace platform::d3d8 {

FvfLayout DecodeFvf(DWORD fvf) {
  FvfLayout layout;
  UINT offset = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: offset = 12; break;
    case D3DFVF_XYZRHW:
      offset = 16;
      layout.pretransformed = true;
      break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5:
      // The blend position codes step by two, so for example XYZB3 gives 3 weights and normals
      // starting at byte 24.
      layout.weightCount = (((fvf & D3DFVF_POSITION_MASK) - D3DFVF_XYZB1) >> 1) + 1;
      layout.weightOffset = 12;
      offset = 12 + 4 * layout.weightCount;
      break;
    default: return layout;
  }
  if (fvf & D3DFVF_NORMAL) {
    layout.hasNormal = true;
    layout.normalOffset = offset;
    offset += 12;
  }
  // Point size takes up room in the vertex, but no offset is kept for it.
  if (fvf & D3DFVF_PSIZE) offset += 4;
  if (fvf & D3DFVF_DIFFUSE) {
    layout.hasDiffuse = true;
    layout.diffuseOffset = offset;
    offset += 4;
  }
  if (fvf & D3DFVF_SPECULAR) {
    layout.hasSpecular = true;
    layout.specularOffset = offset;
    offset += 4;
  }
  layout.texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (layout.texCount > 8) return layout;
  layout.texOffset = offset;
  for (UINT i = 0; i < layout.texCount; ++i) {
    // Two bits per set from bit 16: 0 = 2 floats, 1 = 3, 2 = 4, 3 = 1.
    static constexpr UINT kFloats[4] = {2, 3, 4, 1};
    // For example, bits 17 and 16 equal to 1 make set 0 three floats, so texSize is 3 and 12 bytes
    // are added.
    UINT floats = kFloats[(fvf >> (16 + 2 * i)) & 3];
    if (i == 0) layout.texSize = floats;
    offset += 4 * floats;
  }
  layout.stride = offset;
  layout.valid = true;
  return layout;
}

}  // namespace platform::d3d8

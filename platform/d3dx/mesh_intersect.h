// The ray walk over every face of a mesh, which the ray-test tree must match exactly.
#pragma once

#include <vector>

#include "platform/d3dx/mesh_api.h"

namespace platform::d3dx {

// Tests the ray against every face in order: *found and *nearest (the first
// face of the smallest distance) and, when hits is not null, every hit in face
// order appended to it. The origin and direction must be finite, the direction
// not zero.
HRESULT IntersectEveryFace(ID3DXBaseMesh* mesh, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, bool* found,
                           D3DXINTERSECTINFO* nearest, std::vector<D3DXINTERSECTINFO>* hits);

}  // namespace platform::d3dx

// Ray tests through the mesh's tree and through the walk over every face, compared to the last bit.
#pragma once

#include <string>
#include <vector>

#include "platform/d3dx/mesh_api.h"
#include "platform/d3dx/mesh_ray_index.h"

namespace mesh_test {

struct RayOutcome {
  bool found = false;
  D3DXINTERSECTINFO nearest{};
  std::vector<D3DXINTERSECTINFO> all;
};

// The walk over every face of the mesh.
RayOutcome ByEveryFace(ID3DXMesh* mesh, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction);
// D3DXIntersect, asked once for the nearest hit alone and once for every hit
// as well; a difference between the two calls' nearest hits is reported as
// a failure of the calling test.
RayOutcome ByIntersect(ID3DXMesh* mesh, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction);
// A tree built over the mesh's current buffers.
RayOutcome ByTree(const platform::d3dx::RayIndex& tree, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction);
std::unique_ptr<platform::d3dx::RayIndex> TreeOf(ID3DXMesh* mesh);

// Empty when the two agree bit for bit, else what differs.
std::string Difference(const RayOutcome& expected, const RayOutcome& actual);

}  // namespace mesh_test

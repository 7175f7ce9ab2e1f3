// Ray tests through the mesh's tree and through the walk over every face, compared to the last bit.
#include "tests/platform/d3dx/mesh/ray_compare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "platform/d3dx/mesh_intersect.h"

namespace mesh_test {
namespace {

// Compares raw bytes, so 0.0 and -0.0 differ and two NaNs with the same bits agree; this is the
// bit-for-bit rule the tests hold the tree to.
bool Same(const D3DXINTERSECTINFO& a, const D3DXINTERSECTINFO& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string Text(const D3DXINTERSECTINFO& h) {
  std::ostringstream out;
  // Nine significant digits are enough to tell apart any two different float values in a failure
  // message.
  out.precision(9);
  out << "face " << h.FaceIndex << " u " << h.U << " v " << h.V << " dist " << h.Dist;
  return out.str();
}

}  // namespace

// The reference every other route is compared with; a failed call is reported as a test failure,
// but its outcome is still returned.
RayOutcome ByEveryFace(ID3DXMesh* mesh, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) {
  RayOutcome out;
  EXPECT_EQ(platform::d3dx::IntersectEveryFace(mesh, origin, direction, &out.found, &out.nearest, &out.all), D3D_OK);
  return out;
}

RayOutcome ByIntersect(ID3DXMesh* mesh, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) {
  RayOutcome out, alone;
  BOOL hit = FALSE;
  DWORD count = 0;
  ID3DXBuffer* all = nullptr;
  EXPECT_EQ(D3DXIntersect(mesh, &origin, &direction, &hit, &out.nearest.FaceIndex, &out.nearest.U, &out.nearest.V,
                          &out.nearest.Dist, &all, &count),
            D3D_OK);
  out.found = hit != FALSE;
  if (all) {
    const auto* hits = static_cast<const D3DXINTERSECTINFO*>(all->GetBufferPointer());
    out.all.assign(hits, hits + all->GetBufferSize() / sizeof(D3DXINTERSECTINFO));
    all->Release();
  }
  // The count out-parameter must equal the number of records in the returned buffer.
  EXPECT_EQ(count, out.all.size());
  EXPECT_EQ(D3DXIntersect(mesh, &origin, &direction, &hit, &alone.nearest.FaceIndex, &alone.nearest.U, &alone.nearest.V,
                          &alone.nearest.Dist, nullptr, nullptr),
            D3D_OK);
  alone.found = hit != FALSE;
  // Copying the list makes Difference compare only the hit flag and the nearest hit of the two
  // calls.
  alone.all = out.all;
  const std::string apart = Difference(out, alone);
  EXPECT_TRUE(apart.empty()) << "nearest alone and with every hit: " << apart;
  return out;
}

std::unique_ptr<platform::d3dx::RayIndex> TreeOf(ID3DXMesh* mesh) {
  BYTE* vertices = nullptr;
  BYTE* indices = nullptr;
  if (FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices))) return nullptr;
  // If the index lock fails, the vertex buffer, already locked, is unlocked before giving up;
  // otherwise both stay locked while the tree is built and are unlocked in reverse order.
  if (FAILED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &indices))) {
    mesh->UnlockVertexBuffer();
    return nullptr;
  }
  auto tree = platform::d3dx::RayIndex::Build(vertices, D3DXGetFVFVertexSize(mesh->GetFVF()), mesh->GetNumVertices(),
                                              indices, (mesh->GetOptions() & D3DXMESH_32BIT) != 0, mesh->GetNumFaces());
  mesh->UnlockIndexBuffer();
  mesh->UnlockVertexBuffer();
  return tree;
}

RayOutcome ByTree(const platform::d3dx::RayIndex& tree, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) {
  RayOutcome out;
  // Nearest alone decides the hit flag and All fills the list separately, so a disagreement
  // between the two shows up in Difference.
  out.found = tree.Nearest(origin, direction, &out.nearest);
  tree.All(origin, direction, &out.all);
  return out;
}

std::string Difference(const RayOutcome& expected, const RayOutcome& actual) {
  std::ostringstream out;
  if (expected.found != actual.found) out << "hit " << expected.found << " vs " << actual.found << "; ";
  // Nearest hits are compared only when both sides found one; a mismatch in the flag is already
  // reported above.
  if (expected.found && actual.found && !Same(expected.nearest, actual.nearest))
    out << "nearest " << Text(expected.nearest) << " vs " << Text(actual.nearest) << "; ";
  // Lists of different lengths report only their lengths; lists of equal length report only the
  // first record that differs, which keeps each ray's message short.
  if (expected.all.size() != actual.all.size()) {
    out << expected.all.size() << " hits vs " << actual.all.size() << "; ";
  } else {
    for (size_t i = 0; i < expected.all.size(); ++i)
      if (!Same(expected.all[i], actual.all[i])) {
        out << "hit " << i << ": " << Text(expected.all[i]) << " vs " << Text(actual.all[i]) << "; ";
        break;
      }
  }
  return out.str();
}

}  // namespace mesh_test

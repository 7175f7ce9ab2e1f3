// D3DXIntersect: the ray test against a mesh's triangles (both sides, nearest hit), through the mesh's tree when
// it has one, else face by face.
#include "platform/d3dx/mesh_intersect.h"

#include <cmath>
#include <cstring>

#include "platform/d3dx/internal/mesh_buffer.h"
#include "platform/d3dx/mesh_fvf.h"
#include "platform/d3dx/mesh_object.h"
#include "platform/d3dx/internal/mesh_ray_triangle.h"

namespace platform::d3dx {
namespace {

// Used to reject rays with a NaN or infinite coordinate before any face is tested.
bool Finite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Locks both buffers read-only and tests each face with HitTriangle. Both locks are undone on
// every return after the first lock succeeds.
HRESULT IntersectEveryFace(ID3DXBaseMesh* mesh, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, bool* found,
                           D3DXINTERSECTINFO* nearest, std::vector<D3DXINTERSECTINFO>* hits) {
  *found = false;
  // The format is decoded only for its stride. Positions are always read as the first three floats
  // of each vertex.
  const VertexLayout layout = DescribeVertexFormat(mesh->GetFVF());
  if (!layout.valid) return D3DERR_INVALIDCALL;
  const DWORD numVertices = mesh->GetNumVertices(), numFaces = mesh->GetNumFaces();
  const bool wide = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
  BYTE* vertices = nullptr;
  BYTE* indices = nullptr;
  HRESULT hr = mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices);
  if (FAILED(hr)) return hr;
  hr = mesh->LockIndexBuffer(D3DLOCK_READONLY, &indices);
  if (FAILED(hr)) {
    mesh->UnlockVertexBuffer();
    return hr;
  }
  // The index width follows the mesh's D3DXMESH_32BIT option.
  auto index = [&](size_t i) { return IndexAt(indices, wide, i); };
  auto position = [&](uint32_t i) -> RayVec {
    float p[3];
    // memcpy reads the floats without assuming the vertex data is aligned.
    std::memcpy(p, vertices + size_t{i} * layout.stride, sizeof p);
    return {p[0], p[1], p[2]};
  };
  const RayVec o{origin.x, origin.y, origin.z}, d{direction.x, direction.y, direction.z};
  for (DWORD f = 0; f < numFaces; ++f) {
    const uint32_t a = index(size_t{f} * 3), b = index(size_t{f} * 3 + 1), c = index(size_t{f} * 3 + 2);
    // A face with an index past the vertex count never reads outside the vertex data. It simply
    // counts as no hit.
    if (a >= numVertices || b >= numVertices || c >= numVertices) continue;
    double t, bu, bv;
    if (!HitTriangle(o, d, position(a), position(b), position(c), &t, &bu, &bv)) continue;
    const D3DXINTERSECTINFO info{f, static_cast<float>(bu), static_cast<float>(bv), static_cast<float>(t)};
    if (hits) hits->push_back(info);
    // The strict < keeps the earliest face among equal distances. If faces 2 and 5 both hit at
    // distance 1.0, face 2 is kept.
    if (!*found || info.Dist < nearest->Dist) *nearest = info;
    *found = true;
  }
  mesh->UnlockIndexBuffer();
  mesh->UnlockVertexBuffer();
  return D3D_OK;
}

}  // namespace platform::d3dx

// Every output is reset first, so each return, even D3DERR_INVALIDCALL for a null mesh, leaves the
// no-hit values.
HRESULT D3DXIntersect(ID3DXBaseMesh* mesh, const D3DXVECTOR3* origin, const D3DXVECTOR3* direction, BOOL* hit,
                      DWORD* faceIndex, FLOAT* u, FLOAT* v, FLOAT* dist, ID3DXBuffer** allHits, DWORD* hitCount) {
  if (hit) *hit = FALSE;
  if (allHits) *allHits = nullptr;
  if (hitCount) *hitCount = 0;
  if (!mesh || !origin || !direction) return D3DERR_INVALIDCALL;

  std::vector<D3DXINTERSECTINFO> hits;
  // A non-finite ray or a zero direction is not an error. It returns D3D_OK with no hit.
  const bool usable = platform::d3dx::Finite(*origin) && platform::d3dx::Finite(*direction) &&
                      (direction->x != 0.0f || direction->y != 0.0f || direction->z != 0.0f);
  bool found = false;
  D3DXINTERSECTINFO nearest{};
  if (usable) {
    // Only this layer's Mesh can supply a tree. Any other ID3DXBaseMesh, or a Mesh that yields no
    // tree, is tested face by face.
    auto* own = dynamic_cast<platform::d3dx::Mesh*>(mesh);
    const platform::d3dx::RayIndex* tree = own ? own->RayIndexForIntersect() : nullptr;
    if (tree) {
      if (allHits || hitCount) {
        tree->All(*origin, *direction, &hits);
        // The first of the nearest, as the walk in face order finds it.
        for (const D3DXINTERSECTINFO& info : hits)
          if (!found || info.Dist < nearest.Dist) {
            nearest = info;
            found = true;
          }
      } else {
        // With no list or count requested, the tree's own nearest search is enough.
        found = tree->Nearest(*origin, *direction, &nearest);
      }
    } else {
      HRESULT hr = platform::d3dx::IntersectEveryFace(mesh, *origin, *direction, &found, &nearest,
                                                      allHits || hitCount ? &hits : nullptr);
      if (FAILED(hr)) return hr;
    }
  }

  if (allHits) {
    // The buffer is requested with hits.size() entries, which is zero when nothing was hit.
    HRESULT hr = platform::d3dx::CreateBufferCopy(hits.data(), hits.size() * sizeof(D3DXINTERSECTINFO), allHits);
    if (FAILED(hr)) return hr;
  }
  if (hitCount) *hitCount = static_cast<DWORD>(hits.size());
  // On no hit the face, u, v and dist outputs keep their untouched values, and hit stays FALSE.
  if (!found) return D3D_OK;
  if (hit) *hit = TRUE;
  if (faceIndex) *faceIndex = nearest.FaceIndex;
  if (u) *u = nearest.U;
  if (v) *v = nearest.V;
  if (dist) *dist = nearest.Dist;
  return D3D_OK;
}

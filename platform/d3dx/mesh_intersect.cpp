// D3DXIntersect: the ray test against a mesh's triangles (Moller-Trumbore, both sides, nearest hit).
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3dx/mesh_buffer.h"
#include "platform/d3dx/mesh_fvf.h"

namespace {

struct Vec {
  double x, y, z;
};
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool Finite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The ray parameter t and barycentrics (u, v) of a hit with t >= 0, edges
// included; false for a miss or a ray in the triangle's plane.
bool HitTriangle(Vec origin, Vec direction, Vec p0, Vec p1, Vec p2, double* t, double* u, double* v) {
  const Vec e1 = Sub(p1, p0), e2 = Sub(p2, p0);
  const Vec p = Cross(direction, e2);
  const double det = Dot(e1, p);
  if (det == 0.0 || !std::isfinite(det)) return false;
  const double inv = 1.0 / det;
  const Vec s = Sub(origin, p0);
  const double uu = Dot(s, p) * inv;
  if (uu < 0.0 || uu > 1.0) return false;
  const Vec q = Cross(s, e1);
  const double vv = Dot(direction, q) * inv;
  if (vv < 0.0 || uu + vv > 1.0) return false;
  const double tt = Dot(e2, q) * inv;
  if (!(tt >= 0.0)) return false;
  *t = tt;
  *u = uu;
  *v = vv;
  return true;
}

}  // namespace

HRESULT D3DXIntersect(ID3DXBaseMesh* mesh, const D3DXVECTOR3* origin, const D3DXVECTOR3* direction, BOOL* hit,
                      DWORD* faceIndex, FLOAT* u, FLOAT* v, FLOAT* dist, ID3DXBuffer** allHits, DWORD* hitCount) {
  if (hit) *hit = FALSE;
  if (allHits) *allHits = nullptr;
  if (hitCount) *hitCount = 0;
  if (!mesh || !origin || !direction) return D3DERR_INVALIDCALL;

  std::vector<D3DXINTERSECTINFO> hits;
  const bool usable = Finite(*origin) && Finite(*direction) &&
                      (direction->x != 0.0f || direction->y != 0.0f || direction->z != 0.0f);
  bool found = false;
  D3DXINTERSECTINFO nearest{};
  if (usable) {
    const platform::d3dx::VertexLayout layout = platform::d3dx::DescribeVertexFormat(mesh->GetFVF());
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
    auto index = [&](size_t i) -> uint32_t {
      if (wide) {
        uint32_t x;
        std::memcpy(&x, indices + i * 4, 4);
        return x;
      }
      uint16_t x;
      std::memcpy(&x, indices + i * 2, 2);
      return x;
    };
    auto position = [&](uint32_t i) -> Vec {
      float p[3];
      std::memcpy(p, vertices + size_t{i} * layout.stride, sizeof p);
      return {p[0], p[1], p[2]};
    };
    const Vec o{origin->x, origin->y, origin->z}, d{direction->x, direction->y, direction->z};
    for (DWORD f = 0; f < numFaces; ++f) {
      const uint32_t a = index(size_t{f} * 3), b = index(size_t{f} * 3 + 1), c = index(size_t{f} * 3 + 2);
      if (a >= numVertices || b >= numVertices || c >= numVertices) continue;
      double t, bu, bv;
      if (!HitTriangle(o, d, position(a), position(b), position(c), &t, &bu, &bv)) continue;
      const D3DXINTERSECTINFO info{f, static_cast<float>(bu), static_cast<float>(bv), static_cast<float>(t)};
      if (allHits || hitCount) hits.push_back(info);
      if (!found || info.Dist < nearest.Dist) nearest = info;
      found = true;
    }
    mesh->UnlockIndexBuffer();
    mesh->UnlockVertexBuffer();
  }

  if (allHits) {
    HRESULT hr = platform::d3dx::CreateBufferCopy(hits.data(), hits.size() * sizeof(D3DXINTERSECTINFO), allHits);
    if (FAILED(hr)) return hr;
  }
  if (hitCount) *hitCount = static_cast<DWORD>(hits.size());
  if (!found) return D3D_OK;
  if (hit) *hit = TRUE;
  if (faceIndex) *faceIndex = nearest.FaceIndex;
  if (u) *u = nearest.U;
  if (v) *v = nearest.V;
  if (dist) *dist = nearest.Dist;
  return D3D_OK;
}

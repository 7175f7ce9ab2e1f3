// D3DXComputeBoundingBox and D3DXComputeBoundingSphere over vertices of any position format.
#include <cmath>
#include <cstring>

#include "platform/d3dx/mesh_fvf.h"

namespace {

D3DXVECTOR3 PositionAt(const unsigned char* base, UINT stride, DWORD i) {
  float p[3];
  std::memcpy(p, base + size_t{i} * stride, sizeof p);
  return D3DXVECTOR3(p[0], p[1], p[2]);
}

}  // namespace

HRESULT D3DXComputeBoundingBox(const void* firstVertex, DWORD numVertices, DWORD fvf, D3DXVECTOR3* min,
                               D3DXVECTOR3* max) {
  const platform::d3dx::VertexLayout layout = platform::d3dx::DescribeVertexFormat(fvf);
  if (!firstVertex || !min || !max || numVertices == 0 || !layout.valid) return D3DERR_INVALIDCALL;
  const auto* base = static_cast<const unsigned char*>(firstVertex);
  D3DXVECTOR3 lo = PositionAt(base, layout.stride, 0), hi = lo;
  for (DWORD i = 1; i < numVertices; ++i) {
    const D3DXVECTOR3 p = PositionAt(base, layout.stride, i);
    lo.x = std::fmin(lo.x, p.x);
    lo.y = std::fmin(lo.y, p.y);
    lo.z = std::fmin(lo.z, p.z);
    hi.x = std::fmax(hi.x, p.x);
    hi.y = std::fmax(hi.y, p.y);
    hi.z = std::fmax(hi.z, p.z);
  }
  *min = lo;
  *max = hi;
  return D3D_OK;
}

HRESULT D3DXComputeBoundingSphere(const void* firstVertex, DWORD numVertices, DWORD fvf, D3DXVECTOR3* centre,
                                  FLOAT* radius) {
  const platform::d3dx::VertexLayout layout = platform::d3dx::DescribeVertexFormat(fvf);
  if (!firstVertex || !centre || !radius || numVertices == 0 || !layout.valid) return D3DERR_INVALIDCALL;
  const auto* base = static_cast<const unsigned char*>(firstVertex);
  // The mean is summed in double so that large meshes keep their precision.
  double sum[3] = {0, 0, 0};
  for (DWORD i = 0; i < numVertices; ++i) {
    const D3DXVECTOR3 p = PositionAt(base, layout.stride, i);
    sum[0] += p.x;
    sum[1] += p.y;
    sum[2] += p.z;
  }
  const D3DXVECTOR3 c(static_cast<float>(sum[0] / numVertices), static_cast<float>(sum[1] / numVertices),
                      static_cast<float>(sum[2] / numVertices));
  float largest = 0.0f;
  for (DWORD i = 0; i < numVertices; ++i) {
    const D3DXVECTOR3 d = PositionAt(base, layout.stride, i) - c;
    largest = std::fmax(largest, d.x * d.x + d.y * d.y + d.z * d.z);
  }
  *centre = c;
  *radius = std::sqrt(largest);
  return D3D_OK;
}

// Bounds and the drawable form of loaded meshes.
#include "assets/mesh_preparation.h"

#include <vector>

namespace {
constexpr DWORD kDrawFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
}  // namespace

HRESULT ComputeMeshBounds(ID3DXMesh* mesh, D3DXVECTOR3* boxMin, D3DXVECTOR3* boxMax, D3DXVECTOR3* centre,
                          float* radius) {
  IDirect3DVertexBuffer8* vertices = nullptr;
  HRESULT hr = mesh->GetVertexBuffer(&vertices);
  if (FAILED(hr)) return hr;
  BYTE* data = nullptr;
  hr = vertices->Lock(0, 0, &data, D3DLOCK_READONLY);
  if (SUCCEEDED(hr)) {
    hr = D3DXComputeBoundingSphere(data, mesh->GetNumVertices(), mesh->GetFVF(), centre, radius);
    D3DXComputeBoundingBox(data, mesh->GetNumVertices(), mesh->GetFVF(), boxMin, boxMax);
    vertices->Unlock();
  }
  vertices->Release();
  return hr;
}

HRESULT PrepareDrawableMesh(ID3DXMesh** systemMesh, ID3DXBuffer* adjacency, ID3DXMesh** drawable) {
  *drawable = nullptr;
  ID3DXMesh* mesh = *systemMesh;
  const bool wide = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
  IDirect3DDevice8* device = nullptr;
  HRESULT hr = mesh->GetDevice(&device);
  if (FAILED(hr)) return hr;

  if (mesh->GetFVF() != kDrawFvf) {
    ID3DXMesh* clone = nullptr;
    hr = mesh->CloneMeshFVF(mesh->GetOptions(), kDrawFvf, device, &clone);
    if (FAILED(hr)) {
      device->Release();
      return hr;
    }
    mesh->Release();
    *systemMesh = mesh = clone;
  }

  std::vector<DWORD> newAdjacency(size_t{mesh->GetNumFaces()} * 3);
  const DWORD* loaded = adjacency && adjacency->GetBufferSize() >= newAdjacency.size() * sizeof(DWORD)
                            ? static_cast<const DWORD*>(adjacency->GetBufferPointer())
                            : nullptr;
  hr = mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT, loaded, newAdjacency.data(), nullptr, nullptr);
  if (SUCCEEDED(hr))
    hr = mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                               newAdjacency.data(), nullptr, nullptr, nullptr);
  if (SUCCEEDED(hr))
    hr = mesh->CloneMeshFVF(D3DXMESH_MANAGED | (wide ? D3DXMESH_32BIT : 0), mesh->GetFVF(), device, drawable);
  device->Release();
  return hr;
}

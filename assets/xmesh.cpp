// XMesh: loading a whole .x file into one material-sorted mesh, drawing and freeing it.
#include "assets/xmesh.h"

#include "assets/mesh_preparation.h"
#include "assets/resource_path.h"
#include "assets/texture_cache.h"

XMesh::~XMesh() { DestroyDeviceResources(); }

HRESULT XMesh::Load(IDirect3DDevice8* device, std::string name) {
  DestroyDeviceResources();  // a second load replaces the first
  path = ResolveResourcePath(std::move(name));

  ID3DXBuffer* adjacency = nullptr;
  ID3DXBuffer* materialBuffer = nullptr;
  ID3DXMesh* systemMesh = nullptr;
  DWORD count = 0;
  HRESULT hr =
      D3DXLoadMeshFromX(path.c_str(), D3DXMESH_SYSTEMMEM, device, &adjacency, &materialBuffer, &count, &systemMesh);
  if (SUCCEEDED(hr)) {
    materialCount = count;
    materials.assign(count, D3DMATERIAL8{});
    textures.assign(count, nullptr);
    const auto* records =
        materialBuffer ? static_cast<const D3DXMATERIAL*>(materialBuffer->GetBufferPointer()) : nullptr;
    for (DWORD i = 0; records && i < count; ++i) {
      materials[i] = records[i].MatD3D;
      materials[i].Ambient = materials[i].Diffuse;
      if (records[i].pTextureFilename) textures[i] = LoadCachedTexture(device, records[i].pTextureFilename);
    }
    hr = ComputeMeshBounds(systemMesh, &boxMin, &boxMax, &centre, &radius);
  }
  if (materialBuffer) materialBuffer->Release();
  if (SUCCEEDED(hr)) hr = PrepareDrawableMesh(&systemMesh, adjacency, &mesh);
  if (systemMesh) systemMesh->Release();
  if (adjacency) adjacency->Release();
  return hr;
}

void XMesh::Render(IDirect3DDevice8* device) {
  if (!mesh || !device) return;
  for (DWORD i = 0; i < materialCount && i < materials.size(); ++i) {
    device->SetMaterial(&materials[i]);
    device->SetTexture(0, textures[i]);
    mesh->DrawSubset(i);
  }
}

void XMesh::DestroyDeviceResources() {
  textures.clear();
  materials.clear();
  if (mesh) mesh->Release();
  mesh = nullptr;
  materialCount = 0;
}

// A static textured mesh read whole from one .x file and drawn material by material.
#pragma once

#include <string>
#include <vector>

#include "platform/d3dx/mesh_api.h"

class XMesh {
 public:
  XMesh() = default;
  ~XMesh();
  XMesh(const XMesh&) = delete;
  XMesh& operator=(const XMesh&) = delete;

  // Reads every mesh of the file (the name resolved to its data folder) into
  // one managed mesh sorted by material, with its bounds, materials (ambient
  // taken from diffuse) and cached textures. A failure returns its negative
  // code; what was filled in before it stays until DestroyDeviceResources.
  HRESULT Load(IDirect3DDevice8* device, std::string name);
  // Sets each material and texture and draws its subset; the caller sets the
  // world transform. Draws nothing without a mesh.
  void Render(IDirect3DDevice8* device);
  // Drops the mesh, materials and the texture list (the textures stay in
  // the cache); the mesh may be loaded again.
  void DestroyDeviceResources();

  D3DXVECTOR3 centre{0.0f, 0.0f, 0.0f};
  float radius = 0.0f;
  D3DXVECTOR3 boxMin{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 boxMax{0.0f, 0.0f, 0.0f};
  ID3DXMesh* mesh = nullptr;
  std::string path;
  DWORD materialCount = 0;
  std::vector<IDirect3DTexture8*> textures;  // owned by the texture cache
  std::vector<D3DMATERIAL8> materials;
};

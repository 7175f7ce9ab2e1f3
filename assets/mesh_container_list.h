// An .x file flattened into a list of meshes, each placed by its frame's matrix, drawn by index.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/d3dx/mesh_api.h"

// One Mesh object of the file with everything needed to draw and ray-test it.
struct MeshContainer {
  MeshContainer() { D3DXMatrixIdentity(&world); }
  ~MeshContainer();
  MeshContainer(const MeshContainer&) = delete;
  MeshContainer& operator=(const MeshContainer&) = delete;
  // Releases the meshes and textures and empties the arrays and the name.
  void Release();

  D3DXVECTOR3 boxMin{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 boxMax{0.0f, 0.0f, 0.0f};
  ID3DXMesh* mesh = nullptr;        // drawable, managed pool
  ID3DXMesh* systemMesh = nullptr;  // the optimised system-memory copy
  DWORD materialCount = 0;
  std::vector<IDirect3DTexture8*> textures;  // owned, null for none
  std::vector<D3DMATERIAL8> materials;
  D3DXVECTOR3 centre{0.0f, 0.0f, 0.0f};
  float radius = 0.0f;
  std::optional<std::string> name;  // the frame the mesh was read in
  D3DXMATRIX world;                 // the frame's matrix, then a mirror of the y axis
};

class MeshContainerList {
 public:
  MeshContainerList();
  ~MeshContainerList();
  MeshContainerList(const MeshContainerList&) = delete;
  MeshContainerList& operator=(const MeshContainerList&) = delete;

  // Appends one container per Mesh object of the file (the name resolved to
  // its data folder), in file order. A broken file, or a mesh that cannot
  // be read, fails with its negative code and appends nothing.
  HRESULT Load(IDirect3DDevice8* device, std::string name);
  // Sets the container's world matrix and draws it material by material;
  // an index past the end or a container without a mesh draws nothing.
  void Draw(IDirect3DDevice8* device, size_t index);
  // Frees every container and empties the list.
  void DestroyDeviceResources();
  void Clear();
  // Drawable meshes in the default pool from the system copies (stops at the
  // first failure), and their release.
  void RestoreDeviceResources(IDirect3DDevice8* device);
  void ReleaseVolatileResources();

  size_t Count() const { return containers_.size(); }
  // The container at index, or null past the end.
  MeshContainer* Container(size_t index) const;

  D3DXMATRIX current;                      // matrix of the frame being read
  std::optional<std::string> currentName;  // name of the last named frame

 private:
  HRESULT ReadDataObject(IDirectXFileData* object, IDirect3DDevice8* device);
  HRESULT ReadMesh(IDirectXFileData* object, IDirect3DDevice8* device, MeshContainer* container);

  std::vector<std::unique_ptr<MeshContainer>> containers_;
};

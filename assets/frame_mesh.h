// One mesh of a model frame: drawable mesh, materials, textures and skinning data.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx_math.h"

struct ID3DXMesh;
struct ID3DXSkinMesh;
struct ID3DXBuffer;

// How a skinned mesh is drawn. Models always use non-indexed vertex
// blending; None marks a skinned mesh whose drawable mesh is not built.
enum SkinningMethod : DWORD {
  kSkinNonIndexed = 0,
  kSkinIndexed = 1,
  kSkinSoftware = 2,
  kSkinIndexedShader = 3,
  kSkinNone = 4,
};

struct FrameMesh {
  FrameMesh() = default;
  // Frees the arrays, releases the meshes and buffers it holds references
  // to, then deletes the rest of the chain. The textures belong to the
  // texture cache and are not released.
  ~FrameMesh();
  FrameMesh(const FrameMesh&) = delete;
  FrameMesh& operator=(const FrameMesh&) = delete;

  ID3DXMesh* mesh = nullptr;  // the plain mesh, or the blended mesh of a skinned one
  std::vector<D3DMATERIAL8> materials;
  std::vector<IDirect3DTexture8*> textures;  // one per material, null where none
  DWORD subsetCount = 0;                     // materials of a plain mesh, bone combinations of a skinned one
  DWORD materialCount = 0;                   // materials read; 0 when the file gives none
  DWORD splitIndex = 0;                      // first combination needing more blend matrices than the device has
  FrameMesh* next = nullptr;
  std::string name;  // empty: the Mesh has no name
  ID3DXSkinMesh* skinMesh = nullptr;
  std::vector<D3DXMATRIX*> boneMatrixPointers;  // the combined matrix of each bone's frame
  ID3DXBuffer* boneNames = nullptr;
  ID3DXBuffer* boneOffsetBuffer = nullptr;
  D3DXMATRIX* boneOffsets = nullptr;  // the contents of boneOffsetBuffer
  std::vector<DWORD> adjacency;       // three entries per face
  DWORD maxFaceInfluences = 0;
  ID3DXBuffer* boneCombinations = nullptr;
  SkinningMethod builtMethod = kSkinNone;
};

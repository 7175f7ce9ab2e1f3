// D3DX skin meshes: the skin mesh interface, bone combinations and the .x skin mesh loader.
#pragma once

#include "platform/d3dx/mesh_api.h"

// One subset of a blended mesh: its faces and vertices, the material they
// use and the bones that move them. BoneId holds one entry per blend matrix
// of the mesh, bones packed from slot 0, 0xffffffff for an unused slot.
struct D3DXBONECOMBINATION {
  DWORD AttribId;
  DWORD FaceStart;
  DWORD FaceCount;
  DWORD VertexStart;
  DWORD VertexCount;
  DWORD* BoneId;
};

// A mesh with the bones that move its vertices (one bone per SkinWeights
// object, in file order).
struct ID3DXSkinMesh : IUnknown {
  virtual DWORD GetNumBones() = 0;
  virtual DWORD GetNumFaces() = 0;
  virtual DWORD GetNumVertices() = 0;
  // The plain mesh as loaded, attribute = material index; AddRef'ed.
  virtual HRESULT GetOriginalMesh(ID3DXMesh** mesh) = 0;
  virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
  // Builds a mesh for fixed-function vertex blending. Faces are grouped per
  // material into bone combinations of at most 4 bones (no more than the
  // largest number of bones any one face needs); each combination's
  // vertices are copies that carry the weights of its bones in slot order,
  // the last bone taking the remainder. The vertex format is
  // XYZB(n - 1) | NORMAL | TEX1 for n blend matrices (XYZ | NORMAL | TEX1
  // for one). Face attribute i belongs to combination i. Every output but
  // the mesh may be null. A mesh without bones: D3DERR_INVALIDCALL.
  virtual HRESULT ConvertToBlendedMesh(DWORD options, const DWORD* adjacencyIn, DWORD* adjacencyOut,
                                       DWORD* numBoneCombinations, ID3DXBuffer** boneCombinationTable, DWORD* faceRemap,
                                       ID3DXBuffer** vertexRemap, ID3DXMesh** mesh) = 0;
};

using LPD3DXSKINMESH = ID3DXSkinMesh*;

// Reads one Mesh data object with its skin: the mesh as D3DXLoadMeshFromXof
// reads it, plus one bone per SkinWeights child (boneNames: an array of
// char* followed by the names; boneTransforms: one D3DXMATRIX offset per
// bone). Every requested buffer is returned, also an empty one. Weights are
// normalised per vertex, keeping each vertex's 4 largest. A vertex index out
// of range, a weight that is not finite, or an XSkinMeshHeader whose bone
// count differs from the SkinWeights count: D3DXERR_INVALIDDATA. A mesh
// without vertices or faces: D3DXERR_LOADEDMESHASNODATA.
HRESULT D3DXLoadSkinMeshFromXof(IDirectXFileData* meshObject, DWORD options, IDirect3DDevice8* device,
                                ID3DXBuffer** adjacency, ID3DXBuffer** materials, DWORD* materialCount,
                                ID3DXBuffer** boneNames, ID3DXBuffer** boneTransforms, ID3DXSkinMesh** mesh);

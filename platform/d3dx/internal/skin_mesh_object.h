// The layer's ID3DXSkinMesh: a plain mesh with its bones and the blended meshes built from it.
#pragma once

#include "platform/internal_only.h"

#include <vector>

#include "platform/d3dx/skin_mesh.h"
#include "platform/d3dx/internal/skin_mesh_source.h"

namespace platform::d3dx {

class SkinMesh final : public ID3DXSkinMesh {
 public:
  // Takes over the reference to original. fileVertexOf gives the file
  // vertex (an index into skin.vertexWeights) of each vertex of original.
  SkinMesh(ID3DXMesh* original, SkinSource skin, std::vector<DWORD> fileVertexOf);

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override;

  DWORD GetNumBones() override { return static_cast<DWORD>(skin_.boneNames.size()); }
  DWORD GetNumFaces() override { return original_->GetNumFaces(); }
  DWORD GetNumVertices() override { return original_->GetNumVertices(); }
  HRESULT GetOriginalMesh(ID3DXMesh** mesh) override;
  HRESULT GetDevice(IDirect3DDevice8** device) override { return original_->GetDevice(device); }
  HRESULT ConvertToBlendedMesh(DWORD options, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* numBoneCombinations,
                               ID3DXBuffer** boneCombinationTable, DWORD* faceRemap, ID3DXBuffer** vertexRemap,
                               ID3DXMesh** mesh) override;

 private:
  ~SkinMesh() override;

  ULONG references_ = 1;
  ID3DXMesh* original_;
  SkinSource skin_;
  std::vector<DWORD> fileVertexOf_;
};

}  // namespace platform::d3dx

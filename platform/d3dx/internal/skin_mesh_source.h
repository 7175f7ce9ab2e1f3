// The skin of one .x Mesh object: bones, offsets and per-vertex weights.
#pragma once

#include "platform/internal_only.h"

#include <string>
#include <vector>

#include "platform/d3dx/mesh_api.h"

namespace platform::d3dx {

struct BoneWeight {
  DWORD bone;
  float weight;
};

// Bones in SkinWeights order.
struct SkinSource {
  std::vector<std::string> boneNames;
  std::vector<D3DXMATRIX> boneOffsets;
  // Per file vertex: at most 4 bones with non-zero weights summing to 1,
  // largest first; empty for a vertex no bone moves.
  std::vector<std::vector<BoneWeight>> vertexWeights;
};

// Reads the SkinWeights and XSkinMeshHeader children out of the recorded
// children and checks them against a mesh of fileVertexCount vertices.
HRESULT ReadSkinSource(const std::vector<IDirectXFileData*>& children, DWORD fileVertexCount, SkinSource* skin);

}  // namespace platform::d3dx

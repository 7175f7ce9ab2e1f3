// Turning a MeshSource into mesh contents (fans, vertex splits, a chosen vertex format) and material buffers.
#pragma once

#include "platform/internal_only.h"

#include <cstdint>
#include <vector>

#include "platform/d3dx/mesh_object.h"
#include "platform/d3dx/internal/mesh_source.h"

namespace platform::d3dx {

struct BuiltMesh {
  MeshContents contents;
  // The source position each built vertex stands for (several vertices of
  // one position when it is used with several normals).
  std::vector<uint32_t> vertexPosition;
};

// The format a source fills: XYZ, plus NORMAL, DIFFUSE and TEX1 when it has
// normals, vertex colours and texture coordinates.
DWORD NaturalFvf(const MeshSource& source);

// Fans every polygon (v0, vi, vi+1) in file order, gives each triangle its
// polygon's material, and makes one vertex per position and normal pair in
// use: position i keeps vertex i (with the normal of its first corner) and
// other pairs are appended in order of first use. With a transform, positions
// are transformed as points and normals by its 3x3 part. fvf must have a
// 3-float position; components the source lacks are zero.
HRESULT BuildMesh(const MeshSource& source, const D3DXMATRIX* transform, DWORD fvf, BuiltMesh* built);

// A D3DXMATERIAL array followed by the texture names it points at.
HRESULT PackMaterials(const std::vector<SourceMaterial>& materials, ID3DXBuffer** buffer);

}  // namespace platform::d3dx

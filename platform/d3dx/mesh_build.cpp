// Building mesh contents from a MeshSource, and packing D3DXMATERIAL buffers.
#include "platform/d3dx/internal/mesh_build.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>

#include "platform/d3dx/internal/mesh_buffer.h"

namespace platform::d3dx {

DWORD NaturalFvf(const MeshSource& source) {
  DWORD fvf = D3DFVF_XYZ;
  if (source.hasNormals) fvf |= D3DFVF_NORMAL;
  if (source.hasColors) fvf |= D3DFVF_DIFFUSE;
  if (source.hasTexCoords) fvf |= D3DFVF_TEX1;
  return fvf;
}

HRESULT BuildMesh(const MeshSource& s, const D3DXMATRIX* transform, DWORD fvf, BuiltMesh* built) {
  const VertexLayout layout = DescribeVertexFormat(fvf);
  if (!layout.valid || layout.positionFloats != 3 || !built) return D3DERR_INVALIDCALL;
  constexpr uint32_t kUnset = 0xffffffffu;
  const size_t numPositions = s.positions.size();
  const size_t numCorners = s.cornerPosition.size();

  try {
    // One vertex per (position, normal) pair in use.
    std::vector<uint32_t> cornerVertex(numCorners);
    std::vector<uint32_t> firstNormal;
    std::vector<uint32_t> extraNormal;  // normal of each appended vertex
    built->vertexPosition.resize(numPositions);
    for (size_t i = 0; i < numPositions; ++i) built->vertexPosition[i] = static_cast<uint32_t>(i);
    if (s.hasNormals) {
      firstNormal.assign(numPositions, kUnset);
      std::unordered_map<uint64_t, uint32_t> splits;
      for (size_t c = 0; c < numCorners; ++c) {
        const uint32_t p = s.cornerPosition[c], n = s.cornerNormal[c];
        if (firstNormal[p] == kUnset) firstNormal[p] = n;
        if (firstNormal[p] == n) {
          cornerVertex[c] = p;
          continue;
        }
        const uint64_t key = (uint64_t{p} << 32) | n;
        auto [it, added] = splits.emplace(key, static_cast<uint32_t>(numPositions + extraNormal.size()));
        if (added) {
          if (numPositions + extraNormal.size() >= 0xffffffffu) return E_OUTOFMEMORY;
          extraNormal.push_back(n);
          built->vertexPosition.push_back(p);
        }
        cornerVertex[c] = it->second;
      }
    } else {
      std::copy(s.cornerPosition.begin(), s.cornerPosition.end(), cornerVertex.begin());
    }

    const size_t numVertices = built->vertexPosition.size();
    MeshContents& m = built->contents;
    m.fvf = fvf;
    m.vertices.assign(numVertices * layout.stride, 0);
    m.table.clear();
    for (size_t v = 0; v < numVertices; ++v) {
      unsigned char* out = &m.vertices[v * layout.stride];
      const uint32_t p = built->vertexPosition[v];
      D3DXVECTOR3 position = s.positions[p];
      if (transform) D3DXVec3TransformCoord(&position, &position, transform);
      std::memcpy(out, &position.x, 12);
      if (layout.normalOffset != kNoComponent && s.hasNormals) {
        const uint32_t n = v < numPositions ? firstNormal[v] : extraNormal[v - numPositions];
        D3DXVECTOR3 normal(0.0f, 0.0f, 0.0f);
        if (n != kUnset) normal = s.normals[n];
        if (transform) D3DXVec3TransformNormal(&normal, &normal, transform);
        std::memcpy(out + layout.normalOffset, &normal.x, 12);
      }
      if (layout.diffuseOffset != kNoComponent) {
        const D3DCOLOR colour = s.hasColors ? s.colors[p] : 0xffffffffu;
        std::memcpy(out + layout.diffuseOffset, &colour, 4);
      }
      if (layout.texCount > 0 && s.hasTexCoords)
        std::memcpy(out + layout.texOffset[0], &s.texCoords[size_t{p} * 2], 4 * std::min<UINT>(2, layout.texFloats[0]));
    }

    const size_t numPolygons = s.NumPolygons();
    const size_t numTriangles = s.NumTriangles();
    m.indices.resize(numTriangles * 3);
    m.attributes.resize(numTriangles);
    size_t t = 0;
    for (size_t poly = 0; poly < numPolygons; ++poly) {
      const uint32_t first = s.polygonStart[poly], end = s.polygonStart[poly + 1];
      for (uint32_t k = first + 1; k + 1 < end; ++k) {
        m.indices[t * 3] = cornerVertex[first];
        m.indices[t * 3 + 1] = cornerVertex[k];
        m.indices[t * 3 + 2] = cornerVertex[k + 1];
        m.attributes[t] = s.polygonMaterial[poly];
        ++t;
      }
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT PackMaterials(const std::vector<SourceMaterial>& materials, ID3DXBuffer** buffer) {
  if (!buffer) return S_OK;
  size_t size = materials.size() * sizeof(D3DXMATERIAL);
  for (const SourceMaterial& m : materials)
    if (m.hasTexture) size += m.textureFile.size() + 1;
  *buffer = CreateBuffer(size);
  if (!*buffer) return E_OUTOFMEMORY;
  auto* base = static_cast<unsigned char*>((*buffer)->GetBufferPointer());
  auto* records = reinterpret_cast<D3DXMATERIAL*>(base);
  char* names = reinterpret_cast<char*>(base + materials.size() * sizeof(D3DXMATERIAL));
  for (size_t i = 0; i < materials.size(); ++i) {
    records[i].MatD3D = materials[i].material;
    records[i].pTextureFilename = nullptr;
    if (materials[i].hasTexture) {
      std::memcpy(names, materials[i].textureFile.c_str(), materials[i].textureFile.size() + 1);
      records[i].pTextureFilename = names;
      names += materials[i].textureFile.size() + 1;
    }
  }
  return S_OK;
}

}  // namespace platform::d3dx

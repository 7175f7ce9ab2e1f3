// ID3DXMesh::OptimizeInplace: compaction, attribute sort with its table, vertex order by first use.
#include <algorithm>
#include <numeric>
#include <vector>

#include "platform/d3dx/internal/mesh_buffer.h"
#include "platform/d3dx/mesh_object.h"

namespace platform::d3dx {
namespace {

// Marks a vertex that has no new number yet; the same all-ones value is written to the adjacency
// output for a missing neighbour.
constexpr uint32_t kUnset = 0xffffffffu;

// The attribute runs of faces in order, with the vertex range each uses.
std::vector<D3DXATTRIBUTERANGE> BuildTable(const MeshContents& c) {
  // Builds one range per run of neighbouring faces that share an attribute. Faces 0 (0,1,2) and 1
  // (2,3,4) with one attribute give one range: FaceStart 0, FaceCount 2, VertexStart 0,
  // VertexCount 5.
  std::vector<D3DXATTRIBUTERANGE> table;
  for (size_t f = 0; f < c.NumFaces(); ++f) {
    const uint32_t* tri = &c.indices[f * 3];
    const uint32_t lo = std::min({tri[0], tri[1], tri[2]});
    const uint32_t hi = std::max({tri[0], tri[1], tri[2]});
    // Only neighbouring faces merge, so attributes 1, 2, 1 in face order give three ranges.
    if (!table.empty() && table.back().AttribId == c.attributes[f]) {
      D3DXATTRIBUTERANGE& r = table.back();
      // The end is taken before VertexStart is lowered, so the range grows to cover both the old
      // span and this face's lo..hi.
      const uint32_t end = std::max(r.VertexStart + r.VertexCount, hi + 1);
      r.VertexStart = std::min(r.VertexStart, lo);
      r.VertexCount = end - r.VertexStart;
      ++r.FaceCount;
    } else {
      table.push_back({c.attributes[f], static_cast<DWORD>(f), 1, lo, hi + 1 - lo});
    }
  }
  return table;
}

}  // namespace

HRESULT Mesh::OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                              ID3DXBuffer** vertexRemap) {
  if (vertexRemap) *vertexRemap = nullptr;
  // Fails before anything is read or changed while the attribute buffer is locked.
  if (attributesLocked_) return D3DERR_INVALIDCALL;
  MeshContents old;
  HRESULT hr = ReadContents(&old);
  if (FAILED(hr)) return hr;
  const size_t numFaces = old.NumFaces();
  const size_t numVertices = numVertices_;

  // Face order: attribute sort is stable, so faces of one material keep
  // their order.
  std::vector<uint32_t> order(numFaces);
  // order[f] is the old face that ends up at position f; it stays the identity unless the faces
  // are sorted by attribute.
  std::iota(order.begin(), order.end(), 0u);
  if (flags & D3DXMESHOPT_ATTRSORT)
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return old.attributes[a] < old.attributes[b]; });

  // Vertex order.
  std::vector<uint32_t> newIndex(numVertices, kUnset);
  std::vector<uint32_t> oldIndex;
  oldIndex.reserve(numVertices);
  // Vertices are renumbered by first use in the new face order. Faces (5,2,7) and (2,9,5) give
  // 5→0, 2→1, 7→2, 9→3.
  if (flags & (D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE)) {
    for (uint32_t f : order)
      for (int k = 0; k < 3; ++k) {
        const uint32_t v = old.indices[size_t{f} * 3 + k];
        if (newIndex[v] == kUnset) {
          newIndex[v] = static_cast<uint32_t>(oldIndex.size());
          oldIndex.push_back(v);
        }
      }
    // Without compaction, unused vertices follow the used ones in their old order, so the vertex
    // count stays the same.
    if (!(flags & D3DXMESHOPT_COMPACT))
      for (uint32_t v = 0; v < numVertices; ++v)
        if (newIndex[v] == kUnset) {
          newIndex[v] = static_cast<uint32_t>(oldIndex.size());
          oldIndex.push_back(v);
        }
  } else {
    // Without compaction every vertex starts as used and keeps its old number; with it, only
    // vertices some face refers to survive, still in old order.
    std::vector<bool> used(numVertices, !(flags & D3DXMESHOPT_COMPACT));
    for (uint32_t index : old.indices) used[index] = true;
    for (uint32_t v = 0; v < numVertices; ++v)
      if (used[v]) {
        newIndex[v] = static_cast<uint32_t>(oldIndex.size());
        oldIndex.push_back(v);
      }
  }

  MeshContents c;
  c.fvf = old.fvf;
  // oldIndex is the vertex remap: new vertex v is a copy of old vertex oldIndex[v].
  c.vertices.resize(oldIndex.size() * stride_);
  for (size_t v = 0; v < oldIndex.size(); ++v)
    std::copy_n(&old.vertices[size_t{oldIndex[v]} * stride_], stride_, &c.vertices[v * stride_]);
  c.indices.resize(numFaces * 3);
  c.attributes.resize(numFaces);
  for (size_t f = 0; f < numFaces; ++f) {
    for (int k = 0; k < 3; ++k) c.indices[f * 3 + k] = newIndex[old.indices[size_t{order[f]} * 3 + k]];
    c.attributes[f] = old.attributes[order[f]];
  }
  // The table is rebuilt when faces were sorted or the mesh already had one, because face order
  // and vertex numbers may have changed.
  if ((flags & D3DXMESHOPT_ATTRSORT) || !old.table.empty()) c.table = BuildTable(c);

  std::vector<DWORD> adjacency;
  if (adjacencyOut) {
    adjacency.resize(numFaces * 3);
    // Adjacency is taken in old face numbers from the old contents, before Fill replaces them, and
    // is renumbered after Fill succeeds.
    if (adjacencyIn)
      std::copy_n(adjacencyIn, numFaces * 3, adjacency.begin());
    else
      ComputeAdjacency(old.vertices.data(), stride_, numVertices, old.indices.data(), numFaces, adjacency.data());
  }
  ID3DXBuffer* remapBuffer = nullptr;
  if (vertexRemap) {
    remapBuffer = CreateBuffer(oldIndex.size() * sizeof(DWORD));
    // Returns before Fill, so on failure the mesh keeps its old contents.
    if (!remapBuffer) return E_OUTOFMEMORY;
    std::copy(oldIndex.begin(), oldIndex.end(), static_cast<DWORD*>(remapBuffer->GetBufferPointer()));
  }

  hr = Fill(device_, options_, c);
  if (FAILED(hr)) {
    if (remapBuffer) remapBuffer->Release();
    return hr;
  }

  if (adjacencyOut) {
    std::vector<uint32_t> newFace(numFaces);
    // newFace is the inverse of order: the new position of each old face.
    for (size_t f = 0; f < numFaces; ++f) newFace[order[f]] = static_cast<uint32_t>(f);
    for (size_t f = 0; f < numFaces; ++f)
      for (int k = 0; k < 3; ++k) {
        const DWORD n = adjacency[size_t{order[f]} * 3 + k];
        // Any neighbour number that is not a face, the none marker included, is written as none.
        adjacencyOut[f * 3 + k] = n < numFaces ? newFace[n] : 0xffffffffu;
      }
  }
  // faceRemap[f] is the old face now at position f.
  if (faceRemap) std::copy(order.begin(), order.end(), faceRemap);
  if (vertexRemap) *vertexRemap = remapBuffer;
  return D3D_OK;
}

}  // namespace platform::d3dx

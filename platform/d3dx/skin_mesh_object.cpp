// The layer's ID3DXSkinMesh and its conversion into a mesh for fixed-function vertex blending.
#include "platform/d3dx/internal/skin_mesh_object.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/d3dx/internal/mesh_buffer.h"
#include "platform/d3dx/mesh_fvf.h"
#include "platform/d3dx/mesh_object.h"

namespace platform::d3dx {
namespace {

// The most blend matrices one combination may use.
constexpr DWORD kMaxBlendBones = 4;
// Fills the BoneId slots a combination does not use.
constexpr DWORD kUnusedBone = 0xffffffffu;
// Flags that ask for faces or vertices to be reordered or compacted; they are cleared when the
// blended mesh is created, since its attribute ranges, combination table and remaps describe the
// order built here.
constexpr DWORD kOptimizeFlags = D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE |
                                 D3DXMESHOPT_STRIPREORDER | D3DXMESHOPT_IGNOREVERTS;

// The original mesh read back into arrays.
struct PlainMesh {
  DWORD fvf = 0;
  VertexLayout layout;
  std::vector<unsigned char> vertices;
  std::vector<uint32_t> indices;
  std::vector<DWORD> attributes;
};

// Copies the mesh's vertex bytes, its indices widened to 32 bits and its per-face attributes; a
// format without a valid layout of 3 position floats is refused.
HRESULT ReadPlainMesh(ID3DXMesh* mesh, PlainMesh* out) {
  out->fvf = mesh->GetFVF();
  out->layout = DescribeVertexFormat(out->fvf);
  if (!out->layout.valid || out->layout.positionFloats != 3) return D3DERR_INVALIDCALL;
  const DWORD numVertices = mesh->GetNumVertices();
  const DWORD numFaces = mesh->GetNumFaces();

  BYTE* bytes = nullptr;
  HRESULT hr = mesh->LockVertexBuffer(D3DLOCK_READONLY, &bytes);
  if (FAILED(hr)) return hr;
  // Each buffer is unlocked right after its copy, so nothing stays locked on an early return.
  out->vertices.assign(bytes, bytes + size_t(numVertices) * out->layout.stride);
  mesh->UnlockVertexBuffer();

  hr = mesh->LockIndexBuffer(D3DLOCK_READONLY, &bytes);
  if (FAILED(hr)) return hr;
  out->indices.resize(size_t(numFaces) * 3);
  const bool wide = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
  for (size_t i = 0; i < out->indices.size(); ++i) out->indices[i] = IndexAt(bytes, wide, i);
  mesh->UnlockIndexBuffer();

  DWORD* attributes = nullptr;
  hr = mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes);
  if (FAILED(hr)) return hr;
  out->attributes.assign(attributes, attributes + numFaces);
  mesh->UnlockAttributeBuffer();
  // Indices are checked after the copies, so a bad index fails the conversion before it can
  // address past the copied vertices.
  for (uint32_t index : out->indices)
    if (index >= numVertices) return D3DXERR_INVALIDDATA;
  return S_OK;
}

// One group of faces of one material; bones holds every bone any of its faces needs, and its slot
// order is the order of BoneId and of the vertex weights.
struct Combination {
  DWORD attribute = 0;
  std::vector<DWORD> bones;  // in slot order
  std::vector<DWORD> faces;  // original face indices
};

bool Contains(const std::vector<DWORD>& set, DWORD bone) {
  return std::find(set.begin(), set.end(), bone) != set.end();
}

}  // namespace

SkinMesh::SkinMesh(ID3DXMesh* original, SkinSource skin, std::vector<DWORD> fileVertexOf)
    : original_(original), skin_(std::move(skin)), fileVertexOf_(std::move(fileVertexOf)) {}

// The skin mesh holds one reference to the original mesh from its creation and gives it back here.
SkinMesh::~SkinMesh() { original_->Release(); }

// Hands out no interface at all and clears the output when one is given.
HRESULT SkinMesh::QueryInterface(REFIID, void** object) {
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}

// The last release deletes the object, which also releases the original mesh.
ULONG SkinMesh::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT SkinMesh::GetOriginalMesh(ID3DXMesh** mesh) {
  if (!mesh) return D3DERR_INVALIDCALL;
  // The caller gets its own reference and must release it.
  original_->AddRef();
  *mesh = original_;
  return S_OK;
}

HRESULT SkinMesh::ConvertToBlendedMesh(DWORD options, const DWORD* /*adjacencyIn*/, DWORD* adjacencyOut,
                                       DWORD* numBoneCombinations, ID3DXBuffer** boneCombinationTable, DWORD* faceRemap,
                                       ID3DXBuffer** vertexRemap, ID3DXMesh** mesh) {
  if (!mesh) return D3DERR_INVALIDCALL;
  *mesh = nullptr;
  if (boneCombinationTable) *boneCombinationTable = nullptr;
  if (vertexRemap) *vertexRemap = nullptr;
  // A skin without bones has nothing to blend, so this is refused before any work.
  if (skin_.boneNames.empty()) return D3DERR_INVALIDCALL;

  PlainMesh plain;
  HRESULT hr = ReadPlainMesh(original_, &plain);
  if (FAILED(hr)) return hr;
  const size_t numVertices = plain.vertices.size() / plain.layout.stride;
  const size_t numFaces = plain.attributes.size();

  // Maps a vertex of the loaded mesh to its file vertex and then to that vertex's normalised
  // weights; a vertex past fileVertexOf_ falls back to file vertex 0, and a file vertex past the
  // weight table gets no weights.
  auto weightsOf = [&](uint32_t vertex) -> const std::vector<BoneWeight>& {
    const DWORD file = vertex < fileVertexOf_.size() ? fileVertexOf_[vertex] : 0;
    static const std::vector<BoneWeight> kNone;
    return file < skin_.vertexWeights.size() ? skin_.vertexWeights[file] : kNone;
  };

  // The bones each face needs: those with weight on any of its corners; of
  // more than 4, the 4 with the largest summed weight.
  std::vector<std::vector<DWORD>> faceBones(numFaces);
  // Starts at 1 so a mesh whose faces need no bone still gets one matrix; it ends as the most
  // bones any face needs, at most 4.
  DWORD palette = 1;
  for (size_t f = 0; f < numFaces; ++f) {
    std::vector<BoneWeight> sums;
    for (int k = 0; k < 3; ++k) {
      for (const BoneWeight& w : weightsOf(plain.indices[f * 3 + k])) {
        // A bone on several corners adds up, e.g. corners weighting bone 3 by 1, 0.6 and 0.6 and
        // bone 1 by 0.4 and 0.4 give sums 2.2 and 0.8, so bone 3 ranks first.
        auto it = std::find_if(sums.begin(), sums.end(), [&](const BoneWeight& s) { return s.bone == w.bone; });
        if (it != sums.end())
          it->weight += w.weight;
        else
          sums.push_back(w);
      }
    }
    // Largest summed weight first, ties broken by lower bone number, so the cut to 4 picks the
    // same bones every time.
    std::stable_sort(sums.begin(), sums.end(), [](const BoneWeight& a, const BoneWeight& b) {
      return a.weight > b.weight || (a.weight == b.weight && a.bone < b.bone);
    });
    if (sums.size() > kMaxBlendBones) sums.resize(kMaxBlendBones);
    for (const BoneWeight& s : sums) faceBones[f].push_back(s.bone);
    palette = std::max<DWORD>(palette, static_cast<DWORD>(sums.size()));
  }

  // Faces grouped per material, in face order, while the bones of a group
  // fit the palette.
  std::vector<DWORD> order(numFaces);
  for (size_t f = 0; f < numFaces; ++f) order[f] = static_cast<DWORD>(f);
  // Stable, so the faces of one material lie together and keep their original order.
  std::stable_sort(order.begin(), order.end(),
                   [&](DWORD a, DWORD b) { return plain.attributes[a] < plain.attributes[b]; });
  std::vector<Combination> combinations;
  for (DWORD f : order) {
    Combination* current = combinations.empty() ? nullptr : &combinations.back();
    // A face joins the last combination only if it has the same material and its new bones still
    // fit the palette; e.g. with a palette of 2 and faces needing {0,1}, {1} and {2} in one
    // material, the first two share a combination and the third, which would make 3 bones, opens a
    // new one.
    if (current && current->attribute == plain.attributes[f]) {
      size_t extra = 0;
      for (DWORD b : faceBones[f]) extra += Contains(current->bones, b) ? 0 : 1;
      if (current->bones.size() + extra > palette) current = nullptr;
    } else {
      current = nullptr;
    }
    if (!current) {
      combinations.emplace_back();
      current = &combinations.back();
      current->attribute = plain.attributes[f];
    }
    for (DWORD b : faceBones[f])
      if (!Contains(current->bones, b)) current->bones.push_back(b);
    current->faces.push_back(f);
  }

  // The blended mesh: each combination's faces and its own copies of their vertices.
  MeshContents contents;
  // The position part carries palette - 1 blend weights: a palette of 3 gives 0x008, XYZ with two
  // weights, and a palette of 1 gives plain XYZ with none.
  contents.fvf = (palette == 1 ? D3DFVF_XYZ : DWORD(0x004 + 2 * (palette - 1))) | D3DFVF_NORMAL | D3DFVF_TEX1;
  const VertexLayout to = DescribeVertexFormat(contents.fvf);
  std::vector<DWORD> newFaceRemap;
  std::vector<DWORD> newVertexRemap;
  // copyStamp[v] is the combination that last copied v and copyOf[v] the index of that copy;
  // SIZE_MAX marks a vertex not yet copied. A vertex used by faces of two combinations gets one
  // copy in each, since its weights depend on the combination's bones.
  std::vector<DWORD> copyOf(numVertices, 0);
  std::vector<size_t> copyStamp(numVertices, SIZE_MAX);
  std::vector<unsigned char> vertex(to.stride);
  for (size_t c = 0; c < combinations.size(); ++c) {
    Combination& comb = combinations[c];
    if (comb.bones.empty()) comb.bones.push_back(0);  // vertices no bone moves follow the first bone
    // A combination's faces and vertex copies are appended together, so its ranges are a start
    // plus a count.
    const size_t vertexStart = newVertexRemap.size();
    const size_t faceStart = newFaceRemap.size();
    for (DWORD f : comb.faces) {
      for (int k = 0; k < 3; ++k) {
        const uint32_t v = plain.indices[size_t(f) * 3 + k];
        if (copyStamp[v] != c) {
          copyStamp[v] = c;
          copyOf[v] = static_cast<DWORD>(newVertexRemap.size());
          newVertexRemap.push_back(v);
          // Converts one vertex into the blended layout; the blend weights are then written over
          // its weight slots.
          ConvertVertices(plain.vertices.data() + size_t(v) * plain.layout.stride, plain.layout, vertex.data(), to, 1);
          // Slot j carries bone j's share; the last bone takes the remainder.
          const std::vector<BoneWeight>& weights = weightsOf(v);
          // Only weights on this combination's bones count, rescaled to sum to 1; e.g. bones
          // [4,7,9] with bone 7 at 0.6, bone 9 at 0.2 and bone 2 at 0.2 give total 0.8, slot 0
          // gets 0, slot 1 gets 0.75, and bone 9 takes the remaining 0.25.
          float total = 0;
          for (const BoneWeight& w : weights)
            if (Contains(comb.bones, w.bone)) total += w.weight;
          for (size_t j = 0; j + 1 < comb.bones.size(); ++j) {
            float share = 0;
            if (total > 0) {
              for (const BoneWeight& w : weights)
                if (w.bone == comb.bones[j]) share = w.weight / total;
            } else if (j == 0) {
              share = 1;
            }
            std::memcpy(vertex.data() + to.weightOffset + j * 4, &share, 4);
          }
          contents.vertices.insert(contents.vertices.end(), vertex.begin(), vertex.end());
        }
        contents.indices.push_back(copyOf[v]);
      }
      // The face attribute is the combination number, not the material; the material goes into the
      // record's AttribId.
      contents.attributes.push_back(static_cast<DWORD>(c));
      newFaceRemap.push_back(f);
    }
    // One range per combination; these become the mesh's attribute table and the ranges copied
    // into the records below.
    contents.table.push_back({static_cast<DWORD>(c), static_cast<DWORD>(faceStart),
                              static_cast<DWORD>(comb.faces.size()), static_cast<DWORD>(vertexStart),
                              static_cast<DWORD>(newVertexRemap.size() - vertexStart)});
  }

  // The combination table: the records, then their bone id arrays.
  const size_t records = combinations.size();
  // One buffer holds all records and, after them, palette DWORDs of bone ids per record; each
  // BoneId points into this same buffer and is valid only while it lives.
  ID3DXBuffer* table = CreateBuffer(records * sizeof(D3DXBONECOMBINATION) + records * size_t(palette) * sizeof(DWORD));
  if (!table) return E_OUTOFMEMORY;
  auto* record = static_cast<D3DXBONECOMBINATION*>(table->GetBufferPointer());
  auto* ids = reinterpret_cast<DWORD*>(record + records);
  for (size_t c = 0; c < records; ++c) {
    const D3DXATTRIBUTERANGE& range = contents.table[c];
    record[c] = {combinations[c].attribute, range.FaceStart,   range.FaceCount,
                 range.VertexStart,         range.VertexCount, ids + c * palette};
    for (DWORD j = 0; j < palette; ++j)
      record[c].BoneId[j] = j < combinations[c].bones.size() ? combinations[c].bones[j] : kUnusedBone;
  }

  IDirect3DDevice8* device = nullptr;
  hr = original_->GetDevice(&device);
  if (FAILED(hr)) {
    table->Release();
    return hr;
  }
  // The indices are copied before contents is moved into the mesh, for the adjacency computed
  // afterwards.
  std::vector<uint32_t> newIndices = contents.indices;
  const size_t newVertexCount = newVertexRemap.size();
  // The caller's other options pass through, with D3DXMESH_MANAGED always added.
  hr = Mesh::Create(device, (options & ~kOptimizeFlags) | D3DXMESH_MANAGED, std::move(contents), mesh);
  device->Release();
  if (FAILED(hr)) {
    table->Release();
    return hr;
  }

  // Adjacency is computed from the new mesh's vertex positions; if the lock fails, adjacencyOut is
  // left unwritten. The caller's array must hold 3 DWORDs per new face.
  if (adjacencyOut) {
    BYTE* bytes = nullptr;
    if (SUCCEEDED((*mesh)->LockVertexBuffer(D3DLOCK_READONLY, &bytes))) {
      ComputeAdjacency(bytes, to.stride, newVertexCount, newIndices.data(), newFaceRemap.size(), adjacencyOut);
      (*mesh)->UnlockVertexBuffer();
    }
  }
  // The caller's array must hold one DWORD per face; entry i is the original face of new face i.
  if (faceRemap) std::copy(newFaceRemap.begin(), newFaceRemap.end(), faceRemap);
  // Entry i is the original vertex copied as new vertex i.
  if (vertexRemap) {
    hr = CreateBufferCopy(newVertexRemap.data(), newVertexRemap.size() * sizeof(DWORD), vertexRemap);
    if (FAILED(hr)) {
      (*mesh)->Release();
      *mesh = nullptr;
      table->Release();
      return hr;
    }
  }
  if (numBoneCombinations) *numBoneCombinations = static_cast<DWORD>(records);
  // The table is released here when the caller did not ask for it.
  if (boneCombinationTable)
    *boneCombinationTable = table;
  else
    table->Release();
  return S_OK;
}

}  // namespace platform::d3dx

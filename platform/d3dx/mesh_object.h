// The layer's ID3DXMesh: vertices and indices in device buffers, attributes, attribute table, drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3dx/mesh_api.h"
#include "platform/d3dx/mesh_fvf.h"
#include "platform/d3dx/mesh_ray_index.h"

namespace platform::d3dx {

// A triangle mesh as plain arrays, from which meshes are created.
struct MeshContents {
  DWORD fvf = 0;
  std::vector<unsigned char> vertices;    // numVertices * stride bytes
  std::vector<uint32_t> indices;          // three per face
  std::vector<DWORD> attributes;          // one per face
  std::vector<D3DXATTRIBUTERANGE> table;  // empty: no attribute table

  size_t NumFaces() const { return attributes.size(); }
};

class Mesh final : public ID3DXMesh {
 public:
  // A mesh holding contents (moved in). Indices are 32-bit when options ask
  // for it or there are more than 65535 vertices (options then gain
  // D3DXMESH_32BIT). Every index must be below the vertex count.
  static HRESULT Create(IDirect3DDevice8* device, DWORD options, MeshContents contents, ID3DXMesh** mesh);

  HRESULT QueryInterface(REFIID, void** object) override;
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override;

  HRESULT DrawSubset(DWORD attribId) override;
  DWORD GetNumFaces() override { return numFaces_; }
  DWORD GetNumVertices() override { return numVertices_; }
  DWORD GetFVF() override { return fvf_; }
  DWORD GetOptions() override { return options_; }
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice8* device, ID3DXMesh** cloneMesh) override;
  HRESULT GetVertexBuffer(IDirect3DVertexBuffer8** vertexBuffer) override;
  HRESULT GetIndexBuffer(IDirect3DIndexBuffer8** indexBuffer) override;
  HRESULT LockVertexBuffer(DWORD flags, BYTE** data) override;
  HRESULT UnlockVertexBuffer() override;
  HRESULT LockIndexBuffer(DWORD flags, BYTE** data) override;
  HRESULT UnlockIndexBuffer() override;
  HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) override;
  HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) override;
  HRESULT UnlockAttributeBuffer() override;
  HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                          ID3DXBuffer** vertexRemap) override;

  // The mesh's contents read back into plain arrays.
  HRESULT ReadContents(MeshContents* contents);

  // The ray-test tree over the current triangles, built on first use and
  // dropped whenever the vertices or indices may change: a lock for writing,
  // a buffer handed out, new contents. Null while a buffer is locked for
  // writing, for a mesh small enough to walk face by face, or without memory;
  // ray tests then walk every face.
  const RayIndex* RayIndexForIntersect();

 private:
  Mesh() = default;
  ~Mesh();
  HRESULT Fill(IDirect3DDevice8* device, DWORD options, MeshContents& contents);
  void BuildRuns();

  ULONG references_ = 1;
  IDirect3DDevice8* device_ = nullptr;
  DWORD options_ = 0;
  DWORD fvf_ = 0;
  UINT stride_ = 0;
  DWORD numVertices_ = 0;
  DWORD numFaces_ = 0;
  IDirect3DVertexBuffer8* vertexBuffer_ = nullptr;
  IDirect3DIndexBuffer8* indexBuffer_ = nullptr;
  std::vector<DWORD> attributes_;
  std::vector<D3DXATTRIBUTERANGE> table_;
  // Without a table: the runs of faces of one attribute, in face order,
  // worked out when first drawn and again after indices or attributes change.
  std::vector<D3DXATTRIBUTERANGE> runs_;
  bool runsValid_ = false;
  bool attributesLocked_ = false;
  bool attributesWritten_ = false;
  std::unique_ptr<RayIndex> rayIndex_;
  bool verticesWriteLocked_ = false;
  bool indicesWriteLocked_ = false;
};

// Three neighbour faces per face (0xffffffff for none): the face across each
// edge (v0 v1, v1 v2, v2 v0), vertices at equal positions counting as one.
void ComputeAdjacency(const unsigned char* vertices, UINT stride, size_t numVertices, const uint32_t* indices,
                      size_t numFaces, DWORD* adjacency);

}  // namespace platform::d3dx

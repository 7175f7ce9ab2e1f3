// The layer's ID3DXMesh: creation, buffers, attribute runs, drawing and format clones.
#include "platform/d3dx/mesh_object.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::d3dx {
namespace {

// The managed bit wins over the system-memory bit. With neither set, the default pool is used.
D3DPOOL PoolOf(DWORD options, DWORD managedBit, DWORD systemBit) {
  if (options & managedBit) return D3DPOOL_MANAGED;
  if (options & systemBit) return D3DPOOL_SYSTEMMEM;
  return D3DPOOL_DEFAULT;
}

DWORD UsageOf(DWORD options, DWORD dynamicBit, DWORD softwareBit) {
  DWORD usage = 0;
  if (options & dynamicBit) usage |= D3DUSAGE_DYNAMIC;
  if (options & softwareBit) usage |= D3DUSAGE_SOFTWAREPROCESSING;
  return usage;
}

}  // namespace

// *mesh is set only on success. On a Fill failure the new mesh is released and *mesh stays null.
HRESULT Mesh::Create(IDirect3DDevice8* device, DWORD options, MeshContents contents, ID3DXMesh** mesh) {
  if (!mesh) return D3DERR_INVALIDCALL;
  *mesh = nullptr;
  if (!device) return D3DERR_INVALIDCALL;
  Mesh* created = new (std::nothrow) Mesh();
  if (!created) return E_OUTOFMEMORY;
  HRESULT hr = created->Fill(device, options, contents);
  if (FAILED(hr)) {
    created->Release();
    return hr;
  }
  *mesh = created;
  return D3D_OK;
}

// Checks the contents, creates and fills both buffers, and only then replaces the members. A
// failed Fill leaves any earlier state of the mesh as it was.
HRESULT Mesh::Fill(IDirect3DDevice8* device, DWORD options, MeshContents& contents) {
  const VertexLayout layout = DescribeVertexFormat(contents.fvf);
  // Positions must be plain XYZ. XYZRHW and undecodable formats are rejected.
  if (!layout.valid || layout.positionFloats != 3) return D3DERR_INVALIDCALL;
  const size_t numVertices = contents.vertices.size() / layout.stride;
  // The face count comes from the attributes, one per face, and there must be exactly three
  // indices per face.
  const size_t numFaces = contents.attributes.size();
  if (numVertices == 0 || numFaces == 0 || contents.vertices.size() % layout.stride != 0 ||
      contents.indices.size() != numFaces * 3)
    return D3DERR_INVALIDCALL;
  // The buffer sizes must fit the UINT that the device calls take. 12 bytes is three 32-bit
  // indices per face.
  if (numVertices > 0xffffffffu / layout.stride || numFaces > 0xffffffffu / 12) return E_OUTOFMEMORY;
  for (uint32_t index : contents.indices)
    if (index >= numVertices) return D3DXERR_INVALIDDATA;

  // 16-bit indices cannot address more than 65535 vertices. A 70000-vertex mesh is switched to
  // 32-bit, and options_ keeps that bit.
  if (numVertices > 65535) options |= D3DXMESH_32BIT;
  const bool wide = (options & D3DXMESH_32BIT) != 0;

  IDirect3DVertexBuffer8* vertexBuffer = nullptr;
  IDirect3DIndexBuffer8* indexBuffer = nullptr;
  auto fail = [&](HRESULT hr) {
    if (vertexBuffer) vertexBuffer->Release();
    if (indexBuffer) indexBuffer->Release();
    return hr;
  };
  HRESULT hr =
      device->CreateVertexBuffer(static_cast<UINT>(contents.vertices.size()),
                                 UsageOf(options, D3DXMESH_VB_DYNAMIC, D3DXMESH_VB_SOFTWAREPROCESSING), contents.fvf,
                                 PoolOf(options, D3DXMESH_VB_MANAGED, D3DXMESH_VB_SYSTEMMEM), &vertexBuffer);
  if (FAILED(hr)) return fail(hr);
  hr = device->CreateIndexBuffer(static_cast<UINT>(numFaces * 3 * (wide ? 4 : 2)),
                                 UsageOf(options, D3DXMESH_IB_DYNAMIC, D3DXMESH_IB_SOFTWAREPROCESSING),
                                 wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16,
                                 PoolOf(options, D3DXMESH_IB_MANAGED, D3DXMESH_IB_SYSTEMMEM), &indexBuffer);
  if (FAILED(hr)) return fail(hr);

  BYTE* data = nullptr;
  // Offset 0 and size 0 lock the whole buffer.
  hr = vertexBuffer->Lock(0, 0, &data, 0);
  if (FAILED(hr)) return fail(hr);
  std::memcpy(data, contents.vertices.data(), contents.vertices.size());
  vertexBuffer->Unlock();

  hr = indexBuffer->Lock(0, 0, &data, 0);
  if (FAILED(hr)) return fail(hr);
  if (wide) {
    std::memcpy(data, contents.indices.data(), contents.indices.size() * 4);
  } else {
    for (size_t i = 0; i < contents.indices.size(); ++i) {
      // The narrowing loses nothing, because this path has at most 65535 vertices and every index
      // was checked to be below the vertex count.
      const uint16_t narrow = static_cast<uint16_t>(contents.indices[i]);
      std::memcpy(data + i * 2, &narrow, 2);
    }
  }
  indexBuffer->Unlock();

  // Buffers from an earlier fill of this mesh are released only now, after the new ones are
  // complete.
  if (vertexBuffer_) vertexBuffer_->Release();
  if (indexBuffer_) indexBuffer_->Release();
  vertexBuffer_ = vertexBuffer;
  indexBuffer_ = indexBuffer;
  // The new device is referenced before the old one is released.
  if (device_ != device) {
    device->AddRef();
    if (device_) device_->Release();
    device_ = device;
  }
  fvf_ = contents.fvf;
  stride_ = layout.stride;
  numVertices_ = static_cast<DWORD>(numVertices);
  numFaces_ = static_cast<DWORD>(numFaces);
  options_ = options;
  attributes_ = std::move(contents.attributes);
  table_ = std::move(contents.table);
  // Cached runs and the ray tree came from the old data, so both are dropped.
  runs_.clear();
  runsValid_ = false;
  rayIndex_.reset();
  return D3D_OK;
}

Mesh::~Mesh() {
  if (vertexBuffer_) vertexBuffer_->Release();
  if (indexBuffer_) indexBuffer_->Release();
  if (device_) device_->Release();
}

// No interface is offered, and *object is cleared when given.
HRESULT Mesh::QueryInterface(REFIID, void** object) {
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}

ULONG Mesh::Release() {
  ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

// The caller receives an added reference and must release it.
HRESULT Mesh::GetDevice(IDirect3DDevice8** device) {
  if (!device) return D3DERR_INVALIDCALL;
  *device = device_;
  device_->AddRef();
  return D3D_OK;
}

HRESULT Mesh::GetVertexBuffer(IDirect3DVertexBuffer8** vertexBuffer) {
  if (!vertexBuffer) return D3DERR_INVALIDCALL;
  *vertexBuffer = vertexBuffer_;
  vertexBuffer_->AddRef();
  // The caller may write through the buffer unseen.
  rayIndex_.reset();
  return D3D_OK;
}

HRESULT Mesh::GetIndexBuffer(IDirect3DIndexBuffer8** indexBuffer) {
  if (!indexBuffer) return D3DERR_INVALIDCALL;
  *indexBuffer = indexBuffer_;
  indexBuffer_->AddRef();
  // As with the vertex buffer, writes through the returned buffer would go unseen.
  rayIndex_.reset();
  return D3D_OK;
}

// While a write lock is open, RayIndexForIntersect builds no tree. The tree is dropped at both
// ends of the lock.
HRESULT Mesh::LockVertexBuffer(DWORD flags, BYTE** data) {
  if (!data) return D3DERR_INVALIDCALL;
  HRESULT hr = vertexBuffer_->Lock(0, 0, data, flags);
  if (SUCCEEDED(hr) && !(flags & D3DLOCK_READONLY)) {
    verticesWriteLocked_ = true;
    rayIndex_.reset();
  }
  return hr;
}

HRESULT Mesh::UnlockVertexBuffer() {
  if (verticesWriteLocked_) {
    verticesWriteLocked_ = false;
    rayIndex_.reset();
  }
  return vertexBuffer_->Unlock();
}

HRESULT Mesh::LockIndexBuffer(DWORD flags, BYTE** data) {
  if (!data) return D3DERR_INVALIDCALL;
  HRESULT hr = indexBuffer_->Lock(0, 0, data, flags);
  if (SUCCEEDED(hr) && !(flags & D3DLOCK_READONLY)) {
    // Runs depend on the index values, so a write lock invalidates them too.
    runsValid_ = false;
    indicesWriteLocked_ = true;
    rayIndex_.reset();
  }
  return hr;
}

HRESULT Mesh::UnlockIndexBuffer() {
  if (indicesWriteLocked_) {
    indicesWriteLocked_ = false;
    rayIndex_.reset();
  }
  return indexBuffer_->Unlock();
}

// Builds the tree lazily and caches it. It returns null, so callers walk every face, when there
// are fewer than 64 faces, a write lock is open, or a buffer cannot be locked.
const RayIndex* Mesh::RayIndexForIntersect() {
  // Below this many faces a walk over every face costs about what the tree does.
  constexpr DWORD kIndexedFaces = 64;
  if (rayIndex_) return rayIndex_.get();
  if (numFaces_ < kIndexedFaces || verticesWriteLocked_ || indicesWriteLocked_) return nullptr;
  BYTE* vertices = nullptr;
  BYTE* indices = nullptr;
  if (FAILED(vertexBuffer_->Lock(0, 0, &vertices, D3DLOCK_READONLY))) return nullptr;
  if (SUCCEEDED(indexBuffer_->Lock(0, 0, &indices, D3DLOCK_READONLY))) {
    rayIndex_ = RayIndex::Build(vertices, stride_, numVertices_, indices, (options_ & D3DXMESH_32BIT) != 0, numFaces_);
    indexBuffer_->Unlock();
  }
  vertexBuffer_->Unlock();
  return rayIndex_.get();
}

// With table null, only the count is given. Otherwise up to *size entries are copied and *size is
// set to the full count, so *size 2 with 5 entries copies 2 and reports 5.
HRESULT Mesh::GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) {
  if (!size) return D3DERR_INVALIDCALL;
  if (table) std::copy(table_.begin(), table_.begin() + std::min<size_t>(*size, table_.size()), table);
  *size = static_cast<DWORD>(table_.size());
  return D3D_OK;
}

// Only one lock at a time. The caller writes straight into attributes_, and any lock without
// D3DLOCK_READONLY counts as a write.
HRESULT Mesh::LockAttributeBuffer(DWORD flags, DWORD** data) {
  if (!data || attributesLocked_) return D3DERR_INVALIDCALL;
  attributesLocked_ = true;
  attributesWritten_ = !(flags & D3DLOCK_READONLY);
  *data = attributes_.data();
  return D3D_OK;
}

HRESULT Mesh::UnlockAttributeBuffer() {
  if (!attributesLocked_) return D3DERR_INVALIDCALL;
  attributesLocked_ = false;
  if (attributesWritten_) {
    // Changed attributes no longer match the sorted table.
    table_.clear();
    runsValid_ = false;
  }
  return D3D_OK;
}

// Groups consecutive faces with the same attribute into ranges spanning their lowest to highest
// index. Faces {0,1,2} and {2,3,4} with attribute 0 give FaceStart 0, FaceCount 2, VertexStart 0
// and VertexCount 5. runsValid_ is set even if the lock fails, leaving no runs, so nothing is
// drawn until they are invalidated again.
void Mesh::BuildRuns() {
  runs_.clear();
  runsValid_ = true;
  BYTE* data = nullptr;
  if (FAILED(indexBuffer_->Lock(0, 0, &data, D3DLOCK_READONLY))) return;
  const bool wide = (options_ & D3DXMESH_32BIT) != 0;
  for (DWORD face = 0; face < numFaces_; ++face) {
    uint32_t lo = 0xffffffffu, hi = 0;
    for (int k = 0; k < 3; ++k) {
      const uint32_t v = IndexAt(data, wide, size_t{face} * 3 + k);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    if (!runs_.empty() && runs_.back().AttribId == attributes_[face]) {
      D3DXATTRIBUTERANGE& run = runs_.back();
      // The old end is worked out before VertexStart moves, because VertexCount is measured from
      // the old start.
      const uint32_t end = std::max(run.VertexStart + run.VertexCount, hi + 1);
      run.VertexStart = std::min(run.VertexStart, lo);
      run.VertexCount = end - run.VertexStart;
      ++run.FaceCount;
    } else {
      // A new run starts whenever the attribute changes, so an attribute that comes back later
      // gets a second run.
      runs_.push_back({attributes_[face], face, 1, lo, hi + 1 - lo});
    }
  }
  indexBuffer_->Unlock();
}

// Uses the attribute table when there is one, else the runs built from the faces. Device state is
// set once, only if some range matches, and an id that matches nothing draws nothing and returns
// D3D_OK.
HRESULT Mesh::DrawSubset(DWORD attribId) {
  const std::vector<D3DXATTRIBUTERANGE>* ranges = &table_;
  if (table_.empty()) {
    if (!runsValid_) BuildRuns();
    ranges = &runs_;
  }
  bool prepared = false;
  for (const D3DXATTRIBUTERANGE& range : *ranges) {
    if (range.AttribId != attribId || range.FaceCount == 0) continue;
    if (!prepared) {
      HRESULT hr = device_->SetVertexShader(fvf_);
      if (SUCCEEDED(hr)) hr = device_->SetStreamSource(0, vertexBuffer_, stride_);
      if (SUCCEEDED(hr)) hr = device_->SetIndices(indexBuffer_, 0);
      if (FAILED(hr)) return hr;
      prepared = true;
    }
    // The start index is FaceStart * 3, since each triangle takes three indices.
    HRESULT hr = device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, range.VertexStart, range.VertexCount,
                                               range.FaceStart * 3, range.FaceCount);
    if (FAILED(hr)) return hr;
  }
  return D3D_OK;
}

// Copies vertices, indices widened to 32 bits, attributes and table into contents.
HRESULT Mesh::ReadContents(MeshContents* contents) {
  contents->fvf = fvf_;
  BYTE* data = nullptr;
  HRESULT hr = vertexBuffer_->Lock(0, 0, &data, D3DLOCK_READONLY);
  if (FAILED(hr)) return hr;
  contents->vertices.assign(data, data + size_t{numVertices_} * stride_);
  vertexBuffer_->Unlock();

  hr = indexBuffer_->Lock(0, 0, &data, D3DLOCK_READONLY);
  if (FAILED(hr)) return hr;
  contents->indices.resize(size_t{numFaces_} * 3);
  if (options_ & D3DXMESH_32BIT) {
    std::memcpy(contents->indices.data(), data, contents->indices.size() * 4);
  } else {
    for (size_t i = 0; i < contents->indices.size(); ++i) {
      uint16_t v;
      std::memcpy(&v, data + i * 2, 2);
      contents->indices[i] = v;
    }
  }
  indexBuffer_->Unlock();
  contents->attributes = attributes_;
  contents->table = table_;
  return D3D_OK;
}

// Copies the mesh onto the given device with the given options, converting vertices only when the
// format differs. The target format must have plain XYZ positions.
HRESULT Mesh::CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice8* device, ID3DXMesh** cloneMesh) {
  if (!cloneMesh) return D3DERR_INVALIDCALL;
  *cloneMesh = nullptr;
  if (!device) return D3DERR_INVALIDCALL;
  const VertexLayout to = DescribeVertexFormat(fvf);
  const VertexLayout from = DescribeVertexFormat(fvf_);
  if (!to.valid || to.positionFloats != 3) return D3DERR_INVALIDCALL;

  MeshContents contents;
  HRESULT hr = ReadContents(&contents);
  if (FAILED(hr)) return hr;
  if (fvf != fvf_) {
    std::vector<unsigned char> converted;
    try {
      // The target size can be large, so an allocation failure is turned into E_OUTOFMEMORY.
      converted.resize(size_t{numVertices_} * to.stride);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    ConvertVertices(contents.vertices.data(), from, converted.data(), to, numVertices_);
    contents.vertices = std::move(converted);
    contents.fvf = fvf;
  }
  return Create(device, options, std::move(contents), cloneMesh);
}

}  // namespace platform::d3dx

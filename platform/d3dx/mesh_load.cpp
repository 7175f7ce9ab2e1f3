// D3DXLoadMeshFromXof (one Mesh object) and D3DXLoadMeshFromX (every Mesh of a file, placed by its frames and merged).
#include <cstring>
#include <new>
#include <vector>

#include "platform/d3dx/internal/mesh_buffer.h"
#include "platform/d3dx/internal/mesh_build.h"

namespace platform::d3dx {
namespace {

// Resets every output the caller passed, so a failed load leaves nulls and a zero count.
void ClearOutputs(ID3DXBuffer** adjacency, ID3DXBuffer** materials, DWORD* materialCount, ID3DXMesh** mesh) {
  if (adjacency) *adjacency = nullptr;
  if (materials) *materials = nullptr;
  if (materialCount) *materialCount = 0;
  if (mesh) *mesh = nullptr;
}

// Creates the mesh and the requested buffers from built contents; outputs
// are written only when everything succeeded.
HRESULT Finish(MeshContents contents, const std::vector<SourceMaterial>& materialList, DWORD options,
               IDirect3DDevice8* device, ID3DXBuffer** adjacency, ID3DXBuffer** materials, DWORD* materialCount,
               ID3DXMesh** mesh) {
  // fail releases whatever was created so far, so an error returns with nothing leaked and no
  // output written.
  ID3DXBuffer* adjacencyBuffer = nullptr;
  ID3DXBuffer* materialBuffer = nullptr;
  ID3DXMesh* created = nullptr;
  auto fail = [&](HRESULT hr) {
    if (adjacencyBuffer) adjacencyBuffer->Release();
    if (materialBuffer) materialBuffer->Release();
    if (created) created->Release();
    return hr;
  };
  if (adjacency) {
    // Three DWORDs per face, one per edge.
    adjacencyBuffer = CreateBuffer(contents.NumFaces() * 3 * sizeof(DWORD));
    if (!adjacencyBuffer) return fail(E_OUTOFMEMORY);
    const UINT stride = DescribeVertexFormat(contents.fvf).stride;
    // Adjacency is computed here because contents is moved into the mesh below and is not read
    // after that.
    ComputeAdjacency(contents.vertices.data(), stride, contents.vertices.size() / stride, contents.indices.data(),
                     contents.NumFaces(), static_cast<DWORD*>(adjacencyBuffer->GetBufferPointer()));
  }
  // This runs even when no material buffer is wanted, so a failure in it still fails the load.
  HRESULT hr = PackMaterials(materialList, materials ? &materialBuffer : nullptr);
  if (FAILED(hr)) return fail(hr);
  hr = Mesh::Create(device, options, std::move(contents), &created);
  if (FAILED(hr)) return fail(hr);
  if (adjacency) *adjacency = adjacencyBuffer;
  if (materials) *materials = materialBuffer;
  if (materialCount) *materialCount = static_cast<DWORD>(materialList.size());
  *mesh = created;
  return D3D_OK;
}

// identity lets BuildMesh be given no transform at all.
struct PlacedSource {
  MeshSource source;
  D3DXMATRIX transform;
  bool identity;
};

// The comparison is exact byte by byte, so a near-identity matrix counts as a transform and is
// simply applied.
bool IsIdentity(const D3DXMATRIX& m) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  return std::memcmp(&m, &identity, sizeof m) == 0;
}

// Collects the meshes below object (a Mesh or a Frame; other objects hold
// none), each with the product of its frames' matrices.
HRESULT CollectMeshes(IDirectXFileData* object, const GUID& type, const D3DXMATRIX& parent,
                      std::vector<PlacedSource>* out) {
  if (type == TID_D3DRMMesh) {
    PlacedSource placed;
    HRESULT hr = ReadMeshSource(object, &placed.source);
    // An empty mesh is skipped and the walk goes on.
    if (hr == D3DXERR_LOADEDMESHASNODATA) return S_OK;  // an empty mesh adds nothing
    if (FAILED(hr)) return hr;
    placed.transform = parent;
    placed.identity = IsIdentity(parent);
    out->push_back(std::move(placed));
    return S_OK;
  }
  // Objects that are neither a Mesh nor a Frame are ignored.
  if (type != TID_D3DRMFrame) return S_OK;

  // The frame's matrix applies to all its contents, wherever it stands
  // among the children.
  std::vector<IDirectXFileData*> children;
  std::vector<GUID> types;
  HRESULT hr = ForEachChild(object, false, [&](IDirectXFileData* child, const GUID& childType) -> HRESULT {
    // Each child is held by an extra reference until after the recursion, and released on every
    // path.
    child->AddRef();
    children.push_back(child);
    types.push_back(childType);
    return S_OK;
  });
  D3DXMATRIX combined = parent;
  // Only the first transform-matrix child is used, wherever it appears, because the loop breaks
  // after it even when reading fails.
  for (size_t i = 0; SUCCEEDED(hr) && i < children.size(); ++i) {
    if (types[i] != TID_D3DRMFrameTransformMatrix) continue;
    DWORD size = 0;
    void* data = nullptr;
    hr = children[i]->GetData(nullptr, &size, &data);
    // The size is checked before 16 floats are copied out of data.
    if (SUCCEEDED(hr) && (size < sizeof(D3DXMATRIX) || !data)) hr = D3DXERR_INVALIDDATA;
    if (SUCCEEDED(hr)) {
      D3DXMATRIX local;
      std::memcpy(&local, data, sizeof local);
      // The result is local * parent, so nested frames A (MA) and B (MB) place a mesh inside B by
      // MB*MA.
      D3DXMatrixMultiply(&combined, &local, &parent);
    }
    break;
  }
  // The recursion also visits the matrix child itself, which returns S_OK as neither a Mesh nor a
  // Frame.
  for (size_t i = 0; SUCCEEDED(hr) && i < children.size(); ++i)
    hr = CollectMeshes(children[i], types[i], combined, out);
  for (IDirectXFileData* child : children) child->Release();
  return hr;
}

}  // namespace
}  // namespace platform::d3dx

using namespace platform::d3dx;

// Loads one Mesh object in its own format, with no transform applied.
HRESULT D3DXLoadMeshFromXof(IDirectXFileData* meshObject, DWORD options, IDirect3DDevice8* device,
                            ID3DXBuffer** adjacency, ID3DXBuffer** materials, DWORD* materialCount, ID3DXMesh** mesh) {
  ClearOutputs(adjacency, materials, materialCount, mesh);
  if (!meshObject || !device || !mesh) return D3DERR_INVALIDCALL;
  const GUID* type = nullptr;
  HRESULT hr = meshObject->GetType(&type);
  if (FAILED(hr)) return hr;
  // Any object type other than Mesh is rejected as D3DERR_INVALIDCALL.
  if (*type != TID_D3DRMMesh) return D3DERR_INVALIDCALL;

  MeshSource source;
  hr = ReadMeshSource(meshObject, &source);
  if (FAILED(hr)) return hr;
  BuiltMesh built;
  hr = BuildMesh(source, nullptr, NaturalFvf(source), &built);
  if (FAILED(hr)) return hr;
  return Finish(std::move(built.contents), source.materials, options, device, adjacency, materials, materialCount,
                mesh);
}

HRESULT D3DXLoadMeshFromX(LPCSTR fileName, DWORD options, IDirect3DDevice8* device, ID3DXBuffer** adjacency,
                          ID3DXBuffer** materials, DWORD* materialCount, ID3DXMesh** mesh) {
  ClearOutputs(adjacency, materials, materialCount, mesh);
  if (!fileName || !device || !mesh) return D3DERR_INVALIDCALL;

  IDirectXFile* file = nullptr;
  HRESULT hr = DirectXFileCreate(&file);
  // The file object is released once the enumerator exists. Only the enumerator is used after
  // that.
  if (FAILED(hr)) return hr;
  IDirectXFileEnumObject* objects = nullptr;
  hr = file->CreateEnumObject(const_cast<char*>(fileName), DXFILELOAD_FROMFILE, &objects);
  file->Release();
  if (FAILED(hr)) return hr;

  std::vector<PlacedSource> sources;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  IDirectXFileData* object = nullptr;
  // Stops at the first error, or when GetNextDataObject fails or gives null, which ends the
  // objects.
  while (SUCCEEDED(hr) && SUCCEEDED(objects->GetNextDataObject(&object)) && object) {
    const GUID* type = nullptr;
    hr = object->GetType(&type);
    if (SUCCEEDED(hr)) hr = CollectMeshes(object, *type, identity, &sources);
    object->Release();
  }
  objects->Release();
  if (FAILED(hr)) return hr;
  // A file with no non-empty Mesh anywhere gives D3DXERR_LOADEDMESHASNODATA.
  if (sources.empty()) return D3DXERR_LOADEDMESHASNODATA;

  // One format for all: every component some mesh has.
  DWORD fvf = 0;
  bool anyMaterials = false;
  for (const PlacedSource& p : sources) {
    fvf |= NaturalFvf(p.source);
    anyMaterials |= !p.source.materials.empty();
  }
  std::vector<SourceMaterial> materialList;
  MeshContents merged;
  merged.fvf = fvf;
  // Catches allocation failures from growing the merged vectors.
  try {
    for (PlacedSource& p : sources) {
      BuiltMesh built;
      // Every mesh is built in the shared format, so their vertices can be joined as raw bytes.
      hr = BuildMesh(p.source, p.identity ? nullptr : &p.transform, fvf, &built);
      if (FAILED(hr)) return hr;
      // This mesh's indices are shifted past the vertices already merged. If the first mesh had 10
      // vertices, the second's index 0 becomes 10.
      const uint32_t vertexBase = static_cast<uint32_t>(merged.vertices.size() / DescribeVertexFormat(fvf).stride);
      // The base is taken before the white material is pushed, so this mesh's attribute 0 maps to
      // that material.
      const DWORD attributeBase = static_cast<DWORD>(materialList.size());
      if (anyMaterials && p.source.materials.empty()) {
        // A mesh without materials among meshes with them draws with a
        // plain white material of its own.
        SourceMaterial plain;
        plain.material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        plain.material.Specular = {0.0f, 0.0f, 0.0f, 1.0f};
        plain.material.Emissive = {0.0f, 0.0f, 0.0f, 1.0f};
        materialList.push_back(plain);
      }
      for (SourceMaterial& m : p.source.materials) materialList.push_back(std::move(m));
      // With a single mesh, the built contents are taken whole and no copy is made. The white
      // material cannot arise then, because anyMaterials is true only if that mesh has materials.
      if (sources.size() == 1) {
        merged = std::move(built.contents);
        break;
      }
      merged.vertices.insert(merged.vertices.end(), built.contents.vertices.begin(), built.contents.vertices.end());
      for (uint32_t index : built.contents.indices) merged.indices.push_back(index + vertexBase);
      for (DWORD a : built.contents.attributes) merged.attributes.push_back(a + attributeBase);
      // The source is cleared once merged, so its memory goes early.
      p.source = MeshSource{};
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // The vertex count must fit a DWORD.
  if (merged.vertices.size() / DescribeVertexFormat(fvf).stride > 0xffffffffu) return E_OUTOFMEMORY;
  return Finish(std::move(merged), materialList, options, device, adjacency, materials, materialCount, mesh);
}

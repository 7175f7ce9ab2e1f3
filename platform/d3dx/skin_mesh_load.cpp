// D3DXLoadSkinMeshFromXof: a Mesh data object read as a plain mesh plus the bones of its SkinWeights.
#include <cstring>
#include <new>
#include <vector>

#include "platform/d3dx/internal/mesh_buffer.h"
#include "platform/d3dx/internal/mesh_build.h"
#include "platform/d3dx/mesh_fvf.h"
#include "platform/d3dx/mesh_object.h"
#include "platform/d3dx/internal/mesh_source.h"
#include "platform/d3dx/skin_mesh.h"
#include "platform/d3dx/internal/skin_mesh_object.h"
#include "platform/d3dx/internal/skin_mesh_source.h"

namespace platform::d3dx {
namespace {

// Stands in for a Mesh data object while the mesh reader walks it, and
// keeps every child data object the walk hands out, so that one walk over
// the children (they can be walked only once) serves both readers.
class ChildRecorder final : public IDirectXFileData {
 public:
  // Wraps the caller's Mesh object without taking a reference to it, so inner_ must outlive the
  // recorder.
  explicit ChildRecorder(IDirectXFileData* inner) : inner_(inner) {}
  // Each kept child holds the reference Keep got through QueryInterface; the destructor gives
  // those back, so the pointers in children() are valid only while the recorder lives.
  ~ChildRecorder() override {
    for (IDirectXFileData* child : children_) child->Release();
  }

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IDirectXFileData || riid == IID_IDirectXFileObject) {
      AddRef();
      *object = static_cast<IDirectXFileData*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on the caller's stack: the count is kept but never frees it.
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override { return --references_; }

  HRESULT GetName(LPSTR buffer, DWORD* length) override { return inner_->GetName(buffer, length); }
  HRESULT GetData(LPCSTR member, DWORD* size, void** data) override { return inner_->GetData(member, size, data); }
  HRESULT GetType(const GUID** type) override { return inner_->GetType(type); }
  // Every successful step of the walk passes through here, whoever makes it, so children_ records
  // the children in walk order.
  HRESULT GetNextObject(IDirectXFileObject** child) override {
    const HRESULT hr = inner_->GetNextObject(child);
    if (SUCCEEDED(hr) && child && *child) Keep(*child);
    return hr;
  }

  // Walks whatever children the mesh reader left unread.
  void Finish() {
    IDirectXFileObject* child = nullptr;
    // Stops when the walk fails or yields no child; each child is released at once because Keep
    // already holds its own reference.
    while (SUCCEEDED(GetNextObject(&child)) && child) {
      child->Release();
      child = nullptr;
    }
  }

  const std::vector<IDirectXFileData*>& children() const { return children_; }

 private:
  void Keep(IDirectXFileObject* child) {
    IDirectXFileData* data = nullptr;
    // A child that does not answer for IDirectXFileData is not kept, so only data objects reach
    // the skin reader.
    if (SUCCEEDED(child->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&data))) && data)
      children_.push_back(data);
  }

  IDirectXFileData* inner_;
  ULONG references_ = 1;
  std::vector<IDirectXFileData*> children_;
};

// A char* array followed by the names it points at.
HRESULT MakeNameBuffer(const std::vector<std::string>& names, ID3DXBuffer** out) {
  // Example: names "hip" and "leg" on a 64-bit build take 16 bytes of pointers and then
  // "hip\0leg\0", 24 bytes in all, with the second pointer 4 bytes past the first.
  size_t bytes = names.size() * sizeof(char*);
  for (const std::string& n : names) bytes += n.size() + 1;
  *out = CreateBuffer(bytes);
  if (!*out) return E_OUTOFMEMORY;
  auto* base = static_cast<unsigned char*>((*out)->GetBufferPointer());
  char* text = reinterpret_cast<char*>(base + names.size() * sizeof(char*));
  for (size_t i = 0; i < names.size(); ++i) {
    std::memcpy(text, names[i].c_str(), names[i].size() + 1);
    // The pointer is stored with memcpy, so no alignment of the pointer slots is assumed.
    std::memcpy(base + i * sizeof(char*), &text, sizeof(char*));
    text += names[i].size() + 1;
  }
  return S_OK;
}

}  // namespace
}  // namespace platform::d3dx

HRESULT D3DXLoadSkinMeshFromXof(IDirectXFileData* meshObject, DWORD options, IDirect3DDevice8* device,
                                ID3DXBuffer** adjacency, ID3DXBuffer** materials, DWORD* materialCount,
                                ID3DXBuffer** boneNames, ID3DXBuffer** boneTransforms, ID3DXSkinMesh** mesh) {
  using namespace platform::d3dx;
  // All outputs are cleared first, so after any failure the caller sees null buffers, a zero count
  // and a null mesh.
  ID3DXBuffer** outputs[] = {adjacency, materials, boneNames, boneTransforms};
  for (ID3DXBuffer** out : outputs)
    if (out) *out = nullptr;
  if (materialCount) *materialCount = 0;
  if (!mesh) return D3DERR_INVALIDCALL;
  *mesh = nullptr;
  if (!meshObject || !device) return D3DERR_INVALIDCALL;
  const GUID* type = nullptr;
  HRESULT hr = meshObject->GetType(&type);
  if (FAILED(hr)) return hr;
  // Only a Mesh data object is accepted; any other type is refused before a child is walked.
  if (*type != TID_D3DRMMesh) return D3DERR_INVALIDCALL;

  MeshSource source;
  SkinSource skin;
  {
    // The recorder's scope closes before the mesh is built, so its children are released once both
    // readers are done; the skin keeps its own copies of the bone names as strings.
    ChildRecorder recorder(meshObject);
    hr = ReadMeshSource(&recorder, &source);
    if (FAILED(hr)) return hr;
    // The mesh reader may stop before the last child, so Finish walks the rest; SkinWeights
    // objects after that point would otherwise be missed.
    recorder.Finish();
    // Weights are indexed by file vertex, so the count is the number of positions read from the
    // file, not the built mesh's vertex count.
    hr = ReadSkinSource(recorder.children(), static_cast<DWORD>(source.positions.size()), &skin);
    if (FAILED(hr)) return hr;
  }
  BuiltMesh built;
  hr = BuildMesh(source, nullptr, NaturalFvf(source), &built);
  if (FAILED(hr)) return hr;

  ID3DXBuffer* made[4] = {};
  ID3DXMesh* plain = nullptr;
  // Releases whatever buffers and mesh exist so far; on success each is instead handed to the
  // caller or to the skin mesh.
  auto fail = [&](HRESULT code) {
    for (ID3DXBuffer* b : made)
      if (b) b->Release();
    if (plain) plain->Release();
    return code;
  };
  // Adjacency is computed here, from built.contents, before those contents are moved into the mesh
  // below; it needs 3 DWORDs per face.
  if (adjacency) {
    made[0] = CreateBuffer(built.contents.NumFaces() * 3 * sizeof(DWORD));
    if (!made[0]) return fail(E_OUTOFMEMORY);
    const UINT stride = DescribeVertexFormat(built.contents.fvf).stride;
    ComputeAdjacency(built.contents.vertices.data(), stride, built.contents.vertices.size() / stride,
                     built.contents.indices.data(), built.contents.NumFaces(),
                     static_cast<DWORD*>(made[0]->GetBufferPointer()));
  }
  // PackMaterials runs even when no materials buffer is requested, then with a null output.
  hr = PackMaterials(source.materials, materials ? &made[1] : nullptr);
  if (SUCCEEDED(hr) && boneNames) hr = MakeNameBuffer(skin.boneNames, &made[2]);
  if (SUCCEEDED(hr) && boneTransforms)
    hr = CreateBufferCopy(skin.boneOffsets.data(), skin.boneOffsets.size() * sizeof(D3DXMATRIX), &made[3]);
  // built.contents is moved into the mesh here, so everything that reads it must come before this
  // line.
  if (SUCCEEDED(hr)) hr = Mesh::Create(device, options, std::move(built.contents), &plain);
  if (FAILED(hr)) return fail(hr);
  // For each vertex of the built mesh, the file vertex it came from; the skin mesh looks up that
  // vertex's weights through it.
  std::vector<DWORD> fileVertexOf(built.vertexPosition.begin(), built.vertexPosition.end());
  // The skin mesh takes over the reference to plain and releases it when destroyed; if allocation
  // fails, fail releases plain instead.
  SkinMesh* created = new (std::nothrow) SkinMesh(plain, std::move(skin), std::move(fileVertexOf));
  if (!created) return fail(E_OUTOFMEMORY);
  // Outputs are set only once nothing else can fail, and only the requested buffers were made.
  for (int i = 0; i < 4; ++i)
    if (outputs[i]) *outputs[i] = made[i];
  if (materialCount) *materialCount = static_cast<DWORD>(source.materials.size());
  *mesh = created;
  return S_OK;
}

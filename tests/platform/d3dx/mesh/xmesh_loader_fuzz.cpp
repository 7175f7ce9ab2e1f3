// libFuzzer target: any bytes as an .x file through the reader, both mesh loaders and the mesh operations.
#include <string>

#include "platform/d3dx/mesh_api.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/support/memory_device.h"

namespace {

// The input, written into the process's scratch folder.
const char kInput[] = "input.x";

// Works a loaded mesh: optimisation, a clone, a ray test, bounds.
void Exercise(ID3DXMesh* mesh, IDirect3DDevice8* device) {
  // A fixed ray along +z, starting at z = -10 near the origin; the hit and distance are not
  // checked, only that the call gets through the mesh.
  const D3DXVECTOR3 origin(0.1f, 0.2f, -10.0f), direction(0.0f, 0.0f, 1.0f);
  BOOL hit = FALSE;
  float dist = 0.0f;
  D3DXIntersect(mesh, &origin, &direction, &hit, nullptr, nullptr, nullptr, &dist, nullptr, nullptr);
  mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE, nullptr, nullptr, nullptr,
                        nullptr);
  // Subsets 0 to 3 are asked for whatever attribute ids the mesh holds, so subsets with no faces
  // are requested too.
  for (DWORD i = 0; i < 4; ++i) mesh->DrawSubset(i);
  ID3DXMesh* clone = nullptr;
  // The clone's layout, with a normal and one texture coordinate set, differs from most loaded
  // layouts; the clone is released at once.
  if (SUCCEEDED(mesh->CloneMeshFVF(D3DXMESH_MANAGED, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, device, &clone)))
    clone->Release();
  BYTE* vertices = nullptr;
  if (SUCCEEDED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices))) {
    D3DXVECTOR3 centre;
    float radius;
    D3DXComputeBoundingSphere(vertices, mesh->GetNumVertices(), mesh->GetFVF(), &centre, &radius);
    mesh->UnlockVertexBuffer();
  }
}

// Walks the data tree depth first: a Mesh is loaded and exercised, and its children are not
// visited; any other object has each of its data children visited in turn.
void LoadEveryMesh(IDirectXFileData* object, IDirect3DDevice8* device) {
  const GUID* type = nullptr;
  if (FAILED(object->GetType(&type))) return;
  if (*type == TID_D3DRMMesh) {
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* adjacency = nullptr;
    ID3DXBuffer* materials = nullptr;
    DWORD count = 0;
    // Adjacency and materials are requested so that the loader also fills them.
    if (SUCCEEDED(D3DXLoadMeshFromXof(object, 0, device, &adjacency, &materials, &count, &mesh))) {
      Exercise(mesh, device);
      mesh->Release();
      adjacency->Release();
      materials->Release();
    }
    return;
  }
  IDirectXFileObject* child = nullptr;
  // The null check ends the walk should a call succeed without handing back an object.
  while (SUCCEEDED(object->GetNextObject(&child)) && child) {
    IDirectXFileData* data = nullptr;
    if (SUCCEEDED(child->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&data))) && data) {
      LoadEveryMesh(data, device);
      data->Release();
    }
    child->Release();
  }
}

}  // namespace

// Each input is loaded twice, once merged by path and once object by object through the
// enumerator, all on one memory device released at the end; the return is always 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // kInput is a relative name, so the file lands in the scratch folder entered here; an input that
  // cannot be written is skipped.
  EnterFuzzScratchFolder();
  if (!WriteFuzzFile(kInput, data, size)) return 0;

  auto* device = new test_support::MemoryDevice();
  ID3DXMesh* merged = nullptr;
  if (SUCCEEDED(D3DXLoadMeshFromX(kInput, 0, device, nullptr, nullptr, nullptr, &merged))) {
    Exercise(merged, device);
    merged->Release();
  }
  IDirectXFile* file = nullptr;
  if (SUCCEEDED(DirectXFileCreate(&file))) {
    IDirectXFileEnumObject* objects = nullptr;
    if (SUCCEEDED(file->CreateEnumObject(const_cast<char*>(kInput), DXFILELOAD_FROMFILE, &objects))) {
      IDirectXFileData* object = nullptr;
      while (SUCCEEDED(objects->GetNextDataObject(&object)) && object) {
        LoadEveryMesh(object, device);
        object->Release();
      }
      objects->Release();
    }
    file->Release();
  }
  device->Release();
  return 0;
}

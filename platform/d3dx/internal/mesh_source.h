// A Mesh data object of an .x file read into checked arrays: positions, polygons, normals, texture coordinates,
// materials.
#pragma once

#include "platform/internal_only.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx/mesh_api.h"

namespace platform::d3dx {

struct SourceMaterial {
  D3DMATERIAL8 material{};
  bool hasTexture = false;
  std::string textureFile;
};

// What a Mesh object holds, every index checked against its array. Corners
// are the polygons' vertex references in file order; polygon i owns the
// corners from polygonStart[i] to polygonStart[i + 1].
struct MeshSource {
  std::vector<D3DXVECTOR3> positions;
  std::vector<uint32_t> polygonStart;    // polygons + 1 entries
  std::vector<uint32_t> cornerPosition;  // position index of each corner
  bool hasNormals = false;
  std::vector<D3DXVECTOR3> normals;
  std::vector<uint32_t> cornerNormal;  // normal index of each corner
  bool hasTexCoords = false;
  std::vector<float> texCoords;  // u, v per position
  bool hasColors = false;
  std::vector<D3DCOLOR> colors;  // one per position; opaque white where the file gives none
  bool hasMaterialList = false;
  std::vector<DWORD> polygonMaterial;  // one per polygon; 0 without a material list
  std::vector<SourceMaterial> materials;

  size_t NumPolygons() const { return polygonStart.empty() ? 0 : polygonStart.size() - 1; }
  size_t NumTriangles() const { return cornerPosition.size() - 2 * NumPolygons(); }
};

// Reads a Mesh data object and the children the mesh loaders use
// (MeshNormals, MeshTextureCoords, MeshVertexColors, MeshMaterialList with
// its materials and their TextureFilename; materials may be references).
// Other children are left alone. No vertices or no faces:
// D3DXERR_LOADEDMESHASNODATA. Anything that does not fit (an index out of
// range, a polygon of fewer than 3 corners, counts that disagree, data
// shorter than its counts): D3DXERR_INVALIDDATA.
HRESULT ReadMeshSource(IDirectXFileData* meshObject, MeshSource* source);

// Calls visit for each child data object of object in file order; with
// followReferences, references are resolved and visited too (unresolvable
// ones are skipped). visit returns a failure code to stop the walk.
template <class Visit>
HRESULT ForEachChild(IDirectXFileData* object, bool followReferences, Visit visit) {
  IDirectXFileObject* child = nullptr;
  while (SUCCEEDED(object->GetNextObject(&child)) && child) {
    IDirectXFileData* data = nullptr;
    if (FAILED(child->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&data))) && followReferences) {
      IDirectXFileDataReference* reference = nullptr;
      if (SUCCEEDED(child->QueryInterface(IID_IDirectXFileDataReference, reinterpret_cast<void**>(&reference)))) {
        if (FAILED(reference->Resolve(&data))) data = nullptr;
        reference->Release();
      }
    }
    child->Release();
    if (!data) continue;
    const GUID* type = nullptr;
    HRESULT hr = data->GetType(&type);
    if (SUCCEEDED(hr)) hr = visit(data, *type);
    data->Release();
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace platform::d3dx

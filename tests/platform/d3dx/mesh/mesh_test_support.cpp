// Helpers of the mesh tests.
#include "tests/platform/d3dx/mesh/mesh_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace mesh_test {

// Labels for test output; a value outside the four enumerators falls through the switch to "?".
const char* NameOf(Encoding e) {
  switch (e) {
    case Encoding::Text: return "text";
    case Encoding::Binary: return "binary";
    case Encoding::Binary64: return "binary64";
    case Encoding::Compressed: return "compressed";
  }
  return "?";
}

// Every form starts from the text bytes: the two binary forms differ only in the flag passed to
// TextToBinary for 64-bit floats, and the compressed form compresses the 32-bit binary form.
xfile_test::Bytes Encode(const std::string& text, Encoding encoding) {
  const xfile_test::Bytes bytes = xfile_test::FromString(text);
  switch (encoding) {
    case Encoding::Text: return bytes;
    case Encoding::Binary: return xfile_test::TextToBinary(bytes, false);
    case Encoding::Binary64: return xfile_test::TextToBinary(bytes, true);
    case Encoding::Compressed: return xfile_test::Compress(xfile_test::TextToBinary(bytes, false), 64);
  }
  return bytes;
}

// Looks through the top-level data objects in file order, and inside a Frame only at its direct
// children; the file interface is released as soon as the enumerator exists, and the caller owns
// the returned reference.
IDirectXFileData* FirstMesh(const std::string& path) {
  IDirectXFile* file = nullptr;
  if (FAILED(DirectXFileCreate(&file))) return nullptr;
  IDirectXFileEnumObject* objects = nullptr;
  HRESULT hr = file->CreateEnumObject(const_cast<char*>(path.c_str()), DXFILELOAD_FROMFILE, &objects);
  file->Release();
  if (FAILED(hr)) return nullptr;
  IDirectXFileData* found = nullptr;
  IDirectXFileData* object = nullptr;
  while (!found && SUCCEEDED(objects->GetNextDataObject(&object))) {
    const GUID* type = nullptr;
    object->GetType(&type);
    if (*type == TID_D3DRMMesh) {
      found = object;
      // Leaving here skips the Release below, so the returned object keeps the enumeration's
      // reference.
      break;
    }
    if (*type == TID_D3DRMFrame) {
      IDirectXFileObject* child = nullptr;
      while (!found && SUCCEEDED(object->GetNextObject(&child))) {
        IDirectXFileData* data = nullptr;
        // Children that are not data objects fail this query and are only released.
        if (SUCCEEDED(child->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&data)))) {
          data->GetType(&type);
          if (*type == TID_D3DRMMesh)
            found = data;
          else
            data->Release();
        }
        child->Release();
      }
    }
    object->Release();
  }
  objects->Release();
  return found;
}

// A buffer whose lock fails leaves its vector empty instead of failing the read; indices are
// widened to 32 bits whichever width the mesh stores.
Contents ReadBack(ID3DXMesh* mesh) {
  Contents c;
  c.fvf = mesh->GetFVF();
  c.stride = D3DXGetFVFVertexSize(c.fvf);
  BYTE* data = nullptr;
  if (SUCCEEDED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data))) {
    // Vertices are kept as floats: with a 24-byte stride, 10 vertices give 60 floats.
    c.vertices.resize(size_t{mesh->GetNumVertices()} * c.stride / 4);
    std::memcpy(c.vertices.data(), data, c.vertices.size() * 4);
    mesh->UnlockVertexBuffer();
  }
  if (SUCCEEDED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &data))) {
    c.indices.resize(size_t{mesh->GetNumFaces()} * 3);
    for (size_t i = 0; i < c.indices.size(); ++i) {
      if (mesh->GetOptions() & D3DXMESH_32BIT) {
        std::memcpy(&c.indices[i], data + i * 4, 4);
      } else {
        uint16_t v;
        std::memcpy(&v, data + i * 2, 2);
        c.indices[i] = v;
      }
    }
    mesh->UnlockIndexBuffer();
  }
  DWORD* attributes = nullptr;
  if (SUCCEEDED(mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes))) {
    c.attributes.assign(attributes, attributes + mesh->GetNumFaces());
    mesh->UnlockAttributeBuffer();
  }
  return c;
}

D3DXVECTOR3 PositionOf(const Contents& c, uint32_t v) {
  // The position is taken as the first three floats of the vertex, and v must be below the vertex
  // count: with a 24-byte stride, vertex 2 starts at float 12.
  const float* p = &c.vertices[size_t{v} * c.stride / 4];
  return D3DXVECTOR3(p[0], p[1], p[2]);
}

}  // namespace mesh_test

// Reading a Mesh data object and its children into a MeshSource, checking every count and index.
#include "platform/d3dx/internal/mesh_source.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::d3dx {
namespace {

// Reads packed little-endian members with bounds checks; a read past the end
// sets failed and yields zeros.
class Cursor {
 public:
  // Reads start at offset 0 of the size bytes.
  Cursor(const void* data, size_t size) : data_(static_cast<const unsigned char*>(data)), size_(size) {}

  // Compares against the bytes left rather than adding to the offset, so a huge request cannot
  // wrap around; once failed, nothing more can be read.
  bool Has(uint64_t bytes) const { return !failed_ && bytes <= size_ - offset_; }
  DWORD Dword() {
    DWORD v = 0;
    Copy(&v, 4);
    return v;
  }
  float Float() {
    float v = 0;
    Copy(&v, 4);
    return v;
  }
  // Copies a pointer-sized value: the data holds a pointer to the characters, not the characters
  // themselves.
  const char* String() {
    const char* v = nullptr;
    Copy(&v, sizeof v);
    return v;
  }
  D3DXVECTOR3 Vector() {
    // x and y are read in separate statements so that the three floats are taken in order; the
    // order in which a call's arguments are evaluated is unspecified.
    const float x = Float(), y = Float();
    return D3DXVECTOR3(x, y, Float());
  }
  // Checks that count records of at least recordBytes each can follow.
  bool CanHold(uint64_t count, uint64_t recordBytes) const { return Has(count * recordBytes); }
  bool failed() const { return failed_; }

 private:
  // On failure the output is left untouched, so callers get the zero each reader starts with.
  void Copy(void* out, size_t bytes) {
    if (!Has(bytes)) {
      failed_ = true;
      return;
    }
    std::memcpy(out, data_ + offset_, bytes);
    offset_ += bytes;
  }

  const unsigned char* data_;
  size_t size_;
  size_t offset_ = 0;
  bool failed_ = false;
};

// A null data pointer counts as zero bytes, so every later read fails instead of touching memory.
HRESULT DataOf(IDirectXFileData* object, Cursor* cursor) {
  DWORD size = 0;
  void* data = nullptr;
  HRESULT hr = object->GetData(nullptr, &size, &data);
  if (FAILED(hr)) return hr;
  *cursor = Cursor(data, data ? size : 0);
  return S_OK;
}

// Reads a MeshFace array of count faces: per face a corner count and that
// many indices, each below limit; corners per face must be at least 3 (or,
// with expected, equal to the mesh's).
HRESULT ReadFaces(Cursor& c, DWORD count, DWORD limit, std::vector<uint32_t>* start, std::vector<uint32_t>* corners,
                  const std::vector<uint32_t>* expected) {
  // Each face needs at least its 4-byte corner count, so an impossible face count fails before the
  // reserve below.
  if (!c.CanHold(count, 4)) return D3DXERR_INVALIDDATA;
  start->reserve(size_t{count} + 1);
  start->push_back(0);
  for (DWORD f = 0; f < count; ++f) {
    const DWORD n = c.Dword();
    if (c.failed() || n < 3 || !c.CanHold(n, 4)) return D3DXERR_INVALIDDATA;
    // expected[f + 1] - expected[f] is the corner count of face f in the position faces, so normal
    // faces must match them face by face.
    if (expected && n != (*expected)[f + 1] - (*expected)[f]) return D3DXERR_INVALIDDATA;
    for (DWORD k = 0; k < n; ++k) {
      const DWORD index = c.Dword();
      if (index >= limit) return D3DXERR_INVALIDDATA;
      corners->push_back(index);
    }
    // start holds offsets: the corners of face f are [start[f], start[f + 1]). Faces of 3 and 4
    // corners give {0, 3, 7}.
    start->push_back(static_cast<uint32_t>(corners->size()));
  }
  return c.failed() ? D3DXERR_INVALIDDATA : S_OK;
}

HRESULT ReadNormals(IDirectXFileData* object, MeshSource* s) {
  Cursor c(nullptr, 0);
  HRESULT hr = DataOf(object, &c);
  if (FAILED(hr)) return hr;
  const DWORD count = c.Dword();
  if (c.failed() || !c.CanHold(count, 12)) return D3DXERR_INVALIDDATA;
  s->normals.resize(count);
  for (DWORD i = 0; i < count; ++i) s->normals[i] = c.Vector();
  const DWORD faces = c.Dword();
  // The normal faces must be as many as the mesh's polygons before ReadFaces compares them one by
  // one.
  if (c.failed() || faces != s->NumPolygons()) return D3DXERR_INVALIDDATA;
  // The offsets are dropped, since the checks make them equal to polygonStart.
  std::vector<uint32_t> start;
  s->cornerNormal.reserve(s->cornerPosition.size());
  hr = ReadFaces(c, faces, count, &start, &s->cornerNormal, &s->polygonStart);
  if (FAILED(hr)) return hr;
  s->hasNormals = true;
  return S_OK;
}

HRESULT ReadTexCoords(IDirectXFileData* object, MeshSource* s) {
  Cursor c(nullptr, 0);
  HRESULT hr = DataOf(object, &c);
  if (FAILED(hr)) return hr;
  const DWORD count = c.Dword();
  // One pair of floats (8 bytes) per vertex, and the count must equal the vertex count.
  if (c.failed() || count != s->positions.size() || !c.CanHold(count, 8)) return D3DXERR_INVALIDDATA;
  s->texCoords.resize(size_t{count} * 2);
  for (float& f : s->texCoords) f = c.Float();
  s->hasTexCoords = true;
  return S_OK;
}

DWORD ColourByte(float f) {
  // Written as !(f > 0), so NaN maps to 0 as well. Inside the range, 0.5 becomes lround(127.5) =
  // 128.
  if (!(f > 0.0f)) return 0;
  if (f >= 1.0f) return 255;
  return static_cast<DWORD>(std::lround(f * 255.0f));
}

HRESULT ReadColours(IDirectXFileData* object, MeshSource* s) {
  Cursor c(nullptr, 0);
  HRESULT hr = DataOf(object, &c);
  if (FAILED(hr)) return hr;
  const DWORD count = c.Dword();
  // Each entry is 20 bytes: a vertex index and four floats.
  if (c.failed() || !c.CanHold(count, 20)) return D3DXERR_INVALIDDATA;
  // Vertices without an entry stay 0xffffffff; a later entry for the same vertex replaces an
  // earlier one.
  s->colors.assign(s->positions.size(), 0xffffffffu);
  for (DWORD i = 0; i < count; ++i) {
    const DWORD index = c.Dword();
    const float r = c.Float(), g = c.Float(), b = c.Float(), a = c.Float();
    // All four floats are read before the index is checked, so a bad index is caught without
    // reading out of step.
    if (index >= s->positions.size()) return D3DXERR_INVALIDDATA;
    // Packed as alpha, red, green, blue from the high byte down.
    s->colors[index] = (ColourByte(a) << 24) | (ColourByte(r) << 16) | (ColourByte(g) << 8) | ColourByte(b);
  }
  s->hasColors = true;
  return S_OK;
}

HRESULT ReadMaterial(IDirectXFileData* object, SourceMaterial* out) {
  Cursor c(nullptr, 0);
  HRESULT hr = DataOf(object, &c);
  if (FAILED(hr)) return hr;
  D3DMATERIAL8& m = out->material;
  // Cleared first, so fields the data does not carry, such as Ambient, stay zero.
  m = D3DMATERIAL8{};
  // The elements of a braced list are evaluated left to right, so the floats are read in file
  // order.
  m.Diffuse = {c.Float(), c.Float(), c.Float(), c.Float()};
  m.Power = c.Float();
  m.Specular = {c.Float(), c.Float(), c.Float(), 1.0f};
  m.Emissive = {c.Float(), c.Float(), c.Float(), 1.0f};
  if (c.failed()) return D3DXERR_INVALIDDATA;
  return ForEachChild(object, true, [&](IDirectXFileData* child, const GUID& type) -> HRESULT {
    // Only the first texture file name is used; later ones are skipped.
    if (type != TID_D3DRMTextureFilename || out->hasTexture) return S_OK;
    Cursor t(nullptr, 0);
    HRESULT r = DataOf(child, &t);
    if (FAILED(r)) return r;
    const char* name = t.String();
    if (t.failed()) return D3DXERR_INVALIDDATA;
    // A null name leaves the material without a texture.
    if (name) {
      out->hasTexture = true;
      out->textureFile = name;
    }
    return S_OK;
  });
}

HRESULT ReadMaterialList(IDirectXFileData* object, MeshSource* s) {
  Cursor c(nullptr, 0);
  HRESULT hr = DataOf(object, &c);
  if (FAILED(hr)) return hr;
  const DWORD materialCount = c.Dword();
  const DWORD indexCount = c.Dword();
  // Only the index count is checked against the data; the material count is checked at the end
  // against the Material children found.
  if (c.failed() || !c.CanHold(indexCount, 4)) return D3DXERR_INVALIDDATA;
  const size_t polygons = s->NumPolygons();
  s->polygonMaterial.assign(polygons, 0);
  for (DWORD i = 0; i < indexCount; ++i) {
    const DWORD m = c.Dword();
    if (m >= materialCount) return D3DXERR_INVALIDDATA;
    // Indices past the polygon count are still validated but are not stored.
    if (i < polygons) s->polygonMaterial[i] = m;
  }
  // Fewer indices than faces: the last one goes on.
  for (size_t i = indexCount; indexCount > 0 && i < polygons; ++i)
    s->polygonMaterial[i] = s->polygonMaterial[indexCount - 1];

  hr = ForEachChild(object, true, [&](IDirectXFileData* child, const GUID& type) -> HRESULT {
    // Material children beyond materialCount are ignored; fewer than materialCount fails below.
    if (type != TID_D3DRMMaterial || s->materials.size() >= materialCount) return S_OK;
    SourceMaterial material;
    HRESULT r = ReadMaterial(child, &material);
    if (FAILED(r)) return r;
    s->materials.push_back(std::move(material));
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  if (s->materials.size() != materialCount) return D3DXERR_INVALIDDATA;
  s->hasMaterialList = true;
  return S_OK;
}

}  // namespace

HRESULT ReadMeshSource(IDirectXFileData* meshObject, MeshSource* s) {
  if (!meshObject || !s) return D3DERR_INVALIDCALL;
  *s = MeshSource{};
  Cursor c(nullptr, 0);
  HRESULT hr = DataOf(meshObject, &c);
  if (FAILED(hr)) return hr;
  const DWORD vertexCount = c.Dword();
  if (c.failed()) return D3DXERR_INVALIDDATA;
  // Checked before resize, so a vertex count larger than the data cannot cause a huge allocation.
  if (!c.CanHold(vertexCount, 12)) return D3DXERR_INVALIDDATA;
  s->positions.resize(vertexCount);
  for (DWORD i = 0; i < vertexCount; ++i) s->positions[i] = c.Vector();
  const DWORD faceCount = c.Dword();
  if (c.failed()) return D3DXERR_INVALIDDATA;
  // An empty mesh gets its own error, which is checked only once its counts have been read.
  if (vertexCount == 0 || faceCount == 0) return D3DXERR_LOADEDMESHASNODATA;
  hr = ReadFaces(c, faceCount, vertexCount, &s->polygonStart, &s->cornerPosition, nullptr);
  if (FAILED(hr)) return hr;
  // Every polygon starts with material 0, which it keeps when there is no material list.
  s->polygonMaterial.assign(faceCount, 0);

  // Only the first child of each of these types is read; repeats are skipped. The children depend
  // on the vertex count and polygonStart, which are read above.
  bool normals = false, texCoords = false, colours = false, materials = false;
  return ForEachChild(meshObject, true, [&](IDirectXFileData* child, const GUID& type) -> HRESULT {
    if (type == TID_D3DRMMeshNormals && !normals) {
      normals = true;
      return ReadNormals(child, s);
    }
    if (type == TID_D3DRMMeshTextureCoords && !texCoords) {
      texCoords = true;
      return ReadTexCoords(child, s);
    }
    if (type == TID_D3DRMMeshVertexColors && !colours) {
      colours = true;
      return ReadColours(child, s);
    }
    if (type == TID_D3DRMMeshMaterialList && !materials) {
      materials = true;
      return ReadMaterialList(child, s);
    }
    return S_OK;
  });
}

}  // namespace platform::d3dx

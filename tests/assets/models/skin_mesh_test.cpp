// D3DX skin meshes: loading bones and weights from a Mesh object and converting to a vertex-blended mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/d3dx/skin_mesh.h"
#include "platform/xfile/dxfile.h"
#include "tests/assets/models/model_fixtures.h"
#include "tests/assets/models/test_device.h"

namespace {

using models_test::TestDevice;

// One SkinWeights entry: the bone, the vertex index it moves and that vertex's weight for the
// bone.
struct Weight {
  int bone;
  int vertex;
  float weight;
};

// A Mesh of vertices (x, y, z) and triangles with per-face materials and
// one SkinWeights per bone.
std::string MeshText(const std::vector<D3DXVECTOR3>& vertices, const std::vector<std::vector<int>>& faces,
                     const std::vector<int>& materials, int bones, const std::vector<Weight>& weights) {
  // Builds X text format: vertices are separated by "," and the last one ends with ";".
  // std::to_string prints six decimals, e.g. "1.000000;0.000000;0.000000;".
  std::string t = "xof 0303txt 0032\nMesh m {\n" + std::to_string(vertices.size()) + ";\n";
  for (size_t i = 0; i < vertices.size(); ++i)
    t += std::to_string(vertices[i].x) + ";" + std::to_string(vertices[i].y) + ";" + std::to_string(vertices[i].z) +
         ";" + (i + 1 < vertices.size() ? "," : ";") + "\n";
  t += std::to_string(faces.size()) + ";\n";
  for (size_t f = 0; f < faces.size(); ++f) {
    t += std::to_string(faces[f].size()) + ";";
    for (size_t k = 0; k < faces[f].size(); ++k)
      t += std::to_string(faces[f][k]) + (k + 1 < faces[f].size() ? "," : "");
    // Every face but the last ends ";," and the last ends ";;".
    t += f + 1 < faces.size() ? ";,\n" : ";;\n";
  }
  int materialCount = 0;
  // The material count is one past the largest index used, so {0, 0, 1, 1, 0, 0} gives two
  // identical white materials.
  for (int m : materials) materialCount = std::max(materialCount, m + 1);
  // With no materials the MeshMaterialList is left out entirely, and the loader then reports zero
  // materials.
  if (!materials.empty()) {
    t += "MeshMaterialList { " + std::to_string(materialCount) + "; " + std::to_string(materials.size()) + "; ";
    for (size_t i = 0; i < materials.size(); ++i)
      t += std::to_string(materials[i]) + (i + 1 < materials.size() ? "," : "");
    t += ";;\n";
    for (int m = 0; m < materialCount; ++m)
      t += "Material { 1.0; 1.0; 1.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; }\n";
    t += "}\n";
  }
  // Every bone gets a SkinWeights, even one with no weights (a count of 0). Its offset matrix is
  // the identity translated by b along x, so bone 1's _41 is 1.
  for (int b = 0; b < bones; ++b) {
    std::vector<Weight> mine;
    for (const Weight& w : weights)
      if (w.bone == b) mine.push_back(w);
    t += "SkinWeights { \"bone" + std::to_string(b) + "\"; " + std::to_string(mine.size()) + "; ";
    for (size_t i = 0; i < mine.size(); ++i) t += std::to_string(mine[i].vertex) + (i + 1 < mine.size() ? "," : "");
    t += "; ";
    for (size_t i = 0; i < mine.size(); ++i) t += std::to_string(mine[i].weight) + (i + 1 < mine.size() ? "," : "");
    t += "; 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, " + std::to_string(b) +
         ".0, 0.0, 0.0, 1.0;; }\n";
  }
  return t + "}\n";
}

// The file's first top-level object.
IDirectXFileData* FirstObject(const std::string& text) {
  // The counter gives every call its own scratch file name.
  static int serial = 0;
  const std::string path = models_test::WriteScratchFile("skin" + std::to_string(serial++) + ".x", text);
  IDirectXFile* file = nullptr;
  IDirectXFileEnumObject* objects = nullptr;
  IDirectXFileData* data = nullptr;
  // Returns null if any step fails. The caller must Release the returned object; the enumerator
  // and file are released here either way.
  if (SUCCEEDED(DirectXFileCreate(&file)) &&
      SUCCEEDED(file->CreateEnumObject(const_cast<char*>(path.c_str()), DXFILELOAD_FROMFILE, &objects)))
    objects->GetNextDataObject(&data);
  if (objects) objects->Release();
  if (file) file->Release();
  return data;
}

// Holds the outputs of D3DXLoadSkinMeshFromXof and releases the non-null ones on destruction. hr
// stays E_FAIL when the file yields no object.
struct Loaded {
  ID3DXBuffer* adjacency = nullptr;
  ID3DXBuffer* materials = nullptr;
  DWORD materialCount = 0;
  ID3DXBuffer* names = nullptr;
  ID3DXBuffer* offsets = nullptr;
  ID3DXSkinMesh* skin = nullptr;
  HRESULT hr = E_FAIL;
  explicit Loaded(const std::string& text) {
    IDirectXFileData* data = FirstObject(text);
    if (!data) return;
    hr =
        D3DXLoadSkinMeshFromXof(data, 0, TestDevice(), &adjacency, &materials, &materialCount, &names, &offsets, &skin);
    data->Release();
  }
  ~Loaded() {
    for (IUnknown* p : {static_cast<IUnknown*>(adjacency), static_cast<IUnknown*>(materials),
                        static_cast<IUnknown*>(names), static_cast<IUnknown*>(offsets), static_cast<IUnknown*>(skin)})
      if (p) p->Release();
  }
};

// Converts a skin mesh to a vertex-blended mesh and owns the results.
struct Blended {
  ID3DXMesh* mesh = nullptr;
  ID3DXBuffer* table = nullptr;
  ID3DXBuffer* vertexRemap = nullptr;
  DWORD count = 0;
  std::vector<DWORD> faceRemap;
  HRESULT hr = E_FAIL;
  explicit Blended(ID3DXSkinMesh* skin) {
    // The remap is prefilled with one repeated value, so entries the conversion leaves unwritten
    // would show up as duplicates in the permutation check.
    faceRemap.assign(skin->GetNumFaces(), 0xdeadu);
    // Vertex-cache optimisation may reorder faces and vertices, so the face and vertex remaps are
    // needed to relate results to the source mesh.
    hr = skin->ConvertToBlendedMesh(D3DXMESH_MANAGED | D3DXMESHOPT_VERTEXCACHE, nullptr, nullptr, &count, &table,
                                    faceRemap.data(), &vertexRemap, &mesh);
  }
  ~Blended() {
    if (mesh) mesh->Release();
    if (table) table->Release();
    if (vertexRemap) vertexRemap->Release();
  }
  const D3DXBONECOMBINATION* Combinations() const {
    return static_cast<const D3DXBONECOMBINATION*>(table->GetBufferPointer());
  }
  DWORD Slots() const {
    // Maps the FVF position bits to matrices per vertex, counting the implicit last weight. For
    // example, D3DFVF_XYZB3 (0x00a) gives (10 - 4) / 2 + 1 = 4, while plain XYZ gives 1.
    const DWORD position = mesh->GetFVF() & 0x00e;
    return position == D3DFVF_XYZ ? 1 : (position - 4) / 2 + 1;
  }
  // The stored weights of a blended vertex (Slots() - 1 floats).
  std::vector<float> Weights(DWORD vertex) const {
    BYTE* bytes = nullptr;
    mesh->LockVertexBuffer(D3DLOCK_READONLY, &bytes);
    const UINT stride = D3DXGetFVFVertexSize(mesh->GetFVF());
    std::vector<float> w(Slots() - 1);
    // Blend weights follow the 12-byte position, Slots() - 1 floats of 4 bytes each.
    std::memcpy(w.data(), bytes + size_t(vertex) * stride + 12, w.size() * 4);
    mesh->UnlockVertexBuffer();
    return w;
  }
  // Maps a blended-mesh vertex back to its vertex in the loaded mesh; one source vertex may appear
  // more than once.
  DWORD SourceVertex(DWORD vertex) const { return static_cast<const DWORD*>(vertexRemap->GetBufferPointer())[vertex]; }
};

class SkinMesh : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TestDevice()) GTEST_SKIP() << "no display";
  }
};

const std::vector<D3DXVECTOR3> kTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

TEST_F(SkinMesh, LoadsBonesOffsetsAndBuffers) {
  // The one four-sided face is split into two triangles, hence two faces and 2 × 3 adjacency
  // DWORDs.
  Loaded l(MeshText({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, {0}, 2,
                    {{0, 0, 1}, {0, 1, 1}, {1, 2, 1}, {1, 3, 1}}));
  ASSERT_EQ(l.hr, S_OK);
  EXPECT_EQ(l.skin->GetNumBones(), 2u);
  EXPECT_EQ(l.skin->GetNumFaces(), 2u);
  EXPECT_EQ(l.materialCount, 1u);
  EXPECT_EQ(l.adjacency->GetBufferSize(), 2u * 3 * sizeof(DWORD));
  auto* const* names = static_cast<char* const*>(l.names->GetBufferPointer());
  EXPECT_STREQ(names[0], "bone0");
  EXPECT_STREQ(names[1], "bone1");
  ASSERT_EQ(l.offsets->GetBufferSize(), 2 * sizeof(D3DXMATRIX));
  EXPECT_FLOAT_EQ(static_cast<const D3DXMATRIX*>(l.offsets->GetBufferPointer())[1]._41, 1.0f);
  ID3DXMesh* original = nullptr;
  ASSERT_EQ(l.skin->GetOriginalMesh(&original), S_OK);
  EXPECT_EQ(original->GetNumVertices(), 4u);
  original->Release();
}

TEST_F(SkinMesh, MeshesWithoutDataOrBones) {
  {
    // A mesh with no vertices or faces is refused, and no outputs are returned.
    Loaded empty("xof 0303txt 0032\nMesh { 0;; 0;; }\n");
    EXPECT_EQ(empty.hr, D3DXERR_LOADEDMESHASNODATA);
    EXPECT_EQ(empty.skin, nullptr);
    EXPECT_EQ(empty.names, nullptr);
  }
  Loaded plain(MeshText(kTriangle, {{0, 1, 2}}, {}, 0, {}));
  ASSERT_EQ(plain.hr, S_OK);
  EXPECT_EQ(plain.skin->GetNumBones(), 0u);
  ASSERT_NE(plain.names, nullptr);  // returned, though empty
  EXPECT_EQ(plain.names->GetBufferSize(), 0u);
  EXPECT_EQ(plain.offsets->GetBufferSize(), 0u);
  EXPECT_EQ(plain.materialCount, 0u);
  Blended b(plain.skin);
  // A mesh with zero bones cannot be converted to a blended mesh.
  EXPECT_EQ(b.hr, D3DERR_INVALIDCALL);
}

TEST_F(SkinMesh, AVertexOfFiveBonesKeepsItsFourLargestWeights) {
  // Vertex 0 is moved by five bones; the others by bone 4 alone.
  Loaded l(MeshText(kTriangle, {{0, 1, 2}}, {}, 5,
                    {{0, 0, 0.1f}, {1, 0, 0.15f}, {2, 0, 0.2f}, {3, 0, 0.25f}, {4, 0, 0.3f}, {4, 1, 1}, {4, 2, 1}}));
  ASSERT_EQ(l.hr, S_OK);
  Blended b(l.skin);
  ASSERT_EQ(b.hr, S_OK);
  // XYZB3 stores three weights and implies the fourth, matching the four-bone limit.
  EXPECT_EQ(b.mesh->GetFVF(), DWORD(D3DFVF_XYZB3 | D3DFVF_NORMAL | D3DFVF_TEX1));
  ASSERT_EQ(b.count, 1u);
  const D3DXBONECOMBINATION& c = b.Combinations()[0];
  std::set<DWORD> bones(c.BoneId, c.BoneId + 4);
  EXPECT_EQ(bones, (std::set<DWORD>{1, 2, 3, 4}));  // bone 0, the smallest, is dropped
  EXPECT_EQ(c.FaceCount, 1u);

  // The stored weights plus the implicit last one give the vertex's
  // weights renormalised over the four kept: 0.15, 0.2, 0.25, 0.3 of 0.9.
  for (DWORD v = 0; v < b.mesh->GetNumVertices(); ++v) {
    // Only copies of source vertex 0 carry the five-bone weights.
    if (b.SourceVertex(v) != 0) continue;
    const std::vector<float> stored = b.Weights(v);
    ASSERT_EQ(stored.size(), 3u);
    float share[4] = {stored[0], stored[1], stored[2], 1 - stored[0] - stored[1] - stored[2]};
    for (int j = 0; j < 4; ++j) {
      // Bone n had weight 0.05 × (n + 2), and dropping bone 0's 0.1 leaves a sum of 0.9. Bone 4
      // therefore expects 0.3 / 0.9 ≈ 0.333 in whatever slot BoneId puts it.
      const float expected = (0.05f * (c.BoneId[j] + 2)) / 0.9f;
      EXPECT_NEAR(share[j], expected, 1e-5f) << "slot " << j;
    }
  }
}

TEST_F(SkinMesh, CombinationsPerMaterialCoverEveryFaceWithPackedBones) {
  // A strip of six triangles: materials 0, 0, 1, 1, 0, 0; each pair of
  // rows is moved by its own bones, so no combination holds every bone.
  std::vector<D3DXVECTOR3> v;
  // Row r holds vertices 2r (x = 0) and 2r + 1 (x = 1).
  for (int row = 0; row < 4; ++row) {
    v.push_back({0, float(row), 0});
    v.push_back({1, float(row), 0});
  }
  std::vector<std::vector<int>> faces;
  for (int row = 0; row < 3; ++row) {
    // Two triangles join row r to row r + 1, so faces 2r and 2r + 1 touch only those rows'
    // vertices.
    faces.push_back({2 * row, 2 * row + 1, 2 * row + 3});
    faces.push_back({2 * row, 2 * row + 3, 2 * row + 2});
  }
  std::vector<Weight> w;
  for (int i = 0; i < 8; ++i) {
    const int row = i / 2;
    // A vertex in row r gets 0.6 from bone r and 0.4 from bone r + 1. For example, vertex 7 (row
    // 3) uses bones 3 and 4, and the faces between rows 0 and 1 need bones 0, 1 and 2.
    w.push_back({row, i, 0.6f});
    w.push_back({(row + 1) % 5, i, 0.4f});
  }
  Loaded l(MeshText(v, faces, {0, 0, 1, 1, 0, 0}, 5, w));
  ASSERT_EQ(l.hr, S_OK);
  Blended b(l.skin);
  ASSERT_EQ(b.hr, S_OK);
  const DWORD slots = b.Slots();
  EXPECT_LE(slots, 4u);

  // Combinations must tile the faces in order, starting at face 0 with no gaps.
  DWORD faceTotal = 0, nextFace = 0;
  DWORD lastAttribute = 0;
  for (DWORD i = 0; i < b.count; ++i) {
    const D3DXBONECOMBINATION& c = b.Combinations()[i];
    EXPECT_EQ(c.FaceStart, nextFace);
    EXPECT_GE(c.AttribId, lastAttribute);  // grouped per material
    lastAttribute = c.AttribId;
    nextFace += c.FaceCount;
    faceTotal += c.FaceCount;
    // Bones packed from slot 0, no gaps.
    bool ended = false;
    for (DWORD j = 0; j < slots; ++j) {
      // 0xffffffff marks an unused slot; no bone may follow one.
      if (c.BoneId[j] == 0xffffffffu) {
        ended = true;
      } else {
        EXPECT_FALSE(ended) << "gap before slot " << j;
        EXPECT_LT(c.BoneId[j], 5u);
      }
    }
    EXPECT_NE(c.BoneId[0], 0xffffffffu);
    const DWORD faceMaterial[] = {0, 0, 1, 1, 0, 0};
    // faceRemap gives each new face's original face, whose material must be the combination's
    // AttribId.
    for (DWORD f = c.FaceStart; f < c.FaceStart + c.FaceCount; ++f) EXPECT_EQ(faceMaterial[b.faceRemap[f]], c.AttribId);
  }
  EXPECT_EQ(faceTotal, l.skin->GetNumFaces());
  EXPECT_EQ(b.mesh->GetNumFaces(), l.skin->GetNumFaces());
  // Distinct entries, one per face, show the remap is a permutation with every entry written.
  EXPECT_EQ(std::set<DWORD>(b.faceRemap.begin(), b.faceRemap.end()).size(), size_t(l.skin->GetNumFaces()));

  // Each face's attribute is its combination.
  D3DXATTRIBUTERANGE table[16];
  DWORD entries = 16;
  ASSERT_EQ(b.mesh->GetAttributeTable(table, &entries), S_OK);
  ASSERT_EQ(entries, b.count);
  for (DWORD i = 0; i < entries; ++i) {
    // In the blended mesh a face's attribute is its combination's index, not its material.
    EXPECT_EQ(table[i].AttribId, i);
    EXPECT_EQ(table[i].FaceStart, b.Combinations()[i].FaceStart);
  }
}

TEST_F(SkinMesh, BlendedVerticesReproduceTheSkin) {
  // Random-looking weights over three bones on a quad; the blend of the
  // combination's matrices with the stored weights equals skinning each
  // vertex by its own weights.
  Loaded l(MeshText({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 1, 2}, {0, 2, 3}}, {}, 3,
                    {{0, 0, 0.7f}, {1, 0, 0.3f}, {1, 1, 0.5f}, {2, 1, 0.5f}, {2, 2, 1}, {0, 3, 0.2f}, {2, 3, 0.6f}}));
  ASSERT_EQ(l.hr, S_OK);
  Blended b(l.skin);
  ASSERT_EQ(b.hr, S_OK);
  D3DXMATRIX bone[3];
  // Each bone translates along its own axis, so a wrong weight shows up on its own coordinate.
  D3DXMatrixTranslation(&bone[0], 10, 0, 0);
  D3DXMatrixTranslation(&bone[1], 0, 20, 0);
  D3DXMatrixTranslation(&bone[2], 0, 0, 40);
  // Weights per source vertex as the skin applies them. Vertex 3's 0.2 and 0.6 renormalise over
  // 0.8 to 0.25 and 0.75.
  const float fileWeights[4][3] = {{0.7f, 0.3f, 0}, {0, 0.5f, 0.5f}, {0, 0, 1}, {0.25f, 0, 0.75f}};
  BYTE* bytes = nullptr;
  ASSERT_EQ(b.mesh->LockVertexBuffer(D3DLOCK_READONLY, &bytes), S_OK);
  const UINT stride = D3DXGetFVFVertexSize(b.mesh->GetFVF());
  std::vector<D3DXVECTOR3> positions(b.mesh->GetNumVertices());
  for (size_t i = 0; i < positions.size(); ++i) std::memcpy(&positions[i], bytes + i * stride, 12);
  b.mesh->UnlockVertexBuffer();
  for (DWORD i = 0; i < b.count; ++i) {
    const D3DXBONECOMBINATION& c = b.Combinations()[i];
    DWORD k = 0;
    while (k < b.Slots() && c.BoneId[k] != 0xffffffffu) ++k;
    for (DWORD v = c.VertexStart; v < c.VertexStart + c.VertexCount; ++v) {
      const std::vector<float> stored = b.Weights(v);
      D3DXVECTOR3 blended(0, 0, 0);
      float rest = 1;
      // The first k - 1 bones take stored weights, and the last takes what remains of 1.
      for (DWORD j = 0; j + 1 < k; ++j) {
        D3DXVECTOR3 p;
        D3DXVec3TransformCoord(&p, &positions[v], &bone[c.BoneId[j]]);
        blended += p * stored[j];
        rest -= stored[j];
      }
      D3DXVECTOR3 p;
      D3DXVec3TransformCoord(&p, &positions[v], &bone[c.BoneId[k - 1]]);
      blended += p * rest;

      D3DXVECTOR3 skinned(0, 0, 0);
      for (int j = 0; j < 3; ++j) {
        D3DXVec3TransformCoord(&p, &positions[v], &bone[j]);
        // The reference skins each vertex by its file weights over all three bones, independent of
        // slots.
        skinned += p * fileWeights[b.SourceVertex(v)][j];
      }
      EXPECT_NEAR(blended.x, skinned.x, 1e-4f) << "vertex " << v;
      EXPECT_NEAR(blended.y, skinned.y, 1e-4f) << "vertex " << v;
      EXPECT_NEAR(blended.z, skinned.z, 1e-4f) << "vertex " << v;
    }
  }
}

TEST_F(SkinMesh, BadSkinsAreRefused) {
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"vertex index out of range", MeshText(kTriangle, {{0, 1, 2}}, {}, 1, {{0, 3, 1}})},
      {"header bone count",
       [] {
         std::string t = MeshText(kTriangle, {{0, 1, 2}}, {}, 1, {{0, 0, 1}});
         // The XSkinMeshHeader fields are max weights per vertex, max weights per face and bone
         // count; it declares 2 bones while the mesh has 1 SkinWeights.
         t.insert(t.find("SkinWeights"), "XSkinMeshHeader { 1; 1; 2; }\n");
         return t;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded l(c.text);
    EXPECT_EQ(l.hr, D3DXERR_INVALIDDATA);
    // A refused skin returns no skin mesh and no adjacency buffer.
    EXPECT_EQ(l.skin, nullptr);
    EXPECT_EQ(l.adjacency, nullptr);
  }
}

}  // namespace

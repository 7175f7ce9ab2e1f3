// The .x mesh loaders: fans, vertex splits, materials, adjacency, frame placement, and refusal of broken files.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "tests/platform/d3dx/mesh/mesh_fixtures.h"
#include "tests/platform/d3dx/mesh/mesh_test_support.h"
#include "tests/support/memory_device.h"

namespace {

using mesh_test::Encoding;
using test_support::MemoryDevice;

// Each test here runs once per encoding in kEncodings, and Write stores the text in the current
// one, so every reader must produce the same mesh from the same text.
class MeshLoad : public ::testing::TestWithParam<Encoding> {
 protected:
  void TearDown() override { device->Release(); }

  std::string Write(const std::string& text) { return folder.Write("m.x", mesh_test::Encode(text, GetParam())); }

  // TearDown releases the reference taken by new.
  MemoryDevice* device = new MemoryDevice();
  mesh_test::TempFolder folder;
};

void ExpectVector(const D3DXVECTOR3& v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}

TEST_P(MeshLoad, XofFansSplitsAndKeepsMaterials) {
  IDirectXFileData* object = mesh_test::FirstMesh(Write(mesh_test::kQuadAndTriangle));
  ASSERT_NE(object, nullptr);
  ID3DXBuffer* adjacency = nullptr;
  ID3DXBuffer* materials = nullptr;
  DWORD count = 99;
  ID3DXMesh* mesh = nullptr;
  // count starts at 99 so that a load which never writes it fails the check below.
  ASSERT_EQ(D3DXLoadMeshFromXof(object, D3DXMESH_SYSTEMMEM, device, &adjacency, &materials, &count, &mesh), D3D_OK);
  // The file object is released before any output is read, so the mesh and buffers must stand on
  // their own.
  object->Release();

  // Normals and one texture set come from MeshNormals and MeshTextureCoords, and the options are
  // kept as passed in.
  EXPECT_EQ(mesh->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
  EXPECT_EQ(mesh->GetOptions(), DWORD(D3DXMESH_SYSTEMMEM));
  // Positions 1 and 2 are used with two normals: each gets a second vertex.
  EXPECT_EQ(mesh->GetNumVertices(), 7u);
  EXPECT_EQ(mesh->GetNumFaces(), 3u);
  const mesh_test::Contents c = mesh_test::ReadBack(mesh);
  // The quad (0, 1, 2, 3) fans into (0, 1, 2) and (0, 2, 3). The triangle (1, 4, 2) uses normal 1,
  // but positions 1 and 2 already carry normal 0, so they become new vertices 5 and 6. Position 4
  // is first used here and keeps its index, giving (5, 4, 6).
  EXPECT_EQ(c.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 5, 4, 6}));
  // The material list gives face 0 (the quad) material 1 and face 1 material 0, and both fan
  // triangles keep the quad's material.
  EXPECT_EQ(c.attributes, (std::vector<DWORD>{1, 1, 0}));
  ExpectVector(mesh_test::PositionOf(c, 5), 1, 0, 0);
  ExpectVector(mesh_test::PositionOf(c, 6), 1, 1, 0);
  // Vertex layout: position, normal, u, v.
  const float* v1 = &c.vertices[1 * 8];
  const float* v5 = &c.vertices[5 * 8];
  // 1 * 8 and 5 * 8 are the float offsets of vertices 1 and 5, and [5] is the normal's z. So
  // vertex 1 faces −z with the quad, while its split copy 5 faces +z with the triangle.
  EXPECT_EQ(v1[5], -1.0f);
  EXPECT_EQ(v5[5], 1.0f);
  EXPECT_EQ(v5[6], 1.0f);  // the texture coordinates of position 1
  EXPECT_EQ(v5[7], 0.0f);

  ASSERT_EQ(count, 2u);
  ASSERT_NE(materials, nullptr);
  const auto* m = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
  EXPECT_EQ(m[0].MatD3D.Diffuse.r, 1.0f);
  EXPECT_EQ(m[0].MatD3D.Diffuse.a, 1.0f);
  EXPECT_EQ(m[0].MatD3D.Power, 8.0f);
  EXPECT_EQ(m[0].MatD3D.Specular.g, 0.5f);
  // The file gives specular and emissive with three components, so their alpha becomes 1. It has
  // no ambient field, so ambient stays zero.
  EXPECT_EQ(m[0].MatD3D.Specular.a, 1.0f);
  EXPECT_EQ(m[0].MatD3D.Ambient.r, 0.0f);
  ASSERT_NE(m[0].pTextureFilename, nullptr);
  EXPECT_STREQ(m[0].pTextureFilename, "Red.TGA");
  // The name lives inside the buffer.
  const auto* begin = static_cast<const char*>(materials->GetBufferPointer());
  EXPECT_GE(m[0].pTextureFilename, begin);
  EXPECT_LT(m[0].pTextureFilename, begin + materials->GetBufferSize());
  EXPECT_EQ(m[1].MatD3D.Diffuse.a, 0.5f);
  // FLOAT_EQ is used because 0.3 has no exact float value.
  EXPECT_FLOAT_EQ(m[1].MatD3D.Emissive.b, 0.3f);
  EXPECT_EQ(m[1].MatD3D.Emissive.a, 1.0f);
  EXPECT_EQ(m[1].pTextureFilename, nullptr);

  // Neighbours across (v0 v1), (v1 v2), (v2 v0); split vertices count as
  // their position.
  ASSERT_EQ(adjacency->GetBufferSize(), 9 * sizeof(DWORD));
  const auto* adj = static_cast<const DWORD*>(adjacency->GetBufferPointer());
  const DWORD none = 0xffffffffu;
  // By positions, face 0 is (0, 1, 2). Its edge (1, 2) is shared with face 2, whose (1, 4, 2) is
  // stored as split vertices (5, 4, 6), and its edge (2, 0) with face 1. Face 1 (0, 2, 3) meets
  // face 0 on (0, 2), and face 2 meets face 0 on (2, 1).
  EXPECT_EQ(std::vector<DWORD>(adj, adj + 9), (std::vector<DWORD>{none, 2, 1, 0, none, none, none, none, 0}));

  adjacency->Release();
  materials->Release();
  mesh->Release();
}

TEST_P(MeshLoad, FromXPlacesEveryMeshByItsFramesAndMergesThem) {
  // Mesh A sits in Inner inside Outer and takes both transforms, Inner's first, even though
  // Inner's matrix follows the mesh in the text. B and Plain are top-level and keep their
  // positions.
  const std::string text = R"(xof 0303txt 0032
Frame Outer {
  FrameTransformMatrix { 2.0, 0.0, 0.0, 0.0, 0.0, 2.0, 0.0, 0.0, 0.0, 0.0, 2.0, 0.0, 10.0, 0.0, 0.0, 1.0;; }
  Frame Inner {
    Mesh A {
      3; 0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 0.0; 1.0; 0.0;;
      1; 3; 0, 1, 2;;
      MeshNormals { 1; 1.0; 0.0; 0.0;; 1; 3; 0, 0, 0;; }
      MeshMaterialList { 1; 1; 0;; Material { 1.0; 1.0; 1.0; 1.0;; 1.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; } }
    }
    FrameTransformMatrix { 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 5.0, 0.0, 1.0;; }
  }
}
Mesh B {
  3; 0.0; 0.0; 1.0;, 1.0; 0.0; 1.0;, 0.0; 1.0; 1.0;;
  1; 3; 0, 2, 1;;
  MeshMaterialList { 2; 1; 1;;
    Material { 0.0; 0.0; 1.0; 1.0;; 2.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; }
    Material { 0.0; 1.0; 0.0; 1.0;; 3.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; }
  }
}
Mesh Plain {
  3; 0.0; 0.0; 2.0;, 1.0; 0.0; 2.0;, 0.0; 1.0; 2.0;;
  1; 3; 0, 1, 2;;
}
)";
  ID3DXBuffer* materials = nullptr;
  DWORD count = 0;
  ID3DXMesh* mesh = nullptr;
  // Adjacency is not requested, and a null pointer there is accepted.
  ASSERT_EQ(D3DXLoadMeshFromX(Write(text).c_str(), D3DXMESH_SYSTEMMEM, device, nullptr, &materials, &count, &mesh),
            D3D_OK);
  EXPECT_EQ(mesh->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL));
  // Three vertices per mesh: A has one normal for all its corners, so nothing is split. The merged
  // format has normals because A does.
  ASSERT_EQ(mesh->GetNumVertices(), 9u);
  const mesh_test::Contents c = mesh_test::ReadBack(mesh);
  // Inner's matrix (translation by 5 in y), then Outer's (scale 2, then 10 in x).
  ExpectVector(mesh_test::PositionOf(c, 0), 10, 10, 0);
  ExpectVector(mesh_test::PositionOf(c, 1), 12, 10, 0);
  ExpectVector(mesh_test::PositionOf(c, 2), 10, 12, 0);
  EXPECT_EQ(c.vertices[3], 2.0f);  // the normal by the 3x3 part, not renormalised
  ExpectVector(mesh_test::PositionOf(c, 3), 0, 0, 1);
  ExpectVector(mesh_test::PositionOf(c, 8), 0, 1, 2);
  EXPECT_EQ(c.vertices[3 * 6 + 3], 0.0f);  // B has no normals: zero
  // B's indices (0, 2, 1) are offset by A's 3 vertices, and Plain's by 6.
  EXPECT_EQ(c.indices, (std::vector<uint32_t>{0, 1, 2, 3, 5, 4, 6, 7, 8}));
  // Materials concatenated; the mesh without materials gets a white one.
  ASSERT_EQ(count, 4u);
  // A's only material becomes 0 and B's two become 1 and 2. B's face uses its own material 1, so
  // it gets 2, and Plain's white material is 3.
  EXPECT_EQ(c.attributes, (std::vector<DWORD>{0, 2, 3}));
  const auto* m = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
  EXPECT_EQ(m[2].MatD3D.Power, 3.0f);
  EXPECT_EQ(m[3].MatD3D.Diffuse.g, 1.0f);
  materials->Release();
  mesh->Release();
}

// The lambda names each instance after its encoding.
INSTANTIATE_TEST_SUITE_P(Encodings, MeshLoad, ::testing::ValuesIn(mesh_test::kEncodings),
                         [](const auto& info) { return std::string(mesh_test::NameOf(info.param)); });

class MeshLoadText : public ::testing::Test {
 protected:
  void TearDown() override { device->Release(); }

  // The outputs start as non-null garbage and the count as 77, so a failed load must set every
  // pointer to null itself. On success both buffers are released unconditionally, so every
  // successful load here must hand out real adjacency and material buffers, even when there are no
  // materials.
  HRESULT LoadText(const std::string& text, DWORD* count = nullptr, ID3DXMesh** out = nullptr) {
    ID3DXMesh* mesh = reinterpret_cast<ID3DXMesh*>(1);
    ID3DXBuffer* adjacency = reinterpret_cast<ID3DXBuffer*>(1);
    ID3DXBuffer* materials = reinterpret_cast<ID3DXBuffer*>(1);
    DWORD n = 77;
    const std::string path = folder.Write("m.x", xfile_test::FromString(text));
    HRESULT hr = D3DXLoadMeshFromX(path.c_str(), D3DXMESH_SYSTEMMEM, device, &adjacency, &materials, &n, &mesh);
    if (FAILED(hr)) {
      // A failed load hands out nothing.
      EXPECT_EQ(mesh, nullptr);
      EXPECT_EQ(adjacency, nullptr);
      EXPECT_EQ(materials, nullptr);
      return hr;
    }
    if (count) *count = n;
    adjacency->Release();
    materials->Release();
    // When out is given, the caller takes over the mesh reference.
    if (out)
      *out = mesh;
    else
      mesh->Release();
    return hr;
  }

  MemoryDevice* device = new MemoryDevice();
  mesh_test::TempFolder folder;
};

// Builds a file whose mesh has the three vertices (0,0,0), (1,0,0) and (0,1,0), with the given
// face list and child objects spliced in after them.
std::string TriangleWith(const std::string& faces, const std::string& children) {
  return "xof 0303txt 0032\nMesh M {\n3; 0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 0.0; 1.0; 0.0;;\n" + faces + "\n" + children +
         "\n}\n";
}

const char kOneFace[] = "1; 3; 0, 1, 2;;";
const char kMaterial[] = "Material { 1.0; 1.0; 1.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; }";

TEST_F(MeshLoadText, RefusesIndicesAndCountsThatDoNotFit) {
  struct Case {
    const char* what;
    std::string faces, children;
    HRESULT expected;
  };
  const std::string m = kMaterial;
  // Each file breaks exactly one count or index rule against the three-vertex mesh, and each must
  // be refused as invalid data.
  const Case cases[] = {
      {"vertex index out of range", "1; 3; 0, 1, 3;;", "", D3DXERR_INVALIDDATA},
      {"face of two corners", "1; 2; 0, 1;;", "", D3DXERR_INVALIDDATA},
      {"normals for fewer faces", "2; 3; 0, 1, 2;, 3; 2, 1, 0;;", "MeshNormals { 1; 0.0; 0.0; 1.0;; 1; 3; 0, 0, 0;; }",
       D3DXERR_INVALIDDATA},
      {"normal face of other size", kOneFace, "MeshNormals { 1; 0.0; 0.0; 1.0;; 1; 4; 0, 0, 0, 0;; }",
       D3DXERR_INVALIDDATA},
      {"normal index out of range", kOneFace, "MeshNormals { 1; 0.0; 0.0; 1.0;; 1; 3; 0, 0, 1;; }",
       D3DXERR_INVALIDDATA},
      {"texture coordinates for fewer vertices", kOneFace, "MeshTextureCoords { 2; 0.0; 0.0;, 1.0; 1.0;; }",
       D3DXERR_INVALIDDATA},
      {"material index out of range", kOneFace, "MeshMaterialList { 1; 1; 1;; " + m + " }", D3DXERR_INVALIDDATA},
      {"fewer materials than declared", kOneFace, "MeshMaterialList { 2; 1; 0;; " + m + " }", D3DXERR_INVALIDDATA},
      {"vertex colour index out of range", kOneFace, "MeshVertexColors { 1; 3; 1.0; 1.0; 1.0; 1.0;;; }",
       D3DXERR_INVALIDDATA},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadText(TriangleWith(c.faces, c.children)), c.expected) << c.what;
}

TEST_F(MeshLoadText, MeshWithoutVerticesOrFacesHasNoData) {
  // No vertices or faces, vertices without faces, and a file with no mesh at all each give the
  // no-data error instead of an empty mesh.
  EXPECT_EQ(LoadText("xof 0303txt 0032\nMesh M { 0;; 0;; }\n"), D3DXERR_LOADEDMESHASNODATA);
  EXPECT_EQ(LoadText(TriangleWith("0;;", "")), D3DXERR_LOADEDMESHASNODATA);
  EXPECT_EQ(LoadText("xof 0303txt 0032\nFrame F { }\n"), D3DXERR_LOADEDMESHASNODATA);
}

TEST_F(MeshLoadText, MaterialListShorterThanTheFacesRepeatsItsLastIndex) {
  // Three faces but only two material indices, so the third face takes the last index, 1.
  const std::string text = TriangleWith("3; 3; 0, 1, 2;, 3; 2, 1, 0;, 3; 0, 2, 1;;",
                                        std::string("MeshMaterialList { 2; 2; 0, 1;; ") + kMaterial + kMaterial + " }");
  DWORD count = 0;
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(LoadText(text, &count, &mesh), D3D_OK);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(mesh_test::ReadBack(mesh).attributes, (std::vector<DWORD>{0, 1, 1}));
  mesh->Release();
}

TEST_F(MeshLoadText, WithoutMaterialListEveryFaceHasAttributeZeroAndNoMaterial) {
  // count starts at 9 so the 0 must be written. Without a material list, the format is position
  // only.
  DWORD count = 9;
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(LoadText(TriangleWith("2; 3; 0, 1, 2;, 3; 2, 1, 0;;", ""), &count, &mesh), D3D_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(mesh->GetFVF(), DWORD(D3DFVF_XYZ));
  EXPECT_EQ(mesh_test::ReadBack(mesh).attributes, (std::vector<DWORD>{0, 0}));
  mesh->Release();
}

TEST_F(MeshLoadText, VertexColoursAddDiffuse) {
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(LoadText(TriangleWith(kOneFace, "MeshVertexColors { 1; 2; 1.0; 0.0; 0.0; 0.5;;; }"), nullptr, &mesh),
            D3D_OK);
  EXPECT_EQ(mesh->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE));
  const mesh_test::Contents c = mesh_test::ReadBack(mesh);
  DWORD colours[3];
  // Each vertex is 16 bytes: the position, then a DWORD colour at float offset 3. Vertex 0 has no
  // listed colour and gets opaque white, while vertex 2's (1, 0, 0, 0.5) packs as ARGB 0x80ff0000.
  for (int i = 0; i < 3; ++i) std::memcpy(&colours[i], &c.vertices[i * 4 + 3], 4);
  EXPECT_EQ(colours[0], 0xffffffffu);
  EXPECT_EQ(colours[2], 0x80ff0000u);
  mesh->Release();
}

TEST_F(MeshLoadText, ManyVerticesGiveThirtyTwoBitIndices) {
  ID3DXMesh* mesh = nullptr;
  // 257 × 257 = 66049 vertices, more than 16-bit indices can address, so the mesh must use 32-bit
  // indices.
  ASSERT_EQ(LoadText(xfile_test::GridMeshText(257), nullptr, &mesh), D3D_OK);
  EXPECT_EQ(mesh->GetNumVertices(), 257u * 257u);
  EXPECT_TRUE(mesh->GetOptions() & D3DXMESH_32BIT);
  const mesh_test::Contents c = mesh_test::ReadBack(mesh);
  // The last quad: (a, a + 1, a + n + 1, a + n) fanned.
  const uint32_t a = 255 * 257 + 255;
  const std::vector<uint32_t> last(c.indices.end() - 6, c.indices.end());
  EXPECT_EQ(last, (std::vector<uint32_t>{a, a + 1, a + 258, a, a + 258, a + 257}));
  mesh->Release();
}

TEST_F(MeshLoadText, BrokenFilesFailCleanly) {
  // 100 nested frames around one mesh. substr(17) drops the mesh text's own 17-byte header line so
  // the file has a single header.
  std::string deep = "xof 0303txt 0032\n";
  for (int i = 0; i < 100; ++i) deep += "Frame F" + std::to_string(i) + " {\n";
  deep += TriangleWith(kOneFace, "").substr(17);
  for (int i = 0; i < 100; ++i) deep += "}\n";
  const std::string m = kMaterial;
  // Each case is broken in a different way: counts beyond the data, counts near the DWORD maximum,
  // an unresolved material reference, nesting 100 frames deep, an unknown format, no header, and
  // no bytes at all.
  const std::pair<const char*, std::string> cases[] = {
      {"counts larger than the data",
       "xof 0303txt 0032\nMesh M { 5; 0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;;\n1; 3; 0, 1, 2;; }"},
      {"huge vertex count", "xof 0303txt 0032\nMesh M { 4294967295; 0.0; 0.0; 0.0;;\n1; 3; 0, 0, 0;; }"},
      {"huge face count", TriangleWith("4000000000; 3; 0, 1, 2;;", "")},
      {"reference to nothing", TriangleWith(kOneFace, "MeshMaterialList { 1; 1; 0;; { NoSuchMaterial } }")},
      {"deep nesting", deep},
      {"bad header", "xof 0303zip 0032\nMesh M { }"},
      {"not an .x file", "hello"},
      {"empty file", ""},
  };
  for (const auto& [what, text] : cases) EXPECT_TRUE(FAILED(LoadText(text))) << what;
  // A file that does not exist fails as well, even with every output pointer null.
  EXPECT_TRUE(
      FAILED(D3DXLoadMeshFromX((folder.path() + "/missing.x").c_str(), 0, device, nullptr, nullptr, nullptr, nullptr)));
}

// Where a file may be cut: in text after every token, in binary after every
// 16-bit unit, compressed after every byte.
std::vector<size_t> CutPoints(const xfile_test::Bytes& file, Encoding e) {
  std::vector<size_t> cuts;
  // Sorts each byte into a class: 0 for whitespace, 1 for a character that can be part of a token,
  // 2 for any other punctuation.
  auto kind = [](uint8_t c) {
    return std::isspace(c) ? 0 : std::isalnum(c) || c == '.' || c == '-' || c == '"' ? 1 : 2;
  };
  for (size_t n = 0; n < file.size(); ++n) {
    // In text, a cut is skipped inside a run of whitespace or of token characters but kept at each
    // change of class and at every punctuation byte. For "1.0;", the cuts fall before '1' and
    // before ';'.
    if (e == Encoding::Text && n > 0 && kind(file[n - 1]) == kind(file[n]) && kind(file[n]) != 2) continue;
    // Binary forms are cut only at even lengths. n = 0 gives the empty file, and the whole file is
    // never one of the cuts.
    if ((e == Encoding::Binary || e == Encoding::Binary64) && n % 2) continue;
    cuts.push_back(n);
  }
  return cuts;
}

// Every prefix of a small file in every encoding fails with nothing handed
// out; none reads out of bounds.
TEST_F(MeshLoadText, TruncatedFilesFailCleanly) {
  for (Encoding e : mesh_test::kEncodings) {
    const xfile_test::Bytes whole = mesh_test::Encode(mesh_test::kQuadAndTriangle, e);
    for (size_t n : CutPoints(whole, e)) {
      // Each prefix overwrites the same file.
      const std::string path = folder.Write("t.x", xfile_test::Bytes(whole.begin(), whole.begin() + long(n)));
      ID3DXMesh* mesh = nullptr;
      ID3DXBuffer* materials = nullptr;
      // Adjacency and count are not requested, so only the mesh and materials need checking.
      HRESULT hr = D3DXLoadMeshFromX(path.c_str(), 0, device, nullptr, &materials, nullptr, &mesh);
      // Only the text file's final line end may be missing.
      if (SUCCEEDED(hr)) {
        // n + 1 == whole.size() means exactly one byte is cut.
        EXPECT_TRUE(e == Encoding::Text && n + 1 == whole.size()) << mesh_test::NameOf(e) << " cut at " << n;
        mesh->Release();
        materials->Release();
      } else {
        EXPECT_EQ(mesh, nullptr);
        EXPECT_EQ(materials, nullptr);
      }
    }
  }
}

}  // namespace

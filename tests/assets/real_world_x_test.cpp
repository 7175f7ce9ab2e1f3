// .x files as exporters write them (names in any case, the whole standard template set, later templates used
// undeclared) through every loader, each giving the faces its data holds; broken ones still refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "assets/animated_model.h"
#include "assets/mesh_container_list.h"
#include "assets/texture_cache.h"
#include "assets/xmesh.h"
#include "platform/xfile/dxfile.h"
#include "tests/assets/assets_test_support.h"
#include "tests/platform/d3dx/mesh/mesh_test_support.h"
#include "tests/support/memory_device.h"

namespace {

using mesh_test::Encoding;
using test_support::MemoryDevice;

// An identity transform shared by every case, so each mesh sits in a frame that leaves its
// vertices unmoved.
const char kIdentity[] =
    "FrameTransformMatrix { 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0;; }\n";

// Declares the templates it uses, with primitive types in lower case (and a
// keyword or two in another case), as several exporters write them.
std::string LowerCaseTypes() {
  // The Quad mesh has 4 vertices and 2 triangles, so its case expects 2 faces. Its templates refer
  // to Vector and MeshFace as "vector" and "meshface", and use "Template" and "Array" as keywords.
  return std::string("xof 0303txt 0032\n") +
         "template Header {\n <3D82AB43-62DA-11cf-AB39-0020AF71E433>\n word major;\n word minor;\n dword flags;\n}\n"
         "template Vector {\n <3D82AB5E-62DA-11cf-AB39-0020AF71E433>\n float x;\n float y;\n float z;\n}\n"
         "template Coords2d {\n <F6F23F44-7686-11cf-8F52-0040333594A3>\n float u;\n float v;\n}\n"
         "Template MeshFace {\n <3D82AB5F-62DA-11cf-AB39-0020AF71E433>\n dword nFaceVertexIndices;\n"
         " Array dword faceVertexIndices[nFaceVertexIndices];\n}\n"
         "template Mesh {\n <3D82AB44-62DA-11cf-AB39-0020AF71E433>\n dword nVertices;\n array vector "
         "vertices[nVertices];\n"
         " dword nFaces;\n array meshface faces[nFaces];\n [...]\n}\n"
         "template MeshTextureCoords {\n <F6F23F40-7686-11cf-8F52-0040333594A3>\n dword nTextureCoords;\n"
         " array coords2d textureCoords[nTextureCoords];\n}\n"
         "template Frame {\n <3D82AB46-62DA-11cf-AB39-0020AF71E433>\n [...]\n}\n"
         "Header { 1; 0; 1; }\n"
         "Frame Body {\n" +
         kIdentity +
         " Mesh Quad {\n  4; -1.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 1.0; 2.0; 0.0;, -1.0; 2.0; 0.0;;\n"
         "  2; 3; 0, 1, 2;, 3; 0, 2, 3;;\n"
         "  MeshTextureCoords { 4; 0.0; 1.0;, 1.0; 1.0;, 1.0; 0.0;, 0.0; 0.0;; }\n }\n}\n";
}

// Standard template names spelt in other cases, declared nowhere.
std::string OtherCaseNames() {
  // Format version 0302 with frame, MESH, frameTransformMatrix, meshNormals and material in other
  // cases. The Fan mesh has 5 vertices and 3 faces, so the case expects 3. The texture it names is
  // the one SetUp writes.
  return std::string("xof 0302txt 0032\n") +
         "frame Root {\n frameTransformMatrix { 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, "
         "0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0;; }\n"
         " MESH Fan {\n  5; 0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 1.0; 1.0; 0.0;, 0.0; 1.0; 0.0;, -1.0; 1.0; 0.0;;\n"
         "  3; 3; 0, 1, 2;, 3; 0, 2, 3;, 3; 0, 3, 4;;\n"
         "  meshNormals { 1; 0.0; 0.0; -1.0;; 3; 3; 0, 0, 0;, 3; 0, 0, 0;, 3; 0, 0, 0;; }\n"
         "  MeshMaterialList { 1; 3; 0, 0, 0;;\n"
         "   material { 1.0; 1.0; 1.0; 1.0;; 8.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;;\n"
         "    TextureFileName { \"skin.tga\"; }\n   }\n  }\n }\n}\n";
}

// Every standard template the reader gained, each used once.
std::string WholeStandardSet() {
  // The objects before the frame hold no Mesh and add no faces. Strip is two rows of 3 vertices
  // with 4 triangles, so the case expects 4.
  return std::string("xof 0303txt 0032\n") +
         "Header { 1; 0; 1; }\n"
         "RightHanded { 1; }\n"
         "Boolean { 1; }\n"
         "Boolean2d { 1; 0; }\n"
         "Guid { 1; 2; 3; 4, 5, 6, 7, 8, 9, 10, 11;; }\n"
         "PropertyBag { StringProperty { \"author\"; \"someone\"; } StringProperty { \"tool\"; \"exporter\"; } }\n"
         "ExternalVisual { 1; 2; 3; 4, 5, 6, 7, 8, 9, 10, 11;; }\n"
         "ProgressiveMesh { Url { 2; \"http://example.invalid/a.x\", \"b.x\";; } InlineData { } }\n"
         "Frame Body {\n" +
         kIdentity +
         " Mesh Strip {\n  6; 0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 2.0; 0.0; 0.0;, 0.0; 1.0; 0.0;, 1.0; 1.0; 0.0;,"
         " 2.0; 1.0; 0.0;;\n"
         "  4; 3; 0, 1, 4;, 3; 0, 4, 3;, 3; 1, 2, 5;, 3; 1, 5, 4;;\n"
         "  MeshFaceWraps { 4; 1; 0;, 0; 1;, 0; 0;, 1; 1;; }\n"
         "  MeshMaterialList { 1; 4; 0, 0, 0, 0;;\n"
         "   Material { 0.5; 0.5; 0.5; 1.0;; 4.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; MaterialWrap { 1; 0; } }\n  }\n"
         "  XSkinMeshHeader { 1; 1; 0; }\n"
         "  VertexDuplicationIndices { 6; 6; 0, 1, 2, 3, 4, 5;; }\n }\n}\n";
}

// What later exporters write without declaring it: the animation tick rate,
// vertex declaration data, FVF data and an effect instance with parameters.
std::string LaterTemplates(const std::string& faces = "1; 3; 0, 1, 2;;", const std::string& end = "}\n") {
  // The default faces string is one triangle over the 3 vertices. A first count of 3 declares
  // three faces but lists one, which makes the file too short. The default end closes Frame Body,
  // and an empty end leaves that brace unmatched.
  return std::string("xof 0303txt 0032\n") +
         "AnimTicksPerSecond { 4800; }\n"
         "Frame Body {\n" +
         kIdentity + " Mesh Tri {\n  3; 0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 0.0; 1.0; 0.0;;\n  " + faces +
         "\n"
         "  MeshMaterialList { 1; 1; 0;;\n"
         "   Material { 1.0; 0.0; 0.0; 1.0;; 2.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;;\n"
         "    EffectInstance { \"shade.fx\";\n"
         "     EffectParamFloats { \"Diffuse\"; 4; 1.0, 0.5, 0.25, 1.0;; }\n"
         "     EffectParamString { \"Texture\"; \"a.tga\"; }\n"
         "     EffectParamDWord { \"Passes\"; 2; }\n    }\n   }\n  }\n"
         "  DeclData { 1; 2; 0; 5; 0;; 6; 0, 0, 1065353216, 0, 0, 1065353216;; }\n"
         "  FVFData { 256; 6; 0, 0, 1065353216, 0, 0, 1065353216;; }\n }\n"
         " AnimationSet Idle { Animation { { Body } AnimationKey { 2; 1; 0; 3; 0.0, 0.0, 0.0;;; } } }\n" +
         end;
}

// One parsed file: a name for the trace, the file text, and the face count every loader must
// report.
struct Case {
  const char* name;
  std::string text;
  DWORD faces;
};

// Faces of every Mesh object of a parsed file, at any depth, through the reader itself.
DWORD ReaderFaces(IDirectXFileData* data) {
  // Sums the face count of this object if it is a Mesh, then recurses into every child data
  // object.
  DWORD faces = 0;
  const GUID* type = nullptr;
  if (SUCCEEDED(data->GetType(&type)) && type && *type == TID_D3DRMMesh) {
    DWORD size = 0;
    void* bytes = nullptr;
    // A Mesh's data starts with a 4-byte vertex count, then 12 bytes per vertex (3 floats), then a
    // 4-byte face count. For Quad the count sits at 4 + 48 = 52, so it needs size >= 8 + 48 = 56.
    // Writing 12ull keeps the bound in 64 bits so a large vertex count cannot wrap it. Data too
    // short leaves count at 0.
    if (SUCCEEDED(data->GetData(nullptr, &size, &bytes)) && size >= 4) {
      uint32_t vertices = 0, count = 0;
      std::memcpy(&vertices, bytes, 4);
      if (size >= 8 + 12ull * vertices) std::memcpy(&count, static_cast<char*>(bytes) + 4 + 12 * vertices, 4);
      faces += count;
    }
  }
  IDirectXFileObject* child = nullptr;
  // GetNextObject fails once the children run out, which ends the loop. A child that does not
  // answer to IDirectXFileData adds nothing. QueryInterface adds a reference, so inner and child
  // are each released.
  while (SUCCEEDED(data->GetNextObject(&child))) {
    IDirectXFileData* inner = nullptr;
    if (SUCCEEDED(child->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&inner)))) {
      faces += ReaderFaces(inner);
      inner->Release();
    }
    child->Release();
  }
  return faces;
}

HRESULT ReaderFaces(const std::string& path, DWORD& faces) {
  faces = 0;
  IDirectXFile* file = nullptr;
  HRESULT hr = DirectXFileCreate(&file);
  if (FAILED(hr)) return hr;
  // The standard templates are registered first, so files that use them undeclared still parse. A
  // failed registration skips the enumeration and is returned as it is.
  hr = file->RegisterTemplates(const_cast<char*>(platform::kStandardXTemplates), platform::kStandardXTemplatesSize);
  IDirectXFileEnumObject* objects = nullptr;
  if (SUCCEEDED(hr)) hr = file->CreateEnumObject(const_cast<char*>(path.c_str()), DXFILELOAD_FROMFILE, &objects);
  if (SUCCEEDED(hr)) {
    IDirectXFileData* data = nullptr;
    // Parse errors surface from CreateEnumObject. The loop ends on the first failed
    // GetNextDataObject, and that failure does not change hr.
    while (SUCCEEDED(objects->GetNextDataObject(&data))) {
      faces += ReaderFaces(data);
      data->Release();
    }
    objects->Release();
  }
  file->Release();
  return hr;
}

// Walks siblings in the loop and children by recursion, adding the faces of each FrameMesh that
// holds a mesh.
DWORD ModelFaces(const ModelFrame* frame) {
  DWORD faces = 0;
  for (; frame; frame = frame->sibling) {
    for (const FrameMesh* m = frame->meshes; m; m = m->next)
      if (m->mesh) faces += m->mesh->GetNumFaces();
    faces += ModelFaces(frame->firstChild);
  }
  return faces;
}

class RealWorldXFiles : public assets_test::DataFolderTest,
                        public ::testing::WithParamInterface<std::tuple<int, Encoding>> {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    // OtherCaseNames names skin.tga in a material, so loaders that load materials find a 1x1 grey
    // picture.
    WriteFile("Textures/skin.tga", assets_test::Tga(1, 1, {0xff808080}));
  }
  void TearDown() override {
    // Cached textures are released first; otherwise they would still count as live and fail the
    // check on the next line.
    TextureCache::Instance().ReleaseAll();
    EXPECT_EQ(MemoryDevice::LiveResources(), 0);
    device->Release();
    DataFolderTest::TearDown();
  }

  // Loads Meshes/<name> through every loader; each must give faces faces.
  void ExpectEveryLoaderReads(const std::string& name, DWORD faces) {
    // The reader, D3DXLoadMeshFromX and AnimatedModel get the relative path. XMesh and
    // MeshContainerList get only the name.
    const std::string path = "Meshes/" + name;
    DWORD readerFaces = 0;
    EXPECT_EQ(ReaderFaces(path, readerFaces), DXFILE_OK) << "the reader";
    EXPECT_EQ(readerFaces, faces) << "the reader";

    ID3DXMesh* mesh = nullptr;
    // This is an ASSERT because mesh is dereferenced next.
    ASSERT_EQ(D3DXLoadMeshFromX(path.c_str(), D3DXMESH_SYSTEMMEM, device, nullptr, nullptr, nullptr, &mesh), D3D_OK)
        << "D3DXLoadMeshFromX";
    EXPECT_EQ(mesh->GetNumFaces(), faces) << "D3DXLoadMeshFromX";
    mesh->Release();

    {
      // Each loader has its own block, so its object is destroyed before the next one loads and
      // before TearDown counts live resources.
      AnimatedModel model;
      model.device = device;
      model.path = path;
      ASSERT_EQ(model.Load(), S_OK) << "the animated model";
      ASSERT_TRUE(model.selectedRoot);
      EXPECT_EQ(ModelFaces(model.selectedRoot->frame), faces) << "the animated model";
      model.DestroyDeviceResources();
    }
    {
      XMesh xmesh;
      ASSERT_EQ(xmesh.Load(device, name), D3D_OK) << "XMesh";
      EXPECT_EQ(xmesh.mesh->GetNumFaces(), faces) << "XMesh";
    }
    {
      MeshContainerList list;
      ASSERT_EQ(list.Load(device, name), D3D_OK) << "MeshContainerList";
      DWORD listFaces = 0;
      for (size_t i = 0; i < list.Count(); ++i)
        if (list.Container(i) && list.Container(i)->mesh) listFaces += list.Container(i)->mesh->GetNumFaces();
      EXPECT_EQ(listFaces, faces) << "MeshContainerList";
      list.DestroyDeviceResources();
    }
  }

  MemoryDevice* device = new MemoryDevice();
};

// The static array builds the strings once. The index comes from Range(0, 4), so adding a case
// means widening that range.
const Case& CaseAt(int i) {
  static const Case kCases[] = {
      {"lower-case primitive types in declared templates", LowerCaseTypes(), 2},
      {"standard template names in another case", OtherCaseNames(), 3},
      {"the whole standard template set", WholeStandardSet(), 4},
      {"later templates used undeclared", LaterTemplates(), 1},
  };
  return kCases[i];
}

TEST_P(RealWorldXFiles, EveryLoaderReadsTheFacesOfItsData) {
  const Case& c = CaseAt(std::get<0>(GetParam()));
  SCOPED_TRACE(c.name);
  // The same text is written in each encoding from kEncodings, and the expected face count is the
  // same for all of them.
  WriteFile("Meshes/real.x", mesh_test::Encode(c.text, std::get<1>(GetParam())));
  ExpectEveryLoaderReads("real.x", c.faces);
}

INSTANTIATE_TEST_SUITE_P(Files, RealWorldXFiles,
                         ::testing::Combine(::testing::Range(0, 4), ::testing::ValuesIn(mesh_test::kEncodings)),
                         [](const auto& info) {
                           // Produces test names such as Case0_ followed by the encoding's name.
                           return "Case" + std::to_string(std::get<0>(info.param)) + "_" +
                                  mesh_test::NameOf(std::get<1>(info.param));
                         });

// A separate fixture name reuses SetUp and TearDown for a plain TEST_F that never calls GetParam.
class BrokenRealWorldXFiles : public RealWorldXFiles {};

// The same files broken are refused by every loader, with nothing left over.
TEST_F(BrokenRealWorldXFiles, UnmatchedBraceOrCountPastTheDataIsRefusedEverywhere) {
  // Cutting 4 characters off LowerCaseTypes removes "}\n}\n" from its " }\n}\n" ending, which
  // drops the closing braces of both Mesh and Frame.
  const struct {
    const char* name;
    std::string text;
  } kBroken[] = {
      {"unmatched brace", LaterTemplates("1; 3; 0, 1, 2;;", "")},
      {"face count past the data", LaterTemplates("3; 3; 0, 1, 2;;")},
      {"lower-case file cut short", LowerCaseTypes().substr(0, LowerCaseTypes().size() - 4)},
  };
  for (const auto& b : kBroken) {
    SCOPED_TRACE(b.name);
    // Written as plain text only, not in every encoding.
    WriteText("Meshes/broken.x", b.text);
    const std::string path = "Meshes/broken.x";
    DWORD faces = 0;
    EXPECT_EQ(ReaderFaces(path, faces), DXFILEERR_PARSEERROR);
    ID3DXMesh* mesh = nullptr;
    // A failing HRESULT is negative, so any error code passes.
    EXPECT_LT(D3DXLoadMeshFromX(path.c_str(), D3DXMESH_SYSTEMMEM, device, nullptr, nullptr, nullptr, &mesh), 0);
    EXPECT_EQ(mesh, nullptr);
    AnimatedModel model;
    model.device = device;
    model.path = path;
    EXPECT_LT(model.Load(), 0);
    EXPECT_EQ(model.selectedRoot, nullptr);
    XMesh xmesh;
    EXPECT_LT(xmesh.Load(device, "broken.x"), 0);
    EXPECT_EQ(xmesh.mesh, nullptr);
    MeshContainerList list;
    EXPECT_LT(list.Load(device, "broken.x"), 0);
    // A count of 0 shows nothing from the partial parse was kept.
    EXPECT_EQ(list.Count(), 0u);
  }
}

}  // namespace

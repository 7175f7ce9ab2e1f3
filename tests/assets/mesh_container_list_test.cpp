// MeshContainerList: containers in file order with their frame's matrix and name, alpha 0.9, own textures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "assets/mesh_container_list.h"
#include "tests/assets/assets_test_support.h"
#include "tests/platform/d3dx/mesh/mesh_test_support.h"
#include "tests/support/memory_device.h"

namespace {

using mesh_test::Encoding;
using test_support::Call;
using test_support::MemoryDevice;

// Three vertices at (0,0,z), (1,0,z) and (0,1,z) make one face. std::to_string gives six decimals,
// so z = 1 becomes "1.000000". Extra goes inside the mesh braces.
std::string Triangle(const std::string& name, float z, const std::string& extra = "") {
  const std::string zs = std::to_string(z);
  return "Mesh " + name + " {\n3; 0.0; 0.0; " + zs + ";, 1.0; 0.0; " + zs + ";, 0.0; 1.0; " + zs +
         ";;\n1; 3; 0, 1, 2;;\n" + extra + "}\n";
}

// Identity rotation with the translation in the fourth row, in row-major order.
std::string Translation(float x, float y, float z) {
  return "FrameTransformMatrix { 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, " + std::to_string(x) +
         ", " + std::to_string(y) + ", " + std::to_string(z) + ", 1.0;; }\n";
}

// Two materials over one face, which uses material 1, so material 0 has no faces. The texture
// names differ only in case from the single file SetUp writes.
const std::string kTwoMaterials =
    "MeshMaterialList { 2; 1; 1;;\n"
    "  Material { 1.0; 0.0; 0.0; 0.25;; 5.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; TextureFilename { \"Shared.tga\"; } }\n"
    "  Material { 0.0; 1.0; 0.0; 1.0;; 6.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; TextureFilename { \"shared.TGA\"; } }\n"
    "}\n";

// Loose (before any frame), A and B in First, C in Nested (its matrix
// replacing First's), D in an unnamed frame after them.
std::string Scenery() {
  // Frame First holds A, B and Nested. The unnamed frame follows First at top level.
  return "xof 0303txt 0032\n" + Triangle("Loose", 0) + "Frame First {\n" + Translation(1, 2, 3) +
         Triangle("A", 1, kTwoMaterials) + Triangle("B", 2) + "Frame Nested {\n" + Translation(0, 10, 0) +
         Triangle("C", 3) + "}\n}\nFrame {\n" + Triangle("D", 4) + "}\n";
}

class MeshContainerListTest : public assets_test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    // A 1×1 opaque green texture, the only texture file on disk.
    WriteFile("Textures/shared.tga", assets_test::Tga(1, 1, {0xff00ff00}));
  }
  void TearDown() override {
    // The list's resources are freed and counted before the device goes away.
    list.DestroyDeviceResources();
    EXPECT_EQ(MemoryDevice::LiveResources(), 0);
    device->Release();
    DataFolderTest::TearDown();
  }

  MemoryDevice* device = new MemoryDevice();
  MeshContainerList list;
};

bool SameMatrix(const D3DMATRIX& a, const D3DMATRIX& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (a.m[r][c] != b.m[r][c]) return false;
  return true;
}

// Expected world matrix, with Y negated: the translation (1,2,3) becomes (1,-2,3) and _22 becomes
// -1.
D3DXMATRIX MirroredTranslation(float x, float y, float z) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, x, -y, z);
  m._22 = -1.0f;
  return m;
}

class MeshContainerListEncodings : public MeshContainerListTest, public ::testing::WithParamInterface<Encoding> {};

TEST_P(MeshContainerListEncodings, OneContainerPerMeshPlacedByItsFrame) {
  WriteFile("Meshes/stay.x", mesh_test::Encode(Scenery(), GetParam()));
  // Written as "stay.x" under Meshes, loaded as "Stay.x": Load searches the Meshes folder and
  // ignores case.
  ASSERT_EQ(list.Load(device, "Stay.x"), D3D_OK);
  ASSERT_EQ(list.Count(), 5u);
  struct Expected {
    const char* name;  // null: none
    D3DXMATRIX world;
    float z;
  };
  // D sits in an unnamed frame, yet it is expected to keep Nested's name and matrix. Loose, before
  // any frame, has no name and only the mirroring.
  const Expected expected[] = {{nullptr, MirroredTranslation(0, 0, 0), 0},
                               {"First", MirroredTranslation(1, 2, 3), 1},
                               {"First", MirroredTranslation(1, 2, 3), 2},
                               {"Nested", MirroredTranslation(0, 10, 0), 3},
                               {"Nested", MirroredTranslation(0, 10, 0), 4}};
  for (size_t i = 0; i < 5; ++i) {
    const MeshContainer* c = list.Container(i);
    ASSERT_NE(c, nullptr);
    if (expected[i].name) {
      ASSERT_TRUE(c->name.has_value()) << i;
      EXPECT_EQ(*c->name, expected[i].name) << i;
    } else {
      EXPECT_FALSE(c->name.has_value()) << i;
    }
    EXPECT_TRUE(SameMatrix(c->world, expected[i].world)) << i;
    // Bounds in the mesh's own coordinates.
    EXPECT_EQ(c->boxMin, D3DXVECTOR3(0, 0, expected[i].z)) << i;
    EXPECT_EQ(c->boxMax, D3DXVECTOR3(1, 1, expected[i].z)) << i;
    // The centre x is the mean of 0, 1 and 0. The radius is the distance from (1/3,1/3) to (1,0),
    // which is sqrt(4/9+1/9) = sqrt(5)/3.
    EXPECT_FLOAT_EQ(c->centre.x, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(c->radius, std::sqrt(5.0f) / 3.0f);
    ASSERT_NE(c->mesh, nullptr);
    ASSERT_NE(c->systemMesh, nullptr);
    EXPECT_EQ(c->mesh->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
    EXPECT_EQ(c->mesh->GetOptions(), DWORD(D3DXMESH_MANAGED));
  }
  EXPECT_EQ(list.Container(5), nullptr);

  // Materials: ambient colour from diffuse, both alphas 0.9; each material
  // its own texture object, even for one file.
  const MeshContainer* a = list.Container(1);
  ASSERT_EQ(a->materialCount, 2u);
  // Ambient red copies diffuse red 1.0, while the file's 0.25 alpha becomes 0.9.
  EXPECT_EQ(a->materials[0].Ambient.r, 1.0f);
  EXPECT_EQ(a->materials[0].Diffuse.a, 0.9f);
  EXPECT_EQ(a->materials[0].Ambient.a, 0.9f);
  EXPECT_EQ(a->materials[1].Diffuse.a, 0.9f);
  EXPECT_EQ(a->materials[1].Ambient.g, 1.0f);
  ASSERT_NE(a->textures[0], nullptr);
  ASSERT_NE(a->textures[1], nullptr);
  EXPECT_NE(a->textures[0], a->textures[1]);
  // Loose has no material list.
  EXPECT_EQ(list.Container(0)->materialCount, 0u);
}

INSTANTIATE_TEST_SUITE_P(Encodings, MeshContainerListEncodings, ::testing::ValuesIn(mesh_test::kEncodings),
                         [](const auto& info) { return std::string(mesh_test::NameOf(info.param)); });

TEST_F(MeshContainerListTest, DrawSetsTheWorldMatrixAndDrawsEachMaterial) {
  WriteText("Meshes/stay.x", Scenery());
  ASSERT_EQ(list.Load(device, "stay.x"), D3D_OK);
  device->calls.clear();
  // Index 1 is container A, placed by First.
  list.Draw(device, 1);
  ASSERT_GE(device->calls.size(), 1u);
  EXPECT_EQ(device->calls[0].kind, Call::Transform);
  EXPECT_EQ(device->calls[0].a, DWORD(D3DTS_WORLD));
  const D3DXMATRIX world = MirroredTranslation(1, 2, 3);
  EXPECT_TRUE(SameMatrix(device->calls[0].matrix, world));
  // Material 0 has no faces; material 1 has the triangle.
  EXPECT_EQ(device->CallsOf(Call::Material).size(), 2u);
  ASSERT_EQ(device->CallsOf(Call::DrawIndexed).size(), 1u);
  // The second texture call belongs to material 1.
  EXPECT_EQ(device->CallsOf(Call::Texture)[1].texture, list.Container(1)->textures[1]);

  // Past the end, or after the list was freed: nothing.
  device->calls.clear();
  // Index 5 equals Count(), so it is already past the end.
  list.Draw(device, 5);
  list.Draw(device, 1000000);
  list.DestroyDeviceResources();
  EXPECT_EQ(list.Count(), 0u);
  list.Draw(device, 1);
  EXPECT_TRUE(device->calls.empty());
}

TEST_F(MeshContainerListTest, LoadingTwiceAppends) {
  WriteText("Meshes/stay.x", Scenery());
  ASSERT_EQ(list.Load(device, "stay.x"), D3D_OK);
  ASSERT_EQ(list.Load(device, "stay.x"), D3D_OK);
  EXPECT_EQ(list.Count(), 10u);
  // Container 5 is the second file's Loose, which carries no name over from the first file's
  // Nested.
  EXPECT_FALSE(list.Container(5)->name.has_value());  // names start afresh with each file
}

TEST_F(MeshContainerListTest, BrokenFilesAddNoContainer) {
  WriteText("Meshes/stay.x", Scenery());
  ASSERT_EQ(list.Load(device, "stay.x"), D3D_OK);
  const std::string whole = Scenery();
  WriteText("Meshes/cut.x", whole.substr(0, whole.size() / 2));
  // The failed load leaves the five earlier containers alone.
  EXPECT_LT(list.Load(device, "cut.x"), 0);
  // A mesh that cannot be read, after good ones.
  WriteText("Meshes/bad.x", "xof 0303txt 0032\n" + Triangle("Good", 0) +
                                "Mesh Bad { 3; 0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 0.0; 1.0; 0.0;; 1; 3; 0, 1, 7;; }\n");
  // Face index 7 exceeds the three vertices. Good, read first, is not added either.
  EXPECT_EQ(list.Load(device, "bad.x"), D3DXERR_INVALIDDATA);
  EXPECT_LT(list.Load(device, "missing.x"), 0);
  EXPECT_EQ(list.Count(), 5u);
}

// Nothing half-built: a file cut anywhere, or one whose later mesh cannot be
// read, leaves a new list empty and holds no device resource.
TEST_F(MeshContainerListTest, ACutOrBadFileLeavesANewListEmpty) {
  const std::string whole = Scenery();
  const std::string bad = "xof 0303txt 0032\n" + Triangle("Good", 0) + Triangle("Fine", 1) +
                          "Mesh Bad { 3; 0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 0.0; 1.0; 0.0;; 1; 3; 0, 1, 7;; }\n";
  const struct {
    const char* what;
    std::string text;
  } kCases[] = {
      {"cut in the second frame", whole.substr(0, whole.size() * 3 / 4)},
      {"cut before the last brace", whole.substr(0, whole.rfind('}'))},
      {"a bad mesh after two good ones", bad},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    WriteText("Meshes/stay.x", c.text);
    // A new list per case keeps each case's count separate.
    MeshContainerList fresh;
    EXPECT_LT(fresh.Load(device, "stay.x"), 0);
    EXPECT_EQ(fresh.Count(), 0u);
    EXPECT_EQ(fresh.Container(0), nullptr);
    // The count spans all devices, so any container left half-built would show here.
    EXPECT_EQ(MemoryDevice::LiveResources(), 0);
  }
}

TEST_F(MeshContainerListTest, VolatileMeshesComeBackFromTheSystemCopies) {
  WriteText("Meshes/stay.x", Scenery());
  ASSERT_EQ(list.Load(device, "stay.x"), D3D_OK);
  // Only the device meshes go. The system copies remain for restoring.
  list.ReleaseVolatileResources();
  EXPECT_EQ(list.Container(0)->mesh, nullptr);
  device->calls.clear();
  list.Draw(device, 1);
  // A container without its device mesh draws nothing.
  EXPECT_TRUE(device->calls.empty());
  list.RestoreDeviceResources(device);
  ASSERT_NE(list.Container(4)->mesh, nullptr);
  // The restored mesh has options 0 rather than D3DXMESH_MANAGED.
  EXPECT_EQ(list.Container(4)->mesh->GetOptions(), 0u);
  list.Draw(device, 1);
  EXPECT_EQ(device->CallsOf(Call::DrawIndexed).size(), 1u);
}

}  // namespace

// XMesh: materials with ambient from diffuse, cached textures, bounds, the drawable format and failures.
#include <gtest/gtest.h>

#include <cmath>

#include "assets/texture_cache.h"
#include "assets/xmesh.h"
#include "tests/assets/assets_test_support.h"
#include "tests/platform/d3dx/mesh/mesh_fixtures.h"
#include "tests/platform/d3dx/mesh/mesh_test_support.h"
#include "tests/support/memory_device.h"

namespace {

using mesh_test::Encoding;
using test_support::Call;
using test_support::MemoryDevice;

class XMeshTest : public assets_test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    WriteFile("Textures/red.tga", assets_test::Tga(2, 2, {0xffff0000, 0xffff0000, 0xffff0000, 0xffff0000}));
  }
  void TearDown() override {
    TextureCache::Instance().ReleaseAll();
    device->Release();
    DataFolderTest::TearDown();
  }

  MemoryDevice* device = new MemoryDevice();
};

class XMeshEncodings : public XMeshTest, public ::testing::WithParamInterface<Encoding> {};

TEST_P(XMeshEncodings, LoadsMaterialsBoundsAndASortedManagedMesh) {
  WriteFile("Meshes/shape.x", mesh_test::Encode(mesh_test::kQuadAndTriangle, GetParam()));
  XMesh mesh;
  ASSERT_EQ(mesh.Load(device, "Shape.X"), D3D_OK);
  EXPECT_EQ(mesh.path, ".\\Meshes\\shape.x");
  ASSERT_NE(mesh.mesh, nullptr);
  EXPECT_EQ(mesh.mesh->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
  EXPECT_EQ(mesh.mesh->GetOptions(), DWORD(D3DXMESH_MANAGED));
  EXPECT_EQ(mesh.mesh->GetNumFaces(), 3u);

  ASSERT_EQ(mesh.materialCount, 2u);
  const D3DMATERIAL8& red = mesh.materials[0];
  EXPECT_EQ(red.Ambient.r, 1.0f);
  EXPECT_EQ(red.Ambient.g, 0.0f);
  EXPECT_EQ(red.Ambient.a, 1.0f);
  EXPECT_EQ(red.Power, 8.0f);
  EXPECT_EQ(mesh.materials[1].Ambient.a, 0.5f);
  EXPECT_NE(mesh.textures[0], nullptr);
  EXPECT_EQ(mesh.textures[0], TextureCache::Instance().Get(".\\Textures\\red.tga"));
  EXPECT_EQ(mesh.textures[1], nullptr);

  // Bounds over the loaded vertices (positions 1 and 2 appear twice).
  EXPECT_EQ(mesh.boxMin, D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(mesh.boxMax, D3DXVECTOR3(2, 1, 0));
  EXPECT_FLOAT_EQ(mesh.centre.x, 6.0f / 7.0f);
  EXPECT_FLOAT_EQ(mesh.centre.y, 3.0f / 7.0f);
  EXPECT_FLOAT_EQ(mesh.radius, std::sqrt(73.0f) / 7.0f);

  // Material by material; each subset is one draw.
  device->calls.clear();
  mesh.Render(device);
  std::vector<std::string> kinds;
  for (const Call& c : device->calls) {
    if (c.kind == Call::Material) kinds.push_back("material " + std::to_string(c.material.Power));
    if (c.kind == Call::Texture) kinds.push_back(c.texture ? "texture" : "no texture");
    if (c.kind == Call::DrawIndexed) kinds.push_back("faces " + std::to_string(c.d));
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"material 8.000000", "texture", "faces 1", "material 4.000000",
                                             "no texture", "faces 2"}));
}

INSTANTIATE_TEST_SUITE_P(Encodings, XMeshEncodings, ::testing::ValuesIn(mesh_test::kEncodings),
                         [](const auto& info) { return std::string(mesh_test::NameOf(info.param)); });

TEST_F(XMeshTest, TwoMeshesShareOneTextureLoadedOnce) {
  WriteText("Meshes/one.x", mesh_test::kQuadAndTriangle);
  std::string other = mesh_test::kQuadAndTriangle;
  other.replace(other.find("Red.TGA"), 7, "RED.tga");
  WriteText("Meshes/two.x", other);
  XMesh one, two;
  ASSERT_EQ(one.Load(device, "one.x"), D3D_OK);
  ASSERT_EQ(two.Load(device, "two.x"), D3D_OK);
  EXPECT_EQ(one.textures[0], two.textures[0]);
  EXPECT_EQ(device->texturesCreated, 1);
  // Destroying a mesh leaves the shared texture in the cache.
  one.DestroyDeviceResources();
  D3DSURFACE_DESC desc{};
  EXPECT_EQ(two.textures[0]->GetLevelDesc(0, &desc), D3D_OK);
}

TEST_F(XMeshTest, MeshWithoutNormalsTextureCoordinatesOrMaterialsLoads) {
  WriteText("Meshes/bare.x",
            "xof 0303txt 0032\nMesh M { 3; 0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 0.0; 1.0; 0.0;; 1; 3; 0, 1, 2;; }\n");
  XMesh mesh;
  ASSERT_EQ(mesh.Load(device, "bare.x"), D3D_OK);
  ASSERT_NE(mesh.mesh, nullptr);
  EXPECT_EQ(mesh.mesh->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
  EXPECT_EQ(mesh.materialCount, 0u);
  device->calls.clear();
  mesh.Render(device);
  EXPECT_TRUE(device->calls.empty());
}

TEST_F(XMeshTest, FailedLoadsDrawNothing) {
  XMesh never;
  never.DestroyDeviceResources();
  never.Render(device);

  XMesh missing;
  EXPECT_LT(missing.Load(device, "missing.x"), 0);
  EXPECT_EQ(missing.mesh, nullptr);
  missing.Render(device);
  EXPECT_TRUE(device->calls.empty());

  // The managed clone, the last step, fails: the materials stay, nothing draws.
  WriteText("Meshes/shape.x", mesh_test::kQuadAndTriangle);
  XMesh late;
  device->failVertexBufferAt = device->vertexBuffersCreated + 3;  // load, two optimisations, then the clone
  EXPECT_LT(late.Load(device, "shape.x"), 0);
  EXPECT_EQ(late.mesh, nullptr);
  EXPECT_EQ(late.materialCount, 2u);
  late.Render(device);
  EXPECT_TRUE(device->calls.empty());
  late.DestroyDeviceResources();
  EXPECT_EQ(late.materialCount, 0u);

  // A broken file: nothing is filled in.
  WriteText("Meshes/broken.x", "xof 0303txt 0032\nMesh M { 3; 0.0; 0.0; 0.0;;\n");
  XMesh broken;
  EXPECT_LT(broken.Load(device, "broken.x"), 0);
  EXPECT_EQ(broken.materialCount, 0u);
  EXPECT_EQ(broken.radius, 0.0f);
}

TEST_F(XMeshTest, LoadingAgainReplacesTheMesh) {
  WriteText("Meshes/shape.x", mesh_test::kQuadAndTriangle);
  XMesh mesh;
  ASSERT_EQ(mesh.Load(device, "shape.x"), D3D_OK);
  ASSERT_EQ(mesh.Load(device, "shape.x"), D3D_OK);
  EXPECT_EQ(mesh.materialCount, 2u);
  mesh.DestroyDeviceResources();
  EXPECT_EQ(mesh.mesh, nullptr);
  TextureCache::Instance().ReleaseAll();
  EXPECT_EQ(MemoryDevice::LiveResources(), 0);
}

}  // namespace

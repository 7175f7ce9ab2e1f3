// The generated game data through the loaders: every mesh file loads, the static meshes and the scenery list.
#include <gtest/gtest.h>

#include <filesystem>

#include "assets/mesh_container_list.h"
#include "assets/texture_cache.h"
#include "assets/xmesh.h"
#include "tests/support/game_data_folder.h"

namespace {

class GameData : public test_support::GameDataFolderTest {
 protected:
  // The cache holds textures of the device: emptied before the device goes.
  void TearDown() override {
    TextureCache::Instance().ReleaseAll();
    GameDataFolderTest::TearDown();
  }
};

TEST_F(GameData, EveryMeshFileLoads) {
  int files = 0, meshes = 0;
  for (const auto& entry : std::filesystem::directory_iterator("Meshes")) {
    if (entry.path().extension() != ".x") continue;
    ++files;
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* materials = nullptr;
    DWORD count = 0;
    const HRESULT hr =
        D3DXLoadMeshFromX(entry.path().c_str(), D3DXMESH_SYSTEMMEM, device, nullptr, &materials, &count, &mesh);
    if (hr == D3DXERR_LOADEDMESHASNODATA) continue;  // a frame-only model, such as the camera
    ASSERT_EQ(hr, D3D_OK) << entry.path();
    ++meshes;
    EXPECT_GT(mesh->GetNumFaces(), 0u) << entry.path();
    mesh->Release();
    materials->Release();
  }
  EXPECT_GT(meshes, 0);
  EXPECT_GT(files, 0);
}

TEST_F(GameData, StaticMeshesAndTheSceneryList) {
  for (const char* name : {"nebo.x", "patron_l.x", "patron_r.x"}) {
    XMesh mesh;
    ASSERT_EQ(mesh.Load(device, name), D3D_OK) << name;
    EXPECT_GT(mesh.radius, 0.0f) << name;
    EXPECT_GT(mesh.materialCount, 0u) << name;
  }
  MeshContainerList scenery;
  ASSERT_EQ(scenery.Load(device, "stay.x"), D3D_OK);
  // The scene draws containers 0 to 3 and ray-tests 0 to 2.
  ASSERT_GE(scenery.Count(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_NE(scenery.Container(i)->mesh, nullptr) << i;
}

}  // namespace

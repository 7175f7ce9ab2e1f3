// The ray-test tree on the generated scenery meshes: seeded rays give what the walk over every face gives.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "assets/mesh_container_list.h"
#include "tests/platform/d3dx/mesh/ray_compare.h"
#include "tests/support/game_data_folder.h"

namespace {

class SceneryRays : public test_support::GameDataFolderTest {};

TEST_F(SceneryRays, TreeMatchesEveryFaceWalk) {
  MeshContainerList scenery;
  ASSERT_EQ(scenery.Load(device, "stay.x"), D3D_OK);
  ASSERT_GE(scenery.Count(), 3u);
  std::mt19937 random(20261214);
  std::uniform_real_distribution<float> share(-0.25f, 1.25f), unit(-1.0f, 1.0f);
  for (size_t k = 0; k < scenery.Count(); ++k) {
    MeshContainer* container = scenery.Container(k);
    ASSERT_TRUE(container && container->mesh);
    ID3DXMesh* mesh = container->mesh;
    BYTE* data = nullptr;
    ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
    const UINT stride = D3DXGetFVFVertexSize(mesh->GetFVF());
    std::vector<D3DXVECTOR3> positions(mesh->GetNumVertices());
    for (size_t v = 0; v < positions.size(); ++v) std::memcpy(&positions[v], data + v * stride, 12);
    mesh->UnlockVertexBuffer();
    const D3DXVECTOR3 lo = container->boxMin, size = container->boxMax - container->boxMin;
    auto inBox = [&] {
      return D3DXVECTOR3(lo.x + size.x * share(random), lo.y + size.y * share(random), lo.z + size.z * share(random));
    };
    int found = 0;
    const int rays = 1200;
    for (int r = 0; r < rays; ++r) {
      const D3DXVECTOR3 origin = inBox();
      D3DXVECTOR3 direction;
      switch (r % 4) {
        case 0:  // anywhere, short or long
          direction = D3DXVECTOR3(unit(random), unit(random), unit(random)) * (r % 8 == 0 ? 40.0f : 0.5f);
          break;
        case 1:  // at a vertex, where faces meet
          direction = positions[random() % positions.size()] - origin;
          break;
        case 2:  // straight up or down, as the bullets fall on the ground
          direction = D3DXVECTOR3(0, unit(random) < 0 ? -1.0f : 1.0f, 0);
          break;
        default:  // at a point in the box
          direction = inBox() - origin;
      }
      const mesh_test::RayOutcome expected = mesh_test::ByEveryFace(mesh, origin, direction);
      found += expected.found;
      ASSERT_EQ(mesh_test::Difference(expected, mesh_test::ByIntersect(mesh, origin, direction)), "")
          << "container " << k << ", ray " << r;
    }
    EXPECT_GT(found, rays / 16) << "container " << k;
  }
}

}  // namespace

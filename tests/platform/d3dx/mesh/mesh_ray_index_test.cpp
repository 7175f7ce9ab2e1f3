// The ray-test tree against the walk over every face: edge cases on small meshes, a seeded triangle soup, and the
// tree dropped when the mesh changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "platform/d3dx/mesh_object.h"
#include "tests/platform/d3dx/mesh/ray_compare.h"
#include "tests/support/memory_device.h"

namespace {

using mesh_test::ByEveryFace;
using mesh_test::ByIntersect;
using mesh_test::Difference;

using Corner = D3DXVECTOR3;

// Triangles as corner positions, each face with vertices of its own unless
// shared is set, where equal positions become one vertex.
struct Shape {
  std::vector<Corner> corners;  // three per face

  void Add(Corner a, Corner b, Corner c) { corners.insert(corners.end(), {a, b, c}); }
  // n x n unit cells at height z over [x0, x0 + n] x [y0, y0 + n], two
  // triangles per cell across the diagonal from (x, y) to (x + 1, y + 1).
  void Grid(int n, float z, float x0 = 0, float y0 = 0) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const float x = x0 + i, y = y0 + j;
        Add({x, y, z}, {x + 1, y, z}, {x + 1, y + 1, z});
        Add({x, y, z}, {x + 1, y + 1, z}, {x, y + 1, z});
      }
  }
};

ID3DXMesh* MeshOf(IDirect3DDevice8* device, const Shape& shape, bool shared = true, DWORD options = 0) {
  platform::d3dx::MeshContents contents;
  contents.fvf = D3DFVF_XYZ;
  std::vector<Corner> vertices;
  for (const Corner& c : shape.corners) {
    uint32_t at = static_cast<uint32_t>(vertices.size());
    if (shared)
      for (uint32_t k = 0; k < vertices.size(); ++k)
        if (vertices[k] == c) {
          at = k;
          break;
        }
    if (at == vertices.size()) vertices.push_back(c);
    contents.indices.push_back(at);
  }
  contents.vertices.resize(vertices.size() * sizeof(Corner));
  std::memcpy(contents.vertices.data(), vertices.data(), contents.vertices.size());
  contents.attributes.assign(shape.corners.size() / 3, 0);
  ID3DXMesh* mesh = nullptr;
  EXPECT_EQ(platform::d3dx::Mesh::Create(device, options, std::move(contents), &mesh), D3D_OK);
  return mesh;
}

class RayTree : public ::testing::Test {
 protected:
  void TearDown() override {
    if (mesh) mesh->Release();
    device->Release();
  }

  // The tree (through D3DXIntersect, and built on its own) gives what the
  // walk over every face gives.
  void ExpectSame(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const std::string& what) {
    const mesh_test::RayOutcome expected = ByEveryFace(mesh, origin, direction);
    EXPECT_EQ(Difference(expected, ByIntersect(mesh, origin, direction)), "") << what;
    const auto tree = mesh_test::TreeOf(mesh);
    ASSERT_TRUE(tree);
    EXPECT_EQ(Difference(expected, mesh_test::ByTree(*tree, origin, direction)), "") << what;
  }

  test_support::MemoryDevice* device = new test_support::MemoryDevice();
  ID3DXMesh* mesh = nullptr;
};

struct Ray {
  const char* what;
  D3DXVECTOR3 origin, direction;
  int hits;  // in the walk over every face; -1: not checked
};

TEST_F(RayTree, SharedEdgesAndCornersOfAGrid) {
  Shape shape;
  shape.Grid(8, 0.0f);
  mesh = MeshOf(device, shape);
  ASSERT_TRUE(mesh);
  const Ray rays[] = {
      {"inside one triangle", {2.7f, 2.2f, -1}, {0, 0, 1}, 1},
      {"a cell's diagonal: two faces at the same distance", {2.5f, 2.5f, -1}, {0, 0, 1}, 2},
      {"an edge between cells", {3, 2.5f, -1}, {0, 0, 1}, 2},
      {"an inner corner shared by six faces", {3, 3, -1}, {0, 0, 1}, 6},
      {"the grid's outer corner", {8, 8, -1}, {0, 0, 1}, 2},
      {"the grid's outer edge", {8, 3.25f, 1}, {0, 0, -1}, 1},
      {"just outside the grid", {8.0001f, 3.25f, -1}, {0, 0, 1}, 0},
      {"oblique through a corner", {1, 1, -2}, {1, 1, 1}, 6},
      {"oblique and long", {-3, -1, -5}, {7, 5, 5}, -1},
      {"in the grid's plane", {-1, 2.5f, 0}, {1, 0, 0}, 0},
      {"in the plane along a diagonal", {-1, -1, 0}, {1, 1, 0}, 0},
      {"grazing just above the plane", {-1, 2.5f, 1e-6f}, {1, 0.01f, -1e-7f}, -1},
      {"away from the grid", {4, 4, -1}, {0, 0, -1}, 0},
      {"origin on the surface", {4.25f, 4.75f, 0}, {0.3f, -0.2f, 1}, 1},
      {"origin on a corner", {5, 5, 0}, {0, 0, 1}, 6},
  };
  for (const Ray& r : rays) {
    ExpectSame(r.origin, r.direction, r.what);
    if (r.hits >= 0) {
      EXPECT_EQ(ByEveryFace(mesh, r.origin, r.direction).all.size(), size_t(r.hits)) << r.what;
    }
  }
}

TEST_F(RayTree, EqualDistancesDegenerateFacesAndAStart) {
  // Layers at z = 0, 1, 2 and 3, the one at z = 2 twice over, and
  // triangles without area on the rays' ways.
  Shape shape;
  for (float z : {0.0f, 1.0f, 2.0f, 2.0f, 3.0f}) shape.Grid(4, z);
  shape.Add({1.5f, 1.5f, 0.5f}, {1.5f, 1.5f, 0.5f}, {2.5f, 1.5f, 0.5f});  // two corners alike
  shape.Add({1.5f, 0.5f, 0.5f}, {1.5f, 1.5f, 0.5f}, {1.5f, 2.5f, 0.5f});  // a line
  shape.Add({1.5f, 1.5f, 1.5f}, {1.5f, 1.5f, 1.5f}, {1.5f, 1.5f, 1.5f});  // a point
  mesh = MeshOf(device, shape, false);
  ASSERT_TRUE(mesh);
  const Ray rays[] = {
      {"from inside the bounds, up through the doubled layer", {1.3f, 0.6f, 1.5f}, {0, 0, 1}, 3},
      {"from inside the bounds, down", {1.3f, 0.6f, 1.5f}, {0, 0, -1}, 2},
      {"through the doubled layer first", {2.2f, 3.7f, 2.5f}, {0, 0, -1}, 4},
      {"through the degenerate faces' points", {1.5f, 1.5f, -1}, {0, 0, 1}, -1},
      {"along the line face", {1.5f, 0, 0.5f}, {0, 1, 0}, 0},
      {"sideways inside the bounds", {-1, 1.25f, 1.5f}, {1, 0, 0}, 0},
      {"oblique from inside", {2.1f, 2.2f, 1.2f}, {-0.3f, 0.2f, 1}, -1},
      {"from between the doubled layer", {0.5f, 0.5f, 2}, {0, 0, 1}, -1},
  };
  for (const Ray& r : rays) {
    ExpectSame(r.origin, r.direction, r.what);
    if (r.hits >= 0) {
      EXPECT_EQ(ByEveryFace(mesh, r.origin, r.direction).all.size(), size_t(r.hits)) << r.what;
    }
  }
  // The lower of two faces at one distance is the nearest.
  BOOL hit = FALSE;
  DWORD face = 0;
  const D3DXVECTOR3 origin(2.2f, 3.7f, 2.5f), down(0, 0, -1);
  ASSERT_EQ(D3DXIntersect(mesh, &origin, &down, &hit, &face, nullptr, nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_TRUE(hit);
  EXPECT_EQ(face / 32, 2u);
}

TEST_F(RayTree, SeededTriangleSoup) {
  std::mt19937 random(1729);
  std::uniform_real_distribution<float> where(-50.0f, 50.0f), size(-4.0f, 4.0f), unit(-1.0f, 1.0f);
  Shape shape;
  for (int f = 0; f < 1500; ++f) {
    const Corner a(where(random), where(random), where(random));
    shape.Add(a, a + Corner(size(random), size(random), size(random)),
              a + Corner(size(random), size(random), size(random)));
  }
  shape.Grid(10, -20.0f, -5.0f, -5.0f);
  mesh = MeshOf(device, shape, true, D3DXMESH_32BIT);
  ASSERT_TRUE(mesh);
  const auto tree = mesh_test::TreeOf(mesh);
  ASSERT_TRUE(tree);
  int hits = 0;
  for (int r = 0; r < 3000; ++r) {
    const D3DXVECTOR3 origin(where(random) * 1.5f, where(random) * 1.5f, where(random) * 1.5f);
    D3DXVECTOR3 direction;
    switch (r % 4) {
      case 0:  // anywhere
        direction = D3DXVECTOR3(unit(random), unit(random), unit(random));
        break;
      case 1:  // at a corner of a face
        direction = shape.corners[random() % shape.corners.size()] - origin;
        break;
      case 2: {  // at the middle of a face's edge
        const size_t f = random() % (shape.corners.size() / 3) * 3;
        direction = (shape.corners[f] + shape.corners[f + 1]) * 0.5f - origin;
        break;
      }
      default:  // along an axis
        direction = D3DXVECTOR3(0, 0, 0);
        (&direction.x)[r % 3] = unit(random) < 0 ? -1.0f : 2.5f;
    }
    const mesh_test::RayOutcome expected = ByEveryFace(mesh, origin, direction);
    hits += expected.found;
    const std::string apart = Difference(expected, mesh_test::ByTree(*tree, origin, direction));
    ASSERT_EQ(apart, "") << "ray " << r;
    if (r % 10 == 0) {
      ASSERT_EQ(Difference(expected, ByIntersect(mesh, origin, direction)), "") << "ray " << r;
    }
  }
  EXPECT_GT(hits, 1000);  // the aimed rays mostly hit
}

TEST_F(RayTree, FacesThatCannotBeHitAreLeftOut) {
  Shape shape;
  shape.Grid(6, 0.0f);
  mesh = MeshOf(device, shape, false);
  ASSERT_TRUE(mesh);
  // Corners made infinite and not a number, and an index past the vertices.
  BYTE* data = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(0, &data), D3D_OK);
  float* positions = reinterpret_cast<float*>(data);
  positions[0 * 9 + 2] = std::numeric_limits<float>::infinity();
  positions[1 * 9 + 4] = std::numeric_limits<float>::quiet_NaN();
  positions[2 * 9 + 0] = -std::numeric_limits<float>::infinity();
  mesh->UnlockVertexBuffer();
  ASSERT_EQ(mesh->LockIndexBuffer(0, &data), D3D_OK);
  const uint16_t past = 60000;
  std::memcpy(data + 3 * 6 + 2, &past, 2);
  mesh->UnlockIndexBuffer();
  for (float x : {0.25f, 0.75f, 1.25f, 1.75f, 2.5f})
    for (float y : {0.25f, 0.75f, 1.0f})
      for (const D3DXVECTOR3& direction : {D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0.1f, 0.2f, 1)})
        ExpectSame(D3DXVECTOR3(x, y, -1), direction, "at " + std::to_string(x) + ", " + std::to_string(y));
}

TEST_F(RayTree, FollowsTheMeshWhenItChanges) {
  Shape shape;
  shape.Grid(8, 0.0f);
  mesh = MeshOf(device, shape);
  ASSERT_TRUE(mesh);
  const D3DXVECTOR3 origin(2.7f, 2.2f, -1), up(0, 0, 1);
  auto nearest = [&] {
    const mesh_test::RayOutcome outcome = ByIntersect(mesh, origin, up);
    EXPECT_EQ(Difference(ByEveryFace(mesh, origin, up), outcome), "");
    return outcome;
  };
  ASSERT_FLOAT_EQ(nearest().nearest.Dist, 1.0f);

  // Every vertex moved up by 2 through the mesh's lock.
  auto raise = [&](BYTE* data, float by) {
    for (DWORD v = 0; v < mesh->GetNumVertices(); ++v) reinterpret_cast<float*>(data)[v * 3 + 2] += by;
  };
  BYTE* data = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(0, &data), D3D_OK);
  raise(data, 2.0f);
  mesh->UnlockVertexBuffer();
  EXPECT_FLOAT_EQ(nearest().nearest.Dist, 3.0f);

  // And up again through the vertex buffer itself.
  IDirect3DVertexBuffer8* vertices = nullptr;
  ASSERT_EQ(mesh->GetVertexBuffer(&vertices), D3D_OK);
  ASSERT_EQ(vertices->Lock(0, 0, &data, 0), D3D_OK);
  raise(data, 2.0f);
  vertices->Unlock();
  vertices->Release();
  EXPECT_FLOAT_EQ(nearest().nearest.Dist, 5.0f);

  // Faces turned around in the index buffer: the hit keeps its place, its
  // face number changes.
  const DWORD before = nearest().nearest.FaceIndex;
  ASSERT_EQ(mesh->LockIndexBuffer(0, &data), D3D_OK);
  const DWORD faces = mesh->GetNumFaces();
  for (DWORD f = 0; f < faces / 2; ++f)
    for (int k = 0; k < 3; ++k)
      std::swap(reinterpret_cast<uint16_t*>(data)[f * 3 + k],
                reinterpret_cast<uint16_t*>(data)[(faces - 1 - f) * 3 + k]);
  mesh->UnlockIndexBuffer();
  const mesh_test::RayOutcome turned = nearest();
  EXPECT_EQ(turned.nearest.FaceIndex, faces - 1 - before);
  EXPECT_FLOAT_EQ(turned.nearest.Dist, 5.0f);

  // The same through the index buffer itself, turned back.
  IDirect3DIndexBuffer8* indices = nullptr;
  ASSERT_EQ(mesh->GetIndexBuffer(&indices), D3D_OK);
  ASSERT_EQ(indices->Lock(0, 0, &data, 0), D3D_OK);
  for (DWORD f = 0; f < faces / 2; ++f)
    for (int k = 0; k < 3; ++k)
      std::swap(reinterpret_cast<uint16_t*>(data)[f * 3 + k],
                reinterpret_cast<uint16_t*>(data)[(faces - 1 - f) * 3 + k]);
  indices->Unlock();
  indices->Release();
  EXPECT_EQ(nearest().nearest.FaceIndex, before);

  // New contents from an in-place optimisation.
  ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_VERTEXCACHE, nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_FLOAT_EQ(nearest().nearest.Dist, 5.0f);
}

}  // namespace

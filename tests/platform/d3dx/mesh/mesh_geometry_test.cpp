// Vertex sizes, bounding box and sphere, and the ray test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/platform/d3dx/mesh/mesh_fixtures.h"
#include "tests/platform/d3dx/mesh/mesh_test_support.h"
#include "tests/support/memory_device.h"

namespace {

TEST(VertexSize, FollowsEveryComponentOfTheFormat) {
  // Each size is the sum of the format's parts: position 12 bytes (XYZRHW 16, XYZB2 20, XYZB5 32),
  // normal 12, diffuse, specular or point size 4 each, and 8 per texture set unless TEXCOORDSIZE
  // sets 1 or 3 floats. For example, XYZB5 | NORMAL is 32 + 12 = 44, and TEX2 with set 1 of one
  // float is 12 + 8 + 4 = 24. A format without a position gives 0.
  const std::pair<DWORD, UINT> cases[] = {
      {D3DFVF_XYZ, 12},
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32},
      {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28},
      {D3DFVF_XYZ | D3DFVF_TEX1, 20},
      {D3DFVF_XYZB2 | D3DFVF_NORMAL | D3DFVF_TEX1, 40},
      {D3DFVF_XYZB5 | D3DFVF_NORMAL, 44},
      {D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_SPECULAR, 20},
      {D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0), 24},
      {D3DFVF_XYZ | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE1(1), 24},
      {D3DFVF_NORMAL, 0},  // no position
  };
  // Failures print the format in hex so each case can be told apart.
  for (const auto& [fvf, size] : cases) EXPECT_EQ(D3DXGetFVFVertexSize(fvf), size) << std::hex << fvf;
}

TEST(Bounds, BoxAndSphereOverStridedVertices) {
  // Position, normal: the normals must not count.
  const float vertices[][6] = {{0, 0, 0, 9, 9, 9}, {4, 0, 0, 9, 9, 9}, {0, 2, 0, -9, -9, -9}, {0, 0, -6, 9, 9, 9}};
  D3DXVECTOR3 lo, hi, centre;
  float radius = 0;
  ASSERT_EQ(D3DXComputeBoundingBox(vertices, 4, D3DFVF_XYZ | D3DFVF_NORMAL, &lo, &hi), D3D_OK);
  EXPECT_EQ(lo, D3DXVECTOR3(0, 0, -6));
  EXPECT_EQ(hi, D3DXVECTOR3(4, 2, 0));
  ASSERT_EQ(D3DXComputeBoundingSphere(vertices, 4, D3DFVF_XYZ | D3DFVF_NORMAL, &centre, &radius), D3D_OK);
  // The centre is the mean of the positions, the radius the farthest one.
  EXPECT_EQ(centre, D3DXVECTOR3(1, 0.5f, -1.5f));
  // The centre (1, 0.5, −1.5) is the mean of x 0+4+0+0, y 0+0+2+0 and z 0+0+0−6 over 4. The
  // farthest position, (0, 0, −6), lies (−1, −0.5, −4.5) away, so the radius is √21.5.
  EXPECT_FLOAT_EQ(radius, std::sqrt(1.0f + 0.25f + 4.5f * 4.5f));

  // Zero vertices, a null vertex pointer and a format with no position are each refused.
  EXPECT_EQ(D3DXComputeBoundingBox(vertices, 0, D3DFVF_XYZ, &lo, &hi), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXComputeBoundingSphere(vertices, 0, D3DFVF_XYZ, &centre, &radius), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXComputeBoundingSphere(nullptr, 4, D3DFVF_XYZ, &centre, &radius), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXComputeBoundingBox(vertices, 4, D3DFVF_NORMAL, &lo, &hi), D3DERR_INVALIDCALL);
}

class Intersect : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = folder.Write("squares.x", xfile_test::FromString(mesh_test::kTwoSquares));
    ASSERT_EQ(D3DXLoadMeshFromX(path.c_str(), 0, device, nullptr, nullptr, nullptr, &mesh), D3D_OK);
  }
  void TearDown() override {
    // mesh stays null if the load in SetUp failed, hence the check.
    if (mesh) mesh->Release();
    device->Release();
  }

  test_support::MemoryDevice* device = new test_support::MemoryDevice();
  mesh_test::TempFolder folder;
  ID3DXMesh* mesh = nullptr;
};

TEST_F(Intersect, NearestHitInUnitsOfTheDirection) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    D3DXVECTOR3 origin, direction;
    bool hit;
    float dist;
  };
  // Each quad is fanned into two triangles, so faces 0 and 1 lie at z = 0 and faces 2 and 3 at z =
  // 2. Distances count multiples of the direction: from z = −1, a direction of (0, 0, 2) reaches z
  // = 0 at 0.5, and the oblique ray reaches (0.25, 0.5, 0) at 1. Only hits at or ahead of the
  // origin count, and the degenerate directions and origin must report a miss.
  const Case cases[] = {
      {"straight at the near square", {0.75f, 0.25f, -1}, {0, 0, 1}, true, 1},
      {"a longer direction gives a shorter distance", {0.75f, 0.25f, -1}, {0, 0, 2}, true, 0.5f},
      {"between the squares, forwards", {0.5f, 0.5f, 1}, {0, 0, 1}, true, 1},
      {"between the squares, backwards (back faces count)", {0.5f, 0.5f, 1}, {0, 0, -1}, true, 1},
      {"everything behind the origin", {0.5f, 0.5f, 3}, {0, 0, 1}, false, 0},
      {"origin on the surface", {0.5f, 0.25f, 0}, {0, 0, 1}, true, 0},
      {"through the shared diagonal edge", {0.5f, 0.5f, -1}, {0, 0, 1}, true, 1},
      {"through a corner", {1, 1, -1}, {0, 0, 1}, true, 1},
      {"beside the squares", {1.5f, 0.5f, -1}, {0, 0, 1}, false, 0},
      {"parallel to the squares", {0.5f, 0.5f, -1}, {1, 0, 0}, false, 0},
      {"oblique", {0, 0, -1}, {0.25f, 0.5f, 1}, true, 1},
      {"zero direction", {0.5f, 0.5f, -1}, {0, 0, 0}, false, 0},
      {"NaN direction", {0.5f, 0.5f, -1}, {0, kNan, 1}, false, 0},
      {"infinite origin", {kInf, 0.5f, -1}, {0, 0, 1}, false, 0},
  };
  for (const Case& c : cases) {
    // These are sentinels no real result produces: 7 is neither TRUE nor FALSE, so the flag must
    // be written, while the others show whether a miss leaves them alone.
    BOOL hit = 7;
    DWORD face = 77;
    float u = -5, v = -5, dist = -5;
    ASSERT_EQ(D3DXIntersect(mesh, &c.origin, &c.direction, &hit, &face, &u, &v, &dist, nullptr, nullptr), D3D_OK)
        << c.what;
    EXPECT_EQ(hit, c.hit ? TRUE : FALSE) << c.what;
    if (c.hit) {
      EXPECT_FLOAT_EQ(dist, c.dist) << c.what;
      // Only the range is checked, so rays through a shared edge or corner may land on either
      // triangle.
      EXPECT_LT(face, 4u) << c.what;
    } else {
      // A miss writes nothing but the flag.
      EXPECT_EQ(face, 77u) << c.what;
      EXPECT_EQ(u, -5.0f) << c.what;
      EXPECT_EQ(v, -5.0f) << c.what;
      EXPECT_EQ(dist, -5.0f) << c.what;
    }
  }
}

TEST_F(Intersect, ReportsFaceBarycentricsAndEveryHit) {
  const D3DXVECTOR3 origin(0.75f, 0.25f, -1), direction(0, 0, 1);
  BOOL hit = FALSE;
  DWORD face = 0, count = 0;
  float u = 0, v = 0, dist = 0;
  ID3DXBuffer* all = nullptr;
  ASSERT_EQ(D3DXIntersect(mesh, &origin, &direction, &hit, &face, &u, &v, &dist, &all, &count), D3D_OK);
  EXPECT_TRUE(hit);
  // Face 0 is (0,0,0) (1,0,0) (1,1,0): the point is v0 + u (v1 - v0) + v (v2 - v0).
  EXPECT_EQ(face, 0u);
  // (0.75, 0.25) = u·(1, 0) + v·(1, 1) gives v = 0.25 and u = 0.75 − 0.25 = 0.5.
  EXPECT_FLOAT_EQ(u, 0.5f);
  EXPECT_FLOAT_EQ(v, 0.25f);
  // The ray also crosses face 2, (0,0,2) (1,0,2) (1,1,2), at z = 2, three direction lengths from z
  // = −1. The buffer holds exactly these two records, with face 0 first.
  ASSERT_EQ(count, 2u);
  ASSERT_EQ(all->GetBufferSize(), 2 * sizeof(D3DXINTERSECTINFO));
  const auto* hits = static_cast<const D3DXINTERSECTINFO*>(all->GetBufferPointer());
  EXPECT_EQ(hits[0].FaceIndex, 0u);
  EXPECT_EQ(hits[1].FaceIndex, 2u);
  EXPECT_FLOAT_EQ(hits[1].Dist, 3.0f);
  // The caller owns the all-hits buffer and must release it.
  all->Release();
}

TEST_F(Intersect, NullMeshIsAnInvalidCallWithNoHit) {
  const D3DXVECTOR3 origin(0, 0, 0), direction(0, 0, 1);
  BOOL hit = TRUE;
  float dist = -5;
  EXPECT_EQ(D3DXIntersect(nullptr, &origin, &direction, &hit, nullptr, nullptr, nullptr, &dist, nullptr, nullptr),
            D3DERR_INVALIDCALL);
  // Even a refused call clears the hit flag, but dist is left as it was.
  EXPECT_EQ(hit, FALSE);
  EXPECT_EQ(dist, -5.0f);
}

}  // namespace

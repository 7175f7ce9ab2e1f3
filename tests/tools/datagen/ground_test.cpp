// The ground mesh: the fine grid with its exact heights wherever the eye reaches, coarse and crack-free beyond.
#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <tuple>

#include "tests/tools/datagen/generated_data.h"
#include "tools/datagen/ground.h"
#include "tools/datagen/models_internal.h"
#include "tools/datagen/xfile_reader.h"

namespace datagen::test {
namespace {

const Mesh& Built() {
  static const Mesh mesh = Ground();
  return mesh;
}

// The same ground with every cell as fine as along the track: the surface the eye and the bullets must meet.
const Mesh& AllFine() {
  static const Mesh mesh = Ground(1e9f);
  return mesh;
}

// How far from the track the eye can see ground: the fog ends at 90 units of eye depth, about 96 units away at
// the corners of the view, with some room for wider windows.
constexpr float kSeenReach = 100;

using Point = std::tuple<float, float, float>;
Point Key(const V3& p) { return {p.x, p.y, p.z}; }

// Nearest hit of a ray on the mesh (Möller–Trumbore, both sides); -1 for none.
float Cast(const Mesh& m, V3 origin, V3 direction) {
  float best = -1;
  for (const auto& f : m.faces) {
    const V3 a = m.pos[f[0]], e1 = m.pos[f[1]] - a, e2 = m.pos[f[2]] - a;
    const V3 p = Cross(direction, e2);
    const float det = Dot(e1, p);
    if (std::fabs(det) < 1e-12f) continue;
    const V3 s = origin - a;
    const float u = Dot(s, p) / det;
    if (u < 0 || u > 1) continue;
    const V3 q = Cross(s, e1);
    const float v = Dot(direction, q) / det;
    if (v < 0 || u + v > 1) continue;
    const float t = Dot(e2, q) / det;
    if (t > 0 && (best < 0 || t < best)) best = t;
  }
  return best;
}

TEST(Ground, CostsFarLessThanAUniformlyFineGrid) {
  // The fog ends 90 units of eye depth from a camera on the track: the ground past the detail reach only
  // shows as fog colour and needs no more than a coarse surface.
  EXPECT_EQ(AllFine().faces.size(), 37696u);
  EXPECT_LE(Built().faces.size(), 30000u);
  EXPECT_LE(Built().pos.size(), 15000u);
  const Mesh& m = Built();
  size_t far = 0;
  for (const auto& f : m.faces)
    if (std::fabs(m.pos[f[0]].x) > 120 && std::fabs(m.pos[f[1]].x) > 120 && std::fabs(m.pos[f[2]].x) > 120) ++far;
  EXPECT_LE(far, 3000u);
}

TEST(Ground, KeepsEveryTriangleTheEyeCanSee) {
  // Same positions, normals, texture coordinates and material: the ground near the track looks and answers
  // ray tests as the fine grid does.
  const Mesh& built = Built();
  std::map<std::array<Point, 3>, size_t> faces;
  for (size_t i = 0; i < built.faces.size(); ++i) {
    const auto& f = built.faces[i];
    faces[{Key(built.pos[f[0]]), Key(built.pos[f[1]]), Key(built.pos[f[2]])}] = i;
  }
  const Mesh& fine = AllFine();
  size_t near = 0;
  for (size_t i = 0; i < fine.faces.size(); ++i) {
    const auto& f = fine.faces[i];
    const V3 a = fine.pos[f[0]], b = fine.pos[f[1]], c = fine.pos[f[2]];
    if (std::max({std::fabs(a.x), std::fabs(b.x), std::fabs(c.x)}) > kSeenReach) continue;
    ++near;
    auto it = faces.find({Key(a), Key(b), Key(c)});
    ASSERT_NE(it, faces.end()) << "lost near triangle at " << a.x << ", " << a.z;
    const auto& g = built.faces[it->second];
    EXPECT_EQ(built.materials[built.faceMaterial[it->second]].texture, fine.materials[fine.faceMaterial[i]].texture);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(built.uv[g[k]], fine.uv[f[k]]);
      EXPECT_EQ(Key(built.nrm[g[k]]), Key(fine.nrm[f[k]]));
    }
  }
  EXPECT_GT(near, 20000u);
  // Every vertex, far ones included, lies on the terrain.
  for (const V3& p : built.pos) ASSERT_EQ(p.y, GroundHeight(p.x, p.z)) << p.x << ", " << p.z;
}

TEST(Ground, IsOneClosedSurfaceOverTheWholeWorld) {
  // Every inner edge is shared by exactly two triangles running it in opposite directions (a cell stitched to
  // finer neighbours leaves no T-junction), only the world's border is open, every triangle faces up and
  // together they cover the 900 × 900 square once.
  const Mesh& m = Built();
  std::map<std::pair<uint32_t, uint32_t>, int> directed;
  double area = 0;
  for (const auto& f : m.faces) {
    for (int k = 0; k < 3; ++k) ++directed[{f[k], f[(k + 1) % 3]}];
    const V3 n = Cross(m.pos[f[1]] - m.pos[f[0]], m.pos[f[2]] - m.pos[f[0]]);
    ASSERT_GT(n.y, 0.0f) << "a triangle faces down or is degenerate at " << m.pos[f[0]].x << ", " << m.pos[f[0]].z;
    area += n.y / 2.0;
  }
  EXPECT_NEAR(area, 900.0 * 900.0, 1.0);
  for (const auto& [edge, count] : directed) {
    const V3 a = m.pos[edge.first], b = m.pos[edge.second];
    SCOPED_TRACE(std::to_string(a.x) + ", " + std::to_string(a.z) + " to " + std::to_string(b.x) + ", " +
                 std::to_string(b.z));
    ASSERT_EQ(count, 1) << "an edge run twice the same way";
    const bool border = (std::fabs(a.x) == 450 && a.x == b.x) || (std::fabs(a.z) == 450 && a.z == b.z);
    if (!border) {
      ASSERT_EQ(directed.count({edge.second, edge.first}), 1u) << "an open edge inside the ground";
    }
  }
}

TEST(Ground, RaysFromTheRouteMeetTheFineSurface) {
  // Bullets fly from the eye (x 0, 5.5 above the rail, z 250 … -250) in any direction the gun turns to and
  // ricochet off the ground within the fog's reach; the game-over ray comes up from below.
  const Mesh& built = Built();
  const Mesh& fine = AllFine();
  const float eyes[] = {250, 172, 106, 25, -60, -180, -250};
  const V3 directions[] = {{0, -1, 0},          {0, -0.2f, -1},     {0, -0.06f, -1},     {1, -0.08f, -0.3f},
                           {-1, -0.1f, -0.5f},  {1, -0.05f, 0},     {-1, -0.06f, 0},     {0.3f, -0.1f, 1},
                           {-0.8f, -0.03f, -1}, {0.7f, -0.02f, -1}, {1, 0.02f, 0.1f},    {-1, 0.03f, -0.2f},
                           {1, 0.05f, -0.6f},   {-1, 0.01f, 0.4f},  {0.9f, 0.04f, 0.2f}, {-0.9f, 0.06f, -0.1f}};
  int hits = 0, farHits = 0;
  for (float z : eyes)
    for (V3 d : directions) {
      const V3 eye{0, 405.5f, z};
      d = Normalize(d);
      const float want = Cast(fine, eye, d);
      if (want < 0 || want > kSeenReach) continue;  // past the fog's end
      ++hits;
      if (want > 60) ++farHits;
      EXPECT_NEAR(Cast(built, eye, d), want, 1e-3f) << "eye z " << z << " toward " << d.x << ", " << d.y << ", " << d.z;
    }
  EXPECT_GE(hits, 60);
  EXPECT_GE(farHits, 10) << "too few rays reach the ground out where the fog thickens";
  for (float z : eyes) EXPECT_NEAR(Cast(built, {0, 0, z}, {0, 1, 0}), Cast(fine, {0, 0, z}, {0, 1, 0}), 1e-3f) << z;
}

TEST(Ground, IsTheMeshTheSceneryFileCarries) {
  Bytes bytes = ReadData("Meshes/stay.x");
  xread::File file;
  std::string error;
  ASSERT_TRUE(xread::Parse(std::string(bytes.begin(), bytes.end()), file, error)) << error;
  const xread::Frame* frame = xread::FindFrame(file.frames, "zemlia");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->meshes.size(), 1u);
  const auto& written = frame->meshes[0];
  ASSERT_EQ(written.faces.size(), Built().faces.size());
  ASSERT_EQ(written.pos.size(), Built().pos.size());
  for (size_t i = 0; i < written.faces.size(); ++i) ASSERT_EQ(written.faces[i], Built().faces[i]) << i;
}

}  // namespace
}  // namespace datagen::test

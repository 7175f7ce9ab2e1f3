// The models: text .x syntax, the frames, containers and keys the game looks up, the route and the budgets.
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

#include "tests/tools/datagen/generated_data.h"
#include "tools/datagen/xfile_reader.h"

namespace datagen::test {
namespace {

const char* const kModels[] = {"camera", "parovoz", "pulemet_a", "pulemet", "patron_l", "patron_r",
                               "nebo",   "stay",    "fish",      "samolet", "limon1",   "limon2",
                               "limon3", "limon4",  "limon5",    "limon_l", "limon_r"};

// Reads Meshes/<name>.x from the generated data and parses it as text. A parse failure is recorded
// as a non-fatal failure carrying the parser's message, and the possibly partial File is still
// returned, so the caller carries on and reports whatever else is wrong.
xread::File Load(const std::string& name) {
  Bytes b = ReadData("Meshes/" + name + ".x");
  xread::File f;
  std::string err;
  EXPECT_TRUE(xread::Parse(std::string(b.begin(), b.end()), f, err)) << name << ": " << err;
  return f;
}

// Returns the key array of the given type from the first animation, in any set, whose first frame
// reference is this frame, or nullptr if there is none. A later animation for the same frame is
// never looked at. The tests here read type 0 as rotation, 1 as scale and 2 as position.
const xread::KeyArray* Keys(const xread::File& f, const std::string& frame, uint32_t type) {
  for (const auto& s : f.sets)
    for (const auto& a : s.animations)
      if (!a.frameRefs.empty() && a.frameRefs[0] == frame)
        for (const auto& k : a.arrays)
          if (k.type == type) return &k;
  return nullptr;
}

// Linear interpolation of a key array at a time inside it.
std::vector<float> At(const xread::KeyArray& k, float t) {
  // Segment i advances while the next key's time is at or before t, but it stops at the
  // second-to-last key. Times past the end therefore extrapolate along the last segment. For keys
  // at 0, 216 and 432 holding 0, 1 and 2, t = 300 stops at i = 1, giving x = 84/216 ≈ 0.389 and a
  // value of 1.389.
  size_t i = 0;
  while (i + 2 < k.keys.size() && k.keys[i + 1].time <= t) ++i;
  const auto& a = k.keys[i];
  const auto& b = k.keys[std::min(i + 1, k.keys.size() - 1)];
  // Keys with equal times, or a single key where b is a, give x = 0 and return a's values instead
  // of dividing by zero.
  float x = b.time > a.time ? (t - a.time) / (b.time - a.time) : 0;
  std::vector<float> v(a.values.size());
  for (size_t j = 0; j < v.size(); ++j) v[j] = a.values[j] + (b.values[j] - a.values[j]) * x;
  return v;
}

// Walks the frame tree depth first. The same name set and triangle counter are passed down, so
// names must be unique across the whole model and the count covers every descendant. The caller
// then uses the filled name set to resolve animation references.
void CheckFrames(const std::vector<xread::Frame>& frames, std::set<std::string>& names, size_t& triangles,
                 const std::string& model) {
  for (const auto& fr : frames) {
    SCOPED_TRACE(model + " frame " + fr.name);
    EXPECT_TRUE(fr.hasMatrix);
    EXPECT_FALSE(fr.name.empty());
    EXPECT_TRUE(names.insert(fr.name).second) << "frame name used twice";
    for (const auto& m : fr.meshes) {
      triangles += m.faces.size();
      // A fatal failure here returns only from this level of the recursion, so that frame's
      // remaining meshes, its children and its later siblings go unchecked.
      ASSERT_FALSE(m.materials.empty());
      EXPECT_EQ(m.faceMaterials.size(), m.faces.size());
      EXPECT_EQ(m.normalFaces.size(), m.faces.size()) << "normals missing";
      bool textured = false;
      for (const auto& mat : m.materials) {
        // A material counts as lit when its diffuse channels sum above 0.05. For example, (0.02,
        // 0.02, 0.02) sums to 0.06 and passes, while pure black must name a texture instead.
        bool lit = mat.diffuse.r + mat.diffuse.g + mat.diffuse.b > 0.05f;
        EXPECT_TRUE(lit || !mat.texture.empty());
        if (!mat.texture.empty()) {
          textured = true;
          EXPECT_TRUE(std::filesystem::is_regular_file(DataFolder() + "/Textures/" + mat.texture)) << mat.texture;
          // rfind with position 0 returns 0 only when the texture name starts with "a00", so any
          // texture with that prefix fails.
          EXPECT_NE(mat.texture.rfind("a00", 0), 0u);
        }
      }
      // Texture coordinates are only required, one per vertex, when at least one material of the
      // mesh has a texture.
      if (textured) {
        EXPECT_EQ(m.uv.size(), m.pos.size());
      }
      // Faces run counter-clockwise around their outward normals (the game culls the other winding).
      size_t agree = 0;
      for (size_t f = 0; f < m.faces.size(); ++f) {
        const auto& fi = m.faces[f];
        // The geometric normal comes from the cross product of the two edges leaving vertex 0. It
        // is compared with the sum of the three vertex normals, and a non-negative dot product
        // counts as agreement.
        V3 n = Cross(m.pos[fi[1]] - m.pos[fi[0]], m.pos[fi[2]] - m.pos[fi[0]]);
        V3 vn = m.normals[m.normalFaces[f][0]] + m.normals[m.normalFaces[f][1]] + m.normals[m.normalFaces[f][2]];
        agree += Dot(n, vn) >= 0;
      }
      // Integer arithmetic rounds the allowance down. With 1000 faces, 970 must agree; with 10
      // faces, 970/100 = 9, so one face may disagree.
      EXPECT_GE(agree, m.faces.size() * 97 / 100) << "faces wound against their normals";
    }
    CheckFrames(fr.children, names, triangles, model);
  }
}

TEST(Models, EveryModelIsAWellFormedTextFileWithResolvedAnimations) {
  for (const char* model : kModels) {
    SCOPED_TRACE(model);
    xread::File f = Load(model);
    // Both counts must be zero, so every mesh and matrix in the file sits inside a frame.
    EXPECT_EQ(f.topLevelMeshes, 0);
    EXPECT_EQ(f.topLevelMatrices, 0);
    std::set<std::string> names;
    size_t triangles = 0;
    CheckFrames(f.frames, names, triangles, model);
    for (const auto& s : f.sets)
      for (const auto& a : s.animations) {
        // This assertion ends the whole test, so the models after a failing one in kModels are not
        // checked at all.
        ASSERT_EQ(a.frameRefs.size(), 1u) << "one frame per Animation";
        EXPECT_TRUE(names.count(a.frameRefs[0])) << a.frameRefs[0];
        std::set<uint32_t> types;
        for (const auto& k : a.arrays) {
          EXPECT_TRUE(types.insert(k.type).second) << "duplicate key array";
          // Rotation keys carry 4 values, type 4 carries 16, and types 1 and 2 carry 3. An unknown
          // type is also given width 3, but the next line flags it.
          size_t width = k.type == 0 ? 4 : (k.type == 4 ? 16 : 3);
          EXPECT_TRUE(k.type == 0 || k.type == 1 || k.type == 2 || k.type == 4);
          ASSERT_FALSE(k.keys.empty());
          for (size_t i = 0; i < k.keys.size(); ++i) {
            EXPECT_EQ(k.keys[i].values.size(), width);
            if (i) {
              // Times must rise strictly, so two keys at the same time fail.
              EXPECT_GT(k.keys[i].time, k.keys[i - 1].time);
            }
            // q and -q give the same rotation, but interpolating between keys of opposite sign
            // swings the long way round. Consecutive rotation keys must therefore have a
            // non-negative dot product.
            if (i && k.type == 0) {
              const auto &p = k.keys[i - 1].values, &q = k.keys[i].values;
              EXPECT_GE(p[0] * q[0] + p[1] * q[1] + p[2] * q[2] + p[3] * q[3], 0) << "hemisphere flip";
            }
          }
        }
      }
    // The triangle budget, counted over all frames, applies only to models whose name starts with
    // "limon".
    if (std::string(model).rfind("limon", 0) == 0) {
      EXPECT_LE(triangles, 1500u);
    }
  }
}

TEST(Models, TrainHasItsCarsAtTopLevelAndTheRouteCounterLast) {
  xread::File f = Load("parovoz");
  // If two top-level frames share a name, the last one wins. The route frame must have no mesh,
  // and each car exactly one.
  for (const char* car : {"parovoz", "one", "two", "three", "four", "route"}) {
    SCOPED_TRACE(car);
    const xread::Frame* fr = nullptr;
    for (const auto& top : f.frames)
      if (top.name == car) fr = &top;
    ASSERT_NE(fr, nullptr) << "not a top-level frame";
    EXPECT_EQ(fr->meshes.size(), std::string(car) == "route" ? 0u : 1u);
  }
  ASSERT_FALSE(f.sets.empty());
  // The route counter must be the last animation of the last set, so the order in which animations
  // are written matters.
  const auto& last = f.sets.back().animations.back();
  ASSERT_EQ(last.frameRefs[0], "route");
  ASSERT_EQ(last.arrays.size(), 1u);
  const auto& counter = last.arrays[0];
  EXPECT_EQ(counter.type, 1u);
  // 2001 keys at 0, 216, …, 216 × 2000 = 432000 cover the same loop length at which the cars'
  // arrays end.
  ASSERT_EQ(counter.keys.size(), 2001u);
  for (size_t k = 0; k < counter.keys.size(); ++k) EXPECT_EQ(counter.keys[k].time, 216 * k);
  // Route-synced arrays end together at the loop length; cars face along -z.
  const std::map<std::string, float> behind = {
      {"parovoz", 0}, {"one", 6.3f}, {"two", 11.3f}, {"three", 16.3f}, {"four", 21.3f}};
  // d is how far each car sits behind the locomotive. The train moves toward −z at one unit per
  // 864 time units, so z = 220 − u/864 + d. At u = 431999 the locomotive is at about −280, having
  // covered 500 units over the loop.
  for (auto& [car, d] : behind) {
    SCOPED_TRACE(car);
    const auto* pos = Keys(f, car, 2);
    const auto* rot = Keys(f, car, 0);
    ASSERT_TRUE(pos && rot);
    EXPECT_EQ(pos->keys.back().time, 432000u);
    EXPECT_EQ(rot->keys.back().time, 432000u);
    EXPECT_NEAR(rot->keys[0].values[2], -1, 1e-4);
    for (float u : {0.0f, 1000.0f, 200000.0f, 431999.0f}) {
      auto p = At(*pos, u);
      EXPECT_NEAR(p[0], 0, 1e-4);
      EXPECT_NEAR(p[1], 400, 1e-3);
      EXPECT_NEAR(p[2], 220 - (u / 864 - d), 1e-2);
    }
  }
}

TEST(Models, CameraPathLooksDownTheTrackFromBehindTheTrain) {
  xread::File f = Load("camera");
  ASSERT_EQ(f.frames.size(), 1u);
  EXPECT_EQ(f.frames[0].name, "camera");
  EXPECT_TRUE(f.frames[0].meshes.empty());
  const auto* pos = Keys(f, "camera", 2);
  const auto* rot = Keys(f, "camera", 0);
  ASSERT_TRUE(pos && rot);
  EXPECT_EQ(pos->keys.back().time, 432000u);
  EXPECT_EQ(rot->keys.back().time, 432000u);
  // The camera's position keys are spaced by ten route-counter steps of 216.
  for (uint32_t step = 1; step < pos->keys.size(); ++step)
    EXPECT_EQ(pos->keys[step].time - pos->keys[step - 1].time, 2160u);
  EXPECT_NEAR(rot->keys[0].values[0], 0.99939f, 1e-4);
  EXPECT_NEAR(rot->keys[0].values[1], 0.03490f, 1e-4);
  for (float u : {0.0f, 100000.0f, 431999.0f}) {
    auto p = At(*pos, u);
    EXPECT_NEAR(p[1], 405.5f, 1e-3);
    // The camera keeps pace with the train at the same 1/864 rate. It starts 30 units behind the
    // locomotive's z of 220 and sits 5.5 above the train's y of 400.
    EXPECT_NEAR(p[2], 250 - u / 864, 1e-2);
  }
}

// The throw windows depend on train points being inside the middle tunnel's bore (z 137.6 … 75.6).
TEST(Models, TrainPointsAreInsideTheMiddleTunnelThroughoutTheirWindows) {
  xread::File f = Load("parovoz");
  struct Window {
    const char* frame;
    float pointBehind;  // the point's distance behind the locomotive's origin
    // p0 and p1 form an inclusive range of route-counter steps.
    int p0, p1;
  };
  const Window windows[] = {{"parovoz", 3.0f, 342, 590}, {"one", 6.3f, 362, 600},    {"two", 10.1f, 372, 620},
                            {"three", 15.1f, 392, 640},  {"three", 17.3f, 400, 640}, {"four", 20.3f, 410, 660}};
  const auto* loco = Keys(f, "parovoz", 2);
  ASSERT_NE(loco, nullptr);
  for (const Window& w : windows)
    for (int p = w.p0; p <= w.p1; ++p) {
      // Step p is sampled halfway between its keys at (p−1)·216 and p·216. For parovoz, p = 342
      // gives u = 73764 and z = 220 − 85.375 + 3 = 137.625, right at the bore's near end. p = 590
      // gives u = 127332 and z = 75.625, at its far end. The bounds allow 2 units of slack.
      float u = (p - 1) * 216.0f + 108;
      float z = At(*loco, u)[2] + w.pointBehind;
      EXPECT_LE(z, 137.6f + 2) << w.frame << " p " << p;
      EXPECT_GE(z, 75.6f - 2) << w.frame << " p " << p;
    }
}

TEST(Models, SceneryContainersComeFirstWithIdentityMatrices) {
  xread::File f = Load("stay");
  const char* order[] = {"most_1", "most_2", "zemlia", "reka"};
  ASSERT_GE(f.frames.size(), 4u);
  size_t triangles = 0;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(order[i]);
    const auto& fr = f.frames[i];
    EXPECT_EQ(fr.name, order[i]);
    EXPECT_EQ(fr.meshes.size(), 1u);
    EXPECT_TRUE(fr.children.empty());
    // k % 5 == 0 selects indices 0, 5, 10 and 15, the diagonal of the 4×4 matrix. The comparison
    // is exact.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(fr.matrix.m[k], (k % 5 == 0) ? 1.0f : 0.0f);
  }
  // Every top-level frame, not just the first four, must be childless, and the triangle budget
  // counts all of them.
  for (const auto& fr : f.frames) {
    EXPECT_TRUE(fr.children.empty()) << fr.name;
    for (const auto& m : fr.meshes) triangles += m.faces.size();
  }
  for (const char* name : {"vodopad", "vodopad1"}) EXPECT_NE(xread::FindFrame(f.frames, name), nullptr) << name;
  // Drawn twice per frame, the scenery leaves room for the train, targets and effects.
  EXPECT_LE(triangles, 55000u);
  // The ground spans the world and lies under every camera position.
  const auto& ground = f.frames[2].meshes[0];
  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  for (const auto& p : ground.pos) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
  }
  EXPECT_LE(minX, -450);
  EXPECT_GE(maxX, 450);
  EXPECT_LE(minZ, -450);
  EXPECT_GE(maxZ, 450);
  const auto* fall = Keys(f, "vodopad", 2);
  ASSERT_NE(fall, nullptr);
  // Across its animation, the waterfall's position drops by exactly 6 in y from the first key to
  // the last.
  EXPECT_NEAR(fall->keys.back().values[1] - fall->keys.front().values[1], -6, 1e-4);
}

TEST(Models, GunCarriesItsFixedFrameAndARecoilThatStartsAndEndsAtRest) {
  xread::File f = Load("pulemet_a");
  ASSERT_FALSE(f.frames.empty());
  EXPECT_EQ(f.frames[0].name, "pulemet");
  // The same diagonal test as the scenery containers: the gun's top frame has an identity matrix.
  for (int k = 0; k < 16; ++k) EXPECT_EQ(f.frames[0].matrix.m[k], (k % 5 == 0) ? 1.0f : 0.0f);
  ASSERT_FALSE(f.sets.empty());
  // Only the first animation set is checked, and every one of its key arrays must end at 4320.
  for (const auto& a : f.sets[0].animations)
    for (const auto& k : a.arrays) {
      SCOPED_TRACE(a.frameRefs[0]);
      EXPECT_EQ(k.keys.back().time, 4320u);
      const xread::Frame* fr = xread::FindFrame(f.frames, a.frameRefs[0]);
      ASSERT_NE(fr, nullptr);
      if (k.type == 2) {
        for (int c = 0; c < 3; ++c) {
          // Elements 12 to 14 hold the frame matrix's translation. Position keys must start and
          // end there, so the recoil begins and finishes at rest.
          EXPECT_NEAR(k.keys.front().values[c], fr->matrix.m[12 + c], 1e-5);
          EXPECT_NEAR(k.keys.back().values[c], fr->matrix.m[12 + c], 1e-5);
        }
        // At time 1200, the z offset from rest must lie between 0.03 and 0.13.
        EXPECT_NEAR(At(k, 1200)[2] - fr->matrix.m[14], 0.08f, 0.05f);
      }
    }
}

TEST(Models, BulletsAreCentredOnTheirMuzzleLines) {
  // The two bullets mirror each other in x at ±0.19, while y, z and size must match.
  for (auto [name, x] : {std::pair{"patron_l", -0.19f}, std::pair{"patron_r", 0.19f}}) {
    SCOPED_TRACE(name);
    xread::File f = Load(name);
    ASSERT_EQ(f.frames.size(), 1u);
    ASSERT_EQ(f.frames[0].meshes.size(), 1u);
    V3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const auto& p : f.frames[0].meshes[0].pos) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // The bounding-box centre is compared, not a vertex average, so an uneven vertex distribution
    // does not shift it.
    V3 c = (lo + hi) * 0.5f;
    EXPECT_NEAR(c.x, x, 1e-4);
    EXPECT_NEAR(c.y, -0.328f, 1e-4);
    EXPECT_NEAR(c.z, -4.35f, 1e-4);
    EXPECT_NEAR(hi.z - lo.z, 0.2f, 1e-4);
    EXPECT_NEAR(hi.x - lo.x, 0.05f, 1e-3);
  }
}

TEST(Models, SkyIsAnInwardSphereAroundThePlayfield) {
  xread::File f = Load("nebo");
  ASSERT_EQ(f.frames.size(), 1u);
  ASSERT_EQ(f.frames[0].meshes.size(), 1u);
  const auto& m = f.frames[0].meshes[0];
  // Every vertex lies 700 from the centre (0, 400, 0), within 0.05.
  for (const auto& p : m.pos) EXPECT_NEAR(Length(p - V3{0, 400, 0}), 700, 0.05f);
  for (const auto& fi : m.faces) {
    V3 n = Cross(m.pos[fi[1]] - m.pos[fi[0]], m.pos[fi[2]] - m.pos[fi[0]]);
    // The cross-product normal must point back toward the centre, so each face looks inward at the
    // playfield.
    EXPECT_LT(Dot(n, m.pos[fi[0]] - V3{0, 400, 0}), 0) << "a face turned outward";
  }
}

TEST(Models, TargetsShareTheEightFramesAndAppearFromNothing) {
  const char* frames[] = {"polySurface11", "polySurface8", "polySurface7",  "polySurface6",
                          "polySurface5",  "polySurface1", "polySurface23", "nurbsCircle1"};
  for (const char* model : {"limon1", "limon2", "limon3", "limon4", "limon5", "limon_l", "limon_r"}) {
    SCOPED_TRACE(model);
    xread::File f = Load(model);
    for (const char* fr : frames) EXPECT_NE(xread::FindFrame(f.frames, fr), nullptr) << fr;
    const xread::Frame* body = xread::FindFrame(f.frames, "polySurface23");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->meshes.size(), 1u);
    std::string m = model;
    // Only limon1, limon_l and limon_r have their scale animation checked; the other targets just
    // need the eight frames and a one-mesh body.
    if (m != "limon1" && m != "limon_l" && m != "limon_r") continue;
    for (const char* fr : frames) {
      SCOPED_TRACE(fr);
      const auto* scale = Keys(f, fr, 1);
      ASSERT_NE(scale, nullptr);
      EXPECT_EQ(scale->keys.back().time, 36720u);
      // The y scale is at most 0.02 at the first and last keys, so the target grows from nearly
      // nothing and shrinks back.
      EXPECT_LE(scale->keys.front().values[1], 0.02f);
      EXPECT_LE(scale->keys.back().values[1], 0.02f);
      EXPECT_NEAR(At(*scale, 30000)[0], std::string(fr) == "nurbsCircle1" ? 0.5f : 1.0f, 1e-3);
      // A key must sit exactly at each of these times; an interpolated value is not enough.
      for (uint32_t t : {24349u, 25078u, 30000u, 33720u}) {
        bool found = false;
        for (const auto& k : scale->keys) found |= k.time == t;
        EXPECT_TRUE(found) << "no key at " << t;
      }
    }
  }
}

}  // namespace
}  // namespace datagen::test

namespace datagen::test {
namespace {

// The game draws fish.x twice: rotation MirrorY × YawPitchRoll(30, 363, -354), and a translation matrix built from
// a yaw-pitch-roll with its last row replaced. Each fish frame must surface in its own draw and stay far below the
// ground in the other.
datagen::Mat YawPitchRoll(float yaw, float pitch, float roll) {
  // The rotations are composed as Z(roll) · X(pitch) · Y(yaw).
  return RotationZ(roll) * RotationX(pitch) * RotationY(yaw);
}

TEST(Models, EachFishLeapsFromItsWaterAndItsOtherCopyStaysUnderground) {
  xread::File f = Load("fish");
  // The mirror scales y by −1.
  const datagen::Mat mirror = Scaling({1, -1, 1});
  const datagen::Mat rot = mirror * YawPitchRoll(30, 363, -354);
  datagen::Mat t1 = YawPitchRoll(34, 133, -36), t2 = YawPitchRoll(30, 363, -354);
  t1.m[12] = -6, t1.m[13] = 43, t1.m[14] = 26;
  t2.m[12] = -4, t2.m[13] = -49, t2.m[14] = 1;
  // Each draw matrix applies the mirrored rotation after its translation matrix. A fish's local
  // transform is applied before either of them.
  const datagen::Mat draws[2] = {rot * t1, rot * t2};
  const struct {
    const char* frame;
    int draw;
    float water;
  } fish[] = {{"ryba_a", 0, 389.5f}, {"ryba_b", 1, 391.5f}};
  for (const auto& fi : fish) {
    SCOPED_TRACE(fi.frame);
    const auto* pos = Keys(f, fi.frame, 2);
    const auto* rotKeys = Keys(f, fi.frame, 0);
    ASSERT_TRUE(pos && rotKeys);
    float highest = -1e9f, otherHighest = -1e9f;
    // Rotation keys are read at the same index as position keys, so both arrays must hold the same
    // number of keys.
    for (size_t k = 0; k < pos->keys.size(); ++k) {
      const auto& v = rotKeys->keys[k].values;
      // The stored rotation is the conjugate, w first.
      float x = -v[1], y = -v[2], z = -v[3], w = v[0];
      datagen::Mat local = Identity();
      // The unit-quaternion rotation matrix fills the upper-left 3×3 of local, and the position
      // key supplies the translation in elements 12 to 14.
      float m[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
                    2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                    2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) local.m[i * 4 + j] = m[i * 3 + j];
      local.m[12] = pos->keys[k].values[0], local.m[13] = pos->keys[k].values[1], local.m[14] = pos->keys[k].values[2];
      // World space is file space seen through the mirror.
      V3 own = TransformPoint(TransformPoint({0, 0, 0}, local * draws[fi.draw]), mirror);
      V3 other = TransformPoint(TransformPoint({0, 0, 0}, local * draws[1 - fi.draw]), mirror);
      highest = std::max(highest, own.y);
      otherHighest = std::max(otherHighest, other.y);
    }
    // The peak must reach 1.5 above the water, within 1. For ryba_a that means between 390 and
    // 392.
    EXPECT_NEAR(highest, fi.water + 1.5f, 1.0f) << "the leap does not reach above the water";
    // The copy in the wrong draw must never rise above y = 100, which is 300 below the playfield
    // height of 400.
    EXPECT_LT(otherHighest, 400 - 300) << "the other copy shows near the playfield";
  }
}

}  // namespace
}  // namespace datagen::test

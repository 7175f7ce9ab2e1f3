// The lemon targets: one flat set of eight frames shared by all seven files, and their appearance animation.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/datagen/models_internal.h"

namespace datagen {
namespace {

constexpr float kDeg = kPi / 180;
constexpr float kArmScale = 0.5f;    // the arms frame is authored at twice the figure's scale
constexpr float kShoulderY = 0.62f;  // the arms' pivot above the base
constexpr float kHandZ = 1.205f;     // the hands' depth in the arms frame, in front of the shoulders

float Ease(float a, float b, float t) { return a + (b - a) * Smooth(0, 1, t); }

// A value at time t from (time, value) landmarks, eased between them.
float Track(const std::vector<std::pair<float, float>>& keys, float t) {
  if (t <= keys.front().first) return keys.front().second;
  for (size_t i = 0; i + 1 < keys.size(); ++i)
    if (t <= keys[i + 1].first)
      return Ease(keys[i].second, keys[i + 1].second, (t - keys[i].first) / (keys[i + 1].first - keys[i].first));
  return keys.back().second;
}

struct Pose {
  float scale, lift, lean, roll, yaw;  // figure
  float arm, twist;                    // arms (degrees)
  float blink;                         // eye depth scale
};

Pose PoseAt(float t) {
  Pose p{};
  p.scale = Track({{0, 0.01f}, {1500, 1.18f}, {2400, 1.0f}, {33720, 1.0f}, {34600, 1.12f}, {36720, 0.01f}}, t);
  p.lift = Track({{0, -0.25f}, {1100, 0.22f}, {2400, 0.0f}, {33720, 0.0f}, {34600, 0.12f}, {36720, -0.25f}}, t);
  p.lean = 0;
  p.roll = 0;
  p.yaw = 0;
  p.arm = 70;
  p.twist = 0;
  p.blink = 1;
  if (t > 2400 && t < 20000) {
    // Taunting: hops, sways, waves its arms.
    float k = (t - 2400) / 17600;
    float fade = Smooth(0, 0.05f, k) * Smooth(1, 0.95f, k);
    p.lift += 0.07f * std::fabs(std::sin(t / 4800 * 2 * kPi * 1.5f)) * fade;
    p.roll = 8 * std::sin(t / 4800 * 2 * kPi * 0.75f) * fade;
    p.yaw = 10 * std::sin(t / 4800 * 2 * kPi * 0.4f) * fade;
    p.arm = 70 - 35 * (0.5f + 0.5f * std::sin(t / 4800 * 2 * kPi * 1.5f)) * fade;
    for (float b : {6000.0f, 11500.0f, 16500.0f})
      if (std::fabs(t - b) < 200) p.blink = 0.25f;
  }
  // Wind-up, the two throws, recovery to the neutral pose by 30000.
  p.arm =
      Track({{0, 70}, {20000, p.arm}, {23600, -115}, {24349, -5}, {24700, -70}, {25078, -5}, {26500, 40}, {30000, 70}},
            t) *
          (t >= 20000 && t <= 30000) +
      p.arm * (t < 20000 || t > 30000);
  if (t >= 20000 && t <= 30000) {
    p.lean = Track({{20000, 0}, {23600, -14}, {24349, 10}, {24700, -6}, {25078, 10}, {26500, 0}, {30000, 0}}, t);
    p.twist = Track({{20000, 0}, {23600, 0}, {24349, 22}, {24700, 0}, {25078, -22}, {26500, 0}, {30000, 0}}, t);
  }
  return p;
}

datagen::Mat BodyMatrix(const Pose& p) {
  return Scaling({p.scale, p.scale, p.scale}) * RotationX(p.lean * kDeg) * RotationZ(p.roll * kDeg) *
         RotationY(p.yaw * kDeg) * Translation({0, p.lift, 0});
}

// The throwing twist turns the arms about a pivot level with the hands, so the throwing hand reaches
// forward on its own side (the viewer's left hand on the viewer's left) instead of swinging across the body.
datagen::Mat ArmsMatrix(const Pose& p) {
  return Scaling({kArmScale, kArmScale, kArmScale}) * RotationX(p.arm * kDeg) * Translation({0, 0, -kHandZ}) *
         RotationY(p.twist * kDeg) * Translation({0, 0, kHandZ}) * Translation({0, kShoulderY, 0}) * BodyMatrix(p);
}

Material Skin(int variant) {
  static const char* names[] = {"limon.tga", "limon2.tga", "limon3.tga", "limon4.tga", "limon5.tga"};
  int i = (variant >= 1 && variant <= 5) ? variant - 1 : 0;
  return Surface(Hex(0xE0E0E0), names[i]);
}

Mesh Body(int variant) {
  Mesh m;
  Material skin = Skin(variant);
  // Texture u = 0.5 faces +z.
  m.AddEllipsoid({0, 0.72f, 0}, {0.45f, 0.55f, 0.42f}, 14, 9, skin, {-0.5f, 0, 0.5f, 1});
  m.AddCylinder({0, 1.22f, 0}, {0, 1.36f, 0}, 0.14f, 0.0f, 8, skin, false, {0.45f, 0.02f, 0.55f, 0.05f});
  m.AddCylinder({0, 0.22f, 0}, {0, 0.12f, 0}, 0.14f, 0.0f, 8, skin, false, {0.45f, 0.95f, 0.55f, 0.98f});
  return m;
}

Mesh Eye(float side) {
  Mesh m;
  Material white = Surface(Hex(0xF4F4F4)), pupil = Surface(Hex(0x141414));
  white.emissive = Hex(0x303030);
  m.AddEllipsoid({side * 0.15f, 0.93f, 0.34f}, {0.11f, 0.13f, 0.08f}, 10, 6, white);
  m.AddEllipsoid({side * 0.13f, 0.91f, 0.41f}, {0.05f, 0.06f, 0.03f}, 8, 4, pupil);
  return m;
}

Mesh Mouth() {
  Mesh m;
  m.AddEllipsoid({0, 0.6f, 0.37f}, {0.17f, 0.07f, 0.06f}, 10, 5, Surface(Hex(0x6A1010)));
  m.AddBox({-0.1f, 0.625f, 0.405f}, {0.1f, 0.655f, 0.425f}, Identity(), Surface(Hex(0xFFFFFF)));
  return m;
}

Mesh Leaf() {
  Mesh m;
  Material green = Surface(Hex(0x3A9A30));
  m.AddCylinder({0, 1.3f, 0}, {0.02f, 1.42f, 0}, 0.025f, 0.02f, 6, Surface(Hex(0x5A4020)), true);
  Mesh leaf;
  leaf.AddEllipsoid({0, 0, 0.14f}, {0.07f, 0.018f, 0.16f}, 8, 4, green);
  leaf.Transform(RotationX(-0.5f) * RotationY(0.6f) * Translation({0.02f, 1.41f, 0}));
  m.Append(leaf);
  return m;
}

Mesh Foot(float side) {
  Mesh m;
  Material boot = Surface(Hex(0x5A3A20)), leg = Surface(Hex(0x303030));
  m.AddEllipsoid({side * 0.18f, 0.07f, 0.07f}, {0.12f, 0.07f, 0.19f}, 8, 5, boot);
  m.AddCylinder({side * 0.18f, 0.1f, 0.02f}, {side * 0.16f, 0.3f, 0}, 0.04f, 0.04f, 6, leg, false);
  return m;
}

// Arms and gloved hands in the arms frame's space: shoulders at (±0.9, 0, 0), hands on the throw points.
Mesh Arms() {
  Mesh m;
  Material sleeve = Surface(Hex(0x303030)), glove = Surface(Hex(0xF8F8F0));
  glove.emissive = Hex(0x202020);
  for (float side : {-1.0f, 1.0f}) {
    V3 shoulder{side * 0.86f, 0, 0}, elbow{side * 0.62f, 0.1f, 0.62f}, hand{side * 0.29f, 0.35f, kHandZ};
    m.AddCylinder(shoulder, elbow, 0.08f, 0.08f, 6, sleeve, true);
    m.AddCylinder(elbow, hand, 0.08f, 0.07f, 6, sleeve, true);
    m.AddEllipsoid(hand, {0.22f, 0.2f, 0.2f}, 8, 5, glove);
    m.AddEllipsoid(hand + V3{side * -0.2f, 0.12f, 0.05f}, {0.07f, 0.1f, 0.07f}, 6, 3, glove);  // thumb
  }
  return m;
}

const char* kFrameNames[] = {"polySurface23", "polySurface11", "polySurface8", "polySurface7",
                             "polySurface6",  "polySurface5",  "polySurface1", "nurbsCircle1"};

}  // namespace

std::string TargetModel(int variant, size_t* triangles) {
  Pose neutral = PoseAt(30000);
  datagen::Mat body = BodyMatrix(neutral), arms = ArmsMatrix(neutral);
  std::vector<Frame> frames = {{kFrameNames[0], body, {Body(variant)}, {}}, {kFrameNames[1], body, {Eye(-1)}, {}},
                               {kFrameNames[2], body, {Eye(1)}, {}},        {kFrameNames[3], body, {Mouth()}, {}},
                               {kFrameNames[4], body, {Leaf()}, {}},        {kFrameNames[5], body, {Foot(-1)}, {}},
                               {kFrameNames[6], body, {Foot(1)}, {}},       {kFrameNames[7], arms, {Arms()}, {}}};
  if (triangles) *triangles = CountTriangles(frames);
  std::vector<AnimationSet> sets;
  // limon1, limon_l and limon_r carry the animation; limon2–5 lend only their frames.
  if (variant == 1 || variant == 6 || variant == 7) {
    std::vector<uint32_t> times;
    for (uint32_t t = 0; t <= 36720; t += 240) times.push_back(t);
    for (uint32_t t : {24349u, 25078u, 30000u, 33720u, 36720u, 5800u, 6200u, 11300u, 11700u, 16300u, 16700u})
      times.push_back(t);
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    AnimationSet set{"poyavlenie", {}};
    auto bodyPose = [](uint32_t t) { return BodyMatrix(PoseAt(static_cast<float>(t))); };
    for (int i = 0; i < 7; ++i) {
      Animation a = AnimationFromPoses(kFrameNames[i], times, bodyPose, true);
      if (i == 1 || i == 2)  // eyes blink by sinking into the body
        for (size_t k = 0; k < times.size(); ++k)
          a.arrays[1].keys[k].values[2] *= PoseAt(static_cast<float>(times[k])).blink;
      set.animations.push_back(a);
    }
    set.animations.push_back(AnimationFromPoses(
        kFrameNames[7], times, [](uint32_t t) { return ArmsMatrix(PoseAt(static_cast<float>(t))); }, true));
    sets.push_back(set);
  }
  return WriteXFile(frames, sets);
}

}  // namespace datagen

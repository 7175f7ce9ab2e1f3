// The passing biplane (authored in camera space) and the two leaping fish.
#include <cmath>
#include <string>

#include "tools/datagen/models_internal.h"
#include "tools/datagen/terrain.h"

namespace datagen {
namespace {

// D3DX's yaw-pitch-roll: roll about z, then pitch about x, then yaw about y.
datagen::Mat YawPitchRoll(float yaw, float pitch, float roll) {
  return RotationZ(roll) * RotationX(pitch) * RotationY(yaw);
}

Mesh Biplane() {
  Mesh m;
  Material skin = Surface(Hex(0xD0D0D0), "samolet.tga"), dark = Surface(Hex(0x303030));
  // Nose along +z.
  m.AddCylinder({0, 0, 2.2f}, {0, 0, -1.0f}, 0.45f, 0.38f, 10, skin, true, {0, 0.45f, 1, 0.55f});
  m.AddCylinder({0, 0, -1.0f}, {0, 0.1f, -4.2f}, 0.38f, 0.08f, 10, skin, true, {0, 0.45f, 1, 0.55f});
  m.AddCylinder({0, 0, 2.2f}, {0, 0, 2.45f}, 0.3f, 0.12f, 10, dark, true);
  for (float y : {-0.35f, 0.95f})
    m.AddBox({-4.4f, y - 0.06f, -0.2f}, {4.4f, y + 0.06f, 1.2f}, Identity(), skin, {0, 0, 1, 1});
  for (float x : {-2.6f, 2.6f})
    for (float z : {0.0f, 1.0f})
      m.AddBox({x - 0.04f, -0.3f, z - 0.04f}, {x + 0.04f, 0.9f, z + 0.04f}, Identity(), dark);
  m.AddBox({-1.6f, 0.05f, -4.3f}, {1.6f, 0.13f, -3.5f}, Identity(), skin);  // tailplane
  m.AddBox({-0.05f, 0.1f, -4.3f}, {0.05f, 1.1f, -3.6f}, Identity(), skin);  // fin
  m.AddBox({-0.3f, 0.35f, -0.6f}, {0.3f, 0.5f, -0.1f}, Identity(), dark);   // cockpit
  for (float x : {-0.7f, 0.7f}) {
    m.AddCylinder({x, -0.4f, 0.9f}, {x, -1.0f, 0.9f}, 0.03f, 0.03f, 4, dark, false);
    m.AddCylinder({x - 0.08f, -1.0f, 0.9f}, {x + 0.08f, -1.0f, 0.9f}, 0.25f, 0.25f, 10, dark, true);
  }
  return m;
}

Mesh PropellerDisc() {
  Mesh m;
  Material vint = Surface(Hex(0xFFFFFF), "vint.tga");
  m.AddQuad({-1.2f, -1.2f, 0}, {1.2f, -1.2f, 0}, {1.2f, 1.2f, 0}, {-1.2f, 1.2f, 0}, {0, 0, 1}, vint);
  m.AddQuad({1.2f, -1.2f, 0}, {-1.2f, -1.2f, 0}, {-1.2f, 1.2f, 0}, {1.2f, 1.2f, 0}, {0, 0, -1}, vint);
  return m;
}

// Flight in camera space: a 30-s loop, crossing x +70 → -70 in 8 s at y ≈ 8, z -50 … -60, parked out of view otherwise.
datagen::Mat PlaneAt(uint32_t t) {
  const float cross = 38400;
  V3 p;
  float bank = 0;
  if (t <= cross) {
    float k = t / cross;
    p = {70 - 140 * k, 8 + 1.5f * std::sin(k * kPi), -50 - 10 * k};
    bank = 0.35f * std::sin(k * 2 * kPi);
  } else {
    p = {-70, 8, -60};
  }
  // Nose toward -x, a little nose-up, banking.
  return RotationZ(bank) * RotationY(-kPi / 2) * Translation(p);
}

}  // namespace

std::string AircraftModel() {
  Frame plane{"samolet", PlaneAt(19200), {Biplane()}, {}};
  plane.children.push_back(Frame{"pCylinder2", Translation({0, 0, 2.5f}), {PropellerDisc()}, {}});
  std::vector<uint32_t> times;
  for (uint32_t t = 0; t <= 38400; t += 2400) times.push_back(t);
  // Out of view until the loop ends: the jump back to the start happens off screen.
  times.push_back(144000);
  Animation fly = AnimationFromPoses("samolet", times, PlaneAt, false);
  // Park it far away while it waits, so the return leg never crosses the view.
  KeyArray& pos = fly.arrays[1];
  pos.keys.back().values = {-400, 60, -60};
  pos.keys.insert(pos.keys.end() - 1, {38401 + 4800, {-400, 60, -60}});
  pos.keys.back().time = 144000;
  Animation spin{"pCylinder2", {}};
  KeyArray rot{kRotationKey, {}};
  for (int i = 0; i <= 4; ++i) {
    float a = i * kPi / 2;
    auto k = RotationKey({0, 0, std::sin(a / 2), std::cos(a / 2)});
    rot.keys.push_back({static_cast<uint32_t>(i * 120), {k[0], k[1], k[2], k[3]}});
  }
  spin.arrays.push_back(rot);
  return WriteXFile({plane}, {{"polet", {fly, spin}}});
}

std::string FishModel() {
  // Each fish is posed in file space, then expressed in its draw's local space:
  // local = F × MirrorY × (rotation × translation of the draw)⁻¹.
  const datagen::Mat mirror = Scaling({1, -1, 1});
  const datagen::Mat rot = mirror * YawPitchRoll(30, 363, -354);
  datagen::Mat t1 = YawPitchRoll(34, 133, -36), t2 = YawPitchRoll(30, 363, -354);
  t1.m[12] = -6, t1.m[13] = 43, t1.m[14] = 26;
  t2.m[12] = -4, t2.m[13] = -49, t2.m[14] = 1;
  const datagen::Mat draws[2] = {rot * t1, rot * t2};
  struct FishSpot {
    const char* name;
    V3 home;
    float water;
    uint32_t loop;
    float leapAt;
  };
  const FishSpot spots[2] = {{"ryba_a", {-9, 389.5f, 175}, 389.5f, 38400, 0.55f},
                             {"ryba_b", {6, 391.5f, 29}, 391.5f, 43200, 0.3f}};
  Mesh fish;
  Material skin = Surface(Hex(0xD8D8D8), "ryba.tga");
  fish.AddEllipsoid({0, 0, 0}, {0.07f, 0.11f, 0.3f}, 8, 5, skin);
  fish.AddTri({0, 0, -0.26f}, {0, 0.12f, -0.42f}, {0, -0.12f, -0.42f}, {1, 0, 0}, skin);
  fish.AddTri({0, 0, -0.26f}, {0, 0.12f, -0.42f}, {0, -0.12f, -0.42f}, {-1, 0, 0}, skin);
  std::vector<Frame> frames;
  AnimationSet set{"ryby", {}};
  for (int k = 0; k < 2; ++k) {
    const FishSpot& s = spots[k];
    datagen::Mat inv = Inverse(draws[k]);
    auto pose = [&](uint32_t t) {
      float ph = static_cast<float>(t) / s.loop;
      float swim = ph * 2 * kPi;
      // Circling under the surface, then a leap lasting one second.
      V3 p{s.home.x + 1.2f * std::sin(swim), s.water - 0.6f, s.home.z + 1.2f * std::cos(swim)};
      float heading = swim + kPi / 2, pitch = 0;
      float leapLen = 4800.0f / s.loop;
      float lk = (ph - s.leapAt) / leapLen;
      if (lk >= 0 && lk <= 1) {
        p.y = s.water - 0.6f + 2.1f * std::sin(lk * kPi);
        pitch = -0.9f * std::cos(lk * kPi);
      }
      datagen::Mat f = RotationX(pitch) * RotationY(heading) * Translation(p);
      return f * mirror * inv;
    };
    frames.push_back(Frame{s.name, pose(0), {fish}, {}});
    std::vector<uint32_t> times;
    for (uint32_t t = 0; t <= s.loop; t += 240) times.push_back(t);
    set.animations.push_back(AnimationFromPoses(s.name, times, pose, false));
  }
  return WriteXFile(frames, {set});
}

}  // namespace datagen

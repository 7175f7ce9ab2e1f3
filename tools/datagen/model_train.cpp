// The train (locomotive, four cars, the gun car and the route counter) and the camera path.
#include <cmath>
#include <string>

#include "tools/datagen/models_internal.h"
#include "tools/datagen/route.h"

namespace datagen {
namespace {

using namespace route;

constexpr float kWheelR = 0.45f;
constexpr float kWheelX = 0.45f;  // narrow gauge: wheels just inside the body width

Material Loco() { return Surface(Hex(0xC8C8C8), "parovoz.tga"); }
Material Car() { return Surface(Hex(0xC8C8C8), "vagon.tga"); }

// A wheel set (two wheels and the axle) in its own frame, turning about x.
Frame WheelSet(const std::string& name, float z, bool loco) {
  Frame f{name, Translation({0, kWheelR, z}), {}, {}};
  Mesh m;
  Material mat = loco ? Loco() : Car();
  UvRect face = loco ? AtlasCell(1, 1) : AtlasCell(0, 1);
  UvRect tyre = loco ? AtlasCell(1, 0) : AtlasCell(2, 0);
  for (float side : {-1.0f, 1.0f}) {
    m.AddCylinder({side * (kWheelX - 0.05f), 0, 0}, {side * (kWheelX + 0.05f), 0, 0}, kWheelR, kWheelR, 14, mat, true,
                  tyre, face);
    // Flange.
    m.AddCylinder({side * (kWheelX - 0.07f), 0, 0}, {side * (kWheelX - 0.05f), 0, 0}, kWheelR + 0.05f, kWheelR + 0.05f,
                  14, mat, true, tyre, tyre);
  }
  m.AddCylinder({-kWheelX, 0, 0}, {kWheelX, 0, 0}, 0.06f, 0.06f, 6, mat, false, tyre);
  // A crank pin so the turning shows.
  if (loco)
    for (float side : {-1.0f, 1.0f})
      m.AddBox({-0.03f, -0.05f, -0.05f}, {0.03f, 0.05f, 0.05f}, Translation({side * (kWheelX + 0.08f), 0.28f, 0}), mat,
               AtlasCell(3, 0));
  f.meshes.push_back(m);
  return f;
}

Mesh LocoBody() {
  Mesh m;
  Material t = Loco();
  const UvRect green = AtlasCell(0, 0), iron = AtlasCell(1, 0), red = AtlasCell(2, 0), brass = AtlasCell(3, 0),
               cab = AtlasCell(0, 1), door = AtlasCell(2, 1), wood = AtlasCell(3, 1);
  m.AddBox({-0.5f, 0.5f, -3.6f}, {0.5f, 0.85f, 2.35f}, Identity(), t, red);                  // main frame
  m.AddBox({-0.78f, 1.12f, -1.9f}, {0.78f, 1.2f, 2.1f}, Identity(), t, iron);                // running boards
  m.AddCylinder({0, 1.85f, -1.9f}, {0, 1.85f, 1.7f}, 0.62f, 0.62f, 16, t, false, green);     // boiler
  m.AddCylinder({0, 1.85f, 1.7f}, {0, 1.85f, 2.3f}, 0.66f, 0.66f, 16, t, true, iron, door);  // smokebox
  m.AddCylinder({0, 2.3f, 1.402f}, {0, 3.3f, 1.402f}, 0.15f, 0.2f, 10, t, false, iron);      // chimney
  m.AddCylinder({0, 3.3f, 1.402f}, {0, 3.519f, 1.402f}, 0.26f, 0.24f, 10, t, true, iron, iron);
  m.AddCylinder({0, 2.3f, 0.2f}, {0, 2.7f, 0.2f}, 0.22f, 0.2f, 10, t, false, brass);  // steam dome
  m.AddEllipsoid({0, 2.7f, 0.2f}, {0.2f, 0.12f, 0.2f}, 10, 4, t, brass);
  m.AddCylinder({0, 2.3f, -1.0f}, {0, 2.55f, -1.0f}, 0.16f, 0.16f, 8, t, true, brass, brass);  // sand box
  for (float b : {-1.2f, -0.1f, 1.0f})                                                         // boiler bands
    m.AddCylinder({0, 1.85f, b}, {0, 1.85f, b + 0.06f}, 0.635f, 0.635f, 16, t, false, brass);
  m.AddCylinder({0, 2.62f, 2.05f}, {0, 2.62f, 2.32f}, 0.12f, 0.12f, 8, t, true, brass, brass);  // headlamp
  for (float side : {-1.0f, 1.0f})                                                              // cylinders
    m.AddCylinder({side * 0.66f, 0.78f, 1.2f}, {side * 0.66f, 0.78f, 2.0f}, 0.2f, 0.2f, 10, t, true, iron, iron);
  m.AddBox({-0.72f, 0.55f, 2.35f}, {0.72f, 0.85f, 2.5f}, Identity(), t, red);  // buffer beam
  // Cow catcher: a wedge of slats leaning forward.
  for (int i = 0; i < 5; ++i) {
    float x = -0.48f + i * 0.24f;
    m.AddBox({-0.04f, 0, -0.02f}, {0.04f, 0.6f, 0.02f}, RotationX(0.6f) * Translation({x, 0.05f, 2.35f}), t, iron);
  }
  m.AddBox({-0.55f, 0.05f, 2.5f}, {0.55f, 0.12f, 2.6f}, Identity(), t, iron);
  // Cab: sides with windows, roof overhang, back sheet.
  m.AddBox({-0.65f, 0.85f, -3.7f}, {0.65f, 3.4f, -1.9f}, Identity(), t, cab);
  m.AddBox({-0.75f, 3.4f, -3.75f}, {0.75f, 3.6f, -1.82f}, Identity(), t, iron);
  // Coal in the bunker behind the cab's back sheet and the cab steps.
  m.AddBox({-0.55f, 0.85f, -3.68f}, {0.55f, 1.6f, -3.4f}, Identity(), t, wood);
  for (float side : {-1.0f, 1.0f})
    m.AddBox({side * 0.66f - 0.08f, 0.35f, -3.2f}, {side * 0.66f + 0.08f, 0.42f, -2.7f}, Identity(), t, iron);
  // Whistle and safety valve on the firebox.
  m.AddCylinder({0, 2.3f, -1.6f}, {0, 2.8f, -1.6f}, 0.04f, 0.04f, 6, t, true, brass, brass);
  return m;
}

void Underframe(Mesh& m, float halfLength) {
  Material t = Car();
  m.AddBox({-0.5f, 0.55f, -halfLength}, {0.5f, 0.85f, halfLength}, Identity(), t, AtlasCell(2, 0));
  for (float end : {-1.0f, 1.0f}) {
    float z = end * halfLength;
    m.AddBox({-0.6f, 0.55f, z - 0.08f}, {0.6f, 0.85f, z + 0.08f}, Identity(), t, AtlasCell(1, 1));
    for (float side : {-0.35f, 0.35f})  // buffers
      m.AddCylinder({side, 0.7f, z}, {side, 0.7f, z + end * 0.22f}, 0.08f, 0.08f, 8, t, true, AtlasCell(2, 0),
                    AtlasCell(2, 0));
  }
}

Mesh VanBody() {
  Mesh m;
  Material t = Car();
  Underframe(m, 2.1f);
  m.AddBox({-0.62f, 0.85f, -2.0f}, {0.62f, 3.05f, 2.0f}, Identity(), t, AtlasCell(0, 0));
  m.AddBox({-0.7f, 3.05f, -2.08f}, {0.7f, 3.16f, 2.08f}, Identity(), t, AtlasCell(1, 0));
  m.AddBox({-0.42f, 3.16f, -2.08f}, {0.42f, 3.262f, 2.08f}, Identity(), t, AtlasCell(1, 0));
  return m;
}

Mesh GondolaBody() {
  Mesh m;
  Material t = Car();
  Underframe(m, 2.1f);
  m.AddBox({-0.55f, 0.85f, -2.0f}, {0.55f, 0.95f, 2.0f}, Identity(), t, AtlasCell(2, 1));
  for (float side : {-1.0f, 1.0f}) {
    m.AddBox({side * 0.55f - 0.05f, 0.95f, -2.0f}, {side * 0.55f + 0.01f, 1.5f, 2.0f}, Identity(), t, AtlasCell(1, 1));
    // The side ledge the side targets stand on, with its brackets.
    m.AddBox({side > 0 ? 0.55f : -0.78f, 1.5f, -0.45f}, {side > 0 ? 0.78f : -0.55f, 1.6f, 0.45f}, Identity(), t,
             AtlasCell(2, 1));
    m.AddBox({side > 0 ? 0.56f : -0.66f, 1.1f, -0.05f}, {side > 0 ? 0.66f : -0.56f, 1.5f, 0.05f}, Identity(), t,
             AtlasCell(2, 0));
  }
  for (float end : {-1.0f, 1.0f})
    m.AddBox({-0.55f, 0.95f, end * 2.0f - 0.05f}, {0.55f, 1.5f, end * 2.0f + 0.05f}, Identity(), t, AtlasCell(1, 1));
  // Narrow crate stack at the front; the target on it stands at y 3.357.
  m.AddBox({-0.34f, 0.95f, 0.85f}, {0.34f, 2.15f, 1.55f}, Identity(), t, AtlasCell(3, 0));
  m.AddBox({-0.26f, 2.15f, 0.95f}, {0.26f, 3.357f, 1.45f}, Identity(), t, AtlasCell(3, 0));
  // Coal heap behind.
  m.AddBox({-0.45f, 0.95f, -1.9f}, {0.45f, 1.35f, 0.5f}, Identity(), t, AtlasCell(2, 0));
  return m;
}

Mesh FlatBody(bool twoStands) {
  Mesh m;
  Material t = Car();
  Underframe(m, 2.1f);
  m.AddBox({-0.55f, 0.85f, -2.05f}, {0.55f, 1.05f, 2.05f}, Identity(), t, AtlasCell(2, 1));
  if (twoStands) {
    for (float z : {1.2f, -1.0f}) {
      m.AddBox({-0.3f, 1.05f, z - 0.3f}, {0.3f, 2.2f, z + 0.3f}, Identity(), t, AtlasCell(3, 0));
      m.AddBox({-0.22f, 2.2f, z - 0.22f}, {0.22f, 3.357f, z + 0.22f}, Identity(), t, AtlasCell(3, 0));
    }
    // Tarpaulin-covered load between them.
    m.AddBox({-0.45f, 1.05f, -0.55f}, {0.45f, 1.55f, 0.75f}, Identity(), t, AtlasCell(3, 1));
  } else {
    m.AddBox({0.0f, 1.05f, 0.75f}, {0.4f, 3.114f, 1.25f}, Identity(), t, AtlasCell(3, 0));
    m.AddBox({-0.45f, 1.05f, -1.8f}, {0.45f, 1.6f, -0.2f}, Identity(), t, AtlasCell(3, 1));
  }
  return m;
}

Mesh GunCarBody() {
  Mesh m;
  Material t = Car();
  Underframe(m, 2.2f);
  m.AddBox({-0.6f, 0.85f, -2.2f}, {0.6f, 1.05f, 2.2f}, Identity(), t, AtlasCell(2, 1));
  // Raised gun platform on four trestles, with a rail around it.
  for (float x : {-0.5f, 0.5f})
    for (float z : {-1.9f, 1.9f})
      m.AddBox({x - 0.07f, 1.05f, z - 0.07f}, {x + 0.07f, 3.2f, z + 0.07f}, Identity(), t, AtlasCell(2, 0));
  m.AddBox({-0.65f, 3.2f, -2.2f}, {0.65f, 3.35f, 2.2f}, Identity(), t, AtlasCell(2, 1));
  for (float x : {-0.62f, 0.62f}) {
    m.AddBox({x - 0.025f, 3.35f, -2.15f}, {x + 0.025f, 3.95f, 2.15f}, Identity(), t, AtlasCell(1, 1));
  }
  // Sandbags at the front edge.
  m.AddBox({-0.6f, 3.35f, 1.7f}, {0.6f, 3.75f, 2.15f}, Identity(), t, AtlasCell(3, 1));
  return m;
}

struct CarDesign {
  const char* name;
  float behind;
  Mesh body;
  std::vector<float> axles;
  bool loco;
};

std::vector<uint32_t> PathTimes() {
  std::vector<uint32_t> t;
  for (uint32_t u = 0; u <= kLoopTicks; u += kPathKeyStep) t.push_back(u);
  return t;
}

Animation PathAnimation(const std::string& frame, V3 offsetAtZero, const std::array<float, 4>& rotKey) {
  Animation a{frame, {}};
  std::vector<uint32_t> times = PathTimes();
  a.arrays.push_back({kRotationKey,
                      {{0, {rotKey[0], rotKey[1], rotKey[2], rotKey[3]}},
                       {kLoopTicks, {rotKey[0], rotKey[1], rotKey[2], rotKey[3]}}}});
  KeyArray posk{kPositionKey, {}};
  for (uint32_t u : times)
    posk.keys.push_back({u, {offsetAtZero.x, offsetAtZero.y, offsetAtZero.z - u / kTicksPerUnit}});
  a.arrays.push_back(posk);
  return a;
}

Animation WheelAnimation(const std::string& frame, float z) {
  // One turn every 2400 route ticks: about two turns per route second at the train's speed.
  Animation a{frame, {}};
  KeyArray rot{kRotationKey, {}};
  for (int i = 0; i <= 4; ++i) {
    float ang = i * kPi / 2;
    std::array<float, 4> q{std::sin(ang / 2), 0, 0, std::cos(ang / 2)};
    auto k = RotationKey(q);
    rot.keys.push_back({static_cast<uint32_t>(i * 600), {k[0], k[1], k[2], k[3]}});
  }
  a.arrays.push_back(rot);
  a.arrays.push_back({kPositionKey, {{0, {0, kWheelR, z}}, {2400, {0, kWheelR, z}}}});
  return a;
}

}  // namespace

std::string TrainModel(size_t* triangles) {
  std::vector<CarDesign> cars;
  cars.push_back({"parovoz", 0, LocoBody(), {-2.9f, -1.35f, -0.25f, 0.85f}, true});
  cars.push_back({"one", 6.3f, VanBody(), {-1.3f, 1.3f}, false});
  cars.push_back({"two", 11.3f, GondolaBody(), {-1.3f, 1.3f}, false});
  cars.push_back({"three", 16.3f, FlatBody(true), {-1.3f, 1.3f}, false});
  cars.push_back({"four", 21.3f, FlatBody(false), {-1.3f, 1.3f}, false});
  cars.push_back({"platforma", 27.6f, GunCarBody(), {-1.4f, 1.4f}, false});

  // Cars face along -z: local +z forward, +x the train's left.
  const std::array<float, 4> faceBack = RotationKey({0, 1, 0, 0});
  std::vector<Frame> frames;
  AnimationSet set{"route_motion", {}};
  for (CarDesign& c : cars) {
    V3 at{0, kRailY, kTrackStartZ + c.behind};
    Frame f{c.name, RotationY(kPi) * Translation(at), {c.body}, {}};
    for (size_t i = 0; i < c.axles.size(); ++i) {
      std::string wname = std::string(c.name) + "_koleso" + std::to_string(i + 1);
      f.children.push_back(WheelSet(wname, c.axles[i], c.loco));
    }
    set.animations.push_back(PathAnimation(c.name, at, faceBack));
    for (size_t i = 0; i < c.axles.size(); ++i)
      set.animations.push_back(WheelAnimation(std::string(c.name) + "_koleso" + std::to_string(i + 1), c.axles[i]));
    frames.push_back(f);
  }
  // The route counter: an empty frame whose scale keys count route positions. It must be the last Animation.
  frames.push_back(Frame{"route", Identity(), {}, {}});
  Animation counter{"route", {}};
  KeyArray scale{kScaleKey, {}};
  for (uint32_t k = 0; k <= 2000; ++k) scale.keys.push_back({216 * k, {1, 1, 1}});
  counter.arrays.push_back(scale);
  set.animations.push_back(counter);
  if (triangles) *triangles = CountTriangles(frames);
  return WriteXFile(frames, {set});
}

std::string CameraModel() {
  // Eye 5.5 above the rail, 30 behind the locomotive, looking along -z pitched 4° down.
  V3 at{0, kRailY + kEyeHeight, kTrackStartZ + kCameraBehind};
  const float pitch = -4 * kPi / 180;
  Frame cam{"camera", RotationX(pitch) * Translation(at), {}, {}};
  std::array<float, 4> q{std::sin(pitch / 2), 0, 0, std::cos(pitch / 2)};
  AnimationSet set{"camera_path", {PathAnimation("camera", at, RotationKey(q))}};
  return WriteXFile({cam}, {set});
}

}  // namespace datagen

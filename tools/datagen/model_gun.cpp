// The twin machine gun with its firing animation, and the two tracer bullets.
#include <cmath>
#include <string>

#include "tools/datagen/models_internal.h"

namespace datagen {
namespace {

constexpr float kBarrelX = 0.19f, kBarrelY = -0.328f;

Material Metal() {
  Material m = Surface(Hex(0xB8B8B8), "pulemet.tga");
  m.specular = Hex(0x808080);
  m.power = 24;
  return m;
}

Mesh Barrel() {
  Mesh m;
  Material t = Metal();
  m.AddCylinder({0, 0, -1.3f}, {0, 0, -4.25f}, 0.035f, 0.035f, 10, t, true, {0, 0, 1, 6});
  // Cooling jacket with fins, and the muzzle.
  m.AddCylinder({0, 0, -1.35f}, {0, 0, -2.9f}, 0.05f, 0.05f, 12, t, true, {0, 0, 1, 3});
  for (float z = -1.5f; z > -2.8f; z -= 0.18f)
    m.AddCylinder({0, 0, z}, {0, 0, z - 0.03f}, 0.058f, 0.058f, 12, t, false);
  m.AddCylinder({0, 0, -4.05f}, {0, 0, -4.25f}, 0.05f, 0.045f, 10, t, true);
  return m;
}

Mesh Receiver() {
  Mesh m;
  Material t = Metal();
  Material wood = Surface(Hex(0x8A6040), "doski.tga");
  m.AddBox({-0.32f, -0.62f, -1.45f}, {0.32f, -0.3f, -0.75f}, Identity(), t, {0, 0, 2, 1});
  m.AddBox({-0.12f, -0.9f, -1.1f}, {0.12f, -0.62f, -0.8f}, Identity(), wood);  // grips
  m.AddBox({-0.36f, -0.5f, -1.4f}, {-0.32f, -0.34f, -0.9f}, Identity(), t);
  m.AddBox({0.32f, -0.5f, -1.4f}, {0.36f, -0.34f, -0.9f}, Identity(), t);
  // Barrel bridge holding both barrels, and a shield plate below the sight line.
  m.AddBox({-0.26f, -0.4f, -2.95f}, {0.26f, -0.3f, -2.8f}, Identity(), t);
  m.AddBox({-0.55f, -0.95f, -1.62f}, {0.55f, -0.45f, -1.55f}, Identity(), Surface(Hex(0x5A6A4A), "pulemet.tga"),
           {0, 0, 2, 1});
  // Ammunition box on the right.
  m.AddBox({0.34f, -0.72f, -1.35f}, {0.58f, -0.4f, -0.85f}, Identity(), Surface(Hex(0x6A7A4A), "pulemet.tga"));
  return m;
}

Mesh Bolt() {
  Mesh m;
  m.AddBox({-0.06f, -0.3f, -1.3f}, {0.06f, -0.25f, -0.85f}, Identity(), Metal());
  return m;
}

// Recoil along +z at 1000–1300 and 3000–3300, back by 2000 and 4000, at rest at 0 and 4320.
Animation Recoil(const std::string& frame, V3 rest, float amount) {
  Animation a{frame, {}};
  const uint32_t times[] = {0, 1000, 1080, 1300, 2000, 3000, 3080, 3300, 4000, 4320};
  const float kick[] = {0, 0, 1, 1, 0, 0, 1, 1, 0, 0};
  KeyArray pos{kPositionKey, {}};
  for (int i = 0; i < 10; ++i) pos.keys.push_back({times[i], {rest.x, rest.y, rest.z + kick[i] * amount}});
  a.arrays.push_back(pos);
  return a;
}

}  // namespace

std::string GunModel(bool animated) {
  Frame gun{"pulemet", Identity(), {Receiver()}, {}};
  gun.children.push_back(Frame{"stvol_l", Translation({-kBarrelX, kBarrelY, 0}), {Barrel()}, {}});
  gun.children.push_back(Frame{"stvol_r", Translation({kBarrelX, kBarrelY, 0}), {Barrel()}, {}});
  gun.children.push_back(Frame{"zatvor", Identity(), {Bolt()}, {}});
  std::vector<AnimationSet> sets;
  if (animated)
    sets.push_back({"strelba",
                    {Recoil("stvol_l", {-kBarrelX, kBarrelY, 0}, 0.08f),
                     Recoil("stvol_r", {kBarrelX, kBarrelY, 0}, 0.08f), Recoil("zatvor", {0, 0, 0}, 0.12f)}});
  return WriteXFile({gun}, sets);
}

std::string BulletModel(float x) {
  // A bicone 0.2 long and 0.05 thick along z, point-symmetric about its centre.
  Mesh m;
  Material tracer = Surface(Hex(0xFFE060));
  tracer.emissive = Hex(0xFFD040);
  const V3 c{x, kBarrelY, -4.35f};
  m.AddCylinder(c + V3{0, 0, 0.1f}, c, 0.0f, 0.025f, 8, tracer, false);
  m.AddCylinder(c, c + V3{0, 0, -0.1f}, 0.025f, 0.0f, 8, tracer, false);
  return WriteXFile({Frame{"patron", Identity(), {m}, {}}}, {});
}

}  // namespace datagen

// The scenery (bridges, ground, water, tunnels, track, trees, houses, waterfall) and the sky.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/datagen/ground.h"
#include "tools/datagen/models_internal.h"
#include "tools/datagen/route.h"
#include "tools/datagen/terrain.h"

namespace datagen {
namespace {

using namespace route;
using terrain::kBedY;

Material Tex(const char* name, float level = 0.78f) { return Surface(Color{level, level, level, 1}, name); }

// A box of cross-section w × h along the segment a → b; "up" picks the h direction.
void Beam(Mesh& m, V3 a, V3 b, float w, float h, const Material& mat, float textureScale = 0.5f, V3 up = {0, 1, 0}) {
  V3 z = Normalize(b - a);
  if (std::fabs(Dot(z, up)) > 0.95f) up = {1, 0, 0};
  V3 x = Normalize(Cross(up, z)), y = Cross(z, x);
  datagen::Mat xf = Identity();
  float* r = xf.m;
  r[0] = x.x, r[1] = x.y, r[2] = x.z;
  r[4] = y.x, r[5] = y.y, r[6] = y.z;
  r[8] = z.x, r[9] = z.y, r[10] = z.z;
  r[12] = a.x, r[13] = a.y, r[14] = a.z;
  m.AddBox({-w / 2, -h / 2, 0}, {w / 2, h / 2, Length(b - a)}, xf, mat, {}, textureScale);
}

Mesh GirderBridge() {
  Mesh m;
  const float z0 = TrackZ(kBridge1.s1), z1 = TrackZ(kBridge1.s0);  // 164 … 180
  Material stone = Tex("stena.tga"), steel = Tex("most.tga", 0.7f);
  for (float zc : {z0 - 1.2f, z1 + 1.2f})  // abutments
    m.AddBox({-3.2f, 386.5f, zc - 1.8f}, {3.2f, kBedY, zc + 1.8f}, Identity(), stone, {}, 0.25f);
  m.AddBox({-1.7f, 386.0f, 171.0f}, {1.7f, 399.0f, 173.4f}, Identity(), stone, {}, 0.25f);      // pier
  m.AddBox({-1.9f, 385.8f, 170.6f}, {1.9f, 388.0f, 173.8f}, Identity(), stone, {}, 0.25f);      // cutwater base
  m.AddBox({-1.6f, 398.9f, z0 - 0.4f}, {1.6f, kBedY, z1 + 0.4f}, Identity(), steel, {}, 0.5f);  // deck
  for (float side : {-1.0f, 1.0f}) {
    float x = side * 1.55f;
    Beam(m, {x, kBedY, z0 - 0.4f}, {x, kBedY, z1 + 0.4f}, 0.16f, 0.35f, steel);    // bottom chord
    Beam(m, {x, 402.2f, z0 + 0.6f}, {x, 402.2f, z1 - 0.6f}, 0.16f, 0.25f, steel);  // top chord
    for (float z = z0 + 0.6f; z < z1 - 0.5f; z += 2.0f) {
      Beam(m, {x, kBedY, z}, {x, 402.2f, z}, 0.12f, 0.12f, steel);
      Beam(m, {x, kBedY + 0.1f, z}, {x, 402.1f, std::min(z + 2.0f, z1 - 0.6f)}, 0.08f, 0.1f, steel);
    }
    Beam(m, {x, kBedY, z0 - 0.4f}, {x, 402.2f, z0 + 0.6f}, 0.14f, 0.2f, steel);
    Beam(m, {x, kBedY, z1 + 0.4f}, {x, 402.2f, z1 - 0.6f}, 0.14f, 0.2f, steel);
  }
  return m;
}

Mesh ArchBridge() {
  Mesh m;
  const float z0 = TrackZ(kBridge2.s1), z1 = TrackZ(kBridge2.s0);  // 16 … 34
  const float zc = 26.5f, halfSpan = 6.5f, spring = 390.5f, rise = 6.0f;
  Material stone = Tex("stena.tga", 0.75f);
  const float step = 0.75f;
  for (float z = z0 - 1; z < z1 + 1 - 1e-3f; z += step) {
    float mid = z + step / 2;
    float t = (mid - zc) / halfSpan;
    float bottom = std::fabs(t) < 1 ? spring + rise * std::sqrt(1 - t * t) : 386.0f;
    m.AddBox({-2.6f, bottom, z}, {2.6f, kBedY, z + step}, Identity(), stone, {}, 0.25f);
  }
  for (float side : {-1.0f, 1.0f})  // parapets
    m.AddBox({side * 2.6f - 0.25f, kBedY, z0 - 1}, {side * 2.6f + 0.25f, kBedY + 0.8f, z1 + 1}, Identity(), stone, {},
             0.25f);
  return m;
}

Mesh Water() {
  Mesh m;
  Material water = Surface(Hex(0xFFFFFF), "voda.tga");
  const auto& c = terrain::RiverCourse();
  const float hw = 3.7f;
  float along = 0;
  for (size_t i = 0; i + 1 < c.size(); ++i) {
    V3 a{c[i].x, c[i].water, c[i].z}, b{c[i + 1].x, c[i + 1].water, c[i + 1].z};
    float len = Length(b - a);
    int n = std::max(1, static_cast<int>(len / (len > 60 ? 12 : 3)));
    V3 dir = Normalize({b.x - a.x, 0, b.z - a.z});
    V3 side{dir.z, 0, -dir.x};
    for (int k = 0; k < n; ++k) {
      V3 p = a + (b - a) * (static_cast<float>(k) / n), q = a + (b - a) * (static_cast<float>(k + 1) / n);
      float v0 = along / 8, v1 = (along + len / n) / 8;
      along += len / n;
      m.AddQuad(p + side * -hw, p + side * hw, q + side * hw, q + side * -hw, {0, 1, 0}, water, {0, v0, 1, v1});
    }
  }
  // The pool under the waterfall.
  const int seg = 16;
  const float r = terrain::kPoolR + 0.9f;
  uint32_t centre = m.AddVertex({terrain::kPoolX, terrain::kPoolWater, terrain::kPoolZ}, {0, 1, 0}, 0.5f, 0.5f);
  int mi = m.MaterialIndex(water);
  for (int k = 0; k <= seg; ++k) {
    float a = k * 2 * kPi / seg;
    m.AddVertex({terrain::kPoolX + r * std::cos(a), terrain::kPoolWater, terrain::kPoolZ + r * std::sin(a)}, {0, 1, 0},
                0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
  }
  for (int k = 0; k < seg; ++k) {
    uint32_t a = centre + 1 + k, b = a + 1;
    V3 n = Cross(m.pos[a] - m.pos[centre], m.pos[b] - m.pos[centre]);
    if (n.y > 0)
      m.AddTriangle(centre, a, b, mi);
    else
      m.AddTriangle(centre, b, a, mi);
  }
  return m;
}

// Bore walls (facing the track) and portals (facing out) of each tunnel.
Mesh Tunnels() {
  Mesh m;
  Material wall = Tex("tonnel.tga", 0.55f), face = Tex("stena.tga", 0.75f);
  // The bore outline across x, y: walls then a half-circle arch.
  std::vector<std::pair<float, float>> outline;
  const float springY = kRailY + kBoreHeight - kBoreHalfWidth - 0.4f;
  outline.push_back({-kBoreHalfWidth, kBedY - 0.3f});
  for (int k = 0; k <= 8; ++k) {
    float a = kPi - k * kPi / 8;
    outline.push_back({kBoreHalfWidth * std::cos(a), springY + kBoreHalfWidth * std::sin(a)});
  }
  outline.push_back({kBoreHalfWidth, kBedY - 0.3f});
  for (Span t : kTunnels) {
    float zHi = TrackZ(t.s0), zLo = TrackZ(t.s1);
    int n = std::max(1, static_cast<int>((zHi - zLo) / 6));
    for (int k = 0; k < n; ++k) {
      float za = zLo + (zHi - zLo) * k / n, zb = zLo + (zHi - zLo) * (k + 1) / n;
      for (size_t i = 0; i + 1 < outline.size(); ++i) {
        V3 p0{outline[i].first, outline[i].second, za}, p1{outline[i + 1].first, outline[i + 1].second, za};
        V3 mid = (p0 + p1) * 0.5f;
        V3 inward{-mid.x, springY - mid.y, 0};
        float u0 = i / 3.0f, u1 = (i + 1) / 3.0f;
        m.AddQuad(p0, p1, {p1.x, p1.y, zb}, {p0.x, p0.y, zb}, inward, wall, {u0, za / 3, u1, zb / 3});
      }
    }
    // The hillside over the trench the bore runs in: the natural ground, kept above the bore's crown, so the
    // trench never shows from outside. It meets the ground mesh at |x| = 9, where the trench ends.
    {
      const float xs[] = {-9, -6, -4.5f, -3, -1.5f, 0, 1.5f, 3, 4.5f, 6, 9};
      Material grass = Tex("trava.tga");
      auto cover = [&](float x, float z) {
        float h = terrain::NaturalHeight(x, z);
        return std::fabs(x) < 8.9f ? std::max(h, kRailY + kBoreHeight + 0.8f) : h;
      };
      int rows = std::max(1, static_cast<int>((zHi - zLo) / 3));
      for (int k = 0; k < rows; ++k) {
        float za = zLo + (zHi - zLo) * k / rows, zb = zLo + (zHi - zLo) * (k + 1) / rows;
        for (size_t i = 0; i + 1 < std::size(xs); ++i) {
          float xa = xs[i], xb = xs[i + 1];
          m.AddQuad({xa, cover(xa, za), za}, {xb, cover(xb, za), za}, {xb, cover(xb, zb), zb}, {xa, cover(xa, zb), zb},
                    {0, 1, 0}, grass, {xa / 4, za / 4, xb / 4, zb / 4});
        }
      }
    }
    // Portals at both ends, reaching the hillside above.
    for (int end = 0; end < 2; ++end) {
      float z = end ? zLo : zHi;
      float out = end ? -1.0f : 1.0f;
      float top;
      top = 0;
      for (float x = -9; x <= 9; x += 1.5f) top = std::max(top, terrain::NaturalHeight(x, z));
      top = std::max(top + 0.6f, kRailY + kBoreHeight + 2.5f);
      const float bottom = kBedY - 0.6f, apex = springY + kBoreHalfWidth, hw = kBoreHalfWidth;
      V3 o{0, 0, out};
      m.AddQuad({-9, bottom, z}, {-hw, bottom, z}, {-hw, top, z}, {-9, top, z}, o, face, {0, 0, 2, 2});
      m.AddQuad({hw, bottom, z}, {9, bottom, z}, {9, top, z}, {hw, top, z}, o, face, {0, 0, 2, 2});
      m.AddQuad({-hw, apex, z}, {hw, apex, z}, {hw, top, z}, {-hw, top, z}, o, face, {0, 0, 1, 2});
      // Spandrels between the arch and its crown line.
      for (size_t i = 1; i + 2 < outline.size(); ++i) {
        V3 p0{outline[i].first, outline[i].second, z}, p1{outline[i + 1].first, outline[i + 1].second, z};
        m.AddQuad(p0, p1, {p1.x, apex, z}, {p0.x, apex, z}, o, face, {0, 0, 0.3f, 0.3f});
      }
      // Coping along the top and the side pillars.
      m.AddBox({-9.6f, top - 0.6f, z - 0.5f}, {9.6f, top + 0.2f, z + 0.5f}, Identity(), face, {}, 0.25f);
      for (float side : {-1.0f, 1.0f})
        m.AddBox({side * 9 - 0.7f, kBedY - 0.8f, z - 0.6f}, {side * 9 + 0.7f, top, z + 0.6f}, Identity(), face, {},
                 0.25f);
    }
  }
  return m;
}

Mesh Track() {
  Mesh m;
  Material rail = Surface(Hex(0x8A8A90)), sleeper = Surface(Hex(0x6A4E36));
  rail.specular = Hex(0x606060);
  rail.power = 20;
  const float zStart = 300, zEnd = -410;
  for (float z = zStart; z > zEnd; z -= 24) {
    float zb = std::max(z - 24, zEnd);
    for (float x : {-0.45f, 0.45f}) {
      m.AddBox({x - 0.035f, 399.75f, zb}, {x + 0.035f, kRailY, z}, Identity(), rail);
      m.AddBox({x - 0.07f, 399.7f, zb}, {x + 0.07f, 399.75f, z}, Identity(), rail);
    }
  }
  for (float z = zStart; z > zEnd; z -= 0.8f)
    m.AddQuad({-0.78f, 399.7f, z - 0.11f}, {0.78f, 399.7f, z - 0.11f}, {0.78f, 399.7f, z + 0.11f},
              {-0.78f, 399.7f, z + 0.11f}, {0, 1, 0}, sleeper);
  return m;
}

bool NearTrackFeature(float x, float z) {
  float d, w;
  terrain::NearestRiver(x, z, d, w);
  if (d < 5.5f || std::hypot(x - terrain::kPoolX, z - terrain::kPoolZ) < 7) return true;
  if (terrain::InQuarry(x, z)) return true;
  if (x > -26 && x < -8 && z < -95 && z > -225) return true;   // village
  if (x > -8 && x < -0.5f && z < -45 && z > -97) return true;  // halt
  return false;
}

void Tree(Mesh& m, V3 base, float height, bool pine, float turn) {
  Material mat = Surface(Hex(0xD0D0D0), pine ? "el.tga" : "derevo.tga");
  float hw = height * (pine ? 0.25f : 0.32f);
  for (int k = 0; k < 2; ++k) {
    float a = turn + k * kPi / 2;
    V3 d{std::cos(a) * hw, 0, std::sin(a) * hw};
    V3 n{-d.z, 0, d.x};
    V3 p0 = base - d, p1 = base + d, p2 = p1 + V3{0, height, 0}, p3 = p0 + V3{0, height, 0};
    m.AddQuad(p0, p1, p2, p3, n, mat);
    m.AddQuad(p1, p0, p3, p2, n * -1, mat);
  }
}

Mesh Trees() {
  Mesh m;
  int placed = 0;
  for (int i = 0; i < 4000 && placed < 420; ++i) {
    float z = 300 - Hash2(i, 1, 701) * 700;
    float side = Hash2(i, 2, 701) < 0.5f ? -1.0f : 1.0f;
    float x = side * (5.5f + 60 * std::pow(Hash2(i, 3, 701), 1.6f));
    float s = kTrackStartZ - z;
    bool inTunnel = false;
    for (Span t : kTunnels)
      if (s > t.s0 - 4 && s < t.s1 + 4 && std::fabs(x) < 12) inTunnel = true;
    if (inTunnel || NearTrackFeature(x, z)) continue;
    if (x > 7 && z < 82 && z > 18) continue;  // escarpment face and plateau edge
    float gy = terrain::Height(x, z);
    if (gy > 445) continue;
    // Pines in the forest and on the hills, birches in the meadows.
    bool forest = s > 204 && s < 312;
    bool meadow = (s > -12 && s < 40) || (s > 320 && s < 455);
    if (meadow && Hash2(i, 5, 701) < 0.4f) continue;
    bool pine = forest || (!meadow && Hash2(i, 4, 701) < 0.7f) || gy > 412;
    float height = pine ? 6 + 4 * Hash2(i, 6, 701) : 5 + 2.5f * Hash2(i, 6, 701);
    Tree(m, {x, gy - 0.3f, z}, height, pine, Hash2(i, 7, 701) * kPi);
    ++placed;
  }
  return m;
}

void House(Mesh& m, V3 base, float w, float d, float h, float turn) {
  datagen::Mat xf = RotationY(turn) * Translation(base);
  Material wall = Tex("dom.tga", 0.8f), roof = Tex("krysha.tga", 0.75f);
  m.AddBox({-w / 2, -1, -d / 2}, {w / 2, h, d / 2}, xf, wall, {}, 0.33f);
  float ridge = h + w * 0.45f;
  V3 a = TransformPoint({-w / 2 - 0.3f, h - 0.2f, -d / 2 - 0.3f}, xf),
     b = TransformPoint({-w / 2 - 0.3f, h - 0.2f, d / 2 + 0.3f}, xf);
  V3 c = TransformPoint({0, ridge, d / 2 + 0.3f}, xf), e = TransformPoint({0, ridge, -d / 2 - 0.3f}, xf);
  V3 f = TransformPoint({w / 2 + 0.3f, h - 0.2f, d / 2 + 0.3f}, xf),
     g = TransformPoint({w / 2 + 0.3f, h - 0.2f, -d / 2 - 0.3f}, xf);
  V3 left = TransformDir({-1, 1, 0}, xf), right = TransformDir({1, 1, 0}, xf);
  m.AddQuad(a, b, c, e, left, roof, {0, 0, 2, 2});
  m.AddQuad(g, f, c, e, right, roof, {0, 0, 2, 2});
  // Gable ends.
  V3 ga = TransformPoint({-w / 2, h, -d / 2}, xf), gb = TransformPoint({w / 2, h, -d / 2}, xf),
     gc = TransformPoint({0, ridge - 0.1f, -d / 2}, xf);
  m.AddTri(ga, gb, gc, TransformDir({0, 0, -1}, xf), wall, {0, 1, 1, 1, 0.5f, 0.5f});
  ga = TransformPoint({-w / 2, h, d / 2}, xf), gb = TransformPoint({w / 2, h, d / 2}, xf),
  gc = TransformPoint({0, ridge - 0.1f, d / 2}, xf);
  m.AddTri(ga, gb, gc, TransformDir({0, 0, 1}, xf), wall, {0, 1, 1, 1, 0.5f, 0.5f});
  // Chimney.
  m.AddBox({w / 4 - 0.3f, h, -0.3f}, {w / 4 + 0.3f, ridge + 0.8f, 0.3f}, xf, Tex("stena.tga", 0.6f), {}, 0.5f);
}

Mesh Buildings() {
  Mesh m;
  // The village on the left.
  const float village[][5] = {{-14, -112, 5, 6, 3},    {-22, -126, 6, 5, 3.4f}, {-13, -140, 4.5f, 5, 2.8f},
                              {-24, -152, 6, 7, 3.5f}, {-15, -170, 5, 6, 3},    {-23, -186, 5.5f, 5, 3.2f},
                              {-14, -203, 6, 5, 3.4f}, {-22, -218, 5, 6, 3}};
  for (int i = 0; i < 8; ++i) {
    float x = village[i][0], z = village[i][1];
    House(m, {x, terrain::Height(x, z), z}, village[i][2], village[i][3], village[i][4], (i % 3) * 0.25f - 0.2f);
  }
  // The halt: platform on the left with a shelter.
  const float z0 = TrackZ(312), z1 = TrackZ(270);
  Material stone = Tex("stena.tga", 0.7f), planks = Tex("doski.tga", 0.75f);
  m.AddBox({-4.5f, 398.5f, z0}, {-1.05f, 400.5f, z1}, Identity(), stone, {}, 0.25f);
  m.AddBox({-4.3f, 400.5f, -78}, {-2.2f, 403.2f, -70}, Identity(), planks, {}, 0.25f);
  m.AddBox({-4.6f, 403.2f, -78.5f}, {-1.7f, 403.5f, -69.5f}, Identity(), Tex("krysha.tga", 0.7f), {}, 0.25f);
  // Water tower beside the village.
  const float tx = -7, tz = -150, ty = terrain::Height(tx, tz);
  Material wood = Tex("doski.tga", 0.7f);
  for (float dx : {-1.2f, 1.2f})
    for (float dz : {-1.2f, 1.2f})
      m.AddBox({tx + dx - 0.15f, ty - 0.5f, tz + dz - 0.15f}, {tx + dx + 0.15f, ty + 5, tz + dz + 0.15f}, Identity(),
               wood, {}, 0.5f);
  m.AddCylinder({tx, ty + 5, tz}, {tx, ty + 8, tz}, 1.9f, 1.9f, 12, wood, true, {0, 0, 3, 1}, {0, 0, 1, 1});
  m.AddCylinder({tx, ty + 8, tz}, {tx, ty + 9.5f, tz}, 2.1f, 0.1f, 12, Tex("krysha.tga", 0.7f), false, {0, 0, 3, 1});
  m.AddBox({tx + 1.8f, ty + 5.5f, tz - 0.12f}, {tx + 5.2f, ty + 5.8f, tz + 0.12f}, Identity(), Tex("most.tga", 0.6f),
           {}, 0.5f);
  return m;
}

Mesh Poles() {
  Mesh m;
  Material wood = Tex("doski.tga", 0.6f);
  for (float s = -6; s < 462; s += 26) {
    bool skip = false;
    for (Span t : kTunnels)
      if (s > t.s0 - 3 && s < t.s1 + 3) skip = true;
    for (Span b : {kBridge1, kBridge2})
      if (s > b.s0 - 3 && s < b.s1 + 3) skip = true;
    if (s > 174 && s < 192) skip = true;  // keep the view of the waterfall clear
    if (skip) continue;
    float z = TrackZ(s), x = 4.8f, y = terrain::Height(x, z);
    m.AddBox({x - 0.1f, y - 0.5f, z - 0.1f}, {x + 0.1f, y + 7.0f, z + 0.1f}, Identity(), wood, {0, 0, 0.2f, 2});
    m.AddBox({x - 0.8f, y + 6.4f, z - 0.06f}, {x + 0.8f, y + 6.55f, z + 0.06f}, Identity(), wood, {0, 0, 1, 0.1f});
  }
  return m;
}

Mesh Rocks() {
  Mesh m;
  Material rock = Tex("kamen.tga", 0.75f);
  int placed = 0;
  for (int i = 0; i < 600 && placed < 44; ++i) {
    float z = 300 - Hash2(i, 1, 801) * 700, side = Hash2(i, 2, 801) < 0.5f ? -1.0f : 1.0f;
    float x = side * (5 + 25 * Hash2(i, 3, 801));
    float s = kTrackStartZ - z;
    bool cutting = s > 144 && s < 186, quarry = terrain::InQuarry(x, z);
    if (!cutting && !quarry && Hash2(i, 4, 801) > 0.15f) continue;
    float d, w;
    terrain::NearestRiver(x, z, d, w);
    if (d < 4) continue;
    float r = 0.6f + 1.4f * Hash2(i, 5, 801);
    m.AddEllipsoid({x, terrain::Height(x, z) + r * 0.2f, z}, {r * 1.2f, r * 0.7f, r}, 7, 4, rock, {0, 0, 2, 1});
    ++placed;
  }
  // The boulder at the head of the waterfall hides the top of the falling sheet.
  m.AddEllipsoid({12.6f, 418.5f, terrain::kPoolZ}, {1.7f, 5.2f, 3.2f}, 9, 6, rock, {0, 0, 2, 2});
  return m;
}

// The falling sheet, vertical so its 6-unit texture period matches the 6-unit slide of its keys.
Mesh Waterfall() {
  Mesh m;
  Material mat = Surface(Hex(0xFFFFFF), "vodopad.tga");
  mat.emissive = Hex(0x303840);
  const float x = 11.2f, top = 423.0f, bottom = 385.5f;
  const int rows = 6;
  for (int r = 0; r < rows; ++r) {
    float y0 = top - (top - bottom) * r / rows, y1 = top - (top - bottom) * (r + 1) / rows;
    for (int c = 0; c < 2; ++c) {
      float z0 = terrain::kPoolZ - 1.8f + 1.8f * c, z1 = z0 + 1.8f;
      m.AddQuad({x, y1, z0}, {x, y1, z1}, {x, y0, z1}, {x, y0, z0}, {-1, 0, 0}, mat,
                {c * 0.5f, (top - y0) / 6, c * 0.5f + 0.5f, (top - y1) / 6});
    }
  }
  return m;
}

Mesh Spray() {
  Mesh m;
  Material foam = Surface(Hex(0xFFFFFF), "pena.tga");
  foam.emissive = Hex(0x404040);
  for (int k = 0; k < 3; ++k) {
    float a = k * kPi / 3;
    V3 d{std::cos(a) * 2.2f, 0, std::sin(a) * 2.2f};
    V3 n{-d.z, 0, d.x};
    m.AddQuad(d * -1, d, d + V3{0, 2.4f, 0}, d * -1 + V3{0, 2.4f, 0}, n, foam);
    m.AddQuad(d, d * -1, d * -1 + V3{0, 2.4f, 0}, d + V3{0, 2.4f, 0}, n * -1, foam);
  }
  m.AddQuad({-2.4f, 0.1f, -2.4f}, {2.4f, 0.1f, -2.4f}, {2.4f, 0.1f, 2.4f}, {-2.4f, 0.1f, 2.4f}, {0, 1, 0}, foam);
  return m;
}

Frame Single(const std::string& name, Mesh mesh, datagen::Mat matrix = Identity()) {
  return Frame{name, matrix, {std::move(mesh)}, {}};
}

}  // namespace

float GroundHeight(float x, float z) { return terrain::Height(x, z); }

std::string SceneryModel(size_t* triangles) {
  std::vector<Frame> frames;
  // Containers 0–3 in this order, identity matrices, one mesh each.
  frames.push_back(Single("most_1", GirderBridge()));
  frames.push_back(Single("most_2", ArchBridge()));
  frames.push_back(Single("zemlia", Ground()));
  frames.push_back(Single("reka", Water()));
  frames.push_back(Single("tonneli", Tunnels()));
  frames.push_back(Single("put", Track()));
  frames.push_back(Single("derevya", Trees()));
  frames.push_back(Single("doma", Buildings()));
  frames.push_back(Single("stolby", Poles()));
  frames.push_back(Single("kamni", Rocks()));
  frames.push_back(Single("vodopad", Waterfall()));
  const V3 sprayAt{10.4f, terrain::kPoolWater - 0.1f, terrain::kPoolZ};
  frames.push_back(Single("vodopad1", Spray(), Translation(sprayAt)));

  AnimationSet set{"voda", {}};
  Animation fall{"vodopad", {}};
  fall.arrays.push_back({kPositionKey, {{0, {0, 0, 0}}, {9600, {0, -6, 0}}}});
  set.animations.push_back(fall);
  Animation spray{"vodopad1", {}};
  spray.arrays.push_back(
      {kScaleKey, {{0, {1, 1, 1}}, {1600, {1.25f, 1.4f, 1.25f}}, {3200, {0.9f, 0.8f, 0.9f}}, {4800, {1, 1, 1}}}});
  spray.arrays.push_back(
      {kPositionKey, {{0, {sprayAt.x, sprayAt.y, sprayAt.z}}, {4800, {sprayAt.x, sprayAt.y, sprayAt.z}}}});
  set.animations.push_back(spray);
  if (triangles) *triangles = CountTriangles(frames);
  return WriteXFile(frames, {set});
}

std::string SkyModel() {
  Mesh m;
  Material sky = Surface(Hex(0x7CC8F0));
  sky.emissive = Hex(0x3A6A90);
  const V3 c{0, 400, 0};
  const float r = 700;
  const int seg = 32, rings = 16;
  int mi = m.MaterialIndex(sky);
  // Each pole is one vertex and each ring closes on its own first vertex, so the vertices lie
  // symmetrically about the centre and their mean (the bounding-sphere centre) is the centre.
  auto add = [&](int j, int i) {
    float phi = j * kPi / rings, th = i * 2 * kPi / seg;
    V3 unit = (j == 0 || j == rings) ? V3{0, j == 0 ? 1.0f : -1.0f, 0}
                                     : V3{std::sin(phi) * std::sin(th), std::cos(phi), std::sin(phi) * std::cos(th)};
    m.AddVertex(c + unit * r, unit * -1, static_cast<float>(i) / seg, static_cast<float>(j) / rings);
  };
  add(0, 0);
  for (int j = 1; j < rings; ++j)
    for (int i = 0; i < seg; ++i) add(j, i);
  add(rings, 0);
  auto index = [&](int j, int i) -> uint32_t {
    if (j == 0) return 0;
    if (j == rings) return 1 + (rings - 1) * seg;
    return 1 + (j - 1) * seg + (i % seg);
  };
  for (int j = 0; j < rings; ++j)
    for (int i = 0; i < seg; ++i) {
      uint32_t a = index(j, i), b = index(j, i + 1), d = index(j + 1, i), e = index(j + 1, i + 1);
      auto tri = [&](uint32_t p, uint32_t q, uint32_t s) {
        if (p == q || q == s || p == s) return;
        V3 n = Cross(m.pos[q] - m.pos[p], m.pos[s] - m.pos[p]);
        V3 inward = c - (m.pos[p] + m.pos[q] + m.pos[s]) * (1.0f / 3);
        if (Dot(n, inward) >= 0)
          m.AddTriangle(p, q, s, mi);
        else
          m.AddTriangle(p, s, q, mi);
      };
      tri(a, d, e);
      tri(a, e, b);
    }
  return WriteXFile({Frame{"nebo", Identity(), {m}, {}}}, {});
}

}  // namespace datagen

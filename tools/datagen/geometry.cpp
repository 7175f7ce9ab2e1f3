// Vector and matrix arithmetic and the mesh builder's primitives.
#include "tools/datagen/geometry.h"

#include <cmath>

namespace datagen {

float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(V3 a) { return std::sqrt(Dot(a, a)); }
V3 Normalize(V3 a) {
  float l = Length(a);
  return l > 0 ? a * (1 / l) : V3{0, 1, 0};
}

Mat Identity() {
  Mat r{};
  r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
  return r;
}

Mat Translation(V3 t) {
  Mat r = Identity();
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

Mat Scaling(V3 s) {
  Mat r = Identity();
  r.m[0] = s.x;
  r.m[5] = s.y;
  r.m[10] = s.z;
  return r;
}

Mat RotationX(float a) {
  Mat r = Identity();
  float c = std::cos(a), s = std::sin(a);
  r.m[5] = c;
  r.m[6] = s;
  r.m[9] = -s;
  r.m[10] = c;
  return r;
}

Mat RotationY(float a) {
  Mat r = Identity();
  float c = std::cos(a), s = std::sin(a);
  r.m[0] = c;
  r.m[2] = -s;
  r.m[8] = s;
  r.m[10] = c;
  return r;
}

Mat RotationZ(float a) {
  Mat r = Identity();
  float c = std::cos(a), s = std::sin(a);
  r.m[0] = c;
  r.m[1] = s;
  r.m[4] = -s;
  r.m[5] = c;
  return r;
}

Mat operator*(const Mat& a, const Mat& b) {
  Mat r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[i * 4 + k] * b.m[k * 4 + j];
      r.m[i * 4 + j] = s;
    }
  return r;
}

Mat Inverse(const Mat& a) {
  // 3 × 3 inverse by cofactors, then the translation.
  const float* m = a.m;
  float c00 = m[5] * m[10] - m[6] * m[9], c01 = m[6] * m[8] - m[4] * m[10], c02 = m[4] * m[9] - m[5] * m[8];
  float det = m[0] * c00 + m[1] * c01 + m[2] * c02;
  float id = 1 / det;
  Mat r = Identity();
  r.m[0] = c00 * id;
  r.m[1] = (m[2] * m[9] - m[1] * m[10]) * id;
  r.m[2] = (m[1] * m[6] - m[2] * m[5]) * id;
  r.m[4] = c01 * id;
  r.m[5] = (m[0] * m[10] - m[2] * m[8]) * id;
  r.m[6] = (m[2] * m[4] - m[0] * m[6]) * id;
  r.m[8] = c02 * id;
  r.m[9] = (m[1] * m[8] - m[0] * m[9]) * id;
  r.m[10] = (m[0] * m[5] - m[1] * m[4]) * id;
  V3 t{m[12], m[13], m[14]};
  V3 it = TransformDir(t, r) * -1;
  r.m[12] = it.x;
  r.m[13] = it.y;
  r.m[14] = it.z;
  return r;
}

V3 TransformPoint(V3 p, const Mat& m) {
  return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12], p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
          p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]};
}

V3 TransformDir(V3 d, const Mat& m) {
  return {d.x * m.m[0] + d.y * m.m[4] + d.z * m.m[8], d.x * m.m[1] + d.y * m.m[5] + d.z * m.m[9],
          d.x * m.m[2] + d.y * m.m[6] + d.z * m.m[10]};
}

void Decompose(const Mat& m, float& scale, std::array<float, 4>& q, V3& t) {
  scale = Length({m.m[0], m.m[1], m.m[2]});
  float r[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i * 3 + j] = m.m[i * 4 + j] / scale;
  // The quaternion whose D3D rotation matrix is r (row-vector layout).
  float trace = r[0] + r[4] + r[8];
  if (trace > 0) {
    float s = std::sqrt(trace + 1) * 2;
    q = {(r[5] - r[7]) / s, (r[6] - r[2]) / s, (r[1] - r[3]) / s, 0.25f * s};
  } else if (r[0] > r[4] && r[0] > r[8]) {
    float s = std::sqrt(1 + r[0] - r[4] - r[8]) * 2;
    q = {0.25f * s, (r[1] + r[3]) / s, (r[2] + r[6]) / s, (r[5] - r[7]) / s};
  } else if (r[4] > r[8]) {
    float s = std::sqrt(1 + r[4] - r[0] - r[8]) * 2;
    q = {(r[1] + r[3]) / s, 0.25f * s, (r[5] + r[7]) / s, (r[6] - r[2]) / s};
  } else {
    float s = std::sqrt(1 + r[8] - r[0] - r[4]) * 2;
    q = {(r[2] + r[6]) / s, (r[5] + r[7]) / s, 0.25f * s, (r[1] - r[3]) / s};
  }
  t = {m.m[12], m.m[13], m.m[14]};
}

std::array<float, 4> RotationKey(const std::array<float, 4>& q) { return {q[3], -q[0], -q[1], -q[2]}; }

bool Material::operator==(const Material& o) const {
  auto same = [](const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
  return same(diffuse, o.diffuse) && power == o.power && same(specular, o.specular) && same(emissive, o.emissive) &&
         texture == o.texture;
}

Material Surface(const Color& diffuse, const std::string& texture) {
  Material m;
  m.diffuse = diffuse;
  m.texture = texture;
  return m;
}

UvRect AtlasCell(int col, int row) {
  const float e = 0.004f;  // keep away from the neighbouring cell under filtering
  return {col * 0.25f + e, row * 0.25f + e, (col + 1) * 0.25f - e, (row + 1) * 0.25f - e};
}

int Mesh::MaterialIndex(const Material& m) {
  for (size_t i = 0; i < materials.size(); ++i)
    if (materials[i] == m) return static_cast<int>(i);
  materials.push_back(m);
  return static_cast<int>(materials.size() - 1);
}

uint32_t Mesh::AddVertex(V3 p, V3 n, float u, float v) {
  pos.push_back(p);
  nrm.push_back(Normalize(n));
  uv.push_back({u, v});
  return static_cast<uint32_t>(pos.size() - 1);
}

void Mesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c, int material) {
  faces.push_back({a, b, c});
  faceMaterial.push_back(static_cast<uint32_t>(material));
}

void Mesh::AddQuad(V3 p0, V3 p1, V3 p2, V3 p3, V3 outward, const Material& m, UvRect r) {
  int mi = MaterialIndex(m);
  std::array<V3, 4> p = {p0, p1, p2, p3};
  // Newell's normal: right for any planar quad, even with two corners in one place.
  V3 n{};
  for (int i = 0; i < 4; ++i) {
    V3 a = p[i], b = p[(i + 1) % 4];
    n = n + V3{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
  }
  n = Normalize(n);
  std::array<std::array<float, 2>, 4> t = {{{r.u0, r.v1}, {r.u1, r.v1}, {r.u1, r.v0}, {r.u0, r.v0}}};
  if (Dot(n, outward) < 0) {
    std::swap(p[1], p[3]);
    std::swap(t[1], t[3]);
    n = n * -1;
  }
  uint32_t base = static_cast<uint32_t>(pos.size());
  for (int i = 0; i < 4; ++i) AddVertex(p[i], n, t[i][0], t[i][1]);
  AddTriangle(base, base + 1, base + 2, mi);
  AddTriangle(base, base + 2, base + 3, mi);
}

void Mesh::AddTri(V3 p0, V3 p1, V3 p2, V3 outward, const Material& m, std::array<float, 6> t) {
  int mi = MaterialIndex(m);
  V3 n = Normalize(Cross(p1 - p0, p2 - p0));
  if (Dot(n, outward) < 0) {
    std::swap(p1, p2);
    std::swap(t[2], t[4]);
    std::swap(t[3], t[5]);
    n = n * -1;
  }
  uint32_t a = AddVertex(p0, n, t[0], t[1]), b = AddVertex(p1, n, t[2], t[3]), c = AddVertex(p2, n, t[4], t[5]);
  AddTriangle(a, b, c, mi);
}

void Mesh::AddBox(V3 lo, V3 hi, const Mat& xf, const Material& m, UvRect uv, float ts) {
  V3 c[8];
  for (int i = 0; i < 8; ++i)
    c[i] = TransformPoint({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z}, xf);
  V3 centre = TransformPoint((lo + hi) * 0.5f, xf);
  // Each face: four corners (bottom-left, bottom-right, top-right, top-left as seen from outside) and its size.
  struct F {
    int a, b, c, d;
    float w, h;
  };
  V3 s = hi - lo;
  const F faces[6] = {{5, 4, 6, 7, s.x, s.y}, {0, 1, 3, 2, s.x, s.y}, {1, 5, 7, 3, s.z, s.y},
                      {4, 0, 2, 6, s.z, s.y}, {2, 3, 7, 6, s.x, s.z}, {4, 5, 1, 0, s.x, s.z}};
  for (const F& f : faces) {
    V3 mid = (c[f.a] + c[f.b] + c[f.c] + c[f.d]) * 0.25f;
    UvRect r = uv;
    if (ts > 0) r = {0, 0, f.w * ts, f.h * ts};
    AddQuad(c[f.a], c[f.b], c[f.c], c[f.d], mid - centre, m, r);
  }
}

void Mesh::AddCylinder(V3 a, V3 b, float r0, float r1, int n, const Material& m, bool caps, UvRect su, UvRect cu) {
  int mi = MaterialIndex(m);
  V3 axis = Normalize(b - a);
  V3 helper = std::fabs(axis.y) < 0.9f ? V3{0, 1, 0} : V3{1, 0, 0};
  V3 e1 = Normalize(Cross(helper, axis)), e2 = Cross(axis, e1);
  float slope = (r0 - r1) / Length(b - a);
  uint32_t base = static_cast<uint32_t>(pos.size());
  for (int i = 0; i <= n; ++i) {
    float t = static_cast<float>(i) / n, ang = t * 2 * kPi;
    V3 d = e1 * std::cos(ang) + e2 * std::sin(ang);
    V3 nn = Normalize(d + axis * slope);
    float u = su.u0 + (su.u1 - su.u0) * t;
    AddVertex(a + d * r0, nn, u, su.v1);
    AddVertex(b + d * r1, nn, u, su.v0);
  }
  for (int i = 0; i < n; ++i) {
    uint32_t p = base + 2 * i;
    // Outward winding: (a_i, a_i+1, b_i+1) runs counter-clockwise seen from outside.
    V3 n0 = Cross(pos[p + 2] - pos[p], pos[p + 3] - pos[p]);
    V3 out = (pos[p] + pos[p + 1] + pos[p + 2] + pos[p + 3]) * 0.25f - (a + b) * 0.5f;
    out = out - axis * Dot(out, axis);
    if (Dot(n0, out) >= 0) {
      AddTriangle(p, p + 2, p + 3, mi);
      AddTriangle(p, p + 3, p + 1, mi);
    } else {
      AddTriangle(p, p + 3, p + 2, mi);
      AddTriangle(p, p + 1, p + 3, mi);
    }
  }
  if (!caps) return;
  for (int end = 0; end < 2; ++end) {
    V3 c = end ? b : a;
    float r = end ? r1 : r0;
    if (r <= 0) continue;
    V3 out = end ? axis : axis * -1;
    uint32_t centre = AddVertex(c, out, (cu.u0 + cu.u1) / 2, (cu.v0 + cu.v1) / 2);
    uint32_t ring = static_cast<uint32_t>(pos.size());
    for (int i = 0; i <= n; ++i) {
      float ang = static_cast<float>(i) / n * 2 * kPi;
      V3 d = e1 * std::cos(ang) + e2 * std::sin(ang);
      AddVertex(c + d * r, out, cu.u0 + (cu.u1 - cu.u0) * (0.5f + 0.5f * std::cos(ang)),
                cu.v0 + (cu.v1 - cu.v0) * (0.5f + 0.5f * std::sin(ang)));
    }
    for (int i = 0; i < n; ++i) {
      V3 fn = Cross(pos[ring + i] - pos[centre], pos[ring + i + 1] - pos[centre]);
      if (Dot(fn, out) >= 0)
        AddTriangle(centre, ring + i, ring + i + 1, mi);
      else
        AddTriangle(centre, ring + i + 1, ring + i, mi);
    }
  }
}

void Mesh::AddEllipsoid(V3 c, V3 radii, int segments, int rings, const Material& m, UvRect uv) {
  int mi = MaterialIndex(m);
  uint32_t base = static_cast<uint32_t>(pos.size());
  for (int j = 0; j <= rings; ++j) {
    float v = static_cast<float>(j) / rings, phi = v * kPi;
    for (int i = 0; i <= segments; ++i) {
      float u = static_cast<float>(i) / segments, th = u * 2 * kPi;
      V3 unit{std::sin(phi) * std::sin(th), std::cos(phi), std::sin(phi) * std::cos(th)};
      V3 p{c.x + unit.x * radii.x, c.y + unit.y * radii.y, c.z + unit.z * radii.z};
      V3 n{unit.x / radii.x, unit.y / radii.y, unit.z / radii.z};
      AddVertex(p, n, uv.u0 + (uv.u1 - uv.u0) * u, uv.v0 + (uv.v1 - uv.v0) * v);
    }
  }
  int row = segments + 1;
  for (int j = 0; j < rings; ++j)
    for (int i = 0; i < segments; ++i) {
      uint32_t a = base + j * row + i, b = a + 1, cc = a + row, d = cc + 1;
      auto tri = [&](uint32_t p, uint32_t q, uint32_t r) {
        V3 fn = Cross(pos[q] - pos[p], pos[r] - pos[p]);
        if (Length(fn) < 1e-12f) return;
        V3 out = (pos[p] + pos[q] + pos[r]) * (1.0f / 3) - c;
        if (Dot(fn, out) >= 0)
          AddTriangle(p, q, r, mi);
        else
          AddTriangle(p, r, q, mi);
      };
      tri(a, cc, d);
      tri(a, d, b);
    }
}

void Mesh::Transform(const Mat& xf) {
  Mat nm = Inverse(xf);
  for (size_t i = 0; i < pos.size(); ++i) {
    pos[i] = TransformPoint(pos[i], xf);
    // Normals go through the inverse transpose.
    V3 n = nrm[i];
    nrm[i] = Normalize({n.x * nm.m[0] + n.y * nm.m[1] + n.z * nm.m[2], n.x * nm.m[4] + n.y * nm.m[5] + n.z * nm.m[6],
                        n.x * nm.m[8] + n.y * nm.m[9] + n.z * nm.m[10]});
  }
}

void Mesh::Append(const Mesh& o) {
  uint32_t base = static_cast<uint32_t>(pos.size());
  pos.insert(pos.end(), o.pos.begin(), o.pos.end());
  nrm.insert(nrm.end(), o.nrm.begin(), o.nrm.end());
  uv.insert(uv.end(), o.uv.begin(), o.uv.end());
  for (size_t f = 0; f < o.faces.size(); ++f) {
    int mi = MaterialIndex(o.materials[o.faceMaterial[f]]);
    AddTriangle(o.faces[f][0] + base, o.faces[f][1] + base, o.faces[f][2] + base, mi);
  }
}

}  // namespace datagen

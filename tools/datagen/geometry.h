// Vectors, row-vector matrices in the Direct3D layout, and a mesh builder with the primitives the models use.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/image.h"

namespace datagen {

constexpr float kPi = 3.14159265358979f;

struct V3 {
  float x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Dot(V3 a, V3 b);
V3 Cross(V3 a, V3 b);
float Length(V3 a);
V3 Normalize(V3 a);

// Row-vector matrix (p' = p × M), translation in m[12..14], stored row by row as .x files write it.
struct Mat {
  float m[16];
};
Mat Identity();
Mat Translation(V3 t);
Mat Scaling(V3 s);
// The Direct3D rotation matrices (angles in radians).
Mat RotationX(float a);
Mat RotationY(float a);
Mat RotationZ(float a);
Mat operator*(const Mat& a, const Mat& b);  // a first, then b
Mat Inverse(const Mat& a);                  // affine inverse
V3 TransformPoint(V3 p, const Mat& m);
V3 TransformDir(V3 d, const Mat& m);

// Splits an affine matrix with uniform scale into scale, rotation quaternion (x, y, z, w) and translation.
void Decompose(const Mat& m, float& scale, std::array<float, 4>& quat, V3& translation);
// The rotation key values for a wanted local rotation quaternion (x, y, z, w): w first, then the negated vector.
std::array<float, 4> RotationKey(const std::array<float, 4>& quat);

struct Material {
  Color diffuse = Hex(0xB0B0B0);
  float power = 8;
  Color specular = Hex(0x202020);
  Color emissive = Hex(0x000000);
  std::string texture;
  bool operator==(const Material& o) const;
};

Material Surface(const Color& diffuse, const std::string& texture = "");

// Texture rectangle for a part: u0, v0, u1, v1.
struct UvRect {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};
// Cell (col, row) of a 4 × 4 atlas.
UvRect AtlasCell(int col, int row);

class Mesh {
 public:
  std::vector<V3> pos, nrm;
  std::vector<std::array<float, 2>> uv;
  std::vector<std::array<uint32_t, 3>> faces;
  std::vector<uint32_t> faceMaterial;
  std::vector<Material> materials;

  int MaterialIndex(const Material& m);
  uint32_t AddVertex(V3 p, V3 n, float u, float v);
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c, int material);
  // A flat quad (p0..p3 around its edge), turned so its normal points along outward.
  void AddQuad(V3 p0, V3 p1, V3 p2, V3 p3, V3 outward, const Material& m, UvRect uv = {});
  // A flat triangle turned to face outward.
  void AddTri(V3 p0, V3 p1, V3 p2, V3 outward, const Material& m, std::array<float, 6> uv = {0, 0, 1, 0, 0, 1});
  // An axis-aligned box from lo to hi, transformed by xf; textureScale > 0 tiles the texture per unit instead.
  void AddBox(V3 lo, V3 hi, const Mat& xf, const Material& m, UvRect uv = {}, float textureScale = 0);
  // A cylinder from a to b (smooth sides, flat caps); capUv maps the caps separately.
  void AddCylinder(V3 a, V3 b, float r0, float r1, int segments, const Material& m, bool caps = true,
                   UvRect sideUv = {}, UvRect capUv = {});
  // An ellipsoid around c; v runs from the top (0) to the bottom (1), u around from the +z side.
  void AddEllipsoid(V3 c, V3 radii, int segments, int rings, const Material& m, UvRect uv = {});
  // Every vertex (and normal) through xf.
  void Transform(const Mat& xf);
  void Append(const Mesh& other);
  size_t TriangleCount() const { return faces.size(); }
};

}  // namespace datagen

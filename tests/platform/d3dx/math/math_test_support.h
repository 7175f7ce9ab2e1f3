// Comparison helpers and a double-precision rotation reference for the D3DX math tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "platform/d3dx/d3dx_math.h"

namespace d3dx_test {

constexpr double kTolerance = 1e-5;
constexpr double kPi = 3.14159265358979323846;

struct Vec3d {
  double x, y, z;
};

inline void ExpectVec3(const D3DXVECTOR3& got, double x, double y, double z, double tol = kTolerance) {
  EXPECT_NEAR(got.x, x, tol);
  EXPECT_NEAR(got.y, y, tol);
  EXPECT_NEAR(got.z, z, tol);
}

inline void ExpectVec3(const D3DXVECTOR3& got, const Vec3d& want, double tol = kTolerance) {
  ExpectVec3(got, want.x, want.y, want.z, tol);
}

inline void ExpectQuat(const D3DXQUATERNION& got, double x, double y, double z, double w, double tol = kTolerance) {
  EXPECT_NEAR(got.x, x, tol);
  EXPECT_NEAR(got.y, y, tol);
  EXPECT_NEAR(got.z, z, tol);
  EXPECT_NEAR(got.w, w, tol);
}

inline void ExpectQuat(const D3DXQUATERNION& got, const D3DXQUATERNION& want, double tol = kTolerance) {
  ExpectQuat(got, want.x, want.y, want.z, want.w, tol);
}

// Row by row, 16 values.
inline void ExpectMatrix(const D3DXMATRIX& got, const double (&want)[16], double tol = kTolerance) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want[r * 4 + c], tol) << "element _" << r + 1 << c + 1;
}

inline void ExpectMatrix(const D3DXMATRIX& got, const D3DXMATRIX& want, double tol = kTolerance) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want.m[r][c], tol) << "element _" << r + 1 << c + 1;
}

// Rotation of v by angle radians about the unit axis k, by Rodrigues' formula:
// v cos a + (k x v) sin a + k (k . v)(1 - cos a). With the ordinary cross
// product this is the rotation D3DX's matrices perform on row vectors.
inline Vec3d Rotate(const Vec3d& v, const Vec3d& k, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const Vec3d kxv{k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x};
  const double kv = k.x * v.x + k.y * v.y + k.z * v.z;
  return {v.x * c + kxv.x * s + k.x * kv * (1 - c), v.y * c + kxv.y * s + k.y * kv * (1 - c),
          v.z * c + kxv.z * s + k.z * kv * (1 - c)};
}

// v * M for a row vector, the translation row included.
inline Vec3d TransformPoint(const Vec3d& v, const D3DXMATRIX& m) {
  return {v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41, v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42,
          v.x * m._13 + v.y * m._23 + v.z * m._33 + m._43};
}

inline D3DXVECTOR3 ToFloat(const Vec3d& v) {
  return D3DXVECTOR3(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

}  // namespace d3dx_test

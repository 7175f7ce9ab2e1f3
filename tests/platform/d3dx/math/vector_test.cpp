// Tests of the D3DX 3-vector type and functions.
#include <cmath>
#include <limits>

#include "tests/platform/d3dx/math/math_test_support.h"

using namespace d3dx_test;

namespace {

TEST(Vec3, DotCrossAndLengths) {
  const D3DXVECTOR3 a(1, 2, 3), b(-4, 5, 0.5f);
  // 7.5 is (1)(−4) + (2)(5) + (3)(0.5); 14 is 1 + 4 + 9.
  EXPECT_FLOAT_EQ(D3DXVec3Dot(&a, &b), -4 + 10 + 1.5f);
  EXPECT_FLOAT_EQ(D3DXVec3LengthSq(&a), 14.0f);
  EXPECT_NEAR(D3DXVec3Length(&a), std::sqrt(14.0), kTolerance);

  // Ordinary cross product: x × y = z, y × z = x, and a general case.
  const D3DXVECTOR3 ex(1, 0, 0), ey(0, 1, 0), ez(0, 0, 1);
  D3DXVECTOR3 out;
  ExpectVec3(*D3DXVec3Cross(&out, &ex, &ey), 0, 0, 1);
  ExpectVec3(*D3DXVec3Cross(&out, &ey, &ez), 1, 0, 0);
  // The components y·z′ − z·y′, z·x′ − x·z′ and x·y′ − y·x′ give (−14, −12.5, 13).
  ExpectVec3(*D3DXVec3Cross(&out, &a, &b), 2 * 0.5 - 3 * 5, 3 * -4 - 1 * 0.5, 1 * 5 - 2 * -4);
}

TEST(Vec3, CrossWithOutputAliasingEitherInput) {
  D3DXVECTOR3 a(1, 2, 3), b(-4, 5, 0.5f);
  // Here the output is also the first input, so this only matches if all of a is read before any
  // of its components is written.
  D3DXVECTOR3* r = D3DXVec3Cross(&a, &a, &b);
  EXPECT_EQ(r, &a);
  ExpectVec3(a, -14, -12.5, 13);

  D3DXVECTOR3 c(1, 2, 3);
  // Here the output is the second input, and the result must still equal the unaliased one above.
  D3DXVec3Cross(&b, &c, &b);
  ExpectVec3(b, -14, -12.5, 13);
}

TEST(Vec3, LerpTable) {
  const D3DXVECTOR3 a(1, -2, 4), b(3, 2, -4);
  struct Case {
    float s;
    double x, y, z;
  };
  // Expected values follow a + s(b − a) with b − a = (2, 4, −8). The cases s = 2 and s = −1 show
  // that s is not clamped to [0, 1]: for example, s = −1 gives (1 − 2, −2 − 4, 4 + 8) = (−1, −6,
  // 12).
  const Case cases[] = {
      {0.0f, 1, -2, 4}, {1.0f, 3, 2, -4}, {0.25f, 1.5, -1, 2}, {2.0f, 5, 6, -12}, {-1.0f, -1, -6, 12},
  };
  for (const Case& c : cases) {
    // Tags any failure inside the loop with the s of its case.
    SCOPED_TRACE(c.s);
    D3DXVECTOR3 out;
    EXPECT_EQ(D3DXVec3Lerp(&out, &a, &b, c.s), &out);
    ExpectVec3(out, c.x, c.y, c.z);
  }
  D3DXVECTOR3 alias = a;
  D3DXVec3Lerp(&alias, &alias, &b, 0.25f);
  ExpectVec3(alias, 1.5, -1, 2);
}

TEST(Vec3, NormalizeTable) {
  const float tiny = std::numeric_limits<float>::denorm_min();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    D3DXVECTOR3 in;
    double x, y, z;
  };
  // 1e-25 squared underflows to zero and 1e30 squared passes the float maximum, yet both must
  // still give a unit vector. Zero, negative zero and NaN inputs must all give zeros.
  const Case cases[] = {
      {{3, 0, -4}, 0.6, 0, -0.8},
      {{0, 0, 0}, 0, 0, 0},
      {{0, -0.0f, 0}, 0, 0, 0},
      {{1e-25f, 0, 0}, 1, 0, 0},  // length squared underflows in single precision
      {{tiny, tiny, 0}, std::sqrt(0.5), std::sqrt(0.5), 0},
      {{1e30f, 1e30f, 0}, std::sqrt(0.5), std::sqrt(0.5), 0},  // length squared overflows in single precision
      {{nan, 1, 0}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.x << ", " << c.in.y << ", " << c.in.z);
    // Starting at 7 makes a call that leaves out untouched fail the expected values.
    D3DXVECTOR3 out(7, 7, 7);
    EXPECT_EQ(D3DXVec3Normalize(&out, &c.in), &out);
    EXPECT_FALSE(std::isnan(out.x) || std::isnan(out.y) || std::isnan(out.z));
    ExpectVec3(out, c.x, c.y, c.z);
  }
  D3DXVECTOR3 alias(0, 5, 0);
  D3DXVec3Normalize(&alias, &alias);
  ExpectVec3(alias, 0, 1, 0);
}

// A general matrix with a non-trivial fourth column, so w differs from 1.
const D3DXMATRIX kProjective(2, 1, 0, 0.5f, 0, 3, 1, 0, 1, 0, 4, -1, 0.5f, 2, 1, 1);

// Here w = −1.5 is negative, so each coordinate flips sign as well as being scaled: 5.5 / −1.5 ≈
// −3.67.
TEST(Vec3, TransformCoordDividesByW) {
  // (1, 2, 3, 1) * M = (5.5, 9, 15, -1.5).
  const D3DXVECTOR3 v(1, 2, 3);
  D3DXVECTOR3 out;
  EXPECT_EQ(D3DXVec3TransformCoord(&out, &v, &kProjective), &out);
  ExpectVec3(out, 5.5 / -1.5, 9 / -1.5, 15 / -1.5);

  D3DXVECTOR3 alias = v;
  D3DXVec3TransformCoord(&alias, &alias, &kProjective);
  ExpectVec3(alias, 5.5 / -1.5, 9 / -1.5, 15 / -1.5);
}

TEST(Vec3, TransformCoordOfAffineMatrixKeepsTranslation) {
  D3DXMATRIX t;
  // A pure translation keeps w at 1, so the division changes nothing and the origin maps straight
  // to (10, −20, 30).
  D3DXMatrixTranslation(&t, 10, -20, 30);
  const D3DXVECTOR3 origin(0, 0, 0);
  D3DXVECTOR3 out;
  ExpectVec3(*D3DXVec3TransformCoord(&out, &origin, &t), 10, -20, 30);
}

TEST(Vec3, TransformNormalIgnoresTranslationAndW) {
  // (1, 2, 3) times the upper 3 x 3 part only: (5, 7, 14).
  const D3DXVECTOR3 v(1, 2, 3);
  D3DXVECTOR3 out;
  EXPECT_EQ(D3DXVec3TransformNormal(&out, &v, &kProjective), &out);
  // x = 1·2 + 2·0 + 3·1 = 5, y = 1·1 + 2·3 + 3·0 = 7, z = 1·0 + 2·1 + 3·4 = 14. The fourth row and
  // the fourth column are not used.
  ExpectVec3(out, 5, 7, 14);

  D3DXVECTOR3 alias = v;
  D3DXVec3TransformNormal(&alias, &alias, &kProjective);
  ExpectVec3(alias, 5, 7, 14);
}

TEST(Vec3, Operators) {
  const D3DXVECTOR3 a(1, 2, 3), b(0.5f, -1, 2);
  ExpectVec3(a + b, 1.5, 1, 5);
  ExpectVec3(a - b, 0.5, 3, 1);
  ExpectVec3(a * 2, 2, 4, 6);
  ExpectVec3(2 * a, 2, 4, 6);
  ExpectVec3(a / 4, 0.25, 0.5, 0.75);
  ExpectVec3(-a, -1, -2, -3);
  D3DXVECTOR3 c = a;
  c += b;
  c -= D3DXVECTOR3(1, 1, 1);
  c *= 2;
  c /= 4;
  // (1.5, 1, 5) − (1, 1, 1) = (0.5, 0, 4), which doubled is (1, 0, 8) and quartered is (0.25, 0,
  // 2).
  ExpectVec3(c, 0.25, 0, 2);
  EXPECT_TRUE(a == D3DXVECTOR3(1, 2, 3));
  EXPECT_TRUE(a != b);

  const float f[3] = {4, 5, 6};
  const D3DVECTOR plain{7, 8, 9};
  ExpectVec3(D3DXVECTOR3(f), 4, 5, 6);
  ExpectVec3(D3DXVECTOR3(plain), 7, 8, 9);
  const float* p = a;
  EXPECT_EQ(p[2], 3.0f);
}

TEST(Vec4, ConstructionAndOperators) {
  const D3DXVECTOR4 a(1, 2, 3, 4), b(4, 3, 2, 1);
  const D3DXVECTOR4 s = (a + b) * 0.5f - D3DXVECTOR4(0, 0, 0, 2.5f);
  EXPECT_EQ(s, D3DXVECTOR4(2.5f, 2.5f, 2.5f, 0));
  const float f[4] = {9, 8, 7, 6};
  EXPECT_EQ(D3DXVECTOR4(f), D3DXVECTOR4(9, 8, 7, 6));
  // The sizes show no padding: each vector type is exactly its floats, so arrays of them line up
  // with tightly packed float data.
  EXPECT_EQ(sizeof(D3DXVECTOR4), 16u);
  EXPECT_EQ(sizeof(D3DXVECTOR3), 12u);
}

}  // namespace

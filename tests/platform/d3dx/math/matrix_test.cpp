// Tests of the D3DX matrix type and matrix functions.
#include <cmath>
#include <cstring>

#include "tests/platform/d3dx/math/math_test_support.h"

using namespace d3dx_test;

namespace {

using RotationFn = D3DXMATRIX* (*)(D3DXMATRIX*, FLOAT);

const double kHalfPi = kPi / 2;

// Each case turns one unit basis vector by +90 degrees and checks where it lands. This pins down
// the sign of each sine term, since a matrix with the transposed signs would send y to -z instead
// of z.
TEST(Matrix, RotationSignConventions) {
  // Row vector times matrix, +90 degrees.
  struct Case {
    const char* name;
    RotationFn fn;
    Vec3d in;
    Vec3d out;
  };
  // Three cases per axis: two basis vectors that must move, and the one on the axis itself, which
  // must stay put.
  const Case cases[] = {
      {"X: y goes to z", D3DXMatrixRotationX, {0, 1, 0}, {0, 0, 1}},
      {"X: z goes to -y", D3DXMatrixRotationX, {0, 0, 1}, {0, -1, 0}},
      {"X: x stays", D3DXMatrixRotationX, {1, 0, 0}, {1, 0, 0}},
      {"Y: x goes to -z", D3DXMatrixRotationY, {1, 0, 0}, {0, 0, -1}},
      {"Y: z goes to x", D3DXMatrixRotationY, {0, 0, 1}, {1, 0, 0}},
      {"Y: y stays", D3DXMatrixRotationY, {0, 1, 0}, {0, 1, 0}},
      {"Z: x goes to y", D3DXMatrixRotationZ, {1, 0, 0}, {0, 1, 0}},
      {"Z: y goes to -x", D3DXMatrixRotationZ, {0, 1, 0}, {-1, 0, 0}},
      {"Z: z stays", D3DXMatrixRotationZ, {0, 0, 1}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DXMATRIX m;
    // The function is expected to return its output pointer, so calls can be chained.
    EXPECT_EQ(c.fn(&m, static_cast<float>(kHalfPi)), &m);
    const D3DXVECTOR3 v = ToFloat(c.in);
    D3DXVECTOR3 out;
    // TransformCoord divides by the resulting w. Here w is 1 because the last column is (0, 0, 0,
    // 1), so the result equals the plain row-vector product.
    ExpectVec3(*D3DXVec3TransformCoord(&out, &v, &m), c.out);
    // A pure rotation: no translation, w column (0, 0, 0, 1).
    ExpectVec3(D3DXVECTOR3(m._41, m._42, m._43), 0, 0, 0);
    // ExpectQuat serves here only as a four-value comparison of the fourth column.
    ExpectQuat(D3DXQUATERNION(m._14, m._24, m._34, m._44), 0, 0, 0, 1);
  }
}

TEST(Matrix, RotationsAtGeneralAnglesMatchRodrigues) {
  struct Case {
    RotationFn fn;
    Vec3d axis;
  };
  const Case axes[] = {
      {D3DXMatrixRotationX, {1, 0, 0}}, {D3DXMatrixRotationY, {0, 1, 0}}, {D3DXMatrixRotationZ, {0, 0, 1}}};
  // The angles include a negative one and 7.0, more than a full turn, so the matrices must not
  // assume the angle is already reduced.
  const double angles[] = {0.3, -1.2, 2.5, 7.0};
  // The vector lies off every axis, so every element of the 3x3 block affects the result.
  const Vec3d v{0.3, -0.7, 1.1};
  for (const Case& c : axes) {
    for (double a : angles) {
      SCOPED_TRACE(testing::Message() << "axis " << c.axis.x << c.axis.y << c.axis.z << " angle " << a);
      D3DXMATRIX m;
      c.fn(&m, static_cast<float>(a));
      const D3DXVECTOR3 in = ToFloat(v);
      D3DXVECTOR3 out;
      // TransformNormal ignores the translation row, which a rotation matrix leaves at zero
      // anyway.
      ExpectVec3(*D3DXVec3TransformNormal(&out, &in, &m), Rotate(v, c.axis, a));
    }
  }
}

TEST(Matrix, YawPitchRollAppliesRollThenPitchThenYaw) {
  // Hand case: roll 90 turns x into y; pitch 0; yaw about y leaves y alone.
  // Yaw first would give (0, 0, -1) instead.
  D3DXMATRIX m;
  EXPECT_EQ(D3DXMatrixRotationYawPitchRoll(&m, static_cast<float>(kHalfPi), 0, static_cast<float>(kHalfPi)), &m);
  const D3DXVECTOR3 ex(1, 0, 0);
  D3DXVECTOR3 out;
  ExpectVec3(*D3DXVec3TransformNormal(&out, &ex, &m), 0, 1, 0);

  // General angles against three successive Rodrigues rotations.
  const double triples[][3] = {{0.4, -0.9, 1.3}, {-2.0, 0.7, 0.2}, {3.0, 1.5, -2.6}};
  const Vec3d vectors[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5, -1.5, 2}};
  for (const auto& t : triples) {
    // The arguments are yaw, pitch, roll in that order. The reference below applies roll about z
    // first, then pitch about x, then yaw about y.
    D3DXMatrixRotationYawPitchRoll(&m, static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2]));
    for (const Vec3d& v : vectors) {
      SCOPED_TRACE(testing::Message() << t[0] << " " << t[1] << " " << t[2]);
      // Read from the innermost call outwards: roll t[2], then pitch t[1], then yaw t[0].
      const Vec3d want = Rotate(Rotate(Rotate(v, {0, 0, 1}, t[2]), {1, 0, 0}, t[1]), {0, 1, 0}, t[0]);
      const D3DXVECTOR3 in = ToFloat(v);
      ExpectVec3(*D3DXVec3TransformNormal(&out, &in, &m), want);
    }
  }
}

TEST(Matrix, LightDirectionsOfTheGame) {
  // (0, 0, -1) turned by the game's light rotations and normalised, with the
  // directions the game's designers worked out (4 decimals).
  struct Case {
    double yaw, pitch, roll;
    Vec3d want;
  };
  // The yaw, pitch and roll values reach the function unchanged, so they act as radians, not as
  // degrees.
  const Case cases[] = {
      {-360, -42, 1.9, {-0.3836, 0.9165, -0.1135}},
      {-316, 58, 3.5, {0.1149, 0.9929, 0.0318}},
  };
  const D3DXVECTOR3 forward(0, 0, -1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw);
    D3DXMATRIX m;
    D3DXMatrixRotationYawPitchRoll(&m, static_cast<float>(c.yaw), static_cast<float>(c.pitch),
                                   static_cast<float>(c.roll));
    D3DXVECTOR3 d;
    // The vector is normalised after the transform, so only directions are compared, to 1e-4,
    // matching the four decimals of the expected values.
    D3DXVec3TransformCoord(&d, &forward, &m);
    D3DXVec3Normalize(&d, &d);
    ExpectVec3(d, c.want, 1e-4);
  }
  D3DXMATRIX rx;
  // A rotation about x alone, with -121 likewise taken as radians.
  D3DXMatrixRotationX(&rx, -121);
  D3DXVECTOR3 d;
  D3DXVec3TransformCoord(&d, &forward, &rx);
  ExpectVec3(d, 0, -0.9988, 0.0487, 1e-4);
}

TEST(Matrix, MultiplyAppliesFirstOperandFirst) {
  D3DXMATRIX t, r, tr, rt;
  D3DXMatrixTranslation(&t, 1, 2, 3);
  D3DXMatrixRotationZ(&r, static_cast<float>(kHalfPi));
  EXPECT_EQ(D3DXMatrixMultiply(&tr, &t, &r), &tr);
  D3DXMatrixMultiply(&rt, &r, &t);
  const D3DXVECTOR3 p(1, 0, 0);
  D3DXVECTOR3 out;
  // Translate to (2, 2, 3), then turn about z: (-2, 2, 3).
  ExpectVec3(*D3DXVec3TransformCoord(&out, &p, &tr), -2, 2, 3);
  // Turn to (0, 1, 0), then translate: (1, 3, 3).
  ExpectVec3(*D3DXVec3TransformCoord(&out, &p, &rt), 1, 3, 3);
}

const D3DXMATRIX kA(2, 1, 0, 0.5f, 0, 3, 1, 0, 1, 0, 4, -1, 0.5f, 2, 1, 1);
const D3DXMATRIX kB(1, 0, 2, 0, 0, 1, 0, 3, 1, 1, 0, 0, 2, 0, 1, 1);
// Worked first element: row 1 of kA (2, 1, 0, 0.5) dotted with column 1 of kB (1, 0, 1, 2) gives 2
// + 0 + 0 + 1 = 3.
const double kAB[16] = {3, 1, 4.5, 3.5, 1, 4, 0, 9, 3, 4, 1, -1, 3.5, 3, 2, 7};

TEST(Matrix, MultiplyGeneralAndAliased) {
  D3DXMATRIX out;
  D3DXMatrixMultiply(&out, &kA, &kB);
  ExpectMatrix(out, kAB);
  ExpectMatrix(kA * kB, kAB);

  D3DXMATRIX a = kA;
  // The output aliases the first operand. The product comes out right only if each row of kA is
  // fully read before its elements are overwritten.
  D3DXMatrixMultiply(&a, &a, &kB);
  ExpectMatrix(a, kAB);
  D3DXMATRIX b = kB;
  // The output aliases the second operand, whose columns are needed for every row of the result.
  D3DXMatrixMultiply(&b, &kA, &b);
  ExpectMatrix(b, kAB);
  D3DXMATRIX c = kA;
  c *= kB;
  ExpectMatrix(c, kAB);

  // Squaring in place reads every element before writing any.
  D3DXMATRIX sq = kB;
  D3DXMatrixMultiply(&sq, &sq, &sq);
  // Worked first element: row 1 of kB (1, 0, 2, 0) dotted with column 1 (1, 0, 1, 2) gives 1 + 2 =
  // 3.
  const double kBB[16] = {3, 2, 2, 0, 6, 1, 3, 6, 1, 1, 2, 3, 5, 1, 5, 1};
  ExpectMatrix(sq, kBB);
}

TEST(Matrix, InverseOfGeneralMatrix) {
  // Worked out with exact fractions: det = 25.
  const double want[16] = {0.52,  -0.04, 0.06, -0.2, 0.06, 0.38, -0.07, -0.1,
                           -0.18, -0.14, 0.21, 0.3,  -0.2, -0.6, -0.1,  1.0};
  D3DXMATRIX inv;
  float det = 0;
  // The determinant is written through the second pointer alongside the inverse.
  EXPECT_EQ(D3DXMatrixInverse(&inv, &det, &kA), &inv);
  EXPECT_NEAR(det, 25.0, 1e-4);
  ExpectMatrix(inv, want);

  // No determinant wanted, output the same object as the input.
  D3DXMATRIX alias = kA;
  // A null determinant pointer must be accepted, together with an output that is also the input.
  EXPECT_EQ(D3DXMatrixInverse(&alias, nullptr, &alias), &alias);
  ExpectMatrix(alias, want);
}

TEST(Matrix, InverseOfRigidTransformUndoesIt) {
  D3DXMATRIX r, t, m, inv;
  // Rotation followed by translation gives a rigid transform. Mapping p through m and then through
  // its inverse must give p back.
  D3DXMatrixRotationYawPitchRoll(&r, 0.7f, -0.4f, 1.9f);
  D3DXMatrixTranslation(&t, -3, 5, 12);
  D3DXMatrixMultiply(&m, &r, &t);
  // ASSERT stops the test if inversion reports failure, since inv would then hold no result.
  ASSERT_NE(D3DXMatrixInverse(&inv, nullptr, &m), nullptr);
  const D3DXVECTOR3 p(0.25f, -8, 3);
  D3DXVECTOR3 q, back;
  D3DXVec3TransformCoord(&q, &p, &m);
  ExpectVec3(*D3DXVec3TransformCoord(&back, &q, &inv), 0.25, -8, 3);
}

TEST(Matrix, InverseOfSingularMatrixFailsAndLeavesOutputAlone) {
  const D3DXMATRIX singular[] = {
      D3DXMATRIX(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 0, 2, 1),  // row 2 = 2 x row 1
      D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 4, 5, 6, 1),  // zero scale on z
      D3DXMATRIX(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
      D3DXMATRIX(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16),
  };
  for (const D3DXMATRIX& s : singular) {
    SCOPED_TRACE(s._11 + s._12 * 10);
    // The output is filled with 9s and det is set to 7, so any write by a failing inverse shows up
    // in the memcmp or the det check.
    D3DXMATRIX out(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
    const D3DXMATRIX before = out;
    float det = 7;
    // Failure is signalled by a null return and a determinant of exactly 0.
    EXPECT_EQ(D3DXMatrixInverse(&out, &det, &s), nullptr);
    EXPECT_EQ(det, 0.0f);
    EXPECT_EQ(std::memcmp(&out, &before, sizeof(out)), 0);
    // The inverse must also fail when no determinant pointer is given.
    EXPECT_EQ(D3DXMatrixInverse(&out, nullptr, &s), nullptr);
  }
}

TEST(Matrix, ScalingTranslationIdentity) {
  D3DXMATRIX m;
  EXPECT_EQ(D3DXMatrixIdentity(&m), &m);
  // The braced list binds to the double[16] overload, read row by row.
  ExpectMatrix(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  EXPECT_EQ(D3DXMatrixScaling(&m, 2, -1, 0.5f), &m);
  ExpectMatrix(m, {2, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1});
  EXPECT_EQ(D3DXMatrixTranslation(&m, 4, 5, -6), &m);
  // For row vectors the translation sits in the fourth row, _41 to _43.
  ExpectMatrix(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, -6, 1});
}

TEST(Matrix, LookAtLH) {
  // eye (1, 2, 3) looking along (3, 4, 0) with y up: z = (0.6, 0.8, 0),
  // x = norm(up x z) = (0, 0, -1), y = z x x = (-0.8, 0.6, 0), as columns.
  const D3DXVECTOR3 eye(1, 2, 3), at(4, 6, 3), up(0, 1, 0);
  D3DXMATRIX m;
  EXPECT_EQ(D3DXMatrixLookAtLH(&m, &eye, &at, &up), &m);
  // The translation row is minus each axis dotted with the eye: -(x . eye) = 3, -(y . eye) =
  // -(-0.8 + 1.2) = -0.4, -(z . eye) = -(0.6 + 1.6) = -2.2.
  ExpectMatrix(m, {0, -0.8, 0.6, 0, 0, 0.6, 0.8, 0, -1, 0, 0, 0, 3, -0.4, -2.2, 1});

  // An up vector that is neither unit nor perpendicular to the view.
  const D3DXVECTOR3 slanted(0, 1, 1);
  // The third column stays (0.6, 0.8, 0) because it depends only on eye and at. The x and y
  // columns change with up.
  D3DXMatrixLookAtLH(&m, &eye, &at, &slanted);
  ExpectMatrix(m, {-0.6859943405700355, -0.4115966043420213, 0.6, 0, 0.5144957554275266, 0.30869745325651593, 0.8, 0,
                   -0.5144957554275266, 0.8574929257125443, 0.0, 0, 1.2004900959975622, -2.7782770793086433, -2.2, 1});
  // The eye goes to the origin and the look point onto +z at its distance.
  D3DXVECTOR3 out;
  ExpectVec3(*D3DXVec3TransformCoord(&out, &eye, &m), 0, 0, 0);
  // at - eye = (3, 4, 0), whose length is 5.
  ExpectVec3(*D3DXVec3TransformCoord(&out, &at, &m), 0, 0, 5);
}

TEST(Matrix, PerspectiveFovLH) {
  D3DXMATRIX m;
  // Worked: fov pi / 2 gives yScale = cot(pi / 4) = 1 and xScale = 1 / aspect 2 = 0.5. Then _33 =
  // 11 / (11 - 1) = 1.1, _43 = -1 * 11 / 10 = -1.1, and _34 = 1 copies z into w.
  EXPECT_EQ(D3DXMatrixPerspectiveFovLH(&m, static_cast<float>(kHalfPi), 2, 1, 11), &m);
  ExpectMatrix(m, {0.5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1, 1, 0, 0, -1.1, 0});
  // The near plane maps to depth 0, the far plane to 1, the frustum edge to x = 1.
  const D3DXVECTOR3 nearPoint(0, 0, 1), farPoint(0, 0, 11), edge(8, 0, 4);
  D3DXVECTOR3 out;
  // Near: z = 1 * 1.1 - 1.1 = 0 over w = 1. Far: 11 * 1.1 - 1.1 = 11 over w = 11 gives 1. Edge: x
  // = 8 * 0.5 = 4 over w = 4 gives 1.
  EXPECT_NEAR(D3DXVec3TransformCoord(&out, &nearPoint, &m)->z, 0, kTolerance);
  EXPECT_NEAR(D3DXVec3TransformCoord(&out, &farPoint, &m)->z, 1, kTolerance);
  EXPECT_NEAR(D3DXVec3TransformCoord(&out, &edge, &m)->x, 1, kTolerance);

  // The game's projection: pi / 7, 4:3, 0.6 to 5000.
  D3DXMatrixPerspectiveFovLH(&m, static_cast<float>(kPi / 7), 4.0f / 3.0f, 0.6f, 5000.0f);
  ExpectMatrix(m, {3.2859647006511175, 0, 0, 0, 0, 4.381286267534823, 0, 0, 0, 0, 1.0001200144017284, 1, 0, 0,
                   -0.6000720086410369, 0});
}

TEST(Matrix, TypeOperatorsAndConstruction) {
  const float f[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // The float array is read in the same row-major order as the sixteen-argument constructor.
  const D3DXMATRIX a(f);
  const D3DXMATRIX b(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  // operator() takes a zero-based row and column.
  EXPECT_EQ(a(0, 0), 1.0f);
  EXPECT_EQ(a(1, 2), 7.0f);  // row 2, column 3: _23
  EXPECT_EQ(a(3, 0), 13.0f);
  D3DXMATRIX c = a;
  c(2, 3) = -1;
  EXPECT_EQ(c._34, -1.0f);
  EXPECT_TRUE(c != a);

  D3DXMATRIX id;
  D3DXMatrixIdentity(&id);
  ExpectMatrix(a + id, {2, 2, 3, 4, 5, 7, 7, 8, 9, 10, 12, 12, 13, 14, 15, 17});
  ExpectMatrix(a - id, {0, 2, 3, 4, 5, 5, 7, 8, 9, 10, 10, 12, 13, 14, 15, 15});
  ExpectMatrix(a * 0.5f, {0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5, 6, 6.5, 7, 7.5, 8});
  // Covers the scalar-on-the-left multiply and division by a scalar in one expression: 2 / 4 on
  // the diagonal gives 0.5.
  ExpectMatrix(2.0f * id / 4.0f, {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.5});
  ExpectMatrix(-id, {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1});
  ExpectMatrix(a * id, a);

  // Converting to the plain D3DMATRIX base and back must keep every element.
  const D3DMATRIX plain = a;
  EXPECT_TRUE(D3DXMATRIX(plain) == a);
  // 16 floats of 4 bytes: the type adds no data members.
  EXPECT_EQ(sizeof(D3DXMATRIX), 64u);
}

}  // namespace

// Tests of the D3DX quaternion type and quaternion functions.
#include <cmath>

#include "tests/platform/d3dx/math/math_test_support.h"

using namespace d3dx_test;

namespace {

// ---- A double-precision reference in Hamilton's notation ----
// Written independently of the code under test: products are Hamilton
// products (a * b applies b first), slerp is a * (a^-1 b)^t through ln/exp.
struct Qd {
  // Components are in D3DX order with w last, so ToFloat copies them field by field.
  double x, y, z, w;
};

// Hamilton product a b. As a rotation it applies b first and then a.
Qd Mul(const Qd& a, const Qd& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// For a unit q the conjugate is the inverse, which RefSlerp and RefInner rely on.
Qd Conj(const Qd& q) { return {-q.x, -q.y, -q.z, q.w}; }
Qd Neg(const Qd& q) { return {-q.x, -q.y, -q.z, -q.w}; }
Qd Add(const Qd& a, const Qd& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
Qd Scale(const Qd& q, double s) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }
double Dot(const Qd& a, const Qd& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
double Norm(const Qd& q) { return std::sqrt(Dot(q, q)); }

// Returns the pure quaternion (x, y, z) * angle / v, where angle = acos(w) is half the rotation
// angle; at the identity v is 0 and the result is zero. The clamp keeps acos defined when rounding
// pushes w just past 1 or -1.
Qd Log(const Qd& q) {  // unit q
  const double v = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  if (v < 1e-300) return {0, 0, 0, 0};
  const double angle = std::acos(std::fmax(-1.0, std::fmin(1.0, q.w)));
  return Scale({q.x, q.y, q.z, 0}, angle / v);
}
// The inverse of Log: (a n, 0) with a unit n maps to (sin a n, cos a). A zero input maps to the
// identity.
Qd Expo(const Qd& q) {  // pure q
  const double a = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  if (a < 1e-300) return {0, 0, 0, 1};
  const double s = std::sin(a) / a;
  return {q.x * s, q.y * s, q.z * s, std::cos(a)};
}
// If the dot product is negative, b is negated so the path takes the shorter arc; both signs stand
// for the same rotation. The result is a (a^-1 b)^t, with the power taken as exp(t ln).
Qd RefSlerp(const Qd& a, Qd b, double t) {
  if (Dot(a, b) < 0) b = Neg(b);
  return Mul(a, Expo(Scale(Log(Mul(Conj(a), b)), t)));
}
// Squad inner control point: q exp(-(ln(q^-1 next) + ln(q^-1 prev)) / 4).
Qd RefInner(const Qd& prev, const Qd& q, const Qd& next) {
  const Qd sum = Add(Log(Mul(Conj(q), next)), Log(Mul(Conj(q), prev)));
  return Mul(q, Expo(Scale(sum, -0.25)));
}
struct RefSetup {
  Qd a, b, c;
};
// Since |p + q|^2 - |p - q|^2 = 4 p . q, each test flips whenever the dot product is negative. q1
// is never flipped, q2 is flipped against q1, and q3 against the already corrected q2. Returns the
// inner points at q1 and q2, plus the corrected q2 as c.
RefSetup RefSquadSetup(Qd q0, const Qd& q1, Qd q2, Qd q3) {
  if (Norm(Add(q0, q1)) < Norm(Add(q0, Neg(q1)))) q0 = Neg(q0);
  if (Norm(Add(q1, q2)) < Norm(Add(q1, Neg(q2)))) q2 = Neg(q2);
  if (Norm(Add(q2, q3)) < Norm(Add(q2, Neg(q3)))) q3 = Neg(q3);
  return {RefInner(q0, q1, q2), RefInner(q1, q2, q3), q2};
}
// The outer weight 2t(1 - t) is 0 at both ends, so t = 0 gives q1 and t = 1 gives c.
Qd RefSquad(const Qd& q1, const Qd& a, const Qd& b, const Qd& c, double t) {
  return RefSlerp(RefSlerp(q1, c, t), RefSlerp(a, b, t), 2 * t * (1 - t));
}

// Unit quaternion of a rotation by angle about the axis (normalised here).
Qd AxisAngle(Vec3d axis, double angle) {
  const double l = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  // Divides sin of the half angle by the axis length, normalising the axis in the same step. For
  // example, pi / 2 about z gives (0, 0, sin pi/4, cos pi/4).
  const double s = std::sin(angle / 2) / l;
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2)};
}
D3DXQUATERNION ToFloat(const Qd& q) {
  return D3DXQUATERNION(static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z),
                        static_cast<float>(q.w));
}
// An overload taking the double reference. The using-declaration below keeps the d3dx_test
// overloads visible, since this local declaration would otherwise hide them from unqualified
// lookup.
void ExpectQuat(const D3DXQUATERNION& got, const Qd& want, double tol = kTolerance) {
  d3dx_test::ExpectQuat(got, want.x, want.y, want.z, want.w, tol);
}
using d3dx_test::ExpectQuat;

const double kHalfPi = kPi / 2;

// The matrix built from the quaternion is checked against Rodrigues rotation. TransformPoint keeps
// the D3DX vector functions out of this check.
TEST(Quaternion, MatrixRotatesLikeAxisAngle) {
  struct Case {
    Vec3d axis;
    double angle;
  };
  // Includes axes whose length is not 1 and a negative angle. AxisAngle normalises the axis for
  // the quaternion, and k below does the same for Rotate.
  const Case cases[] = {
      {{1, 0, 0}, kHalfPi}, {{0, 1, 0}, kHalfPi},    {{0, 0, 1}, kHalfPi},
      {{1, 2, -2}, 0.7},    {{-0.3, 0.1, 0.9}, 2.9}, {{0, 1, 1}, -1.3},
  };
  const Vec3d vectors[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.4, -1.1, 0.6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.axis.x << " " << c.axis.y << " " << c.axis.z << " " << c.angle);
    const D3DXQUATERNION q = ToFloat(AxisAngle(c.axis, c.angle));
    D3DXMATRIX m;
    EXPECT_EQ(D3DXMatrixRotationQuaternion(&m, &q), &m);
    const double l = std::sqrt(c.axis.x * c.axis.x + c.axis.y * c.axis.y + c.axis.z * c.axis.z);
    const Vec3d k{c.axis.x / l, c.axis.y / l, c.axis.z / l};
    for (const Vec3d& v : vectors) ExpectVec3(ToFloat(TransformPoint(v, m)), Rotate(v, k, c.angle));
    ExpectVec3(D3DXVECTOR3(m._41, m._42, m._43), 0, 0, 0);
    ExpectQuat(D3DXQUATERNION(m._14, m._24, m._34, m._44), 0, 0, 0, 1);
  }
}

TEST(Quaternion, MatrixAgreesWithAxisRotationMatrices) {
  // Same angle, same sign: the quaternion of a rotation about x, y or z gives
  // the matrix of D3DXMatrixRotationX, Y or Z.
  using RotationFn = D3DXMATRIX* (*)(D3DXMATRIX*, FLOAT);
  const struct {
    Vec3d axis;
    RotationFn fn;
  } cases[] = {{{1, 0, 0}, D3DXMatrixRotationX}, {{0, 1, 0}, D3DXMatrixRotationY}, {{0, 0, 1}, D3DXMatrixRotationZ}};
  for (const auto& c : cases) {
    // The same 0.9 radians as the direct matrix call below, so even the sign convention must
    // agree.
    const D3DXQUATERNION q = ToFloat(AxisAngle(c.axis, 0.9));
    D3DXMATRIX fromQ, direct;
    D3DXMatrixRotationQuaternion(&fromQ, &q);
    c.fn(&direct, 0.9f);
    ExpectMatrix(fromQ, direct);
  }
}

TEST(Quaternion, RotationAxis) {
  D3DXQUATERNION q;
  const D3DXVECTOR3 z2(0, 0, 2);
  // The axis has length 2, yet the expected result is the unit-axis quaternion, so the axis must
  // be normalised. Half of pi / 2 gives sin and cos of pi / 4, both sqrt(0.5).
  EXPECT_EQ(D3DXQuaternionRotationAxis(&q, &z2, static_cast<float>(kHalfPi)), &q);
  ExpectQuat(q, 0, 0, std::sqrt(0.5), std::sqrt(0.5));
  const D3DXVECTOR3 axis(1, 2, -2);
  D3DXQuaternionRotationAxis(&q, &axis, -2.2f);
  ExpectQuat(q, AxisAngle({1, 2, -2}, -2.2));
}

TEST(Quaternion, MultiplyAppliesFirstOperandFirst) {
  // 90 degrees about x, then 90 degrees about y: y -> z -> x.
  const D3DXQUATERNION qx = ToFloat(AxisAngle({1, 0, 0}, kHalfPi));
  const D3DXQUATERNION qy = ToFloat(AxisAngle({0, 1, 0}, kHalfPi));
  D3DXQUATERNION q;
  EXPECT_EQ(D3DXQuaternionMultiply(&q, &qx, &qy), &q);
  // With s = sqrt(0.5), qx = (s, 0, 0, s) and qy = (0, s, 0, s). The Hamilton product qy qx has x
  // = s s = 0.5, y = s s = 0.5, z = -s s = -0.5 and w = s s = 0.5.
  ExpectQuat(q, 0.5, 0.5, -0.5, 0.5);  // worked out by hand
  D3DXMATRIX m;
  D3DXMatrixRotationQuaternion(&m, &q);
  ExpectVec3(ToFloat(TransformPoint({0, 1, 0}, m)), 1, 0, 0);

  // General rotations: the product's matrix is the first's times the second's.
  const Qd a = AxisAngle({0.2, -1, 0.5}, 1.1), b = AxisAngle({1, 1, 1}, -2.4);
  const D3DXQUATERNION fa = ToFloat(a), fb = ToFloat(b);
  D3DXQuaternionMultiply(&q, &fa, &fb);
  // D3DX's product of (fa, fb) equals the Hamilton product b a, which is why the reference
  // arguments are reversed.
  ExpectQuat(q, Mul(b, a));
  const Vec3d v{0.3, 0.9, -1.7};
  D3DXMatrixRotationQuaternion(&m, &q);
  // Rotate needs unit axes: |(0.2, -1, 0.5)|^2 = 1.29 and |(1, 1, 1)|^2 = 3. The inner rotation is
  // a's, applied first.
  const Vec3d want = Rotate(Rotate(v, {0.2 / std::sqrt(1.29), -1 / std::sqrt(1.29), 0.5 / std::sqrt(1.29)}, 1.1),
                            {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)}, -2.4);
  ExpectVec3(ToFloat(TransformPoint(v, m)), want);

  // The operators and aliased outputs follow the same order.
  ExpectQuat(fa * fb, Mul(b, a));
  D3DXQUATERNION c = fa;
  c *= fb;
  ExpectQuat(c, Mul(b, a));
  D3DXQUATERNION d = fa;
  D3DXQuaternionMultiply(&d, &d, &fb);
  ExpectQuat(d, Mul(b, a));
  D3DXQUATERNION e = fb;
  D3DXQuaternionMultiply(&e, &fa, &e);
  ExpectQuat(e, Mul(b, a));
}

TEST(Quaternion, Inverse) {
  const D3DXQUATERNION q(1, 2, 3, 4);
  D3DXQUATERNION inv;
  EXPECT_EQ(D3DXQuaternionInverse(&inv, &q), &inv);
  // |q|^2 = 1 + 4 + 9 + 16 = 30, so the inverse is the conjugate divided by 30.
  ExpectQuat(inv, -1 / 30.0, -2 / 30.0, -3 / 30.0, 4 / 30.0);
  D3DXQUATERNION product;
  D3DXQuaternionMultiply(&product, &q, &inv);
  ExpectQuat(product, 0, 0, 0, 1);

  const D3DXQUATERNION zero(0, 0, 0, 0);
  D3DXQuaternionInverse(&inv, &zero);
  // For a zero input the test expects an all-zero result.
  ExpectQuat(inv, 0, 0, 0, 0);

  D3DXQUATERNION alias = q;
  D3DXQuaternionInverse(&alias, &alias);
  ExpectQuat(alias, -1 / 30.0, -2 / 30.0, -3 / 30.0, 4 / 30.0);
}

TEST(Quaternion, LnAndExpTable) {
  // (sin t * v, cos t) <-> (t * v, 0), t up to pi (w < 0 from pi / 2 on).
  struct Case {
    Vec3d axis;  // unit
    double t;
  };
  // t = 0 is the identity, with a zero logarithm, and 1e-4 is a tiny angle next to it. At 2.8 and
  // 3.1, w is negative, and the log must still recover t rather than pi - t.
  const Case cases[] = {{{1, 0, 0}, 0.0},     {{0, 0, 1}, 1e-4},     {{0, 1, 0}, 0.3},
                        {{0.6, 0, 0.8}, 1.5}, {{0, -0.8, 0.6}, 2.8}, {{0.48, 0.6, 0.64}, 3.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const D3DXQUATERNION q(static_cast<float>(std::sin(c.t) * c.axis.x), static_cast<float>(std::sin(c.t) * c.axis.y),
                           static_cast<float>(std::sin(c.t) * c.axis.z), static_cast<float>(std::cos(c.t)));
    D3DXQUATERNION ln;
    EXPECT_EQ(D3DXQuaternionLn(&ln, &q), &ln);
    ExpectQuat(ln, c.t * c.axis.x, c.t * c.axis.y, c.t * c.axis.z, 0);
    D3DXQUATERNION back;
    EXPECT_EQ(D3DXQuaternionExp(&back, &ln), &back);
    ExpectQuat(back, q);

    // An in-place round trip: Ln and Exp must each read their input before writing it.
    D3DXQUATERNION alias = q;
    D3DXQuaternionLn(&alias, &alias);
    D3DXQuaternionExp(&alias, &alias);
    ExpectQuat(alias, q);
  }
}

TEST(Quaternion, SlerpEndpointsMidpointAndGeneral) {
  const D3DXQUATERNION identity(0, 0, 0, 1);
  const D3DXQUATERNION z90 = ToFloat(AxisAngle({0, 0, 1}, kHalfPi));
  D3DXQUATERNION q;
  EXPECT_EQ(D3DXQuaternionSlerp(&q, &identity, &z90, 0), &q);
  ExpectQuat(q, identity);
  D3DXQuaternionSlerp(&q, &identity, &z90, 1);
  ExpectQuat(q, z90);
  D3DXQuaternionSlerp(&q, &identity, &z90, 0.5f);
  // Halfway from the identity to 90 degrees about z is 45 degrees, and its quaternion uses half of
  // that: (0, 0, sin pi/8, cos pi/8).
  ExpectQuat(q, 0, 0, std::sin(kPi / 8), std::cos(kPi / 8));

  const Qd a = AxisAngle({1, -2, 0.5}, 0.8), b = AxisAngle({-0.3, 0.4, 1}, 2.1);
  const D3DXQUATERNION fa = ToFloat(a), fb = ToFloat(b);
  for (double t : {0.1, 0.25, 0.5, 0.9}) {
    SCOPED_TRACE(t);
    D3DXQuaternionSlerp(&q, &fa, &fb, static_cast<float>(t));
    // Compared against the ln/exp reference, a different route from any direct interpolation
    // formula.
    ExpectQuat(q, RefSlerp(a, b, t));
  }

  D3DXQUATERNION alias = fa;
  D3DXQuaternionSlerp(&alias, &alias, &fb, 0.25f);
  ExpectQuat(alias, RefSlerp(a, b, 0.25));
  alias = fb;
  D3DXQuaternionSlerp(&alias, &fa, &alias, 0.25f);
  ExpectQuat(alias, RefSlerp(a, b, 0.25));
}

TEST(Quaternion, SlerpTakesTheShortestArc) {
  // -z90 is the same rotation as z90: the half-way point is still 45 degrees,
  // not the 135 degrees of the long way round.
  const D3DXQUATERNION identity(0, 0, 0, 1);
  const D3DXQUATERNION z90 = ToFloat(AxisAngle({0, 0, 1}, kHalfPi));
  // Negating all four components makes the dot product with the identity negative.
  const D3DXQUATERNION negated = -z90;
  D3DXQUATERNION q;
  D3DXQuaternionSlerp(&q, &identity, &negated, 0.5f);
  ExpectQuat(q, 0, 0, std::sin(kPi / 8), std::cos(kPi / 8));

  // A pair more than 180 degrees apart as quaternions.
  const Qd a = AxisAngle({0, 1, 0}, 0.4), b = Neg(AxisAngle({1, 0, 1}, 1.9));
  // Guards that the pair really has a negative dot product, so the shortest-arc flip is exercised.
  ASSERT_LT(Dot(a, b), 0);
  const D3DXQUATERNION fa = ToFloat(a), fb = ToFloat(b);
  D3DXQuaternionSlerp(&q, &fa, &fb, 0.3f);
  ExpectQuat(q, RefSlerp(a, b, 0.3));
}

TEST(Quaternion, SlerpOfNearlyEqualInputsStaysFinite) {
  const Qd a = AxisAngle({0.3, 0.5, -1}, 1.0);
  // The inputs differ by 2e-4 radians, so their dot product lies within about 1e-8 of 1. The
  // expected midpoint is half that difference past 1.0.
  const Qd b = AxisAngle({0.3, 0.5, -1}, 1.0 + 2e-4);
  const D3DXQUATERNION fa = ToFloat(a), fb = ToFloat(b);
  D3DXQUATERNION q;
  D3DXQuaternionSlerp(&q, &fa, &fb, 0.5f);
  ExpectQuat(q, AxisAngle({0.3, 0.5, -1}, 1.0 + 1e-4));
  // With identical inputs the arc has zero angle, and the result must equal the input at any t.
  D3DXQuaternionSlerp(&q, &fa, &fa, 0.7f);
  ExpectQuat(q, a);
  D3DXQuaternionSlerp(&q, &fa, &fa, 0.0f);
  ExpectQuat(q, a);
}

// Four neighbouring keys, on different axes.
const Qd kKeys[4] = {AxisAngle({1, 0, 0}, 0.3), AxisAngle({0, 1, 0.2}, 0.8), AxisAngle({1, 1, 0}, 1.4),
                     AxisAngle({0.1, 0, 1}, 2.0)};

TEST(Quaternion, SquadSetupAgainstReference) {
  const D3DXQUATERNION q0 = ToFloat(kKeys[0]), q1 = ToFloat(kKeys[1]), q2 = ToFloat(kKeys[2]), q3 = ToFloat(kKeys[3]);
  D3DXQUATERNION a, b, c;
  D3DXQuaternionSquadSetup(&a, &b, &c, &q0, &q1, &q2, &q3);
  const RefSetup ref = RefSquadSetup(kKeys[0], kKeys[1], kKeys[2], kKeys[3]);
  ExpectQuat(a, ref.a);
  ExpectQuat(b, ref.b);
  ExpectQuat(c, ref.c);
}

TEST(Quaternion, SquadSetupFlipsSignsTowardsTheShortestPath) {
  // Every neighbour given with the other sign describes the same rotation;
  // each is brought back to the side of its predecessor, the last one
  // against the already corrected q2. C is q2 as corrected.
  const RefSetup ref = RefSquadSetup(kKeys[0], kKeys[1], kKeys[2], kKeys[3]);
  struct Case {
    bool neg0, neg2, neg3;
  };
  // Six sign patterns. q1 is always given as is, because the other keys are flipped towards it.
  const Case cases[] = {{true, false, false}, {false, true, false}, {false, false, true},
                        {false, true, true},  {true, true, false},  {true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.neg0 << c.neg2 << c.neg3);
    const D3DXQUATERNION q0 = ToFloat(c.neg0 ? Neg(kKeys[0]) : kKeys[0]);
    const D3DXQUATERNION q1 = ToFloat(kKeys[1]);
    const D3DXQUATERNION q2 = ToFloat(c.neg2 ? Neg(kKeys[2]) : kKeys[2]);
    const D3DXQUATERNION q3 = ToFloat(c.neg3 ? Neg(kKeys[3]) : kKeys[3]);
    D3DXQUATERNION a, b, cc;
    D3DXQuaternionSquadSetup(&a, &b, &cc, &q0, &q1, &q2, &q3);
    ExpectQuat(a, ref.a);
    ExpectQuat(b, ref.b);
    ExpectQuat(cc, ref.c);
  }
}

TEST(Quaternion, SquadSetupWithOutputsAliasingInputs) {
  D3DXQUATERNION q0 = ToFloat(kKeys[0]), q1 = ToFloat(kKeys[1]), q2 = ToFloat(Neg(kKeys[2])), q3 = ToFloat(kKeys[3]);
  // Outputs a, b and c land in q1, q2 and q0, all of them inputs, and q2 is passed negated. The
  // results match the unflipped reference only if every input is read before any output is
  // written.
  D3DXQuaternionSquadSetup(&q1, &q2, &q0, &q0, &q1, &q2, &q3);
  const RefSetup ref = RefSquadSetup(kKeys[0], kKeys[1], kKeys[2], kKeys[3]);
  ExpectQuat(q1, ref.a);
  ExpectQuat(q2, ref.b);
  ExpectQuat(q0, ref.c);
}

TEST(Quaternion, SquadEndpointsAndInteriorValues) {
  const D3DXQUATERNION q0 = ToFloat(kKeys[0]), q1 = ToFloat(kKeys[1]), q2 = ToFloat(kKeys[2]), q3 = ToFloat(kKeys[3]);
  D3DXQUATERNION a, b, c, q;
  D3DXQuaternionSquadSetup(&a, &b, &c, &q0, &q1, &q2, &q3);
  // At t = 0 the weight 2t(1 - t) is 0 and slerp(q1, c, 0) is q1. At t = 1 the weight is 0 again
  // and the slerp gives c, which is q2 here.
  EXPECT_EQ(D3DXQuaternionSquad(&q, &q1, &a, &b, &c, 0), &q);
  ExpectQuat(q, q1);
  D3DXQuaternionSquad(&q, &q1, &a, &b, &c, 1);
  ExpectQuat(q, q2);

  const RefSetup ref = RefSquadSetup(kKeys[0], kKeys[1], kKeys[2], kKeys[3]);
  for (double t : {0.2, 0.5, 0.75}) {
    SCOPED_TRACE(t);
    D3DXQuaternionSquad(&q, &q1, &a, &b, &c, static_cast<float>(t));
    ExpectQuat(q, RefSquad(kKeys[1], ref.a, ref.b, ref.c, t));
  }

  D3DXQUATERNION alias = q1;
  D3DXQuaternionSquad(&alias, &alias, &a, &b, &c, 0.5f);
  ExpectQuat(alias, RefSquad(kKeys[1], ref.a, ref.b, ref.c, 0.5));
}

TEST(Quaternion, SquadOfEvenlySpacedKeysOnOneAxisIsUniformRotation) {
  // Keys every 0.6 radians about one axis: the control points equal the keys
  // and the curve turns at a constant rate.
  const Vec3d axis{0.36, 0.48, 0.8};
  const D3DXQUATERNION q0 = ToFloat(AxisAngle(axis, 0.0)), q1 = ToFloat(AxisAngle(axis, 0.6)),
                       q2 = ToFloat(AxisAngle(axis, 1.2)), q3 = ToFloat(AxisAngle(axis, 1.8));
  D3DXQUATERNION a, b, c, q;
  D3DXQuaternionSquadSetup(&a, &b, &c, &q0, &q1, &q2, &q3);
  // At q1 the logs of q1^-1 q2 and q1^-1 q0 are +0.3 and -0.3 times the axis, half of each 0.6
  // step. They cancel, so a = q1 exp(0) = q1, and likewise b = q2.
  ExpectQuat(a, q1);
  ExpectQuat(b, q2);
  for (double t : {0.3, 0.5, 0.9}) {
    SCOPED_TRACE(t);
    D3DXQuaternionSquad(&q, &q1, &a, &b, &c, static_cast<float>(t));
    // The curve turns at a constant rate from 0.6 at t = 0 to 1.2 at t = 1.
    ExpectQuat(q, AxisAngle(axis, 0.6 + 0.6 * t));
  }
}

TEST(Quaternion, TypeOperators) {
  const D3DXQUATERNION a(1, 2, 3, 4), b(0.5f, -1, 0, 2);
  ExpectQuat(a + b, 1.5, 1, 3, 6);
  ExpectQuat(a - b, 0.5, 3, 3, 2);
  ExpectQuat(a * 2.0f, 2, 4, 6, 8);
  ExpectQuat(2.0f * a, 2, 4, 6, 8);
  ExpectQuat(a / 2.0f, 0.5, 1, 1.5, 2);
  ExpectQuat(-a, -1, -2, -3, -4);
  D3DXQUATERNION c = a;
  c += b;
  c -= b;
  c *= 3.0f;
  c /= 3.0f;
  EXPECT_TRUE(c == a);
  EXPECT_TRUE(a != b);
  const float f[4] = {4, 3, 2, 1};
  EXPECT_TRUE(D3DXQUATERNION(f) == D3DXQUATERNION(4, 3, 2, 1));
  // Four floats of 4 bytes each: the type adds no data members.
  EXPECT_EQ(sizeof(D3DXQUATERNION), 16u);
}

}  // namespace

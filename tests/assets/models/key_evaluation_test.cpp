// Key evaluation and the animation clock, against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "assets/animated_model.h"

namespace {

// Degrees are turned into radians with this in TurnZ and FileTurnZ, so the tables can give their
// angles in degrees.
constexpr float kPi = 3.14159265358979f;

// Compares all sixteen elements to within 1e-5. The message prints row and column together, so
// "element 32" means row 3, column 2.
void ExpectNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual(r, c), expected(r, c), 1e-5f) << "element " << r << c;
}

D3DXMATRIX Translation(float x, float y, float z) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, x, y, z);
  return m;
}

// Rotation about z by degrees, written out element by element.
D3DXMATRIX TurnZ(float degrees) {
  // Laid out for D3DX row vectors, which multiply the matrix from the left. TurnZ(90) has c = 0
  // and s = 1 and sends the point (1,0,0) to (0,1,0), a turn from +x towards +y.
  const float a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
  return D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

// The quaternion a file stores for a turn about z, as the loader keeps it (x, y, z, w).
D3DXQUATERNION FileTurnZ(float degrees) {
  // A unit quaternion for a turn of θ about z is (0, 0, sin θ/2, cos θ/2). Here degrees·π/360 is
  // already the half angle, so FileTurnZ(90) gives (0, 0, 0.7071, 0.7071).
  const float half = degrees * kPi / 360;
  return D3DXQUATERNION(0, 0, std::sin(half), std::cos(half));
}

// An animation frame moving its own target.
struct Animated {
  ModelFrame target;
  ModelFrame animation;
  // Points the animation frame at the target member, so ApplyKeys writes into target.localMatrix,
  // which At then reads back.
  Animated() { animation.target = &target; }
  D3DXMATRIX At(float time) {
    animation.ApplyKeys(time);
    return target.localMatrix;
  }
};

// One table row: a label for SCOPED_TRACE, the position keys, the tick to evaluate, and the
// translation expected in the matrix's fourth row.
struct PositionCase {
  const char* what;
  std::vector<VectorKey> keys;
  float time;
  D3DXVECTOR3 expected;
};

// Keys are interpolated linearly, and the tick is taken modulo the last key's time. 150 mod 100 =
// 50 gives the midway value, and 100 mod 100 = 0 gives the first key. A tick before the first key
// holds that key's value, and a lone key at 0 holds at every tick. The float 1e15 is
// 999999986991104, which is 4 mod 100, so the result is 4% of (10, 20, 30).
TEST(KeyEvaluation, PositionKeysInterpolateAndLoopOnTheLastKey) {
  const std::vector<VectorKey> pair = {{0, {0, 0, 0}}, {100, {10, 20, 30}}};
  const std::vector<PositionCase> cases = {
      {"midway", pair, 50, {5, 10, 15}},
      {"a quarter", pair, 25, {2.5f, 5, 7.5f}},
      {"loops past the last key", pair, 150, {5, 10, 15}},
      {"exactly the last key's time is the first key", pair, 100, {0, 0, 0}},
      {"before the first key", {{20, {1, 1, 1}}, {100, {2, 2, 2}}}, 10, {1, 1, 1}},
      {"a single key at 0, time 0", {{0, {4, 5, 6}}}, 0, {4, 5, 6}},
      {"a single key at 0, any time", {{0, {4, 5, 6}}}, 77, {4, 5, 6}},
      {"1e15 loops to 4", pair, 1e15f, {0.4f, 0.8f, 1.2f}},
  };
  // A fresh Animated for each case keeps any key index left by one evaluation from reaching the
  // next.
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.what);
    Animated a;
    a.animation.positionKeys = c.keys;
    ExpectNear(a.At(c.time), Translation(c.expected.x, c.expected.y, c.expected.z));
  }
}

// Matrix keys are not blended: the nearer key wins. The tie at 50 goes to the earlier key, and 150
// loops to 50 and so also takes the earlier key.
TEST(KeyEvaluation, MatrixKeysPickTheNearerKeyAndHalfWayTakesTheEarlier) {
  struct Case {
    float time;
    float x;
  } cases[] = {{0, 7}, {50, 7}, {51, 4}, {99, 4}, {150, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    Animated a;
    a.animation.matrixKeys = {{0, Translation(7, 8, 9)}, {100, Translation(4, 5, 6)}};
    // Other arrays are ignored when there are matrix keys.
    a.animation.positionKeys = {{0, {100, 100, 100}}};
    // c.x only picks which of the two key matrices is expected.
    ExpectNear(a.At(c.time), c.x == 7 ? Translation(7, 8, 9) : Translation(4, 5, 6));
  }
}

// A file quaternion for +θ about z yields a matrix that turns by -θ. The translation already in
// fileMatrix survives in the fourth row.
TEST(KeyEvaluation, RotationsTurnTheOtherWayAndKeepTheFileTranslation) {
  struct Case {
    const char* what;
    std::vector<RotationKey> keys;
    float time;
    float expectedDegrees;
  };
  const std::vector<Case> cases = {
      {"identity key", {{0, {0, 0, 0, 1}}}, 30, 0},
      {"single quarter turn", {{0, FileTurnZ(90)}}, 0, -90},
      {"single quarter turn at any time", {{0, FileTurnZ(90)}}, 555, -90},
      // Two keys: the neighbours wrap (prev = 1, next = 0), giving the
      // control points -30 and 90 degrees; squad at 1/4 gives
      // slerp(15, 0, 3/8) = 9.375 degrees.
      {"two keys, start", {{0, FileTurnZ(0)}, {100, FileTurnZ(60)}}, 0, 0},
      {"two keys, a quarter", {{0, FileTurnZ(0)}, {100, FileTurnZ(60)}}, 25, -9.375f},
      {"two keys, midway", {{0, FileTurnZ(0)}, {100, FileTurnZ(60)}}, 50, -30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Animated a;
    // A non-zero file translation shows that rotation keys replace only the rotation part of the
    // local matrix.
    a.target.fileMatrix = Translation(1, 2, 3);
    a.animation.rotationKeys = c.keys;
    // In row-vector order this turns first and then moves by (1, 2, 3), so the translation row
    // stays unturned.
    ExpectNear(a.At(c.time), TurnZ(c.expectedDegrees) * Translation(1, 2, 3));
  }
}

// The three key kinds combine as scale, then rotation, then translation. Moving before turning
// would have sent the point to (0, -3, 0) instead of (1, -2, 0).
TEST(KeyEvaluation, ScaleThenRotationThenTranslation) {
  Animated a;
  a.animation.scaleKeys = {{0, {2, 2, 2}}};
  a.animation.rotationKeys = {{0, FileTurnZ(90)}};
  a.animation.positionKeys = {{0, {1, 0, 0}}};
  const D3DXMATRIX m = a.At(0);
  D3DXVECTOR3 p(1, 0, 0);
  // TransformCoord treats p as a point with w = 1, so the matrix's translation row is added.
  D3DXVec3TransformCoord(&p, &p, &m);
  // (1,0,0) scaled to (2,0,0), turned a quarter the other way to (0,-2,0), moved by (1,0,0).
  EXPECT_NEAR(p.x, 1, 1e-5f);
  EXPECT_NEAR(p.y, -2, 1e-5f);
  EXPECT_NEAR(p.z, 0, 1e-5f);
}

// scaleKeyIndex is left at the first key later than the looped tick, and the scale moves towards
// that key. 150 gives index 2 and a scale of 2.5, and 50 gives index 1 and 1.5. 200 loops to 0,
// which gives index 1 and the first key's scale of 1.
TEST(KeyEvaluation, ScaleKeyIndexIsTheLaterKeyFound) {
  struct Case {
    float time;
    DWORD index;
    float scale;
  } cases[] = {{150, 2, 2.5f}, {50, 1, 1.5f}, {0, 1, 1}, {200, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    Animated a;
    a.animation.scaleKeys = {{0, {1, 1, 1}}, {100, {2, 2, 2}}, {200, {3, 3, 3}}};
    const D3DXMATRIX m = a.At(c.time);
    EXPECT_EQ(a.animation.scaleKeyIndex, c.index);
    EXPECT_NEAR(m._11, c.scale, 1e-5f);
  }
  // A single key at 0 finds no later key: the index stays as it was.
  Animated single;
  // Preset to a value no search over these keys could produce, to show the field is written only
  // when a later key exists.
  single.animation.scaleKeyIndex = 5;
  single.animation.scaleKeys = {{0, {1, 1, 1}}};
  single.At(10);
  EXPECT_EQ(single.animation.scaleKeyIndex, 5u);
}

// Each array takes the tick modulo its own last key. At 75 the positions (period 100) are three
// quarters along, while the scales (period 50) sit at 25, halfway from 1 to 3.
TEST(KeyEvaluation, ArraysLoopOnTheirOwnLastKey) {
  Animated a;
  a.animation.positionKeys = {{0, {0, 0, 0}}, {100, {100, 0, 0}}};
  a.animation.scaleKeys = {{0, {1, 1, 1}}, {50, {3, 3, 3}}};
  const D3DXMATRIX m = a.At(75);  // position at 75, scale at 25
  EXPECT_NEAR(m._11, 2, 1e-5f);
  EXPECT_NEAR(m._41, 75, 1e-4f);
}

TEST(KeyEvaluation, NothingHappensWithoutTargetOrKeys) {
  Animated a;
  a.target.localMatrix = Translation(3, 3, 3);
  a.At(10);  // no keys: the file translation alone changes nothing
  ExpectNear(a.target.localMatrix, Translation(3, 3, 3));
  a.animation.positionKeys = {{0, {1, 1, 1}}};
  // Keys exist now but have no target, so they have nowhere to write; the matrix must keep its (3,
  // 3, 3).
  a.animation.target = nullptr;
  a.animation.ApplyKeys(10);
  ExpectNear(a.target.localMatrix, Translation(3, 3, 3));
}

// A model with one root and two animation frames on the same target.
struct ClockModel {
  AnimatedModel model;
  ModelFrame* target;
  ModelFrame* first;  // read first from the file
  ModelFrame* second;
  // Builds the root by hand: three children under one root frame, with both animation frames
  // linked to the root and aimed at the same target.
  ClockModel() {
    auto* root = new ModelRoot();
    root->frame = new ModelFrame();
    target = new ModelFrame();
    first = new ModelFrame();
    second = new ModelFrame();
    root->frame->AttachChild(target);
    root->frame->AttachChild(first);
    root->frame->AttachChild(second);
    // first is linked before second. The tests expect first's keys to decide the target's matrix.
    root->LinkAnimationFrame(first);
    root->LinkAnimationFrame(second);
    first->target = second->target = target;
    // 48 units over 4800 ticks is one unit per 100 ticks, so 1200 ticks give 12. The two
    // animations differ only in axis, so movement along x or y shows which one was applied.
    first->positionKeys = {{0, {0, 0, 0}}, {4800, {48, 0, 0}}};
    second->positionKeys = {{0, {0, 0, 0}}, {4800, {0, 48, 0}}};
    model.roots = model.selectedRoot = root;
  }
};

// 0.25 s adds 1200 ticks, so the clock runs at 4800 ticks a second, and the time accumulates
// across calls.
TEST(AnimationClock, AdvanceCountsTicksAndTheFirstReadAnimationWins) {
  ClockModel m;
  m.model.AdvanceAnimation(0.25f);  // 1200 ticks
  EXPECT_FLOAT_EQ(m.model.roots->time, 1200);
  ExpectNear(m.target->localMatrix, Translation(12, 0, 0));
  m.model.AdvanceAnimation(0.25f);
  EXPECT_FLOAT_EQ(m.model.roots->time, 2400);
  ExpectNear(m.target->localMatrix, Translation(24, 0, 0));
}

// A time above 1e15 is stored as 0, while 1e15 itself is kept. For 1e15, 704 ticks past a whole
// loop give 704 / 100 = 7.04 units along x.
TEST(AnimationClock, SetWrapsAbove1e15AndResetEvaluatesNothing) {
  ClockModel m;
  m.model.SetAnimationTime(2e15f);
  EXPECT_EQ(m.model.roots->time, 0.0f);
  ExpectNear(m.target->localMatrix, Translation(0, 0, 0));

  m.model.SetAnimationTime(1e15f);  // kept as it is; 999999986991104 mod 4800 = 704
  EXPECT_EQ(m.model.roots->time, 1e15f);
  ExpectNear(m.target->localMatrix, Translation(7.04f, 0, 0));

  m.model.SetAnimationTime(2400);
  // Reset zeroes the clock without evaluating, so the pose from 2400 ticks stays at (24, 0, 0).
  m.model.ResetAnimationTime();
  EXPECT_EQ(m.model.roots->time, 0.0f);
  ExpectNear(m.target->localMatrix, Translation(24, 0, 0));

  // Advancing, even by zero seconds, also wraps a stored time above 1e15 to 0.
  m.model.roots->time = 3e15f;
  m.model.AdvanceAnimation(0);
  EXPECT_EQ(m.model.roots->time, 0.0f);
}

// EvaluateAhead poses at the stored time plus the given seconds (1200 + 1200 ticks = 24 units) but
// leaves the stored time at 1200.
TEST(AnimationClock, EvaluateAheadDoesNotStoreTheTime) {
  ClockModel m;
  m.model.SetAnimationTime(1200);
  m.model.EvaluateAhead(0.25f);
  EXPECT_FLOAT_EQ(m.model.roots->time, 1200);
  ExpectNear(m.target->localMatrix, Translation(24, 0, 0));
  m.model.ClearAnimationTime();
  EXPECT_EQ(m.model.roots->time, 0.0f);
}

}  // namespace

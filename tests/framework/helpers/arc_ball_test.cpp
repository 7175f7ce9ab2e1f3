// The arc ball's sphere mapping, drags and translations, the quaternions between directions, and the look-at camera.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "framework/arc_ball.h"
#include "framework/look_at_camera.h"
#include "platform/win32/window.h"

namespace {

constexpr float kTol = 1e-5f;

LPARAM At(int x, int y) { return MAKELONG(x, y); }

void ExpectVector(const D3DXVECTOR3& v, float x, float y, float z, float tol = kTol) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

void ExpectMatrix(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float tol = kTol) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tol) << "row " << r << " col " << c;
}

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

class ArcBallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetArcBallDragStateForTest();
    ball.SetWindow(200, 100, 1.0f);
  }
  ArcBall ball;
};

TEST_F(ArcBallTest, ScreenPointsMapOntoTheUnitSphere) {
  // The centre is the sphere's front point.
  ExpectVector(ball.ScreenToVector(100, 50), 0.0f, 0.0f, 1.0f);
  // Half way to the left edge: x = (100 - 50) / 100; z closes the unit length.
  ExpectVector(ball.ScreenToVector(50, 50), 0.5f, 0.0f, std::sqrt(0.75f));
  // Down is +y: y = (75 - 50) / 50.
  ExpectVector(ball.ScreenToVector(100, 75), 0.0f, 0.5f, std::sqrt(0.75f));
  // Beyond the outline: the rim, a unit vector with z = 0.
  const D3DXVECTOR3 corner = ball.ScreenToVector(0, 0);
  EXPECT_NEAR(D3DXVec3Length(&corner), 1.0f, kTol);
  EXPECT_EQ(corner.z, 0.0f);
  ExpectVector(corner, 1.0f / std::sqrt(2.0f), -1.0f / std::sqrt(2.0f), 0.0f);
  // The halves are integer divisions: an odd width has its centre at 50.
  ball.SetWindow(101, 101, 1.0f);
  ExpectVector(ball.ScreenToVector(50, 50), 0.0f, 0.0f, 1.0f);
  // A smaller sphere (radius 0.5) puts the same pixel twice as far out.
  ball.SetWindow(200, 100, 0.5f);
  ExpectVector(ball.ScreenToVector(75, 50), 0.5f, 0.0f, std::sqrt(0.75f));
}

TEST_F(ArcBallTest, WithoutAWindowSizeOrRadiusTheMappingStaysFinite) {
  ArcBall fresh;
  EXPECT_EQ(fresh.width, 0);
  EXPECT_EQ(fresh.height, 0);
  ExpectVector(fresh.ScreenToVector(10, 20), 0.0f, 0.0f, 1.0f);
  fresh.SetWindow(640, 0, 1.0f);
  ExpectVector(fresh.ScreenToVector(10, 20), 0.0f, 0.0f, 1.0f);
  fresh.SetWindow(640, 480, 0.0f);
  ExpectVector(fresh.ScreenToVector(10, 20), 0.0f, 0.0f, 1.0f);

  // A drag and a right-button move on such a ball leave finite matrices.
  fresh.SetWindow(0, 0, 0.0f);
  fresh.HandleMouseMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
  fresh.HandleMouseMessage(nullptr, WM_MOUSEMOVE, MK_LBUTTON, At(300, 200));
  fresh.HandleMouseMessage(nullptr, WM_RBUTTONDOWN, MK_RBUTTON, At(10, 10));
  fresh.HandleMouseMessage(nullptr, WM_MOUSEMOVE, MK_RBUTTON, At(300, 200));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      EXPECT_TRUE(std::isfinite(fresh.rotation.m[r][c]));
      EXPECT_TRUE(std::isfinite(fresh.translation.m[r][c]));
    }
  ExpectMatrix(fresh.rotation, Identity());
  ExpectMatrix(fresh.translation, Identity());
}

TEST_F(ArcBallTest, ConstructionStartsWithIdentities) {
  ArcBall fresh;
  EXPECT_EQ(fresh.translationRadius, 1.0f);
  EXPECT_FALSE(fresh.dragging);
  EXPECT_FALSE(fresh.rightHanded);
  EXPECT_EQ(fresh.nowRotation, D3DXQUATERNION(0, 0, 0, 1));
  EXPECT_EQ(fresh.downRotation, D3DXQUATERNION(0, 0, 0, 1));
  ExpectMatrix(fresh.rotation, Identity(), 0.0f);
  ExpectMatrix(fresh.rotationDelta, Identity(), 0.0f);
  ExpectMatrix(fresh.translation, Identity(), 0.0f);
  ExpectMatrix(fresh.translationDelta, Identity(), 0.0f);
}

TEST_F(ArcBallTest, ADragAcrossTheCentreTurnsTheStartPointOntoTheEndPoint) {
  ball.SetWindow(200, 200, 1.0f);
  // From half way left of the centre to half way right of it: the sphere
  // points (0.5, 0, 0.866) and (-0.5, 0, 0.866), 60 degrees apart about -y.
  EXPECT_TRUE(ball.HandleMouseMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, At(50, 100)));
  EXPECT_TRUE(ball.dragging);
  EXPECT_TRUE(ball.HandleMouseMessage(nullptr, WM_MOUSEMOVE, MK_LBUTTON, At(150, 100)));

  D3DXMATRIX expected;
  D3DXMatrixRotationY(&expected, -std::numbers::pi_v<float> / 3.0f);
  ExpectMatrix(ball.rotation, expected);
  ExpectMatrix(ball.rotationDelta, expected);
  const D3DXVECTOR3 start(0.5f, 0.0f, std::sqrt(0.75f));
  D3DXVECTOR3 turned;
  D3DXVec3TransformNormal(&turned, &start, &ball.rotation);
  ExpectVector(turned, -0.5f, 0.0f, std::sqrt(0.75f));

  // Releasing and dragging the same way again adds another 60 degrees; the
  // delta is only the new drag's.
  EXPECT_TRUE(ball.HandleMouseMessage(nullptr, WM_LBUTTONUP, 0, At(150, 100)));
  EXPECT_FALSE(ball.dragging);
  ball.HandleMouseMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, At(50, 100));
  ball.HandleMouseMessage(nullptr, WM_MOUSEMOVE, MK_LBUTTON, At(150, 100));
  D3DXMatrixRotationY(&expected, -2.0f * std::numbers::pi_v<float> / 3.0f);
  ExpectMatrix(ball.rotation, expected);
  D3DXMatrixRotationY(&expected, -std::numbers::pi_v<float> / 3.0f);
  ExpectMatrix(ball.rotationDelta, expected);
}

TEST_F(ArcBallTest, APressAndReleaseWithoutAMoveLeaveTheRotation) {
  ball.HandleMouseMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, At(20, 30));
  ball.HandleMouseMessage(nullptr, WM_MOUSEMOVE, MK_LBUTTON, At(60, 10));
  ball.HandleMouseMessage(nullptr, WM_LBUTTONUP, 0, At(60, 10));
  const D3DXMATRIX before = ball.rotation;
  ball.HandleMouseMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, At(150, 70));
  ball.HandleMouseMessage(nullptr, WM_LBUTTONUP, 0, At(150, 70));
  ExpectMatrix(ball.rotation, before, 0.0f);
  // A move onto the press point itself turns by nothing.
  ball.HandleMouseMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, At(150, 70));
  ball.HandleMouseMessage(nullptr, WM_MOUSEMOVE, MK_LBUTTON, At(150, 70));
  ExpectMatrix(ball.rotation, before);
  ExpectMatrix(ball.rotationDelta, Identity());
}

TEST_F(ArcBallTest, AMoveWithTheLeftButtonHeldButNoPressStartsDragging) {
  ball.HandleMouseMessage(nullptr, WM_MOUSEMOVE, MK_LBUTTON, At(10, 10));
  EXPECT_TRUE(ball.dragging);
  ExpectMatrix(ball.rotationDelta, Identity());
  ExpectMatrix(ball.rotation, Identity());
}

TEST_F(ArcBallTest, RightAndMiddleDragsTranslate) {
  // The full width to the left with the right button: (-2, 0, 0).
  ball.HandleMouseMessage(nullptr, WM_RBUTTONDOWN, MK_RBUTTON, At(200, 50));
  ball.HandleMouseMessage(nullptr, WM_MOUSEMOVE, MK_RBUTTON, At(0, 50));
  D3DXMATRIX expected;
  D3DXMatrixTranslation(&expected, -2.0f, 0.0f, 0.0f);
  ExpectMatrix(ball.translationDelta, expected);
  ExpectMatrix(ball.translation, expected);

  // The full height upwards with the middle button: (0, 0, 5), added on.
  ball.HandleMouseMessage(nullptr, WM_MBUTTONDOWN, MK_MBUTTON, At(0, 100));
  ball.HandleMouseMessage(nullptr, WM_MOUSEMOVE, MK_MBUTTON, At(0, 0));
  D3DXMatrixTranslation(&expected, 0.0f, 0.0f, 5.0f);
  ExpectMatrix(ball.translationDelta, expected);
  D3DXMatrixTranslation(&expected, -2.0f, 0.0f, 5.0f);
  ExpectMatrix(ball.translation, expected);

  // Moves are measured from the previous move; the translation radius scales them.
  ball.SetTranslationRadius(2.0f);
  ball.HandleMouseMessage(nullptr, WM_MOUSEMOVE, MK_RBUTTON, At(0, 25));  // a quarter height down
  D3DXMatrixTranslation(&expected, 0.0f, -1.0f, 0.0f);
  ExpectMatrix(ball.translationDelta, expected);
  D3DXMatrixTranslation(&expected, -2.0f, -1.0f, 5.0f);
  ExpectMatrix(ball.translation, expected);

  // The right button wins over the middle one; the left over both.
  ball.HandleMouseMessage(nullptr, WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, At(100, 100));
  ExpectMatrix(ball.translation, expected);
}

TEST_F(ArcBallTest, OnlyMouseMessagesAreUsed) {
  EXPECT_TRUE(ball.HandleMouseMessage(nullptr, WM_MOUSEMOVE, 0, At(1, 1)));
  EXPECT_FALSE(ball.HandleMouseMessage(nullptr, WM_KEYDOWN, 'A', 0));
  EXPECT_FALSE(ball.HandleMouseMessage(nullptr, WM_RBUTTONUP, 0, At(1, 1)));
  EXPECT_FALSE(ball.HandleMouseMessage(nullptr, WM_PAINT, 0, 0));
}

TEST_F(ArcBallTest, TwoBallsShareThePressPoint) {
  ArcBall other;
  other.SetWindow(200, 100, 1.0f);
  ball.HandleMouseMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, At(100, 50));
  // The other ball's press moves the shared point to its own.
  other.HandleMouseMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, At(150, 50));
  ball.HandleMouseMessage(nullptr, WM_MOUSEMOVE, MK_LBUTTON, At(150, 50));
  ExpectMatrix(ball.rotation, Identity());
}

// ---- Quaternions between directions ----

void ExpectQuaternion(const D3DXQUATERNION& q, float x, float y, float z, float w, float tol = kTol) {
  EXPECT_NEAR(q.x, x, tol);
  EXPECT_NEAR(q.y, y, tol);
  EXPECT_NEAR(q.z, z, tol);
  EXPECT_NEAR(q.w, w, tol);
}

TEST(QuaternionBetweenTest, UnitVectorsGiveCrossAndDot) {
  const D3DXVECTOR3 a(1, 0, 0), b(0, 1, 0);
  D3DXQUATERNION q;
  EXPECT_EQ(QuaternionBetweenUnitVectors(&q, &a, &b), &q);
  ExpectQuaternion(q, 0, 0, 1, 0);
}

TEST(QuaternionBetweenTest, DirectionsOfAnyLengthTurnOneOntoTheOther) {
  struct Case {
    D3DXVECTOR3 from, to;
  };
  const Case cases[] = {
      {{3, 0, 0}, {0, 0.5f, 0}},
      {{1, 2, 3}, {-2, 0.5f, 4}},
      {{0, 0, 1}, {0.001f, 0, 1}},
      {{1, 1, 0}, {-1, 1, 0}},
  };
  for (const Case& c : cases) {
    D3DXQUATERNION q;
    QuaternionBetweenDirections(&q, &c.from, &c.to);
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    EXPECT_NEAR(length, 1.0f, kTol);
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &q);
    D3DXVECTOR3 from, to, turned;
    D3DXVec3Normalize(&from, &c.from);
    D3DXVec3Normalize(&to, &c.to);
    D3DXVec3TransformNormal(&turned, &from, &m);
    ExpectVector(turned, to.x, to.y, to.z, 1e-4f);
  }
  // A quarter turn from x to y: sin 45 degrees about z, cos 45 degrees.
  const D3DXVECTOR3 x(2, 0, 0), y(0, 5, 0);
  D3DXQUATERNION q;
  QuaternionBetweenDirections(&q, &x, &y);
  ExpectQuaternion(q, 0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
}

TEST(QuaternionBetweenTest, EqualDirectionsGiveTheIdentity) {
  const D3DXVECTOR3 a(0.3f, -0.4f, 2.0f), b(0.6f, -0.8f, 4.0f);
  D3DXQUATERNION q;
  QuaternionBetweenDirections(&q, &a, &b);
  ExpectQuaternion(q, 0, 0, 0, 1);
}

TEST(QuaternionBetweenTest, OppositeDirectionsGiveAHalfTurn) {
  const D3DXVECTOR3 pairs[][2] = {
      {{1, 0, 0}, {-1, 0, 0}},
      {{0, 0, 2}, {0, 0, -3}},
      {{1, 2, 3}, {-1, -2, -3}},
  };
  for (const auto& pair : pairs) {
    D3DXQUATERNION q;
    QuaternionBetweenDirections(&q, &pair[0], &pair[1]);
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
    EXPECT_NEAR(q.w, 0.0f, kTol);  // 180 degrees
    const D3DXVECTOR3 axis(q.x, q.y, q.z);
    EXPECT_NEAR(D3DXVec3Length(&axis), 1.0f, kTol);
    EXPECT_NEAR(D3DXVec3Dot(&axis, &pair[0]), 0.0f, kTol);  // perpendicular
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &q);
    D3DXVECTOR3 from, turned;
    D3DXVec3Normalize(&from, &pair[0]);
    D3DXVec3TransformNormal(&turned, &from, &m);
    ExpectVector(turned, -from.x, -from.y, -from.z, 1e-4f);
  }
}

TEST(QuaternionBetweenTest, AZeroDirectionGivesTheIdentity) {
  const D3DXVECTOR3 zero(0, 0, 0), x(1, 0, 0);
  D3DXQUATERNION q;
  QuaternionBetweenDirections(&q, &zero, &x);
  ExpectQuaternion(q, 0, 0, 0, 1);
  QuaternionBetweenDirections(&q, &x, &zero);
  ExpectQuaternion(q, 0, 0, 0, 1);
}

// ---- The look-at camera ----

TEST(LookAtCameraTest, ANewCameraLooksAlongZWithAQuarterPiFieldOfView) {
  LookAtCamera camera;
  ExpectVector(camera.eye, 0, 0, 0);
  ExpectVector(camera.lookAt, 0, 0, 1);
  ExpectVector(camera.up, 0, 1, 0);
  ExpectVector(camera.viewDirection, 0, 0, 1);
  ExpectVector(camera.crossDirection, -1, 0, 0);  // (0, 0, 1) x (0, 1, 0)
  ExpectMatrix(camera.view, Identity());
  ExpectMatrix(camera.billboard, Identity());
  EXPECT_NEAR(camera.fieldOfView, std::numbers::pi_v<float> / 4.0f, 1e-7f);
  EXPECT_EQ(camera.aspect, 1.0f);
  EXPECT_EQ(camera.nearZ, 1.0f);
  EXPECT_EQ(camera.farZ, 1000.0f);
  // Cotangent of 22.5 degrees on both axes; depth maps 1..1000 to 0..1.
  const float scale = 1.0f / std::tan(std::numbers::pi_v<float> / 8.0f);
  EXPECT_NEAR(camera.projection._11, scale, 1e-5f);
  EXPECT_NEAR(camera.projection._22, scale, 1e-5f);
  EXPECT_NEAR(camera.projection._33, 1000.0f / 999.0f, 1e-6f);
  EXPECT_NEAR(camera.projection._43, -1000.0f / 999.0f, 1e-6f);
  EXPECT_EQ(camera.projection._34, 1.0f);
  EXPECT_EQ(camera.projection._44, 0.0f);
}

TEST(LookAtCameraTest, TheBillboardUndoesTheViewsTurnButNotItsMove) {
  LookAtCamera camera;
  const D3DXVECTOR3 eye(5, 2, -3);
  camera.SetViewParams(eye, D3DXVECTOR3(-5, 2, -3), D3DXVECTOR3(0, 1, 0));  // looking along -x
  ExpectVector(camera.viewDirection, -1, 0, 0);
  ExpectVector(camera.crossDirection, 0, 0, -1);  // (-1, 0, 0) x (0, 1, 0)
  // The eye goes to the origin, the target onto +z.
  D3DXVECTOR3 p;
  D3DXVec3TransformCoord(&p, &eye, &camera.view);
  ExpectVector(p, 0, 0, 0);
  const D3DXVECTOR3 ahead(0, 2, -3);
  D3DXVec3TransformCoord(&p, &ahead, &camera.view);
  ExpectVector(p, 0, 0, 5);
  // The billboard turns the view's +z back onto the view direction, with no translation.
  EXPECT_EQ(camera.billboard._41, 0.0f);
  EXPECT_EQ(camera.billboard._42, 0.0f);
  EXPECT_EQ(camera.billboard._43, 0.0f);
  const D3DXVECTOR3 forward(0, 0, 1);
  D3DXVec3TransformCoord(&p, &forward, &camera.billboard);
  ExpectVector(p, -1, 0, 0);

  camera.SetProjParams(1.0f, 2.0f, 0.5f, 50.0f);
  D3DXMATRIX expected;
  D3DXMatrixPerspectiveFovLH(&expected, 1.0f, 2.0f, 0.5f, 50.0f);
  ExpectMatrix(camera.projection, expected, 0.0f);
  EXPECT_EQ(camera.aspect, 2.0f);
}

}  // namespace

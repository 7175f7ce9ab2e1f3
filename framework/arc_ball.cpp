// The arc ball and the quaternions between two directions.
#include "framework/arc_ball.h"

#include <cmath>

#include "platform/win32/window.h"

namespace {

// Shared by every arc ball, as the mouse is: the sphere point under the
// left button's press and the last position of a right or middle drag.
D3DXVECTOR3 downPoint(0.0f, 0.0f, 0.0f);
int lastX = 0;
int lastY = 0;

// A unit vector perpendicular to the unit vector a.
D3DXVECTOR3 PerpendicularTo(const D3DXVECTOR3& a) {
  const D3DXVECTOR3 helper = std::fabs(a.x) < 0.9f ? D3DXVECTOR3(1.0f, 0.0f, 0.0f) : D3DXVECTOR3(0.0f, 1.0f, 0.0f);
  D3DXVECTOR3 axis;
  D3DXVec3Cross(&axis, &a, &helper);
  D3DXVec3Normalize(&axis, &axis);
  return axis;
}

}  // namespace

void ResetArcBallDragStateForTest() {
  downPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  lastX = 0;
  lastY = 0;
}

D3DXQUATERNION* QuaternionBetweenUnitVectors(D3DXQUATERNION* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  D3DXVECTOR3 axis;
  D3DXVec3Cross(&axis, a, b);
  const float w = D3DXVec3Dot(a, b);
  *out = D3DXQUATERNION(axis.x, axis.y, axis.z, w);
  return out;
}

D3DXQUATERNION* QuaternionBetweenDirections(D3DXQUATERNION* out, const D3DXVECTOR3* from, const D3DXVECTOR3* to) {
  D3DXVECTOR3 a, b;
  D3DXVec3Normalize(&a, from);
  D3DXVec3Normalize(&b, to);
  if (D3DXVec3LengthSq(&a) == 0.0f || D3DXVec3LengthSq(&b) == 0.0f) {
    // A direction of no length names no rotation.
    *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    return out;
  }
  // The half-way vector halves the angle, which the quaternion (a x h, a . h)
  // encodes twice.
  D3DXVECTOR3 half = a + b;
  if (D3DXVec3LengthSq(&half) < 1e-12f) {
    // Opposite directions have no half-way vector: turn half way round any
    // axis perpendicular to them.
    const D3DXVECTOR3 axis = PerpendicularTo(a);
    *out = D3DXQUATERNION(axis.x, axis.y, axis.z, 0.0f);
    return out;
  }
  D3DXVec3Normalize(&half, &half);
  return QuaternionBetweenUnitVectors(out, &a, &half);
}

ArcBall::ArcBall()
    : width(0),
      height(0),
      radius(0.0f),
      translationRadius(1.0f),
      downRotation(0.0f, 0.0f, 0.0f, 1.0f),
      nowRotation(0.0f, 0.0f, 0.0f, 1.0f),
      dragging(FALSE),
      rightHanded(FALSE) {
  D3DXMatrixIdentity(&rotation);
  D3DXMatrixIdentity(&rotationDelta);
  D3DXMatrixIdentity(&translation);
  D3DXMatrixIdentity(&translationDelta);
}

void ArcBall::SetWindow(int newWidth, int newHeight, float newRadius) {
  width = newWidth;
  height = newHeight;
  radius = newRadius;
}

void ArcBall::SetTranslationRadius(float newRadius) { translationRadius = newRadius; }

D3DXVECTOR3 ArcBall::ScreenToVector(int x, int y) const {
  // Without a window size or a sphere there is nothing to map onto.
  if (width <= 0 || height <= 0 || !(radius > 0.0f)) return D3DXVECTOR3(0.0f, 0.0f, 1.0f);

  float vx = static_cast<float>(width / 2 - x) / (static_cast<float>(width) * radius / 2.0f);
  float vy = static_cast<float>(y - height / 2) / (static_cast<float>(height) * radius / 2.0f);
  if (rightHanded) {
    vx = -vx;
    vy = -vy;
  }
  float vz = 0.0f;
  const float m = vx * vx + vy * vy;
  if (m > 1.0f) {
    const float scale = 1.0f / std::sqrt(m);
    vx *= scale;
    vy *= scale;
  } else {
    vz = std::sqrt(1.0f - m);
  }
  return D3DXVECTOR3(vx, vy, vz);
}

BOOL ArcBall::HandleMouseMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  const int x = LOWORD(lParam);
  const int y = HIWORD(lParam);

  switch (message) {
    case WM_LBUTTONDOWN:
      dragging = TRUE;
      downPoint = ScreenToVector(x, y);
      downRotation = nowRotation;
      return TRUE;

    case WM_LBUTTONUP: dragging = FALSE; return TRUE;

    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      lastX = x;
      lastY = y;
      return TRUE;

    case WM_MOUSEMOVE:
      if ((wParam & MK_LBUTTON) != 0) {
        if (dragging) {
          const D3DXVECTOR3 nowPoint = ScreenToVector(x, y);
          D3DXQUATERNION step;
          QuaternionBetweenDirections(&step, &downPoint, &nowPoint);
          D3DXQuaternionMultiply(&nowRotation, &downRotation, &step);
          D3DXMatrixRotationQuaternion(&rotationDelta, &step);
        } else {
          D3DXMatrixIdentity(&rotationDelta);
        }
        D3DXMatrixRotationQuaternion(&rotation, &nowRotation);
        dragging = TRUE;
      } else if ((wParam & (MK_RBUTTON | MK_MBUTTON)) != 0) {
        // A window of no size gives no distance to scale by: the drag only
        // moves the reference point.
        if (width > 0 && height > 0) {
          const float dx = static_cast<float>(lastX - x) * translationRadius / static_cast<float>(width);
          const float dy = static_cast<float>(lastY - y) * translationRadius / static_cast<float>(height);
          if ((wParam & MK_RBUTTON) != 0)
            D3DXMatrixTranslation(&translationDelta, -2.0f * dx, 2.0f * dy, 0.0f);
          else
            D3DXMatrixTranslation(&translationDelta, 0.0f, 0.0f, 5.0f * dy);
          D3DXMatrixMultiply(&translation, &translation, &translationDelta);
        }
        lastX = x;
        lastY = y;
      }
      return TRUE;

    default: return FALSE;
  }
}

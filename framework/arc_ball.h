// The mouse-driven arc ball (rotation by left drags, translation by right and middle drags) and its quaternion helpers.
#pragma once

#include "platform/d3dx/d3dx_math.h"
#include "platform/win32/win_types.h"

// The rotation that turns direction `from` into direction `to` (neither
// needs unit length). Equal directions give the identity; opposite ones a
// half turn about an axis perpendicular to them; a zero vector the identity.
D3DXQUATERNION* QuaternionBetweenDirections(D3DXQUATERNION* out, const D3DXVECTOR3* from, const D3DXVECTOR3* to);

// (a x b, a . b) of two unit vectors: the rotation by twice the angle
// between them, about a x b.
D3DXQUATERNION* QuaternionBetweenUnitVectors(D3DXQUATERNION* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);

// Turns a window's mouse messages into a rotation (left-button drags over a
// virtual sphere) and a translation (right-button drags move in the screen
// plane, middle-button drags in depth). Call SetWindow before feeding it.
class ArcBall {
 public:
  ArcBall();

  // The client size in pixels and the sphere's radius relative to half the
  // window size.
  void SetWindow(int width, int height, float radius);
  // The scale of right- and middle-button translations.
  void SetTranslationRadius(float radius);

  // The point of the unit sphere under the pixel (x, y); a point outside
  // the sphere's outline lands on its rim (z = 0). With no client area or
  // no radius yet, the sphere's front point (0, 0, 1).
  D3DXVECTOR3 ScreenToVector(int x, int y) const;

  // Follows the mouse messages; TRUE when the message was a mouse message
  // the arc ball uses, FALSE for any other.
  BOOL HandleMouseMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  const D3DXMATRIX* GetRotationMatrix() const { return &rotation; }
  const D3DXMATRIX* GetRotationDeltaMatrix() const { return &rotationDelta; }
  const D3DXMATRIX* GetTranslationMatrix() const { return &translation; }
  const D3DXMATRIX* GetTranslationDeltaMatrix() const { return &translationDelta; }
  BOOL IsBeingDragged() const { return dragging; }

  int width;
  int height;
  float radius;
  float translationRadius;
  D3DXQUATERNION downRotation;
  D3DXQUATERNION nowRotation;
  D3DXMATRIX rotation;
  D3DXMATRIX rotationDelta;
  D3DXMATRIX translation;
  D3DXMATRIX translationDelta;
  BOOL dragging;
  BOOL rightHanded;
};

// Puts back the arc balls' shared drag state (the sphere point where the
// left button went down, the last right- or middle-button position). For tests.
void ResetArcBallDragStateForTest();

// A look-at camera: eye, target and up with the view and billboard matrices, and a perspective projection.
#pragma once

#include "platform/d3dx/d3dx_math.h"

class LookAtCamera {
 public:
  // From the origin along +z with +y up; a 45-degree field of view, square
  // aspect, near plane 1 and far plane 1000.
  LookAtCamera();

  // Stores the three points; the view is D3DXMatrixLookAtLH of them, the
  // billboard matrix its inverse without the translation.
  void SetViewParams(const D3DXVECTOR3& eye, const D3DXVECTOR3& lookAt, const D3DXVECTOR3& up);
  // Stores the four values; the projection is D3DXMatrixPerspectiveFovLH of them.
  void SetProjParams(float fieldOfView, float aspect, float nearZ, float farZ);

  D3DXVECTOR3 eye;
  D3DXVECTOR3 lookAt;
  D3DXVECTOR3 up;
  D3DXVECTOR3 viewDirection;
  D3DXVECTOR3 crossDirection;
  D3DXMATRIX view;
  D3DXMATRIX billboard;
  float fieldOfView;
  float aspect;
  float nearZ;
  float farZ;
  D3DXMATRIX projection;
};

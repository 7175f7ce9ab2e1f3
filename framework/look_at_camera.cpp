// The look-at camera's view, billboard and projection matrices.
#include "framework/look_at_camera.h"

#include <numbers>

LookAtCamera::LookAtCamera() {
  SetViewParams(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 1.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
  SetProjParams(std::numbers::pi_v<float> / 4.0f, 1.0f, 1.0f, 1000.0f);
}

void LookAtCamera::SetViewParams(const D3DXVECTOR3& newEye, const D3DXVECTOR3& newLookAt, const D3DXVECTOR3& newUp) {
  eye = newEye;
  lookAt = newLookAt;
  up = newUp;
  const D3DXVECTOR3 direction = lookAt - eye;
  D3DXVec3Normalize(&viewDirection, &direction);
  D3DXVec3Cross(&crossDirection, &viewDirection, &up);
  D3DXMatrixLookAtLH(&view, &eye, &lookAt, &up);
  // A view that cannot be inverted (eye on the target, up along the view)
  // leaves the billboard the identity rather than stale.
  if (D3DXMatrixInverse(&billboard, nullptr, &view) == nullptr) D3DXMatrixIdentity(&billboard);
  billboard._41 = 0.0f;
  billboard._42 = 0.0f;
  billboard._43 = 0.0f;
}

void LookAtCamera::SetProjParams(float newFieldOfView, float newAspect, float newNearZ, float newFarZ) {
  fieldOfView = newFieldOfView;
  aspect = newAspect;
  nearZ = newNearZ;
  farZ = newFarZ;
  D3DXMatrixPerspectiveFovLH(&projection, fieldOfView, aspect, nearZ, farZ);
}

// The world's view: eye, look and up points of the camera frame, the game-over push-back and its ray test.
#include <cmath>

#include "game/game_world.h"
#include "game/smoke_emitter.h"

D3DXVECTOR3 EyePosition(0.0f, 0.0f, 0.0f);

namespace {

// How fast the camera backs away from the scenery during the game-over glare.
constexpr float kPushBackRate = 0.0042f;
// The push-back goes on while the ray distance is above the first one / 1.3.
constexpr float kPushBackLimit = 1.3f;

// The scenery container the push-back ray is tested against.
constexpr size_t kRayContainer = 2;

D3DXVECTOR3 TransformPoint(const D3DXVECTOR3& point, const D3DXMATRIX& matrix) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &point, &matrix);
  return out;
}

// The Y mirror the scene's models are placed with (its own inverse).
D3DXMATRIX MirrorOfY() {
  D3DXMATRIX mirror;
  D3DXMatrixIdentity(&mirror);
  mirror._22 = -1.0f;
  return mirror;
}

double EyeDistance(const SmokeParticle& particle) {
  const double dx = static_cast<double>(particle.position.x) - EyePosition.x;
  const double dy = static_cast<double>(particle.position.y) - EyePosition.y;
  const double dz = static_cast<double>(particle.position.z) - EyePosition.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

int CompareByEyeDistance(const void* a, const void* b) {
  const float da = static_cast<float>(EyeDistance(*static_cast<const SmokeParticle*>(a)));
  const float db = static_cast<float>(EyeDistance(*static_cast<const SmokeParticle*>(b)));
  if (da > db) return -1;
  if (da < db) return 1;
  return 0;
}

bool GameWorld::PushBackRunning() const { return firstDistance / kPushBackLimit < rayDistance; }

HRESULT GameWorld::UpdateView(IDirect3DDevice8* device, D3DXMATRIX camera, D3DXMATRIX aim) {
  EyePosition = TransformPoint(D3DXVECTOR3(0.0f, 0.0f, 0.0f), camera);
  eye = EyePosition;
  lookPoint = TransformPoint(D3DXVECTOR3(0.0f, 0.0f, -1.0f), camera);
  // The up vector is handed over as a transformed point; the camera data is authored for it.
  upPoint = TransformPoint(D3DXVECTOR3(0.0f, 1.0f, 0.0f), camera);

  D3DXMATRIX lookAt;
  D3DXMatrixLookAtLH(&lookAt, &eye, &lookPoint, &upPoint);
  D3DXMatrixMultiply(&view, &lookAt, &aim);

  if (scene && !scene->gameOverFlashes.empty()) {
    if (scene->stopped && PushBackRunning()) {
      const D3DXVECTOR3 away(0.0f, firstDistance, firstDistance);
      D3DXVECTOR3 step;
      D3DXVec3TransformNormal(&step, &away, &camera);
      const float scale = kPushBackRate / (rayDistance * rayDistance);
      pushBack._41 += step.x * scale;
      pushBack._42 += step.y * scale;
      pushBack._43 += step.z * scale;
    }
    D3DXMATRIX pushed;
    D3DXMatrixMultiply(&pushed, &pushBack, &view);
    view = pushed;

    // Without the scenery's third container there is nothing to measure
    // against, and a miss leaves the last distance as it was.
    MeshContainer* container = scene->sceneryMeshes ? scene->sceneryMeshes->Container(kRayContainer) : nullptr;
    if (container && container->mesh) {
      const D3DXMATRIX mirror = MirrorOfY();
      const D3DXVECTOR3 origin = TransformPoint(TransformPoint(-lookPoint, pushBack), mirror);
      const D3DXVECTOR3 direction = TransformPoint(TransformPoint(eye, pushBack), mirror);
      BOOL hit = FALSE;
      DWORD face = 0;
      float u = 0.0f, v = 0.0f;
      float distance = rayDistance;
      D3DXIntersect(container->mesh, &origin, &direction, &hit, &face, &u, &v, &distance, nullptr, nullptr);
      if (hit) rayDistance = distance;
    }
    if (!firstHitTaken) {
      firstHitTaken = 1;
      firstDistance = rayDistance;
    }
  }
  if (device) device->SetTransform(D3DTS_VIEW, &view);
  return 0;
}

// The ray test of an animated model's mesh and the frame lookups along the first-child path.
#include <cmath>
#include <cstring>

#include "assets/animated_model.h"
#include "platform/d3dx/mesh_api.h"

namespace {

// Origins this far or farther from the mesh's origin are not tested.
constexpr float kRayReach = 25.0f;

// The first frame named name on the path that starts at the root frame and
// steps to each frame's first child, else to its sibling.
ModelFrame* FindOnPath(ModelFrame* frame, const char* name) {
  while (frame) {
    if (!frame->name.empty() && std::strcmp(frame->name.c_str(), name) == 0) return frame;
    frame = frame->firstChild ? frame->firstChild : frame->sibling;
  }
  return nullptr;
}

}  // namespace

void AnimatedModel::IntersectRay(ID3DXMesh* mesh, D3DXVECTOR3 origin, D3DXVECTOR3 direction, float stepLength,
                                 int stepCount) {
  const float distanceFromOrigin = std::sqrt(origin.x * origin.x + origin.y * origin.y + origin.z * origin.z);
  if (!(distanceFromOrigin < kRayReach)) return;
  BOOL found = FALSE;
  float distance = 0;
  D3DXIntersect(mesh, &origin, &direction, &found, nullptr, nullptr, nullptr, &distance, nullptr, nullptr);
  hit = found ? 1 : 0;
  if (found && static_cast<float>(stepCount) * stepLength < distance) hit = 0;
}

D3DXMATRIX* AnimatedModel::FindFrameMatrix(const char* name) {
  if (!name) return nullptr;
  for (ModelRoot* r = roots; r; r = r->next)
    if (ModelFrame* f = FindOnPath(r->frame, name)) return &f->combinedMatrix;
  return nullptr;
}

const D3DXVECTOR3* AnimatedModel::FindFrameBounds(const char* name, float* radius) {
  if (!name) return nullptr;
  for (ModelRoot* r = roots; r; r = r->next) {
    if (!FindOnPath(r->frame, name)) continue;
    ComputeBounds(r);
    if (radius) *radius = r->radius;
    return &r->centre;
  }
  return nullptr;
}

const float* AnimatedModel::FindFrameRadius(const char* name) {
  if (!name) return nullptr;
  for (ModelRoot* r = roots; r; r = r->next)
    if (FindOnPath(r->frame, name)) return &r->radius;
  return nullptr;
}

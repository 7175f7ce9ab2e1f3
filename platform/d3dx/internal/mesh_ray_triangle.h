// The ray-triangle test shared by the mesh ray walks (Moller-Trumbore in doubles, both sides).
#pragma once

#include "platform/internal_only.h"

#include <cmath>

namespace platform::d3dx {

struct RayVec {
  double x, y, z;
};

inline RayVec Sub(RayVec a, RayVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline RayVec Cross(RayVec a, RayVec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Dot(RayVec a, RayVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The ray parameter t and barycentrics (u, v) of a hit with t >= 0, edges
// included; false for a miss or a ray in the triangle's plane. Every walk
// over a mesh calls this one test so that they agree to the last bit.
inline bool HitTriangle(RayVec origin, RayVec direction, RayVec p0, RayVec p1, RayVec p2, double* t, double* u,
                        double* v) {
  const RayVec e1 = Sub(p1, p0), e2 = Sub(p2, p0);
  const RayVec p = Cross(direction, e2);
  const double det = Dot(e1, p);
  if (det == 0.0 || !std::isfinite(det)) return false;
  const double inv = 1.0 / det;
  const RayVec s = Sub(origin, p0);
  const double uu = Dot(s, p) * inv;
  if (uu < 0.0 || uu > 1.0) return false;
  const RayVec q = Cross(s, e1);
  const double vv = Dot(direction, q) * inv;
  if (vv < 0.0 || uu + vv > 1.0) return false;
  const double tt = Dot(e2, q) * inv;
  if (!(tt >= 0.0)) return false;
  *t = tt;
  *u = uu;
  *v = vv;
  return true;
}

}  // namespace platform::d3dx

// A bounding-volume tree over a mesh's triangles for ray tests, giving exactly what a walk over every face gives.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3dx/mesh_api.h"

namespace platform::d3dx {

class RayIndex {
 public:
  // The tree over numFaces faces of the vertices (stride bytes apart, the
  // position first) and indices (16- or 32-bit, three per face). Faces with an
  // index past the vertices or a corner that is not finite are left out: the
  // triangle test can never hit them. Null when memory runs out.
  static std::unique_ptr<RayIndex> Build(const unsigned char* vertices, UINT stride, DWORD numVertices,
                                         const unsigned char* indices, bool wideIndices, DWORD numFaces);

  // The nearest hit of the ray (t >= 0, in units of direction): the smallest
  // distance as a float, the lowest face among equal ones. False for none.
  bool Nearest(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, D3DXINTERSECTINFO* nearest) const;

  // Every hit of the ray, in face order.
  void All(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, std::vector<D3DXINTERSECTINFO>* hits) const;

 private:
  // An inner node's first child follows it; its second is at `next`. A leaf
  // holds `count` faces from `next` on in faces_ and triangles_.
  struct Node {
    float lo[3], hi[3];
    uint32_t next;
    uint32_t count;
  };
  struct Ray;

  template <class Visit>
  void Walk(const Ray& ray, bool prune, const double* bound, Visit visit) const;

  std::vector<Node> nodes_;
  std::vector<DWORD> faces_;         // face numbers in leaf order
  std::vector<uint32_t> triangles_;  // three vertex numbers per entry of faces_
  std::vector<float> positions_;     // three floats per vertex
};

}  // namespace platform::d3dx

// The ray-test tree: built by splitting the triangles' centres in the middle, walked nearest box first.
#include "platform/d3dx/mesh_ray_index.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/d3dx/internal/mesh_ray_triangle.h"
#include "platform/d3dx/mesh_fvf.h"

namespace platform::d3dx {
namespace {

constexpr uint32_t kLeafFaces = 8;

// From this depth on the tree splits at the median centre alone, so that no
// walk goes deeper than kMiddleSplitDepth + 33 nodes.
constexpr uint32_t kMiddleSplitDepth = 64;
constexpr size_t kWalkStack = 128;

// Boxes are grown by this share of the mesh's largest coordinate, so that a
// hit the triangle test accepts within its rounding lies inside its box.
constexpr double kBoxMargin = 1e-5;

// 1 / d, unused along an axis the ray does not move on.
double Inverse(float d) { return d != 0.0f ? 1.0 / d : 0.0; }

// A face while the tree is built: its box's centre, for the splits.
struct Item {
  float centre[3];
  DWORD face;
};

}  // namespace

struct RayIndex::Ray {
  RayVec origin, direction;
  double inverse[3];
};

std::unique_ptr<RayIndex> RayIndex::Build(const unsigned char* vertices, UINT stride, DWORD numVertices,
                                          const unsigned char* indices, bool wideIndices, DWORD numFaces) {
  std::unique_ptr<RayIndex> index(new (std::nothrow) RayIndex());
  if (!index) return nullptr;
  try {
    index->positions_.resize(size_t{numVertices} * 3);
    for (DWORD v = 0; v < numVertices; ++v)
      std::memcpy(&index->positions_[size_t{v} * 3], vertices + size_t{v} * stride, 3 * sizeof(float));
    const float* positions = index->positions_.data();
    auto cornersOf = [indices, wideIndices](DWORD face, uint32_t* corner) {
      for (int k = 0; k < 3; ++k) corner[k] = IndexAt(indices, wideIndices, size_t{face} * 3 + k);
    };
    std::vector<Item> items;
    items.reserve(numFaces);
    double scale = 0.0;
    for (DWORD f = 0; f < numFaces; ++f) {
      uint32_t corner[3];
      cornersOf(f, corner);
      if (corner[0] >= numVertices || corner[1] >= numVertices || corner[2] >= numVertices) continue;
      Item item{{}, f};
      bool finite = true;
      for (int k = 0; k < 3; ++k)
        for (int a = 0; a < 3; ++a) finite = finite && std::isfinite(positions[size_t{corner[k]} * 3 + a]);
      if (!finite) continue;
      for (int a = 0; a < 3; ++a) {
        const float c0 = positions[size_t{corner[0]} * 3 + a], c1 = positions[size_t{corner[1]} * 3 + a],
                    c2 = positions[size_t{corner[2]} * 3 + a];
        const float lo = std::min({c0, c1, c2}), hi = std::max({c0, c1, c2});
        item.centre[a] = lo * 0.5f + hi * 0.5f;
        scale = std::max({scale, std::fabs(double{lo}), std::fabs(double{hi})});
      }
      items.push_back(item);
    }
    const double margin = std::max(scale * kBoxMargin, 1e-30);

    index->faces_.reserve(items.size());
    index->triangles_.reserve(items.size() * 3);
    // Depth first: a node's first child is built right after it.
    struct Pending {
      uint32_t begin, end, parent, depth;
    };
    std::vector<Pending> pending;
    if (!items.empty()) pending.push_back({0, static_cast<uint32_t>(items.size()), UINT32_MAX, 0});
    while (!pending.empty()) {
      const Pending range = pending.back();
      pending.pop_back();
      const uint32_t self = static_cast<uint32_t>(index->nodes_.size());
      if (range.parent != UINT32_MAX) index->nodes_[range.parent].next = self;
      float lo[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF}, hi[3] = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
      float centreLo[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF}, centreHi[3] = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
      for (uint32_t i = range.begin; i < range.end; ++i) {
        const Item& item = items[i];
        uint32_t corner[3];
        cornersOf(item.face, corner);
        for (int a = 0; a < 3; ++a) {
          for (uint32_t v : corner) {
            lo[a] = std::min(lo[a], positions[size_t{v} * 3 + a]);
            hi[a] = std::max(hi[a], positions[size_t{v} * 3 + a]);
          }
          centreLo[a] = std::min(centreLo[a], item.centre[a]);
          centreHi[a] = std::max(centreHi[a], item.centre[a]);
        }
      }
      Node node{};
      for (int a = 0; a < 3; ++a) {
        node.lo[a] = std::nextafter(static_cast<float>(lo[a] - margin), -HUGE_VALF);
        node.hi[a] = std::nextafter(static_cast<float>(hi[a] + margin), HUGE_VALF);
      }
      int axis = 0;
      for (int a = 1; a < 3; ++a)
        if (centreHi[a] - centreLo[a] > centreHi[axis] - centreLo[axis]) axis = a;
      const uint32_t count = range.end - range.begin;
      if (count <= kLeafFaces || !(centreHi[axis] > centreLo[axis])) {
        node.next = static_cast<uint32_t>(index->faces_.size());
        node.count = count;
        for (uint32_t i = range.begin; i < range.end; ++i) {
          uint32_t corner[3];
          cornersOf(items[i].face, corner);
          index->faces_.push_back(items[i].face);
          index->triangles_.insert(index->triangles_.end(), corner, corner + 3);
        }
        index->nodes_.push_back(node);
        continue;
      }
      // Split at the middle of the centres' extent; where that leaves one
      // side nearly empty, at the median centre.
      const float cut = centreLo[axis] * 0.5f + centreHi[axis] * 0.5f;
      uint32_t middle =
          static_cast<uint32_t>(std::partition(items.begin() + range.begin, items.begin() + range.end,
                                               [axis, cut](const Item& x) { return x.centre[axis] < cut; }) -
                                items.begin());
      if (range.depth >= kMiddleSplitDepth || middle - range.begin < count / 8 || range.end - middle < count / 8) {
        middle = range.begin + count / 2;
        std::nth_element(items.begin() + range.begin, items.begin() + middle, items.begin() + range.end,
                         [axis](const Item& x, const Item& y) { return x.centre[axis] < y.centre[axis]; });
      }
      index->nodes_.push_back(node);
      pending.push_back({middle, range.end, self, range.depth + 1});          // second child, built later
      pending.push_back({range.begin, middle, UINT32_MAX, range.depth + 1});  // first child, built next
    }
    index->nodes_.shrink_to_fit();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return index;
}

template <class Visit>
void RayIndex::Walk(const Ray& ray, bool prune, const double* bound, Visit visit) const {
  if (nodes_.empty()) return;
  // The parameter range in which the ray is inside the node's box; false
  // when it misses the box or the box lies wholly behind the origin.
  auto enter = [&ray](const Node& node, double* near) {
    double from = 0.0, to = HUGE_VAL;
    const double o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const double d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    for (int a = 0; a < 3; ++a) {
      if (d[a] == 0.0) {
        if (o[a] < node.lo[a] || o[a] > node.hi[a]) return false;
        continue;
      }
      double t0 = (node.lo[a] - o[a]) * ray.inverse[a], t1 = (node.hi[a] - o[a]) * ray.inverse[a];
      if (t0 > t1) std::swap(t0, t1);
      from = std::max(from, t0);
      to = std::min(to, t1);
    }
    *near = from;
    return from <= to;
  };
  struct Entry {
    uint32_t node;
    double near;
  };
  // At most one waiting sibling per level, and the node being split.
  std::array<Entry, kWalkStack> stack;
  size_t depth = 0;
  double near = 0.0;
  if (!enter(nodes_[0], &near)) return;
  stack[depth++] = {0, near};
  while (depth > 0) {
    const Entry entry = stack[--depth];
    // A box entered beyond the bound holds nothing nearer or equally near.
    if (prune && entry.near > *bound) continue;
    const Node& node = nodes_[entry.node];
    if (node.count > 0) {
      for (uint32_t i = node.next; i < node.next + node.count; ++i) visit(i);
      continue;
    }
    const uint32_t first = entry.node + 1, second = node.next;
    double nearFirst = 0.0, nearSecond = 0.0;
    const bool inFirst = enter(nodes_[first], &nearFirst), inSecond = enter(nodes_[second], &nearSecond);
    // The nearer box goes on top, to be walked first.
    if (inFirst && inSecond && nearFirst <= nearSecond) {
      stack[depth++] = {second, nearSecond};
      stack[depth++] = {first, nearFirst};
    } else {
      if (inFirst) stack[depth++] = {first, nearFirst};
      if (inSecond) stack[depth++] = {second, nearSecond};
    }
  }
}

bool RayIndex::Nearest(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, D3DXINTERSECTINFO* nearest) const {
  const Ray ray{{origin.x, origin.y, origin.z},
                {direction.x, direction.y, direction.z},
                {Inverse(direction.x), Inverse(direction.y), Inverse(direction.z)}};
  bool found = false;
  // Past the float above the best distance, every hit rounds to a float
  // distance greater than the best.
  double bound = HUGE_VAL;
  Walk(ray, true, &bound, [&](uint32_t i) {
    const float* a = &positions_[size_t{triangles_[size_t{i} * 3]} * 3];
    const float* b = &positions_[size_t{triangles_[size_t{i} * 3 + 1]} * 3];
    const float* c = &positions_[size_t{triangles_[size_t{i} * 3 + 2]} * 3];
    double t, u, v;
    if (!HitTriangle(ray.origin, ray.direction, {a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]}, &t, &u, &v))
      return;
    const D3DXINTERSECTINFO info{faces_[i], static_cast<float>(u), static_cast<float>(v), static_cast<float>(t)};
    if (found && !(info.Dist < nearest->Dist || (info.Dist == nearest->Dist && info.FaceIndex < nearest->FaceIndex)))
      return;
    *nearest = info;
    bound = std::nextafter(info.Dist, HUGE_VALF);
    found = true;
  });
  return found;
}

void RayIndex::All(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                   std::vector<D3DXINTERSECTINFO>* hits) const {
  const Ray ray{{origin.x, origin.y, origin.z},
                {direction.x, direction.y, direction.z},
                {Inverse(direction.x), Inverse(direction.y), Inverse(direction.z)}};
  const size_t first = hits->size();
  Walk(ray, false, nullptr, [&](uint32_t i) {
    const float* a = &positions_[size_t{triangles_[size_t{i} * 3]} * 3];
    const float* b = &positions_[size_t{triangles_[size_t{i} * 3 + 1]} * 3];
    const float* c = &positions_[size_t{triangles_[size_t{i} * 3 + 2]} * 3];
    double t, u, v;
    if (HitTriangle(ray.origin, ray.direction, {a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]}, &t, &u, &v))
      hits->push_back({faces_[i], static_cast<float>(u), static_cast<float>(v), static_cast<float>(t)});
  });
  std::sort(hits->begin() + first, hits->end(),
            [](const D3DXINTERSECTINFO& a, const D3DXINTERSECTINFO& b) { return a.FaceIndex < b.FaceIndex; });
}

}  // namespace platform::d3dx

// The ground mesh: a height-field grid over the terrain, fine along the track and coarse where only fog shows.
#include "tools/datagen/ground.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "tools/datagen/terrain.h"

namespace datagen {
namespace {

// Grid lines along one axis from bands of (limit, step) outward from the centre; symmetric about 0.
std::vector<float> Axis(const std::vector<std::pair<float, float>>& bands, float half) {
  std::vector<float> pos{0};
  float v = 0;
  for (auto [limit, step] : bands)
    while (v + step <= limit + 1e-3f) {
      v += step;
      pos.push_back(v);
    }
  if (v < half) pos.push_back(half);
  std::vector<float> all;
  for (auto it = pos.rbegin(); it != pos.rend(); ++it) all.push_back(-*it);
  for (size_t i = 1; i < pos.size(); ++i) all.push_back(pos[i]);
  return all;
}

constexpr float kFineRowStep = 3;
constexpr float kFineRowsFrom = -400, kFineRowsTo = 320;

}  // namespace

Mesh Ground(float detailReach) {
  Mesh m;
  const std::vector<float> xs = Axis({{6, 1.5f}, {42, 3}, {90, 6}, {210, 15}, {450, 40}}, 450);
  std::vector<float> zs;
  for (float z = -450; z < kFineRowsFrom; z += 25) zs.push_back(z);
  for (float z = kFineRowsFrom; z <= kFineRowsTo; z += kFineRowStep) zs.push_back(z);
  for (float z = kFineRowsTo + 25; z < 450; z += 25) zs.push_back(z);
  zs.push_back(450);
  const size_t nx = xs.size(), nz = zs.size();
  size_t fineFirst = 0, fineLast = 0;
  for (size_t j = 0; j < nz; ++j) {
    if (zs[j] < kFineRowsFrom - 1e-3f) fineFirst = j + 1;
    if (zs[j] <= kFineRowsTo + 1e-3f) fineLast = j;
  }

  // Which rows each column of cells keeps: all of them within the detail reach; beyond it, every k-th row
  // of the fine band, so that the cells come out about as long as the column is wide.
  std::vector<std::vector<char>> keeps(nx - 1, std::vector<char>(nz, 1));
  for (size_t i = 0; i + 1 < nx; ++i) {
    if (std::min(std::fabs(xs[i]), std::fabs(xs[i + 1])) < detailReach - 1e-3f) continue;
    const size_t k = std::max<size_t>(1, static_cast<size_t>(std::lround((xs[i + 1] - xs[i]) / kFineRowStep)));
    for (size_t j = fineFirst + 1; j < fineLast; ++j) keeps[i][j] = (j - fineFirst) % k == 0;
  }
  // A grid point is a vertex when a column of cells on either side keeps its row.
  auto used = [&](size_t i, size_t j) { return (i > 0 && keeps[i - 1][j]) || (i + 1 < nx && keeps[i][j]); };

  std::vector<float> h(nx * nz);
  for (size_t j = 0; j < nz; ++j)
    for (size_t i = 0; i < nx; ++i) h[j * nx + i] = terrain::Height(xs[i], zs[j]);
  constexpr uint32_t kNone = ~0u;
  std::vector<uint32_t> vertex(nx * nz, kNone);
  for (size_t j = 0; j < nz; ++j)
    for (size_t i = 0; i < nx; ++i) {
      if (!used(i, j)) continue;
      size_t i0 = i ? i - 1 : i, i1 = i + 1 < nx ? i + 1 : i, j0 = j ? j - 1 : j, j1 = j + 1 < nz ? j + 1 : j;
      float dhx = (h[j * nx + i1] - h[j * nx + i0]) / (xs[i1] - xs[i0]);
      float dhz = (h[j1 * nx + i] - h[j0 * nx + i]) / (zs[j1] - zs[j0]);
      vertex[j * nx + i] = m.AddVertex({xs[i], h[j * nx + i], zs[j]}, {-dhx, 1, -dhz}, xs[i] / 4, zs[j] / 4);
    }

  const int grass = m.MaterialIndex(Surface(Color{0.78f, 0.78f, 0.78f, 1}, "trava.tga")),
            rock = m.MaterialIndex(Surface(Color{0.78f, 0.78f, 0.78f, 1}, "kamen.tga")),
            sand = m.MaterialIndex(Surface(Color{0.78f, 0.78f, 0.78f, 1}, "pesok.tga")),
            ballast = m.MaterialIndex(Surface(Color{0.7f, 0.7f, 0.7f, 1}, "put.tga"));
  std::vector<uint32_t> left, right;
  for (size_t j = 0; j + 1 < nz; ++j)
    for (size_t i = 0; i + 1 < nx; ++i) {
      if (!keeps[i][j]) continue;
      size_t jn = j + 1;
      while (!keeps[i][jn]) ++jn;
      const size_t g00 = j * nx + i, g10 = g00 + 1, g01 = jn * nx + i, g11 = g01 + 1;
      float cx = (xs[i] + xs[i + 1]) / 2, cz = (zs[j] + zs[jn]) / 2;
      float hs[4] = {h[g00], h[g10], h[g01], h[g11]};
      float hmax = *std::max_element(hs, hs + 4), hmin = *std::min_element(hs, hs + 4);
      float slope = (hmax - hmin) / std::max(xs[i + 1] - xs[i], zs[jn] - zs[j]);
      float d, w;
      terrain::NearestRiver(cx, cz, d, w);
      float dp = std::hypot(cx - terrain::kPoolX, cz - terrain::kPoolZ);
      int mat = grass;
      const bool bed = std::fabs(hmax - terrain::kBedY) < 0.05f && std::fabs(hmin - terrain::kBedY) < 0.05f;
      if (std::fabs(cx) < 3 && bed)
        mat = ballast;
      else if ((d < 4.5f && hmin < w + 0.6f) || dp < terrain::kPoolR + 0.8f)
        mat = sand;
      else if (slope > 0.9f || terrain::InQuarry(cx, cz))
        mat = rock;

      // The vertices along the cell's two sides, from its low z to its high z: a side shared with a column
      // of finer cells carries their extra vertices, and the cell is zipped to them.
      left.clear();
      right.clear();
      for (size_t r = j; r <= jn; ++r) {
        if (vertex[r * nx + i] != kNone) left.push_back(vertex[r * nx + i]);
        if (vertex[r * nx + i + 1] != kNone) right.push_back(vertex[r * nx + i + 1]);
      }
      if (left.size() == 2 && right.size() == 2) {
        m.AddTriangle(left[0], left[1], right[1], mat);
        m.AddTriangle(left[0], right[1], right[0], mat);
        continue;
      }
      size_t a = 0, b = 0;
      while (a + 1 < left.size() || b + 1 < right.size()) {
        if (b + 1 == right.size() || (a + 1 < left.size() && m.pos[left[a + 1]].z <= m.pos[right[b + 1]].z)) {
          m.AddTriangle(left[a], left[a + 1], right[b], mat);
          ++a;
        } else {
          m.AddTriangle(left[a], right[b + 1], right[b], mat);
          ++b;
        }
      }
    }
  return m;
}

}  // namespace datagen

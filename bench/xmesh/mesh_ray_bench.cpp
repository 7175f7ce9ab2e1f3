// Speed of the mesh ray test on a ground-sized height field: building the tree, a ray through the tree, and the
// same ray through the walk over every face.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/d3dx/mesh_intersect.h"
#include "platform/d3dx/mesh_object.h"
#include "tests/support/memory_device.h"

namespace {

// Each cell holds two triangles, so 2 × 140 × 140 = 39 200 faces over 141 × 141 = 19 881 vertices.
constexpr int kCells = 140;  // per side: 39 200 faces, about the game's ground

// Each vertex is eight floats (32 bytes): position, normal and one texture coordinate, matching
// the XYZ | NORMAL | TEX1 format. The caller owns the returned mesh and releases it.
ID3DXMesh* Ground(IDirect3DDevice8* device) {
  platform::d3dx::MeshContents contents;
  contents.fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
  const int n = kCells + 1;
  contents.vertices.resize(size_t{n} * n * 32);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // x and z run from -420 to 420 in steps of 6 (140 × 6 = 840). Height is a ripple within ±4,
      // the normal points straight up, and the texture repeats every 8 cells.
      const float p[8] = {
          x * 6.0f - 420.0f, std::sin(x * 0.3f) * std::cos(y * 0.2f) * 4.0f, y * 6.0f - 420.0f, 0, 1, 0, x / 8.0f,
          y / 8.0f};
      std::memcpy(&contents.vertices[(static_cast<size_t>(y) * n + x) * 32], p, 32);
    }
  for (int y = 0; y < kCells; ++y)
    for (int x = 0; x < kCells; ++x) {
      // a is the cell's corner, b is to its right, c is one row further and d is diagonal. The
      // cell is cut along a–d into the triangles (a, b, d) and (a, d, c).
      const uint32_t a = y * n + x, b = a + 1, c = a + n, d = c + 1;
      contents.indices.insert(contents.indices.end(), {a, b, d, a, d, c});
    }
  // One attribute per face, all in subset 0.
  contents.attributes.assign(contents.indices.size() / 3, 0);
  ID3DXMesh* mesh = nullptr;
  platform::d3dx::Mesh::Create(device, D3DXMESH_MANAGED, std::move(contents), &mesh);
  return mesh;
}

// Bullet-like rays: from above the ground, a short step down and onwards.
struct Rays {
  std::vector<D3DXVECTOR3> origins, directions;
  // The fixed seed gives the same 256 rays on every run, so both intersection benchmarks test
  // identical work. Origins lie between 2 and 5 above zero, and every direction falls by at least
  // 1 per unit.
  Rays() {
    std::mt19937 random(17);
    std::uniform_real_distribution<float> where(-400.0f, 400.0f), step(-3.0f, 3.0f);
    for (int i = 0; i < 256; ++i) {
      origins.emplace_back(where(random), 2.0f + std::fabs(step(random)), where(random));
      directions.emplace_back(step(random), -1.0f - std::fabs(step(random)), step(random));
    }
  }
};

void BM_RayTreeBuild(benchmark::State& state) {
  auto* device = new test_support::MemoryDevice();
  ID3DXMesh* mesh = Ground(device);
  BYTE* vertices = nullptr;
  BYTE* indices = nullptr;
  // Build reads the raw buffers, so both stay locked read-only for the whole timed loop. The
  // stride of 32 matches the vertex layout that Ground writes.
  mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices);
  mesh->LockIndexBuffer(D3DLOCK_READONLY, &indices);
  for (auto _ : state)
    benchmark::DoNotOptimize(platform::d3dx::RayIndex::Build(vertices, 32, mesh->GetNumVertices(), indices,
                                                             (mesh->GetOptions() & D3DXMESH_32BIT) != 0,
                                                             mesh->GetNumFaces()));
  mesh->UnlockIndexBuffer();
  mesh->UnlockVertexBuffer();
  mesh->Release();
  device->Release();
}

// One ray per iteration, cycling through the 256. hit_share is the fraction of rays that hit,
// which lets this result be checked against the every-face walk.
void BM_IntersectThroughTree(benchmark::State& state) {
  auto* device = new test_support::MemoryDevice();
  ID3DXMesh* mesh = Ground(device);
  const Rays rays;
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    BOOL hit = FALSE;
    float dist = 0;
    D3DXIntersect(mesh, &rays.origins[i], &rays.directions[i], &hit, nullptr, nullptr, nullptr, &dist, nullptr,
                  nullptr);
    hits += hit;
    i = (i + 1) % rays.origins.size();
  }
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  mesh->Release();
  device->Release();
}

// Same mesh and same ray sequence as the tree benchmark, so the two times and hit shares compare
// directly.
void BM_IntersectEveryFace(benchmark::State& state) {
  auto* device = new test_support::MemoryDevice();
  ID3DXMesh* mesh = Ground(device);
  const Rays rays;
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    bool found = false;
    D3DXINTERSECTINFO nearest{};
    platform::d3dx::IntersectEveryFace(mesh, rays.origins[i], rays.directions[i], &found, &nearest, nullptr);
    hits += found;
    i = (i + 1) % rays.origins.size();
  }
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  mesh->Release();
  device->Release();
}

}  // namespace

BENCHMARK(BM_RayTreeBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntersectThroughTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntersectEveryFace)->Unit(benchmark::kMicrosecond);

// Face adjacency worked out from the vertex positions of a triangle list.
#include <cstring>
#include <vector>

#include "platform/d3dx/mesh_object.h"

namespace platform::d3dx {
namespace {

struct PositionKey {
  uint32_t bits[3];
  bool operator==(const PositionKey& other) const {
    return bits[0] == other.bits[0] && bits[1] == other.bits[1] && bits[2] == other.bits[2];
  }
};

struct PositionHash {
  size_t operator()(const PositionKey& k) const {
    uint64_t h = k.bits[0] * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) + k.bits[1] * 0xBF58476D1CE4E5B9ull;
    h ^= (h >> 31) + k.bits[2] * 0x94D049BB133111EBull;
    return static_cast<size_t>(h ^ (h >> 32));
  }
};

PositionKey KeyOf(const unsigned char* vertex) {
  PositionKey key;
  for (int i = 0; i < 3; ++i) {
    float f;
    std::memcpy(&f, vertex + i * 4, 4);
    f += 0.0f;  // -0 and +0 are one position
    std::memcpy(&key.bits[i], &f, 4);
  }
  return key;
}

}  // namespace

void ComputeAdjacency(const unsigned char* vertices, UINT stride, size_t numVertices, const uint32_t* indices,
                      size_t numFaces, DWORD* adjacency) {
  // Each vertex stands for the first vertex at its position (an open
  // addressing table of vertex indices keyed by position).
  std::vector<uint32_t> rep(numVertices);
  {
    size_t capacity = 16;
    while (capacity < numVertices * 2) capacity *= 2;
    constexpr uint32_t kEmpty = 0xffffffffu;
    std::vector<uint32_t> table(capacity, kEmpty);
    std::vector<PositionKey> keys(numVertices);
    const PositionHash hash;
    for (size_t v = 0; v < numVertices; ++v) {
      keys[v] = KeyOf(vertices + v * stride);
      size_t slot = hash(keys[v]) & (capacity - 1);
      while (table[slot] != kEmpty && !(keys[table[slot]] == keys[v])) slot = (slot + 1) & (capacity - 1);
      if (table[slot] == kEmpty) table[slot] = static_cast<uint32_t>(v);
      rep[v] = table[slot];
    }
  }
  auto corner = [&](size_t face, int k) { return rep[indices[face * 3 + k]]; };

  // The faces around each representative vertex.
  std::vector<uint32_t> start(numVertices + 1, 0);
  for (size_t f = 0; f < numFaces; ++f)
    for (int k = 0; k < 3; ++k) ++start[corner(f, k) + 1];
  for (size_t v = 0; v < numVertices; ++v) start[v + 1] += start[v];
  std::vector<uint32_t> around(start[numVertices]);
  std::vector<uint32_t> fill(start.begin(), start.end() - 1);
  for (size_t f = 0; f < numFaces; ++f)
    for (int k = 0; k < 3; ++k) around[fill[corner(f, k)]++] = static_cast<uint32_t>(f);

  for (size_t f = 0; f < numFaces; ++f) {
    for (int k = 0; k < 3; ++k) {
      const uint32_t a = corner(f, k), b = corner(f, (k + 1) % 3);
      DWORD neighbour = 0xffffffffu;
      if (a != b) {
        for (uint32_t i = start[a]; i < start[a + 1] && neighbour == 0xffffffffu; ++i) {
          const uint32_t g = around[i];
          if (g == f) continue;
          for (int m = 0; m < 3; ++m) {
            const uint32_t c = corner(g, m), d = corner(g, (m + 1) % 3);
            if ((c == b && d == a) || (c == a && d == b)) {
              neighbour = g;
              break;
            }
          }
        }
      }
      adjacency[f * 3 + k] = neighbour;
    }
  }
}

}  // namespace platform::d3dx

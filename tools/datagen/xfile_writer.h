// Text .x files: frames with their matrices and meshes, and animation sets with their keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/geometry.h"

namespace datagen {

struct Frame {
  std::string name;
  datagen::Mat matrix = Identity();
  std::vector<Mesh> meshes;
  std::vector<Frame> children;
};

enum KeyType : uint32_t { kRotationKey = 0, kScaleKey = 1, kPositionKey = 2, kMatrixKey = 4 };

struct Key {
  uint32_t time;
  std::vector<float> values;
};

struct KeyArray {
  KeyType type;
  std::vector<Key> keys;
};

struct Animation {
  std::string frame;
  std::vector<KeyArray> arrays;
};

struct AnimationSet {
  std::string name;
  std::vector<Animation> animations;
};

// The whole file: header, the frames in order, then the animation sets.
std::string WriteXFile(const std::vector<Frame>& frames, const std::vector<AnimationSet>& sets);

// Counts the triangles of every mesh under the frames.
size_t CountTriangles(const std::vector<Frame>& frames);

// Keys of a frame from a pose function: rotation, scale (uniform) and position arrays at the given times.
template <typename PoseFn>
Animation AnimationFromPoses(const std::string& frame, const std::vector<uint32_t>& times, PoseFn pose,
                             bool withScale) {
  Animation a{frame, {}};
  KeyArray rot{kRotationKey, {}}, scl{kScaleKey, {}}, posk{kPositionKey, {}};
  std::array<float, 4> prev{0, 0, 0, 1};
  for (uint32_t t : times) {
    float s;
    std::array<float, 4> q;
    V3 tr;
    Decompose(pose(t), s, q, tr);
    // Keep neighbouring keys in one hemisphere.
    if (q[0] * prev[0] + q[1] * prev[1] + q[2] * prev[2] + q[3] * prev[3] < 0)
      for (float& c : q) c = -c;
    prev = q;
    auto k = RotationKey(q);
    rot.keys.push_back({t, {k[0], k[1], k[2], k[3]}});
    scl.keys.push_back({t, {s, s, s}});
    posk.keys.push_back({t, {tr.x, tr.y, tr.z}});
  }
  a.arrays.push_back(rot);
  if (withScale) a.arrays.push_back(scl);
  a.arrays.push_back(posk);
  return a;
}

}  // namespace datagen

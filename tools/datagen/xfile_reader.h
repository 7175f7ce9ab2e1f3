// An independent reader of the generator's text .x files, used only by the generator's tests to check the writer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/geometry.h"

namespace datagen::xread {

struct Material {
  Color diffuse, emissive;
  std::string texture;
};

struct Mesh {
  std::vector<V3> pos;
  std::vector<std::array<uint32_t, 3>> faces;
  std::vector<V3> normals;
  std::vector<std::array<uint32_t, 3>> normalFaces;
  std::vector<std::array<float, 2>> uv;
  std::vector<uint32_t> faceMaterials;
  std::vector<Material> materials;
};

struct Frame {
  std::string name;
  bool hasMatrix = false;
  datagen::Mat matrix = Identity();
  std::vector<Mesh> meshes;
  std::vector<Frame> children;
};

struct Key {
  uint32_t time;
  std::vector<float> values;
};

struct KeyArray {
  uint32_t type;
  std::vector<Key> keys;
};

struct Animation {
  std::vector<std::string> frameRefs;
  std::vector<KeyArray> arrays;
};

struct AnimationSet {
  std::string name;
  std::vector<Animation> animations;
};

struct File {
  std::vector<Frame> frames;
  std::vector<AnimationSet> sets;
  int topLevelMeshes = 0;
  int topLevelMatrices = 0;
};

// Parses a text .x file ("xof 0303txt 0032"); false with a message on any syntax or count error.
bool Parse(const std::string& text, File& out, std::string& error);

// Depth-first search for a frame by name; nullptr when absent.
const Frame* FindFrame(const std::vector<Frame>& frames, const std::string& name);

}  // namespace datagen::xread

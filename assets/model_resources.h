// What the model loader uses of the resource paths and the shared texture cache.
#pragma once

#include <map>
#include <string>

#include "platform/d3d8/d3d8.h"

// Stand-ins until the resource path resolver and the texture cache land in
// this folder: the same interface, kept minimal.
std::string ResolveResourcePath(std::string fileName);

class TextureCache {
 public:
  static TextureCache& Instance();
  bool Contains(std::string key) const { return textures_.count(key) != 0; }
  IDirect3DTexture8* Get(std::string key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second;
  }
  void Set(std::string key, IDirect3DTexture8* texture) { textures_[key] = texture; }

 private:
  std::map<std::string, IDirect3DTexture8*> textures_;
};

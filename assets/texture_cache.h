// The process-wide cache of textures shared by models and static meshes, keyed by resolved path.
#pragma once

#include <map>
#include <string>

#include "platform/d3d8/d3d8.h"

class TextureCache {
 public:
  // The one cache, created empty on the first call and never destroyed.
  static TextureCache& Instance();

  // True when the key has an entry, also one whose texture is null (a
  // texture that failed to load).
  bool Contains(std::string key) const;
  // The texture stored under the key; null for a failed texture or an absent key.
  IDirect3DTexture8* Get(std::string key) const;
  // Stores the texture (the cache takes over the reference), replacing an
  // earlier entry of the key.
  void Set(std::string key, IDirect3DTexture8* texture);
  // Releases every texture and empties the cache.
  void ReleaseAll();

 private:
  TextureCache() = default;
  std::map<std::string, IDirect3DTexture8*> textures_;
};

// The texture a material names, through the cache: the name is resolved
// (ResolveResourcePath) and a path seen before gives the cached texture
// (null when it failed to load); a new path is loaded once with
// D3DXCreateTextureFromFileA and cached, also when that failed (reported
// once, see LoadTextureFile). The cache keeps the reference.
IDirect3DTexture8* LoadCachedTexture(IDirect3DDevice8* device, const std::string& fileName);

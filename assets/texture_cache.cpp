// The texture cache and the cached load that the model and mesh loaders share.
#include "assets/texture_cache.h"

#include "assets/resource_path.h"
#include "assets/texture_file.h"

TextureCache& TextureCache::Instance() {
  static TextureCache* cache = new TextureCache();
  return *cache;
}

bool TextureCache::Contains(std::string key) const { return textures_.count(key) != 0; }

IDirect3DTexture8* TextureCache::Get(std::string key) const {
  auto it = textures_.find(key);
  return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::Set(std::string key, IDirect3DTexture8* texture) {
  auto [it, added] = textures_.emplace(std::move(key), texture);
  if (!added) {
    if (it->second && it->second != texture) it->second->Release();
    it->second = texture;
  }
}

void TextureCache::ReleaseAll() {
  for (auto& [key, texture] : textures_)
    if (texture) texture->Release();
  textures_.clear();
}

IDirect3DTexture8* LoadCachedTexture(IDirect3DDevice8* device, const std::string& fileName) {
  const std::string key = ResolveResourcePath(fileName);
  TextureCache& cache = TextureCache::Instance();
  if (cache.Contains(key)) return cache.Get(key);
  IDirect3DTexture8* texture = LoadTextureFile(device, key);
  cache.Set(key, texture);
  return texture;
}

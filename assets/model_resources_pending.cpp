// Stand-in resource path resolver and texture cache (replaced when the real ones land).
#include <cctype>

#include "assets/model_resources.h"

std::string ResolveResourcePath(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  auto endsWith = [&](const char* e) {
    const std::string ext(e);
    return name.size() >= ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
  };
  if (endsWith(".x")) return ".\\Meshes\\" + name;
  if (endsWith(".tga") || endsWith(".bmp")) return ".\\Textures\\" + name;
  return ".\\" + name;
}

TextureCache& TextureCache::Instance() {
  static TextureCache* cache = new TextureCache();
  return *cache;
}

// LoadTextureFile and the once-per-file warning for pictures that do not load.
#include "assets/texture_file.h"

#include <set>

#include "assets/resource_path.h"
#include "platform/d3dx/texture_loader.h"
#include "platform/win32/diagnostics.h"
#include "platform/win32/files.h"

namespace {

// The full path, by which a file is reported once however it was named.
std::string FullPath(const std::string& path) {
  const DWORD size = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::string full(size, '\0');
  const DWORD length = GetFullPathNameA(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return full;
}

bool EndsWith(const std::string& text, const char* end) {
  const std::string tail(end);
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

IDirect3DTexture8* LoadTextureFile(IDirect3DDevice8* device, const std::string& path) {
  if (!device) return nullptr;
  IDirect3DTexture8* texture = nullptr;
  if (SUCCEEDED(D3DXCreateTextureFromFileA(device, path.c_str(), &texture)) && texture) return texture;
  ReportTextureNotLoaded(path);
  return nullptr;
}

void ReportTextureNotLoaded(const std::string& path) {
  static std::set<std::string>* reported = new std::set<std::string>();
  if (!reported->insert(FullPath(path)).second) return;
  if (ProbeDataFile(path)) {
    platform::DiagWarning("assets", "texture %s cannot be read as a picture; drawn without it", path.c_str());
  } else if (EndsWith(path, ".dds")) {
    // The path resolution's stand-in for a missing ".tga".
    const std::string picture = path.substr(0, path.size() - 4) + ".tga";
    platform::DiagWarning("assets", "texture %s is missing (and no .dds of that name); drawn without it",
                          picture.c_str());
  } else {
    platform::DiagWarning("assets", "texture %s is missing; drawn without it", path.c_str());
  }
}

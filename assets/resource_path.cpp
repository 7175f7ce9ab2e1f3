// ResolveResourcePath and the data folder table.
#include "assets/resource_path.h"

#include "platform/win32/files.h"

const std::string ResourceExtensions[5] = {".x", ".tga", ".bmp", ".wav", ".top"};
const std::string ResourceFolders[5] = {"Meshes\\", "Textures\\", "Textures\\", "Sound\\", ""};
const std::string SpriteFolder = "Textures\\sprite\\";
const std::string RootPrefix = ".\\";

bool ProbeDataFile(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

std::string ResolveResourcePath(std::string name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const size_t separator = name.find_last_of("\\/");
  if (separator != std::string::npos) name.erase(0, separator + 1);

  const size_t dot = name.rfind('.');
  std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);

  std::string folder;
  if (stem.compare(0, 3, "a00") == 0) {
    folder = SpriteFolder;
  } else {
    for (int i = 0; i < 5; ++i)
      if (extension == ResourceExtensions[i]) {
        folder = ResourceFolders[i];
        break;
      }
  }

  if (!ProbeDataFile(RootPrefix + folder + stem + extension) && extension == ".tga") {
    extension = ".dds";
    ProbeDataFile(RootPrefix + folder + stem + extension);  // looked at by whoever opens it
  }
  return RootPrefix + folder + stem + extension;
}

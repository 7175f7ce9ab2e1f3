// MissingGameDataMessage: the data folders looked for in the working directory, and the text when they are not there.
#include "game/game_data_check.h"

#include "platform/win32/file_search.h"
#include "platform/win32/files.h"

namespace {

// A folder of that name (in any case) in the working directory.
bool HasFolder(const char* name) {
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA((std::string(".\\") + name).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool folder = false;
  do {
    folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  } while (!folder && FindNextFileA(search, &found));
  FindClose(search);
  return folder;
}

std::string WorkingDirectory() {
  const DWORD size = GetFullPathNameA(".", 0, nullptr, nullptr);
  if (size == 0) return ".";
  std::string path(size, '\0');
  const DWORD length = GetFullPathNameA(".", size, path.data(), nullptr);
  if (length == 0 || length >= size) return ".";
  path.resize(length);
  return path;
}

}  // namespace

std::string MissingGameDataMessage() {
  const bool meshes = HasFolder("Meshes"), textures = HasFolder("Textures");
  if (meshes && textures) return std::string();
  const char* missing = !meshes && !textures ? "no Meshes folder and no Textures folder"
                        : !meshes            ? "no Meshes folder"
                                             : "no Textures folder";
  // Short lines: a message box does not wrap them.
  return "The game's data folder is missing or incomplete: the folder\n"
         "the game was started in,\n" +
         WorkingDirectory() + "\nhas " + missing +
         ".\n\n"
         "Korvash runs in its data folder. ./run.sh in the source folder\n"
         "makes the data and starts the game in it. Or, in the source\n"
         "folder after a build, make the data with\n"
         "build/release/tools/datagen/korvash-datagen <folder>\n"
         "and start the game in <folder>.";
}

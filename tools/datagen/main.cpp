// korvash-datagen <data-folder> [--force]: writes the game's data folder.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/datagen/file_set.h"
#include "tools/datagen/generator.h"

int main(int argc, char** argv) {
  std::string folder;
  bool force = false, extra = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--force") == 0)
      force = true;
    else if (folder.empty())
      folder = argv[i];
    else
      extra = true;
  }
  if (folder.empty() || extra) {
    std::fprintf(stderr, "usage: korvash-datagen <data-folder> [--force]\n");
    return 2;
  }
  // The generator's version is its own executable: a rebuilt generator regenerates the folder.
  datagen::Bytes self;
  std::string version = "unknown";
  if (datagen::ReadFile("/proc/self/exe", self)) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx",
                  static_cast<unsigned long long>(datagen::HashBytes(self.data(), self.size())));
    version = buf;
  } else {
    force = true;
  }
  return datagen::WriteDataFolder(folder, version, force);
}

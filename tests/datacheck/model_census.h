// What a generated .x file holds according to the game's .x reader: its Animation objects and the textures it names.
#pragma once

#include <string>
#include <vector>

namespace datacheck {

struct ModelCensus {
  bool read = false;                  // the reader opened and parsed the file
  int animations = 0;                 // Animation objects inside AnimationSets
  std::vector<std::string> textures;  // every TextureFilename, as written
};

// Reads the file through IDirectXFile with the standard templates.
ModelCensus TakeCensus(const std::string& path);

}  // namespace datacheck

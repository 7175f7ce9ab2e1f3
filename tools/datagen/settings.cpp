// The default settings file and the starting score table.
#include "tools/datagen/generator.h"

namespace datagen {

std::string DefaultSettings() {
  const char* lines[] = {"[Game]",          "Resolution=0",    "ColorDepth=1",
                         "Fullscreen=0",    "sound=1",         "music=1",
                         "invert_mouse=0",  "crosshair=1",     "",
                         "[Sound]",         "path=",           "channel=16",
                         "music=music.ogg", "music_volume=0.5"};
  std::string s;
  for (const char* l : lines) s += std::string(l) + "\r\n";
  return s;
}

std::string DefaultScores() {
  const char* lines[] = {"40 STOKER", "25 ENGINEER", "15 FIREMAN", "10 GUARD", "5 CONDUCTOR"};
  std::string s;
  for (const char* l : lines) s += std::string(l) + "\r\n";
  return s;
}

}  // namespace datagen

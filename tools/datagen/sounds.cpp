// The samples and the archive.
#include "tools/datagen/sounds.h"

namespace datagen {

void AddSounds(FileSet&) {}
void AddMusic(FileSet&) {}

}  // namespace datagen

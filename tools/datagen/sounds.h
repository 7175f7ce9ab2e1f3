// Synthesised samples in the "hdr"/"rus" archive, and the music track.
#pragma once

#include "tools/datagen/file_set.h"

namespace datagen {

void AddSounds(FileSet& out);
void AddMusic(FileSet& out);

}  // namespace datagen

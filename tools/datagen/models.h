// The models: train, camera path, scenery, sky, gun, bullets, targets, aircraft and fish, as text .x files.
#pragma once

#include "tools/datagen/file_set.h"

namespace datagen {

void AddModels(FileSet& out);

}  // namespace datagen

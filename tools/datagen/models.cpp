// Writes every model file.
#include "tools/datagen/models.h"

namespace datagen {

void AddModels(FileSet&) {}

}  // namespace datagen

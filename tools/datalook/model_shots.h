// Screenshots of the generated models drawn by the game's own model and mesh code on the Direct3D layer.
#pragma once

#include <string>

#include "platform/d3d8/d3d8.h"

namespace datalook {

// Loads the models from the working directory (the data folder) and writes one PNG per view into `folder`:
// views along the route from the train's camera with the train, gun and scenery, the locomotive side on and from
// ahead, the train on the first bridge, the whole valley from the air, the waterfall, the aircraft passing, and the
// targets' poses. The number of views that could not be made (a model that failed to load, an output that could
// not be written).
int WriteModelShots(IDirect3DDevice8* device, int width, int height, const std::string& folder);

}  // namespace datalook

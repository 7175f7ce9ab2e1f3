// The ground mesh "zemlia": fine cells wherever the eye can see from the route, coarse stitched cells beyond.
#pragma once

#include "tools/datagen/geometry.h"

namespace datagen {

// Ground within this distance of the track line (x = 0) keeps the fine grid, its exact heights and its
// triangles: the fog hides everything past 90 units of eye depth, at most about 100 units from an eye on
// the route in any direction the view can turn, and bullets ricochet off it only within that reach.
constexpr float kGroundDetailReach = 120;

// The whole ground, x and z in [-450, 450]; beyond the detail reach its cells grow with the distance from
// the track, with the cells next to finer ones stitched to their vertices, so the surface has no cracks.
Mesh Ground(float detailReach = kGroundDetailReach);

}  // namespace datagen

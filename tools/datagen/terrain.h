// The landscape: ground height, the river's course and water level, and the regions that pick ground materials.
#pragma once

#include <vector>

namespace datagen::terrain {

constexpr float kBedY = 399.6f;  // ballast top; the rails sit on it up to y 400
constexpr float kWorldHalf = 450;

struct RiverPoint {
  float x, z, water;
};
// The river from the waterfall pool to the east edge of the world.
const std::vector<RiverPoint>& RiverCourse();
constexpr float kRiverHalfWidth = 3.5f;
constexpr float kPoolX = 7, kPoolZ = 37, kPoolR = 3.5f, kPoolWater = 392;

// Distance to the river's centre line and the water level there.
void NearestRiver(float x, float z, float& distance, float& water);

// The ground without the track's cut and fill.
float NaturalHeight(float x, float z);
// The ground as built: track bed, trenches, embankments, river beds.
float Height(float x, float z);
// Whether a point lies in a bridge span (no fill there).
bool InBridgeSpan(float z);
// Whether a point lies in the quarry.
bool InQuarry(float x, float z);

}  // namespace datagen::terrain

// The height field of the landscape, built from a few shaped features and deterministic noise.
#include "tools/datagen/terrain.h"

#include <algorithm>
#include <cmath>

#include "tools/datagen/image.h"
#include "tools/datagen/route.h"

namespace datagen::terrain {
namespace {

float Gauss(float x, float z, float cx, float cz, float sx, float sz) {
  float dx = (x - cx) / sx, dz = (z - cz) / sz;
  return std::exp(-0.5f * (dx * dx + dz * dz));
}

float BoxStep(float v, float lo, float hi, float soft) { return Smooth(lo - soft, lo, v) * Smooth(hi + soft, hi, v); }

}  // namespace

const std::vector<RiverPoint>& RiverCourse() {
  static const std::vector<RiverPoint> course = {
      {kPoolX, kPoolZ, 392.0f}, {2, 28, 391.6f},    {-6, 25, 391.5f},   {-15, 25, 391.3f},
      {-22, 33, 391.0f},        {-23, 70, 390.6f},  {-21, 120, 390.1f}, {-18, 160, 389.8f},
      {-8, 171, 389.6f},        {6, 173, 389.5f},   {30, 170, 389.4f},  {60, 178, 389.3f},
      {110, 196, 389.2f},       {180, 210, 389.1f}, {300, 222, 389.0f}, {460, 232, 389.0f}};
  return course;
}

void NearestRiver(float x, float z, float& distance, float& water) {
  const auto& c = RiverCourse();
  distance = 1e9f;
  water = c.front().water;
  for (size_t i = 0; i + 1 < c.size(); ++i) {
    float vx = c[i + 1].x - c[i].x, vz = c[i + 1].z - c[i].z;
    float t = Clamp01(((x - c[i].x) * vx + (z - c[i].z) * vz) / (vx * vx + vz * vz));
    float d = std::hypot(x - c[i].x - vx * t, z - c[i].z - vz * t);
    if (d < distance) {
      distance = d;
      water = c[i].water + (c[i + 1].water - c[i].water) * t;
    }
  }
}

bool InBridgeSpan(float z) {
  for (route::Span b : {route::kBridge1, route::kBridge2})
    if (z <= route::TrackZ(b.s0) && z >= route::TrackZ(b.s1)) return true;
  return false;
}

bool InQuarry(float x, float z) { return x > 9 && x < 48 && z < -102 && z > -232; }

float NaturalHeight(float x, float z) {
  float ax = std::fabs(x);
  float h = 399.0f + 3.2f * (Fbm(x / 55 + 10, z / 55 + 10, 601, 4) - 0.5f);
  // Valley sides rising away from the line, then mountains at the world's edge.
  h += 22 * Smooth(25, 160, ax) * (0.6f + 0.8f * Fbm(x / 90, z / 90, 603, 4));
  h += 70 * Smooth(200, 430, std::max(ax, std::fabs(z - 0)));
  // The north and south ridges the end tunnels run under.
  h += 36 * Smooth(224, 246, z) * (0.85f + 0.3f * Fbm(x / 40, z / 40, 605, 3));
  h += 36 * Smooth(-236, -258, z) * (0.85f + 0.3f * Fbm(x / 40, z / 40, 607, 3));
  // The hill over the middle tunnel, summit near (-8, 106).
  float hill = std::hypot((x + 8) * 0.9f, z - 106);
  h += 46 * Smooth(40, 18, hill) + 6 * Gauss(x, z, -8, 106, 12, 12);
  // Left bank of the rock cutting.
  h += 9 * BoxStep(x, -26, -6, 5) * BoxStep(z, 34, 78, 8);
  // The escarpment on the right, plateau at y 416.
  float esc = Smooth(8, 12, x) * BoxStep(z, 20, 82, 8);
  h = h + (416 - h) * esc;
  // Quarry: a pit with a rim.
  if (InQuarry(x, z)) {
    float inner = std::min(std::min(x - 9, 48 - x), std::min(z + 232, -102 - z));
    float floor = 397.2f + 1.2f * Fbm(x / 8, z / 8, 609, 3);
    h = floor + std::max(0.0f, 6 - inner) * 1.6f;
  }
  // A low hill behind the village and fields.
  h += 10 * Gauss(x, z, -60, -170, 25, 40);
  return h;
}

float Height(float x, float z) {
  float h = NaturalHeight(x, z);
  // River and pool beds: 2 below the water in the middle, banks rising beyond.
  float d, w;
  NearestRiver(x, z, d, w);
  float carve = d < kRiverHalfWidth ? w - 2 + 2.4f * (d / kRiverHalfWidth) * (d / kRiverHalfWidth)
                                    : w + 0.4f + (d - kRiverHalfWidth) * 1.1f;
  float dp = std::hypot(x - kPoolX, z - kPoolZ);
  float pool =
      dp < kPoolR ? kPoolWater - 2.2f + 2.6f * (dp / kPoolR) * (dp / kPoolR) : kPoolWater + 0.4f + (dp - kPoolR) * 8.0f;
  h = std::min(h, std::min(carve, pool));
  // The track bed: cut and fill across |x| < 3, blended out to |x| = 7; only cut in the bridge spans.
  float ax = std::fabs(x);
  if (z < 320 && z > -420) {
    float k = Smooth(7.5f, 3.0f, ax);
    if (InBridgeSpan(z))
      h = std::min(h, h + (kBedY - h) * k);
    else
      h = h + (kBedY - h) * k;
  }
  return h;
}

}  // namespace datagen::terrain

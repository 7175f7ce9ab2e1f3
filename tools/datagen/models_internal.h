// Builders of the individual model files, shared by the model writer.
#pragma once

#include <cstddef>
#include <string>

#include "tools/datagen/xfile_writer.h"

namespace datagen {

// Each returns the text of one .x file; triangles (when given) receives its triangle count.
std::string TrainModel(size_t* triangles = nullptr);
std::string CameraModel();
std::string SceneryModel(size_t* triangles = nullptr);
std::string SkyModel();
std::string GunModel(bool animated);
std::string BulletModel(float x);
// variant 1…5 for limon1…5, 6 for limon_l, 7 for limon_r.
std::string TargetModel(int variant, size_t* triangles = nullptr);
std::string AircraftModel();
std::string FishModel();

// The ground height of the scenery at (x, z) in file space.
float GroundHeight(float x, float z);

}  // namespace datagen

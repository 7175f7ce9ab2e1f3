// Writes every model file into the data folder.
#include "tools/datagen/models.h"

#include "tools/datagen/models_internal.h"

namespace datagen {

void AddModels(FileSet& out) {
  out.Add("Meshes/parovoz.x", TrainModel());
  out.Add("Meshes/camera.x", CameraModel());
  out.Add("Meshes/stay.x", SceneryModel());
  out.Add("Meshes/nebo.x", SkyModel());
  out.Add("Meshes/pulemet_a.x", GunModel(true));
  out.Add("Meshes/pulemet.x", GunModel(false));
  out.Add("Meshes/patron_l.x", BulletModel(-0.19f));
  out.Add("Meshes/patron_r.x", BulletModel(0.19f));
  for (int i = 1; i <= 5; ++i) out.Add("Meshes/limon" + std::to_string(i) + ".x", TargetModel(i));
  out.Add("Meshes/limon_l.x", TargetModel(6));
  out.Add("Meshes/limon_r.x", TargetModel(7));
  out.Add("Meshes/samolet.x", AircraftModel());
  out.Add("Meshes/fish.x", FishModel());
}

}  // namespace datagen

// Lookups and sound helpers shared by the scene's per-frame steps.
#include "game/scene_support.h"

#include "assets/frame_mesh.h"
#include "assets/model_frame.h"
#include "assets/model_root.h"
#include "game/machine_gun.h"
#include "services/sound/sound_facade.h"

// Returns 0 when any link in the chain is missing: no locomotive, no roots, or no animation frame.
int RoutePosition(const AnimatedModel* locomotive) {
  if (!locomotive || !locomotive->roots || !locomotive->roots->animationFrames) return 0;
  return static_cast<int>(locomotive->roots->animationFrames->scaleKeyIndex);
}

// Example: the offset (0.6, 1.66, -0.04) with raise 1 becomes (0.6, 2.66, -0.04), is transformed
// by the frame's local matrix, and then has its y negated.
bool TrainPointPosition(AnimatedModel* locomotive, const TrainPoint& point, float raise, D3DXVECTOR3* position) {
  ModelFrame* frame = locomotive ? FindFrame(locomotive, point.frameName) : nullptr;
  if (!frame) return false;
  const D3DXVECTOR3 raised(point.offset.x, point.offset.y + raise, point.offset.z);
  D3DXVec3TransformCoord(position, &raised, &frame->localMatrix);
  position->y = -position->y;
  return true;
}

ModelFrame* GunFrame() {
  AnimatedModel* model = MachineGun::Instance()->model;
  return model ? FindFrame(model, "pulemet") : nullptr;
}

ID3DXMesh* FirstMesh(const ModelFrame* frame) { return frame && frame->meshes ? frame->meshes->mesh : nullptr; }

// A free `name` always takes priority. The copy keys are tried only while `name` is still playing,
// and a keyCount of 0 or less means nothing plays in that case.
void PlayOnFreeVoice(const char* name, const std::string& copyName, int keyCount) {
  if (!SoundIsPlaying(name)) {
    SoundLoadSample(name);
    SoundPlay(name, 0, 0);
    return;
  }
  std::string key = copyName;
  for (int attempt = 0; attempt < keyCount; ++attempt) {
    // `key` changes in place, so each attempt overwrites only the last character of the original
    // copy name.
    if (attempt > 0 && !key.empty()) key.back() = static_cast<char>(attempt);
    if (!SoundIsPlaying(key.c_str())) {
      SoundLoadSample(key.c_str());
      SoundPlay(key.c_str(), 0, 0);
      return;
    }
  }
}

// Rewinding after the stop makes the next SoundPlay start the sample from its beginning.
void SilenceSample(const char* name) {
  if (SoundIsPlaying(name)) {
    SoundStop(name);
    SoundRewind(name);
  }
}

// libFuzzer target: any bytes as a model file through the loader, the skin meshes, the animation clock, drawing
// and the ray test, on a device that keeps its resources in memory.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/animated_model.h"
#include "tests/support/memory_device.h"

namespace {

const std::string& InputPath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/model_fuzz_" + std::to_string(getpid()) + ".x";
  }();
  return path;
}

ID3DXMesh* FirstMesh(ModelFrame* frame) {
  for (ModelFrame* f = frame; f; f = f->sibling) {
    if (f->meshes && f->meshes->mesh) return f->meshes->mesh;
    if (ID3DXMesh* m = FirstMesh(f->firstChild)) return m;
  }
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(InputPath().c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  auto* device = new test_support::MemoryDevice();
  {
    AnimatedModel model;
    model.device = device;
    model.path = InputPath();
    if (SUCCEEDED(model.Load())) {
      for (float ticks : {0.0f, 2400.0f, 1e15f}) {
        model.SetAnimationTime(ticks);
        model.Render();
        model.RenderVisibleFrames();
      }
      if (ID3DXMesh* mesh = FirstMesh(model.selectedRoot->frame))
        model.IntersectRay(mesh, D3DXVECTOR3(0.1f, 0.2f, -10), D3DXVECTOR3(0, 0, 1), 1, 40);
      model.ReleaseVolatileResources();
      model.Render();
    }
  }
  device->Release();
  return 0;
}

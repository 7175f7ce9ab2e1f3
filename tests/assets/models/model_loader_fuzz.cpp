// libFuzzer target: any bytes as a model file through the loader, the skin meshes, the animation clock, drawing
// and the ray test, on a device that keeps its resources in memory.
#include <string>

#include "assets/animated_model.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/support/memory_device.h"

namespace {

// The input, written into the process's scratch folder.
const char kInput[] = "input.x";

ID3DXMesh* FirstMesh(ModelFrame* frame) {
  for (ModelFrame* f = frame; f; f = f->sibling) {
    if (f->meshes && f->meshes->mesh) return f->meshes->mesh;
    if (ID3DXMesh* m = FirstMesh(f->firstChild)) return m;
  }
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnterFuzzScratchFolder();
  if (!WriteFuzzFile(kInput, data, size)) return 0;

  auto* device = new test_support::MemoryDevice();
  {
    AnimatedModel model;
    model.device = device;
    model.path = kInput;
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

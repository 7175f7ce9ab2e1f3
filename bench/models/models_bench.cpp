// Per-frame cost of animated models: key evaluation, matrix updates, skinned drawing, and model loading.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "assets/animated_model.h"
#include "platform/win32/window.h"
#include "platform/win32/winmain.h"

namespace {

// A tree of 100 frames (ten chains of ten) with an animation frame of 50
// scale, rotation and position keys on each.
AnimatedModel* TreeModel() {
  // Builds ten chains of ten frames under one root frame, each frame one unit above its parent.
  // Each real frame has an animation node as its sibling: the node is linked on the root and
  // targets that frame. The caller owns the returned model.
  auto* model = new AnimatedModel();
  auto* root = new ModelRoot();
  root->frame = new ModelFrame();
  for (int chain = 0; chain < 10; ++chain) {
    ModelFrame* parent = root->frame;
    for (int depth = 0; depth < 10; ++depth) {
      auto* frame = new ModelFrame();
      D3DXMatrixTranslation(&frame->fileMatrix, 0, 1, 0);
      frame->localMatrix = frame->fileMatrix;
      parent->AttachChild(frame);
      auto* animation = new ModelFrame();
      parent->AttachChild(animation);
      root->LinkAnimationFrame(animation);
      animation->target = frame;
      for (int k = 0; k < 50; ++k) {
        // The 50 keys fall at times 0, 480, …, 23520.
        const DWORD t = DWORD(k * 480);
        // The angle depends on chain and depth as well as the key, so no two chains turn alike.
        // The quaternion {0, sin a, 0, cos a} always has unit length.
        const float a = 0.05f * float(k + chain + depth);
        animation->scaleKeys.push_back({t, {1 + 0.01f * k, 1, 1}});
        animation->rotationKeys.push_back({t, {0, std::sin(a), 0, std::cos(a)}});
        animation->positionKeys.push_back({t, {0, 1, 0.01f * k}});
      }
      parent = frame;
    }
  }
  // The one root is both the model's root list and its selected root.
  model->roots = model->selectedRoot = root;
  return model;
}

void BM_AnimateAndUpdate100Frames(benchmark::State& state) {
  AnimatedModel* model = TreeModel();
  for (auto _ : state) {
    model->AdvanceAnimation(1.0f / 60);
    model->UpdateMatrices();
    // Reading a combined matrix keeps the matrix update from being optimised away; the items
    // counter counts 100 frames per iteration.
    benchmark::DoNotOptimize(model->roots->frame->firstChild->combinedMatrix);
  }
  state.SetItemsProcessed(state.iterations() * 100);
  delete model;
}
BENCHMARK(BM_AnimateAndUpdate100Frames);

IDirect3DDevice8* Device() {
  // The device is made once, on first use, by the static initialiser. A failure is kept as nullptr
  // and is never retried.
  static IDirect3DDevice8* device = []() -> IDirect3DDevice8* {
    if (!platform::StartVideo()) return nullptr;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "ModelsBench";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "ModelsBench", "models bench", WS_VISIBLE | WS_CAPTION, 0, 0, 640, 480, nullptr,
                                nullptr, nullptr, nullptr);
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!hwnd || !d3d) return nullptr;
    D3DPRESENT_PARAMETERS p{};
    // For a windowed device, D3DFMT_UNKNOWN takes the desktop's current format for the back
    // buffer.
    p.BackBufferFormat = D3DFMT_UNKNOWN;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    IDirect3DDevice8* created = nullptr;
    // If CreateDevice fails, created stays nullptr, which callers report as no display.
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &created);
    d3d->Release();
    return created;
  }();
  return device;
}

constexpr int kBones = 50;
constexpr int kColumns = 40;  // vertices per ring
// 40 columns × 500 rings give the 20,000 vertices.
constexpr int kRings = 500;   // 20,000 vertices

// A tube of kRings rings along y, skinned to a chain of kBones frames, each
// ring weighted to the two nearest bones, with an animation set bending
// every bone.
std::string SkinnedTubeFile() {
  std::string t = "xof 0303txt 0032\n";
  const float length = 10.0f;
  const float step = length / kBones;
  // Each bone frame is opened but not closed, so every bone nests inside the one before it. With
  // step = 10 / 50 = 0.2, bone b sits at y = 0.2 × b.
  for (int b = 0; b < kBones; ++b) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "Frame b%d { FrameTransformMatrix { 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, "
                  "0.0, %f, 0.0, 1.0;; }\n",
                  b, b == 0 ? 0.0f : step);
    t += buffer;
  }
  // The run of kBones closing braces shuts the whole bone chain before the mesh starts with its
  // vertex count.
  t += std::string(kBones, '}') + "\nFrame tube { Mesh {\n" + std::to_string(kRings * kColumns) + ";\n";
  for (int r = 0; r < kRings; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const float a = 6.2831853f * float(c) / kColumns;
      char buffer[96];
      // The rings have radius 0.3 and run from y = 0 to y = length. The last vertex ends with ";;"
      // to close the vertex list.
      std::snprintf(buffer, sizeof buffer, "%f;%f;%f;%s", 0.3f * std::cos(a), length * float(r) / (kRings - 1),
                    0.3f * std::sin(a), (r == kRings - 1 && c == kColumns - 1) ? ";\n" : ",\n");
      t += buffer;
    }
  // 499 ring gaps × 40 columns give 19960 quads.
  const int quads = (kRings - 1) * kColumns;
  t += std::to_string(quads) + ";\n";
  for (int r = 0; r + 1 < kRings; ++r)
    for (int c = 0; c < kColumns; ++c) {
      // The modulo joins the last column back to the first; adding kColumns steps to the same
      // column on the next ring.
      const int a = r * kColumns + c, b = r * kColumns + (c + 1) % kColumns;
      t += "4;" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(b + kColumns) + "," +
           std::to_string(a + kColumns) + ((r == kRings - 2 && c == kColumns - 1) ? ";;\n" : ";,\n");
    }
  // Ring r lies at bone position p = r / (kRings - 1) * (kBones - 1).
  std::vector<std::vector<std::pair<int, float>>> perBone(kBones);
  for (int r = 0; r < kRings; ++r) {
    // For ring 250, p = 250 × 49 / 499 ≈ 24.55, so low = 24 and w ≈ 0.55: bone 24 gets weight 0.45
    // and bone 25 gets 0.55.
    const float p = float(r) * float(kBones - 1) / float(kRings - 1);
    // The clamp keeps low + 1 a valid bone; the last ring has p = 49, so low = 48 and w = 1, and
    // all of its weight goes to bone 49.
    const int low = std::min(int(p), kBones - 2);
    const float w = p - float(low);
    for (int c = 0; c < kColumns; ++c) {
      perBone[low].push_back({r * kColumns + c, 1 - w});
      perBone[low + 1].push_back({r * kColumns + c, w});
    }
  }
  for (int b = 0; b < kBones; ++b) {
    std::string indices, weights;
    for (size_t i = 0; i < perBone[b].size(); ++i) {
      indices += std::to_string(perBone[b][i].first) + (i + 1 < perBone[b].size() ? "," : "");
      weights += std::to_string(perBone[b][i].second) + (i + 1 < perBone[b].size() ? "," : "");
    }
    char offset[160];
    std::snprintf(offset, sizeof offset,
                  "1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, %f, 0.0, 1.0;;", -step * float(b));
    t += "SkinWeights { \"b" + std::to_string(b) + "\"; " + std::to_string(perBone[b].size()) + "; " + indices + "; " +
         weights + "; " + offset + " }\n";
  }
  t += "} }\nAnimationSet bend {\n";
  for (int b = 0; b < kBones; ++b)
    t += "Animation { { b" + std::to_string(b) +
         " } AnimationKey { 0; 3; 0; 4; 1.0, 0.0, 0.0, 0.0;;, 4800; 4; 0.9962, 0.0, 0.0, 0.0872;;, 9600; 4; 1.0, "
         "0.0, 0.0, 0.0;;; } }\n";
  return t + "}\n";
}

// The generated file, removed when the run ends.
struct ScratchFile {
  std::string path;
  // The file is removed when the static ScratchFile is destroyed at program exit.
  ~ScratchFile() { std::remove(path.c_str()); }
};

const std::string& TubePath() {
  static const ScratchFile file{[] {
    // The process id in the name keeps runs at the same time from sharing a file.
    const std::string p = "/tmp/korvash-models-bench-" + std::to_string(getpid()) + ".x";
    FILE* f = std::fopen(p.c_str(), "wb");
    const std::string text = SkinnedTubeFile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return p;
  }()};
  return file.path;
}

void BM_LoadSkinnedTube(benchmark::State& state) {
  IDirect3DDevice8* device = Device();
  if (!device) {
    state.SkipWithError("no display");
    return;
  }
  AnimatedModel model;
  model.device = device;
  model.path = TubePath();
  // The same model is loaded again on every iteration; the items counter counts the vertices of
  // each load.
  for (auto _ : state) {
    if (FAILED(model.Load())) {
      state.SkipWithError("load failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRings * kColumns);
}
BENCHMARK(BM_LoadSkinnedTube)->Unit(benchmark::kMillisecond);

void BM_AnimateAndDrawSkinnedTube(benchmark::State& state) {
  IDirect3DDevice8* device = Device();
  if (!device) {
    state.SkipWithError("no display");
    return;
  }
  AnimatedModel model;
  model.device = device;
  model.path = TubePath();
  // The model is loaded once, outside the timed loop, so only animation and drawing are timed.
  if (FAILED(model.Load())) {
    state.SkipWithError("load failed");
    return;
  }
  D3DXMATRIX view, projection;
  // The camera looks at the tube's middle: it runs from y = 0 to 10, so y = 5 is its centre.
  const D3DXVECTOR3 eye(0, 5, -20), at(0, 5, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // A one-radian field of view, with a 4:3 aspect that matches the 640 × 480 window.
  D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 4.0f / 3, 1, 100);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  for (auto _ : state) {
    model.AdvanceAnimation(1.0f / 60);
    device->BeginScene();
    model.Render();
    device->EndScene();
  }
  state.SetItemsProcessed(state.iterations() * kRings * kColumns);
}
BENCHMARK(BM_AnimateAndDrawSkinnedTube)->Unit(benchmark::kMillisecond);

}  // namespace

// Draws the game's per-frame 2-D work on the OpenGL device: 50 dynamic quads, 50 sprite state-block round trips.
#include <benchmark/benchmark.h>

#include <cstring>

#include "framework/overlay_render_states.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/test_support.h"
#include "platform/win32/window.h"
#include "platform/win32/winmain.h"

namespace {

struct FlashVertex {
  float x, y, z, rhw;
  DWORD color;
};

LRESULT BenchWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// One window and device for the whole run.
IDirect3DDevice8* Device() {
  static IDirect3DDevice8* device = []() -> IDirect3DDevice8* {
    if (!platform::StartVideo()) return nullptr;
    WNDCLASSA wc{};
    wc.lpfnWndProc = BenchWindowProc;
    wc.lpszClassName = "D3D8Bench";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "D3D8Bench", "d3d8 bench", WS_VISIBLE | WS_CAPTION, 0, 0, 800, 600, nullptr, nullptr,
                                nullptr, nullptr);
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!hwnd || !d3d) return nullptr;
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 800;
    p.BackBufferHeight = 600;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = hwnd;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    IDirect3DDevice8* created = nullptr;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &created);
    d3d->Release();
    return created;
  }();
  return device;
}

// 50 lock/unlock/draw cycles of a small quad, as the flashes and the smoke do.
void BM_DynamicQuads(benchmark::State& state) {
  IDirect3DDevice8* device = Device();
  if (!device) {
    state.SkipWithError("no device");
    return;
  }
  IDirect3DVertexBuffer8* buffer = nullptr;
  device->CreateVertexBuffer(4 * sizeof(FlashVertex), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT,
                             &buffer);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
  device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  for (auto _ : state) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    for (int i = 0; i < 50; ++i) {
      BYTE* data = nullptr;
      buffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
      float x = static_cast<float>(i * 15), y = static_cast<float>(i * 10);
      const FlashVertex quad[4] = {{x, y + 16, 0.5f, 1, 0x80ff8040},
                                   {x, y, 0.5f, 1, 0x80ff8040},
                                   {x + 16, y + 16, 0.5f, 1, 0x80ff8040},
                                   {x + 16, y, 0.5f, 1, 0x80ff8040}};
      std::memcpy(data, quad, sizeof quad);
      buffer->Unlock();
      device->SetStreamSource(0, buffer, sizeof(FlashVertex));
      device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }
    benchmark::DoNotOptimize(platform::test::ReadBackBuffer(0, 0));  // waits for the frame
  }
  device->SetStreamSource(0, nullptr, 0);
  buffer->Release();
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_DynamicQuads)->Unit(benchmark::kMicrosecond);

// The sprite pattern without drawing: capture the saved block, apply the
// drawing block, apply the saved block again; 50 times.
void BM_StateBlockRoundTrips(benchmark::State& state) {
  IDirect3DDevice8* device = Device();
  if (!device) {
    state.SkipWithError("no device");
    return;
  }
  DWORD blocks[2] = {};
  for (DWORD& block : blocks) {
    device->BeginStateBlock();
    device->SetTexture(0, nullptr);
    RecordOverlayRenderStates(device, FALSE);
    device->EndStateBlock(&block);
  }
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) {
      device->CaptureStateBlock(blocks[0]);
      device->ApplyStateBlock(blocks[1]);
      device->ApplyStateBlock(blocks[0]);
    }
  }
  for (DWORD block : blocks) device->DeleteStateBlock(block);
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_StateBlockRoundTrips)->Unit(benchmark::kMicrosecond);

}  // namespace

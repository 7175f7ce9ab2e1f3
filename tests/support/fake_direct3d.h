// Scriptable stand-ins for the Direct3D object and device, recording what the framework asks of them.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "tests/support/base_device.h"

// A device whose every call succeeds unless told otherwise; records the
// calls the framework's frame and reset paths make.
class FakeDevice : public test_support::BaseDevice {
 public:
  explicit FakeDevice(std::vector<std::string>* log) : log_(log) {}

  HRESULT resetResult = S_OK;
  HRESULT imageLockResult = S_OK;  // what LockRect of a new image surface answers
  static int liveSurfaces;         // surfaces made and not yet released
  HRESULT cooperativeLevel = S_OK;
  ULONG extraReferences = 0;  // references "held by resources" at Release
  D3DPRESENT_PARAMETERS lastReset{};
  int presents = 0;
  int resets = 0;
  int cursorShows = 0;
  int cursorSets = 0;
  UINT cursorHotspotX = 0, cursorHotspotY = 0, cursorWidth = 0;
  std::vector<DWORD> cursorPixels;  // the last cursor, top row first
  UINT backBufferWidth = 0, backBufferHeight = 0;

  ULONG Release() override {
    Log("device.Release");
    --references;
    const ULONG left = references + extraReferences;
    if (references == 0) delete this;
    return left;
  }

  HRESULT TestCooperativeLevel() override { return cooperativeLevel; }
  HRESULT SetCursorProperties(UINT x, UINT y, IDirect3DSurface8* surface) override {
    ++cursorSets;
    cursorHotspotX = x;
    cursorHotspotY = y;
    cursorPixels.clear();
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    cursorWidth = desc.Width;
    D3DLOCKED_RECT locked{};
    surface->LockRect(&locked, nullptr, 0);
    const DWORD* p = static_cast<const DWORD*>(locked.pBits);
    cursorPixels.assign(p, p + static_cast<size_t>(desc.Width) * desc.Height);
    surface->UnlockRect();
    return S_OK;
  }
  BOOL ShowCursor(BOOL) override {
    ++cursorShows;
    return FALSE;
  }
  HRESULT Reset(D3DPRESENT_PARAMETERS* params) override {
    Log("device.Reset");
    ++resets;
    lastReset = *params;
    if (SUCCEEDED(resetResult)) {
      backBufferWidth = params->BackBufferWidth;
      backBufferHeight = params->BackBufferHeight;
    }
    return resetResult;
  }
  HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override {
    Log("device.Present");
    ++presents;
    return S_OK;
  }
  HRESULT GetBackBuffer(UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface8** surface) override;
  HRESULT CreateImageSurface(UINT, UINT, D3DFORMAT, IDirect3DSurface8**) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    renderStates.push_back({static_cast<DWORD>(state), value});
    return S_OK;
  }
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
    stageStates.push_back({stage, static_cast<DWORD>(type), value});
    return S_OK;
  }

  struct RenderStateCall {
    DWORD state, value;
  };
  struct StageStateCall {
    DWORD stage, type, value;
  };
  std::vector<RenderStateCall> renderStates;
  std::vector<StageStateCall> stageStates;

 private:
  void Log(const char* what) {
    if (log_) log_->push_back(what);
  }
  std::vector<std::string>* log_;
};

// One adapter of the fake Direct3D object.
struct FakeAdapter {
  D3DFORMAT desktopFormat = D3DFMT_X8R8G8B8;
  UINT desktopWidth = 1280, desktopHeight = 1024;
  std::vector<D3DDISPLAYMODE> modes;
  bool halUsable = true;  // CheckDeviceType succeeds on the hardware device
  bool refUsable = false;
  DWORD halDevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  DWORD halCaps2 = D3DCAPS2_CANRENDERWINDOWED;
  DWORD refCaps2 = D3DCAPS2_CANRENDERWINDOWED;
};

class FakeDirect3D : public IDirect3D8 {
 public:
  explicit FakeDirect3D(std::vector<std::string>* log) : log_(log) {}

  std::vector<FakeAdapter> adapters;
  std::vector<D3DFORMAT> depthFormats = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8};
  HRESULT halCreateResult = S_OK;
  HRESULT refCreateResult = S_OK;
  int releases = 0;
  std::vector<UINT> createdOnAdapter;
  std::vector<D3DDEVTYPE> createdTypes;
  D3DPRESENT_PARAMETERS lastCreate{};
  DWORD lastBehavior = 0;
  FakeDevice* lastDevice = nullptr;
  ULONG deviceExtraReferences = 0;

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override {
    ++releases;
    if (log_) log_->push_back("d3d.Release");
    return 0;
  }
  UINT GetAdapterCount() override { return static_cast<UINT>(adapters.size()); }
  HRESULT GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER8* id) override {
    *id = D3DADAPTER_IDENTIFIER8{};
    return S_OK;
  }
  UINT GetAdapterModeCount(UINT a) override { return static_cast<UINT>(adapters[a].modes.size()); }
  HRESULT EnumAdapterModes(UINT a, UINT m, D3DDISPLAYMODE* mode) override {
    *mode = adapters[a].modes[m];
    return S_OK;
  }
  HRESULT GetAdapterDisplayMode(UINT a, D3DDISPLAYMODE* mode) override {
    *mode = D3DDISPLAYMODE{adapters[a].desktopWidth, adapters[a].desktopHeight, 60, adapters[a].desktopFormat};
    return S_OK;
  }
  HRESULT CheckDeviceType(UINT a, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT, BOOL) override {
    const bool ok = type == D3DDEVTYPE_HAL ? adapters[a].halUsable : adapters[a].refUsable;
    return ok ? S_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT check) override {
    for (D3DFORMAT f : depthFormats)
      if (f == check) return S_OK;
    return D3DERR_NOTAVAILABLE;
  }
  HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE) override { return S_OK; }
  HRESULT CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) override { return S_OK; }
  HRESULT GetDeviceCaps(UINT a, D3DDEVTYPE type, D3DCAPS8* caps) override {
    *caps = D3DCAPS8{};
    caps->DeviceType = type;
    caps->DevCaps = type == D3DDEVTYPE_HAL ? adapters[a].halDevCaps : 0;
    caps->Caps2 = type == D3DDEVTYPE_HAL ? adapters[a].halCaps2 : adapters[a].refCaps2;
    caps->MaxVertexBlendMatrices = 4;
    return S_OK;
  }
  HRESULT CreateDevice(UINT a, D3DDEVTYPE type, HWND, DWORD behavior, D3DPRESENT_PARAMETERS* params,
                       IDirect3DDevice8** device) override {
    createdOnAdapter.push_back(a);
    createdTypes.push_back(type);
    lastCreate = *params;
    lastBehavior = behavior;
    const HRESULT hr = type == D3DDEVTYPE_HAL ? halCreateResult : refCreateResult;
    if (FAILED(hr)) {
      *device = nullptr;
      return hr;
    }
    if (log_) log_->push_back("d3d.CreateDevice");
    lastDevice = new FakeDevice(log_);
    lastDevice->extraReferences = deviceExtraReferences;
    lastDevice->backBufferWidth = params->BackBufferWidth;
    lastDevice->backBufferHeight = params->BackBufferHeight;
    *device = lastDevice;
    return S_OK;
  }

 private:
  std::vector<std::string>* log_;
};

// The usual mode list of a 1280 x 1024 desktop: each size in 16 and 32 bits.
std::vector<D3DDISPLAYMODE> StandardModes();

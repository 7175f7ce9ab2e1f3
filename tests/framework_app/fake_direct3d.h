// Scriptable stand-ins for the Direct3D object and device, recording what the framework asks of them.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"

// A device whose every call succeeds unless told otherwise; records the
// calls the framework's frame and reset paths make.
class FakeDevice : public IDirect3DDevice8 {
 public:
  explicit FakeDevice(std::vector<std::string>* log) : log_(log) {}

  HRESULT resetResult = S_OK;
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

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    Log("device.Release");
    --refs_;
    const ULONG left = refs_ + extraReferences;
    if (refs_ == 0) delete this;
    return left;
  }

  HRESULT TestCooperativeLevel() override { return cooperativeLevel; }
  UINT GetAvailableTextureMem() override { return 1u << 28; }
  HRESULT GetDirect3D(IDirect3D8**) override { return E_FAIL; }
  HRESULT GetDeviceCaps(D3DCAPS8*) override { return S_OK; }
  HRESULT GetDisplayMode(D3DDISPLAYMODE*) override { return S_OK; }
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
  void SetCursorPosition(int, int, DWORD) override {}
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
  HRESULT GetFrontBuffer(IDirect3DSurface8*) override { return S_OK; }
  HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture8**) override { return E_FAIL; }
  HRESULT CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer8**) override { return E_FAIL; }
  HRESULT CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer8**) override { return E_FAIL; }
  HRESULT CreateImageSurface(UINT, UINT, D3DFORMAT, IDirect3DSurface8**) override;
  HRESULT BeginScene() override { return S_OK; }
  HRESULT EndScene() override { return S_OK; }
  HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return S_OK; }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return S_OK; }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return S_OK; }
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return S_OK; }
  HRESULT SetViewport(const D3DVIEWPORT8*) override { return S_OK; }
  HRESULT GetViewport(D3DVIEWPORT8*) override { return S_OK; }
  HRESULT SetMaterial(const D3DMATERIAL8*) override { return S_OK; }
  HRESULT GetMaterial(D3DMATERIAL8*) override { return S_OK; }
  HRESULT SetLight(DWORD, const D3DLIGHT8*) override { return S_OK; }
  HRESULT GetLight(DWORD, D3DLIGHT8*) override { return S_OK; }
  HRESULT LightEnable(DWORD, BOOL) override { return S_OK; }
  HRESULT GetLightEnable(DWORD, BOOL*) override { return S_OK; }
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    renderStates.push_back({static_cast<DWORD>(state), value});
    return S_OK;
  }
  HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return S_OK; }
  HRESULT SetTexture(DWORD, IDirect3DBaseTexture8*) override { return S_OK; }
  HRESULT GetTexture(DWORD, IDirect3DBaseTexture8**) override { return S_OK; }
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
    stageStates.push_back({stage, static_cast<DWORD>(type), value});
    return S_OK;
  }
  HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override { return S_OK; }
  HRESULT BeginStateBlock() override { return S_OK; }
  HRESULT EndStateBlock(DWORD*) override { return S_OK; }
  HRESULT ApplyStateBlock(DWORD) override { return S_OK; }
  HRESULT CaptureStateBlock(DWORD) override { return S_OK; }
  HRESULT DeleteStateBlock(DWORD) override { return S_OK; }
  HRESULT SetVertexShader(DWORD) override { return S_OK; }
  HRESULT GetVertexShader(DWORD*) override { return S_OK; }
  HRESULT SetPixelShader(DWORD) override { return S_OK; }
  HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer8*, UINT) override { return S_OK; }
  HRESULT GetStreamSource(UINT, IDirect3DVertexBuffer8**, UINT*) override { return S_OK; }
  HRESULT SetIndices(IDirect3DIndexBuffer8*, UINT) override { return S_OK; }
  HRESULT GetIndices(IDirect3DIndexBuffer8**, UINT*) override { return S_OK; }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return S_OK; }
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, UINT, UINT, UINT, UINT) override { return S_OK; }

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
  ULONG refs_ = 1;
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

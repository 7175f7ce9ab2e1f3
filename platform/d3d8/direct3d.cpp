// IDirect3D8 over SDL: one adapter, the reported display modes, caps and format checks, device creation.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/internal/device.h"
#include "platform/d3d8/internal/gl_context.h"
#include "platform/win32/diagnostics.h"
#include "platform/win32/internal/window_bridge.h"

namespace platform::d3d8 {
namespace {

// Sizes offered besides the desktop size and whatever SDL lists.
constexpr std::pair<UINT, UINT> kCommonSizes[] = {{640, 480},   {800, 600},  {1024, 768},  {1152, 864},  {1280, 720},
                                                  {1280, 800},  {1280, 960}, {1280, 1024}, {1360, 768},  {1366, 768},
                                                  {1440, 900},  {1600, 900}, {1600, 1200}, {1680, 1050}, {1920, 1080},
                                                  {1920, 1200}, {2560, 1440}};
// At most this many distinct sizes are kept, and each kept size becomes two modes, so
// EnumAdapterModes reports at most 80.
constexpr size_t kMaxSizes = 40;

// A GL string for a message; "?" when GL gives none.
const char* GlText(GLenum name) {
  const GLubyte* text = glGetString(name);
  return text ? reinterpret_cast<const char*>(text) : "?";
}

// Only these two formats pass as a display format in CheckDeviceType, and BuildModes lists every
// size in exactly these two.
bool IsDisplayFormat(D3DFORMAT f) { return f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5; }
// These are the depth formats that CheckDeviceFormat accepts for depth-stencil use and that
// CheckDepthStencilMatch accepts as the depth format.
bool IsDepthFormat(D3DFORMAT f) { return f == D3DFMT_D16 || f == D3DFMT_D24X8 || f == D3DFMT_D24S8; }
// These formats are accepted for textures and surfaces; X8R8G8B8 and R5G6B5 are also the display
// formats.
bool IsTextureFormat(D3DFORMAT f) {
  return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_A4R4G4B4 || f == D3DFMT_R5G6B5 ||
         f == D3DFMT_A1R5G5B5 || f == D3DFMT_X1R5G5B5;
}

// The adapter object handed out by Direct3DCreate8. It holds an SDL video subsystem reference for
// its lifetime, and its mode list is built once in the constructor.
class Direct3D final : public IDirect3D8 {
 public:
  Direct3D() {
    // Failure is tolerated: the object still works with the default 1024x768 desktop size and the
    // fixed size list, and the destructor then skips the matching quit.
    videoStarted_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_DisplayMode desktop{};
    // A zero or negative size from SDL is ignored, so the defaults survive.
    if (videoStarted_ && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
      desktopWidth_ = static_cast<UINT>(desktop.w);
      desktopHeight_ = static_cast<UINT>(desktop.h);
    }
    // This must run after the desktop size is known, since the size list and its filter both use
    // it.
    BuildModes();
  }
  ~Direct3D() override {
    // It quits only when the init succeeded, which keeps SDL's per-subsystem init count balanced.
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // No interface is offered here; the out pointer is cleared so callers never read a stale value.
  HRESULT QueryInterface(REFIID, void** object) override {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  // A release at zero returns 0 without deleting a second time. The object starts at one
  // reference, owned by the caller of Direct3DCreate8.
  ULONG Release() override {
    if (references_ == 0) return 0;
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // Every adapter method below accepts only adapter 0 and answers D3DERR_INVALIDCALL, or 0 for the
  // mode count, for any other adapter.
  UINT GetAdapterCount() override { return 1; }

  HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* id) override {
    if (adapter != 0 || !id) return D3DERR_INVALIDCALL;
    // Zeroing first leaves every field not written below at zero.
    std::memset(id, 0, sizeof *id);
    std::snprintf(id->Driver, sizeof id->Driver, "%s", "opengl");
    std::snprintf(id->Description, sizeof id->Description, "%s", "OpenGL");
    id->DeviceIdentifier = {0x4b6f7276, 0x6173, 0x6800, {'O', 'p', 'e', 'n', 'G', 'L', '3', '3'}};
    return D3D_OK;
  }

  // This is twice the number of kept sizes; for example, 23 sizes give 46 modes.
  UINT GetAdapterModeCount(UINT adapter) override { return adapter == 0 ? static_cast<UINT>(modes_.size()) : 0; }

  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) override {
    // Mode indexes run from 0 to GetAdapterModeCount(0) - 1. Sizes come in ascending width and
    // then height order, each as R5G6B5 followed by X8R8G8B8.
    if (adapter != 0 || !out || mode >= modes_.size()) return D3DERR_INVALIDCALL;
    *out = modes_[mode];
    return D3D_OK;
  }

  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override {
    // The reported current mode is always the desktop size at 60 Hz in X8R8G8B8, whatever mode a
    // device later uses.
    if (adapter != 0 || !out) return D3DERR_INVALIDCALL;
    *out = {desktopWidth_, desktopHeight_, 60, D3DFMT_X8R8G8B8};
    return D3D_OK;
  }

  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                          BOOL) override {
    if (adapter != 0) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    if (!IsDisplayFormat(displayFormat)) return D3DERR_NOTAVAILABLE;
    // The back buffer may match the display format or be either 32-bit format. For example, an
    // R5G6B5 display with an A8R8G8B8 back buffer passes, but an X1R5G5B5 back buffer never does.
    if (backBufferFormat != displayFormat && backBufferFormat != D3DFMT_A8R8G8B8 && backBufferFormat != D3DFMT_X8R8G8B8)
      return D3DERR_NOTAVAILABLE;
    return D3D_OK;
  }

  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage, D3DRESOURCETYPE resourceType,
                            D3DFORMAT checkFormat) override {
    if (adapter != 0) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    // Depth-stencil usage is judged first, so a depth format passes here whatever resource type is
    // named.
    if (usage & D3DUSAGE_DEPTHSTENCIL) return IsDepthFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    // Render-target usage is refused for every format.
    if (usage & D3DUSAGE_RENDERTARGET) return D3DERR_NOTAVAILABLE;
    if (resourceType == D3DRTYPE_TEXTURE || resourceType == D3DRTYPE_SURFACE)
      return IsTextureFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    return D3DERR_NOTAVAILABLE;
  }

  HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT, BOOL,
                                     D3DMULTISAMPLE_TYPE multiSample) override {
    if (adapter != 0) return D3DERR_INVALIDCALL;
    // Multisampling is never offered; only D3DMULTISAMPLE_NONE passes.
    return type == D3DDEVTYPE_HAL && multiSample == D3DMULTISAMPLE_NONE ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT, D3DFORMAT depthFormat) override {
    if (adapter != 0) return D3DERR_INVALIDCALL;
    return type == D3DDEVTYPE_HAL && IsDepthFormat(depthFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override {
    if (adapter != 0 || !caps) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    // Zeroing first means any cap not set below reads as unsupported.
    std::memset(caps, 0, sizeof *caps);
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->Caps2 = D3DCAPS2_CANRENDERWINDOWED;
    caps->PresentationIntervals = kPresentationIntervals;
    caps->CursorCaps = D3DCURSORCAPS_COLOR;
    caps->DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY |
                    D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_HWRASTERIZATION |
                    D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps->PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
    caps->RasterCaps = D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_WFOG;
    caps->ZCmpCaps = caps->AlphaCmpCaps = 0xff;
    caps->SrcBlendCaps = caps->DestBlendCaps = 0x1fff;
    caps->TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
    caps->TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                              D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    caps->TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP;
    // The texture size limit is the value from MaxTextureSize capped at 4096, and the same value
    // bounds the aspect ratio.
    DWORD size = static_cast<DWORD>(std::min(MaxTextureSize(), 4096));
    caps->MaxTextureWidth = caps->MaxTextureHeight = size;
    caps->MaxTextureRepeat = 8192;
    caps->MaxTextureAspectRatio = size;
    caps->MaxAnisotropy = 1;
    caps->MaxVertexW = 1e10f;
    caps->FVFCaps = 8;
    // Exactly the stage operations the programs draw (each operation's cap
    // is bit op - 1), on the one stage they draw.
    for (DWORD op = D3DTOP_DISABLE; op <= D3DTOP_LERP; ++op)
      if (DrawsStageOperation(op)) caps->TextureOpCaps |= 1u << (op - 1);
    // Only one texture stage is reported, matching the single stage 0 that the draw path samples.
    caps->MaxTextureBlendStages = 1;
    caps->MaxSimultaneousTextures = 1;
    caps->VertexProcessingCaps = D3DVTXPCAPS_DIRECTIONALLIGHTS;
    caps->MaxActiveLights = 8;
    caps->MaxVertexBlendMatrices = 4;
    caps->MaxPointSize = 1.0f;
    caps->MaxPrimitiveCount = 0xfffff;
    caps->MaxVertexIndex = 0xffffff;
    caps->MaxStreams = 1;
    caps->MaxStreamStride = 255;
    return D3D_OK;
  }

  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD, D3DPRESENT_PARAMETERS* params,
                       IDirect3DDevice8** out) override {
    // Without an out pointer nothing can be returned. Otherwise it is cleared first, so every
    // later failure leaves it null.
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (adapter != 0 || !params) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    HRESULT hr = Device::CheckPresentParameters(*params);
    if (FAILED(hr)) return hr;
    // The device window falls back to the focus window when the parameters name none. The chosen
    // window must be backed by an SDL window, or the call fails.
    HWND window = params->hDeviceWindow ? params->hDeviceWindow : focusWindow;
    SDL_Window* sdlWindow = platform::SdlWindowOf(window);
    if (!sdlWindow) return D3DERR_INVALIDCALL;
    // Initialize works on a copy. Whatever it writes there reaches the caller only on success, so
    // a failed call leaves params unchanged.
    D3DPRESENT_PARAMETERS local = *params;
    local.hDeviceWindow = window;
    auto* device = new Device(this, window, sdlWindow);
    hr = device->Initialize(&local);
    if (FAILED(hr)) {
      // The half-built device is dropped through Release rather than deleted directly.
      device->Release();
      return hr;
    }
    // The caller's hDeviceWindow is restored, so a null entry stays null even when the focus
    // window was used.
    local.hDeviceWindow = params->hDeviceWindow;
    *params = local;
    *out = device;
    platform::DiagInfo("d3d8", "device of %ux%u on OpenGL %s (%s)", local.BackBufferWidth, local.BackBufferHeight,
                       GlText(GL_VERSION), GlText(GL_RENDERER));
    return D3D_OK;
  }

 private:
  // Collects distinct sizes in this order: 640x480 and 800x600, the desktop size, the common sizes
  // that fit inside the desktop, then SDL's modes for display 0. For a 1366x768 desktop, the
  // common list adds only 1024x768, 1280x720 and 1360x768; the rest are duplicates or too tall.
  void BuildModes() {
    std::vector<std::pair<UINT, UINT>> sizes;
    auto add = [&](UINT w, UINT h) {
      // Sizes below 640 wide or 400 high are never listed, wherever they come from.
      if (w < 640 || h < 400) return;
      if (std::find(sizes.begin(), sizes.end(), std::make_pair(w, h)) == sizes.end()) sizes.emplace_back(w, h);
    };
    add(640, 480);
    add(800, 600);
    add(desktopWidth_, desktopHeight_);
    for (auto [w, h] : kCommonSizes)
      if (w <= desktopWidth_ && h <= desktopHeight_) add(w, h);
    int count = videoStarted_ ? SDL_GetNumDisplayModes(0) : 0;
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode mode{};
      if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0)
        add(static_cast<UINT>(mode.w), static_cast<UINT>(mode.h));
    }
    // Truncation happens before sorting, so when more than 40 sizes are found, the ones dropped
    // are the last ones collected, not the largest.
    if (sizes.size() > kMaxSizes) sizes.resize(kMaxSizes);
    std::sort(sizes.begin(), sizes.end());
    for (auto [w, h] : sizes) {
      // Each size gets a 16-bit mode first and then a 32-bit one, both at 60 Hz.
      modes_.push_back({w, h, 60, D3DFMT_R5G6B5});
      modes_.push_back({w, h, 60, D3DFMT_X8R8G8B8});
    }
  }

  ULONG references_ = 1;
  bool videoStarted_ = false;
  // These defaults are kept when SDL gives no usable desktop size.
  UINT desktopWidth_ = 1024, desktopHeight_ = 768;
  std::vector<D3DDISPLAYMODE> modes_;
};

}  // namespace
}  // namespace platform::d3d8

namespace platform::d3d8::test {
namespace {
// A test switch: while it is set, Direct3DCreate8 returns null, so callers' failure paths can be
// exercised.
bool createFails = false;
}  // namespace
void SetDirect3DCreateFails(bool fails) { createFails = fails; }
bool Direct3DCreateFails() { return createFails; }
}  // namespace platform::d3d8::test

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  // Null comes back for a mismatched SDK version as well as when the test switch is set.
  if (sdkVersion != D3D_SDK_VERSION || platform::d3d8::test::Direct3DCreateFails()) return nullptr;
  return new platform::d3d8::Direct3D();
}

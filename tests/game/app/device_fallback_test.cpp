// The game after its start, on the real layer, when the device must be made again (a failed return from
// fullscreen): the framework's fall-back, the exit box, the saved top scores and a clean end of the loop.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/frame_timer.h"
#include "game/game_app.h"
#include "game/game_world.h"
#include "platform/d3d8/d3d8.h"
#include "platform/win32/cursor.h"
#include "platform/win32/keys.h"
#include "platform/win32/message_box.h"
#include "platform/win32/window.h"
#include "platform/win32/internal/window_bridge.h"
#include "platform/win32/winmain.h"
#include "services/ini_settings.h"
#include "tests/support/data_folder.h"
#include "tests/support/temp_folder.h"

namespace {

// The layer's device with one switch: its resets can be made to fail.
class SwitchableDevice : public IDirect3DDevice8 {
 public:
  explicit SwitchableDevice(IDirect3DDevice8* device) : real(device) {}
  IDirect3DDevice8* real;
  bool failResets = false;
  int resets = 0;

  HRESULT QueryInterface(REFIID riid, void** object) override { return real->QueryInterface(riid, object); }
  ULONG AddRef() override { return real->AddRef(); }
  ULONG Release() override {
    const ULONG left = real->Release();
    if (left == 0) delete this;
    return left;
  }
  HRESULT Reset(D3DPRESENT_PARAMETERS* params) override {
    ++resets;
    return failResets ? D3DERR_INVALIDCALL : real->Reset(params);
  }
  HRESULT TestCooperativeLevel() override { return real->TestCooperativeLevel(); }
  UINT GetAvailableTextureMem() override { return real->GetAvailableTextureMem(); }
  HRESULT GetDirect3D(IDirect3D8** d3d) override { return real->GetDirect3D(d3d); }
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override { return real->GetDeviceCaps(caps); }
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override { return real->GetDisplayMode(mode); }
  HRESULT SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface8* bitmap) override {
    return real->SetCursorProperties(hotSpotX, hotSpotY, bitmap);
  }
  void SetCursorPosition(int x, int y, DWORD flags) override { real->SetCursorPosition(x, y, flags); }
  BOOL ShowCursor(BOOL show) override { return real->ShowCursor(show); }
  HRESULT Present(const RECT* source, const RECT* dest, HWND destWindow, const RGNDATA* dirty) override {
    return real->Present(source, dest, destWindow, dirty);
  }
  HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override {
    return real->GetBackBuffer(index, type, surface);
  }
  HRESULT GetFrontBuffer(IDirect3DSurface8* destination) override { return real->GetFrontBuffer(destination); }
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** texture) override {
    return real->CreateTexture(width, height, levels, usage, format, pool, texture);
  }
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override {
    return real->CreateVertexBuffer(length, usage, fvf, pool, buffer);
  }
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer8** buffer) override {
    return real->CreateIndexBuffer(length, usage, format, pool, buffer);
  }
  HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) override {
    return real->CreateImageSurface(width, height, format, surface);
  }
  HRESULT BeginScene() override { return real->BeginScene(); }
  HRESULT EndScene() override { return real->EndScene(); }
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override {
    return real->Clear(count, rects, flags, color, z, stencil);
  }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
    return real->SetTransform(state, matrix);
  }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override {
    return real->GetTransform(state, matrix);
  }
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
    return real->MultiplyTransform(state, matrix);
  }
  HRESULT SetViewport(const D3DVIEWPORT8* viewport) override { return real->SetViewport(viewport); }
  HRESULT GetViewport(D3DVIEWPORT8* viewport) override { return real->GetViewport(viewport); }
  HRESULT SetMaterial(const D3DMATERIAL8* material) override { return real->SetMaterial(material); }
  HRESULT GetMaterial(D3DMATERIAL8* material) override { return real->GetMaterial(material); }
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override { return real->SetLight(index, light); }
  HRESULT GetLight(DWORD index, D3DLIGHT8* light) override { return real->GetLight(index, light); }
  HRESULT LightEnable(DWORD index, BOOL enable) override { return real->LightEnable(index, enable); }
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override { return real->GetLightEnable(index, enable); }
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override { return real->SetRenderState(state, value); }
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override { return real->GetRenderState(state, value); }
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override { return real->SetTexture(stage, texture); }
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override { return real->GetTexture(stage, texture); }
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
    return real->SetTextureStageState(stage, type, value);
  }
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override {
    return real->GetTextureStageState(stage, type, value);
  }
  HRESULT ValidateDevice(DWORD* numPasses) override { return real->ValidateDevice(numPasses); }
  HRESULT BeginStateBlock() override { return real->BeginStateBlock(); }
  HRESULT EndStateBlock(DWORD* token) override { return real->EndStateBlock(token); }
  HRESULT ApplyStateBlock(DWORD token) override { return real->ApplyStateBlock(token); }
  HRESULT CaptureStateBlock(DWORD token) override { return real->CaptureStateBlock(token); }
  HRESULT DeleteStateBlock(DWORD token) override { return real->DeleteStateBlock(token); }
  HRESULT SetVertexShader(DWORD fvf) override { return real->SetVertexShader(fvf); }
  HRESULT GetVertexShader(DWORD* fvf) override { return real->GetVertexShader(fvf); }
  HRESULT SetPixelShader(DWORD handle) override { return real->SetPixelShader(handle); }
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override {
    return real->SetStreamSource(stream, buffer, stride);
  }
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override {
    return real->GetStreamSource(stream, buffer, stride);
  }
  HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override {
    return real->SetIndices(buffer, baseVertexIndex);
  }
  HRESULT GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) override {
    return real->GetIndices(buffer, baseVertexIndex);
  }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override {
    return real->DrawPrimitive(type, startVertex, primitiveCount);
  }
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                               UINT primitiveCount) override {
    return real->DrawIndexedPrimitive(type, minIndex, vertexCount, startIndex, primitiveCount);
  }
};

// The layer's Direct3D object, handing out switchable devices.
class SwitchableDirect3D : public IDirect3D8 {
 public:
  explicit SwitchableDirect3D(IDirect3D8* d3d) : real(d3d) {}
  IDirect3D8* real;
  SwitchableDevice* lastDevice = nullptr;

  HRESULT QueryInterface(REFIID riid, void** object) override { return real->QueryInterface(riid, object); }
  ULONG AddRef() override { return real->AddRef(); }
  ULONG Release() override { return real->Release(); }
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override {
    IDirect3DDevice8* made = nullptr;
    const HRESULT hr = real->CreateDevice(adapter, type, focusWindow, behaviorFlags, params, &made);
    if (FAILED(hr)) {
      *device = nullptr;
      return hr;
    }
    lastDevice = new SwitchableDevice(made);
    *device = lastDevice;
    return hr;
  }
  UINT GetAdapterCount() override { return real->GetAdapterCount(); }
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier) override {
    return real->GetAdapterIdentifier(adapter, flags, identifier);
  }
  UINT GetAdapterModeCount(UINT adapter) override { return real->GetAdapterModeCount(adapter); }
  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override {
    return real->EnumAdapterModes(adapter, mode, displayMode);
  }
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override {
    return real->GetAdapterDisplayMode(adapter, displayMode);
  }
  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                          BOOL windowed) override {
    return real->CheckDeviceType(adapter, type, displayFormat, backBufferFormat, windowed);
  }
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override {
    return real->CheckDeviceFormat(adapter, type, adapterFormat, usage, resourceType, checkFormat);
  }
  HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                     D3DMULTISAMPLE_TYPE multiSampleType) override {
    return real->CheckDeviceMultiSampleType(adapter, type, surfaceFormat, windowed, multiSampleType);
  }
  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat,
                                 D3DFORMAT depthStencilFormat) override {
    return real->CheckDepthStencilMatch(adapter, type, adapterFormat, renderTargetFormat, depthStencilFormat);
  }
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override {
    return real->GetDeviceCaps(adapter, type, caps);
  }
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DeviceFallBackTest, AFailedReturnFromFullscreenAfterTheStartEndsWithABoxAndSavedScores) {
  const std::string& data = test_support::DataFolder();
  if (data.empty() || ReadFile(data + "/rus").empty()) GTEST_SKIP() << test_support::kNoDataMessage;
  const test_support::TempFolder scratch("korvash_fallback");
  const std::string folder = scratch / "data";
  ASSERT_EQ(std::system(("cp -r '" + std::string(data) + "' '" + folder + "'").c_str()), 0);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  std::vector<std::string> boxes;
  platform::SetMessageBoxHook([&](HWND, const char* text, const char*, UINT) { boxes.push_back(text); });
  ASSERT_TRUE(platform::StartVideo());
  IniSetFile("./korvash.ini");

  // The start as CreateWindowAndDevice makes it, with the switchable Direct3D object.
  GameApp app;
  IDirect3D8* layer = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(layer, nullptr);
  SwitchableDirect3D d3d(layer);
  app.d3d = &d3d;
  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  WNDCLASSA wc{};
  wc.lpfnWndProc = AppWindowProc;
  wc.lpszClassName = "D3D Window";
  RegisterClassA(&wc);
  app.windowedStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
  app.mainWindow = CreateWindowExA(0, "D3D Window", "Korvash", app.windowedStyle, 100, 100, 640, 499, nullptr, nullptr,
                                   nullptr, nullptr);
  ASSERT_NE(app.mainWindow, nullptr);
  app.focusWindow = app.mainWindow;
  GetWindowRect(app.mainWindow, &app.windowRect);
  GetClientRect(app.mainWindow, &app.clientRect);
  FrameTimer(FrameTimerCommand::Start);
  ASSERT_EQ(app.InitOnce(), S_OK);
  ASSERT_EQ(app.InitDevice(), S_OK);  // the loading picture, then the whole world
  app.isReady = TRUE;
  app.isActive = TRUE;

  // Through the slides to the menu, then a game, as the menu starts one.
  for (int i = 0; i < 5000 && (!app.started || app.slideshowActive); ++i) {
    ASSERT_EQ(app.RenderAndPresent(), S_OK);
    usleep(2000);
  }
  ASSERT_FALSE(app.slideshowActive);
  GameWorld* world = GameWorld::Instance();
  world->Reset(app.appTime);
  world->overlay = 0;
  world->menu.visible = 0;
  world->scene->stopped = false;
  world->menu.topScores->AddScore(42);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(app.RenderAndPresent(), S_OK);

  // F5 into fullscreen works; F5 back to the window fails to reset the device.
  app.HandleMessage(app.mainWindow, WM_KEYUP, VK_F5, static_cast<LPARAM>(0xC0000001u));
  ASSERT_FALSE(app.isWindowed);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(app.RenderAndPresent(), S_OK);
  d3d.lastDevice->failResets = true;
  app.HandleMessage(app.mainWindow, WM_KEYUP, VK_F5, static_cast<LPARAM>(0xC0000001u));

  // The framework gives up the device; the game's textures still hold it, so
  // the program ends with the box instead of building a second device.
  EXPECT_EQ(app.device, nullptr);
  EXPECT_TRUE(app.closing);
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes[0].find("non-zero reference"), std::string::npos) << boxes[0];
  EXPECT_EQ(platform::SdlWindowOf(app.mainWindow), nullptr);
  EXPECT_NE(ReadFile("score.top").find("42 someone\r\n"), std::string::npos) << ReadFile("score.top");
  // The loop sees the quit message and returns 0; no frame touches a device.
  EXPECT_EQ(app.RenderAndPresent(), S_OK);
  EXPECT_EQ(app.RunMainLoop(), 0);

  platform::SetMessageBoxHook(nullptr);
  ASSERT_EQ(chdir("/"), 0);
}

}  // namespace

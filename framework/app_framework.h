// The application base class: window, Direct3D device choice and lifetime, main loop, frame pacing and error boxes.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "platform/win32/win_types.h"

// The framework's own failure codes; ShowErrorBox has a fixed text for each.
struct AppErrorCode {
  static constexpr HRESULT Direct3DCreateFailed = static_cast<HRESULT>(0x82000001);
  static constexpr HRESULT NoUsableDevice = static_cast<HRESULT>(0x82000003);
  static constexpr HRESULT CannotRunWindowed = static_cast<HRESULT>(0x82000004);
  static constexpr HRESULT NoHardwareDevice = static_cast<HRESULT>(0x82000005);
  static constexpr HRESULT HardwareLacksFeatures = static_cast<HRESULT>(0x82000006);
  static constexpr HRESULT HardwareCannotWindow = static_cast<HRESULT>(0x82000007);
  static constexpr HRESULT HardwareCannotWindowInDesktopMode = static_cast<HRESULT>(0x82000008);
  static constexpr HRESULT HardwareLacksFeaturesInDesktopMode = static_cast<HRESULT>(0x82000009);
  static constexpr HRESULT ObjectsStillReferenced = static_cast<HRESULT>(0x8200000A);
  static constexpr HRESULT DeviceResetFailed = static_cast<HRESULT>(0x8200000C);
  static constexpr HRESULT ReducedReferenceDevice = static_cast<HRESULT>(0x8200000D);
};

// The most one frame moves the game's clocks (application time and frame
// time) on, in seconds: from 3 frames a second down the game runs slower than
// real time instead of leaping.
inline constexpr float kLongestFrame = 1.0f / 3.0f;

enum class ErrorBoxMode : int {
  Warn = 0,
  Exit = 1,
  SwitchedToReference = 2,
};

// One usable display mode of a device.
struct ModeRecord {
  UINT width;
  UINT height;
  D3DFORMAT format;
  DWORD behaviorFlags;
  D3DFORMAT depthStencilFormat;
};

// One Direct3D device type of an adapter.
struct DeviceRecord {
  static constexpr UINT kMaxModes = 150;

  D3DDEVTYPE deviceType;
  D3DCAPS8 caps;
  BOOL canWindow;
  UINT modeCount;
  ModeRecord modes[kMaxModes];
  UINT currentMode;
  BOOL windowed;
};

// One usable display adapter. Records are packed, so `ordinal` keeps the
// Direct3D adapter number the record was built from.
struct AdapterRecord {
  static constexpr UINT kMaxDevices = 5;

  D3DADAPTER_IDENTIFIER8 identifier;
  D3DDISPLAYMODE desktopMode;
  UINT deviceCount;
  DeviceRecord devices[kMaxDevices];
  UINT currentDevice;
  UINT ordinal;
};

class AppFramework {
 public:
  static constexpr UINT kMaxAdapters = 10;

  AppFramework();
  virtual ~AppFramework() = default;

  // Hooks and operations, in slot order.
  virtual void ApplyWindowStyle();
  virtual HRESULT ValidateDevice(D3DCAPS8* caps, DWORD behaviorFlags, D3DFORMAT format);
  virtual HRESULT InitOnce();
  virtual HRESULT CreateDeviceResources();
  virtual HRESULT RestoreDeviceResources();
  virtual HRESULT UpdateFrame();
  virtual HRESULT DrawFrame();
  virtual HRESULT ReleaseVolatileResources();
  virtual HRESULT DestroyDeviceResources();
  virtual HRESULT ShutdownOnce();
  virtual HRESULT OnLoopIteration();
  virtual HRESULT CreateWindowAndDevice(HINSTANCE instance);
  virtual int RunMainLoop();
  virtual LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  virtual void SetPaused(BOOL pause);

  HRESULT RenderAndPresent();
  void TearDown();
  HRESULT ShowErrorBox(HRESULT code, ErrorBoxMode mode);

  // Enumeration and choice of the starting device.
  HRESULT EnumerateDevices();
  BOOL ChooseDepthStencilFormat(UINT adapterOrdinal, D3DDEVTYPE type, D3DFORMAT target, D3DFORMAT* depthFormat);

  // Device creation, reset and display switching.
  HRESULT InitDevice();
  HRESULT ResetDevice();
  HRESULT SwitchFullscreen();
  HRESULT FallBackToWindowed();
  HRESULT PromptDeviceChange();

  AdapterRecord adapters[kMaxAdapters];
  UINT adapterCount;
  UINT currentAdapter;
  BOOL isWindowed;
  BOOL isActive;
  BOOL isReady;
  BOOL isAnimating;
  BOOL stepOnce;
  D3DPRESENT_PARAMETERS presentParams;
  HWND mainWindow;
  HWND focusWindow;
  HMENU removedMenu;
  IDirect3D8* d3d;
  IDirect3DDevice8* device;
  D3DSURFACE_DESC backBufferDesc;
  DWORD windowedStyle;
  RECT windowRect;
  RECT clientRect;
  float appTime;
  float frameDelta;
  // Seconds of long frames that the game's clocks skipped: a frame counts at
  // most kLongestFrame, the rest is taken out of the application time as if
  // the timer had been stopped.
  float skippedTime;
  const char* windowTitle;
  BOOL wantDepthBuffer;
  UINT minDepthBits;
  UINT minStencilBits;
  int initialWidth;
  int initialHeight;
  BOOL showCursorFullscreen;

  // Set by TearDown: the device is gone and the window is closing, so
  // frames, paints and device switches do nothing any more.
  BOOL closing;
  // Clear between ReleaseVolatileResources and a successful
  // RestoreDeviceResources: a paint then has nothing valid to draw.
  BOOL volatileReady;

 protected:
  AdapterRecord& CurrentAdapter() { return adapters[currentAdapter]; }
  DeviceRecord& CurrentDevice() { return CurrentAdapter().devices[CurrentAdapter().currentDevice]; }
  ModeRecord& CurrentMode() { return CurrentDevice().modes[CurrentDevice().currentMode]; }

 private:
  void FillPresentParams();
  void RefreshBackBufferDesc();
  void InstallFullscreenCursor();
  void RestoreWindowBounds();
  HRESULT ExitSizeMove();
};

// The one application object, set by its constructor; the window procedure
// forwards every message to it.
extern AppFramework* activeApp;

LRESULT AppWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The pause counter, for tests: back to 0.
void ResetPauseCounterForTest();

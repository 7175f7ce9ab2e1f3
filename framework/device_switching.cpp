// Device creation, reset, windowed/fullscreen switching and the fall-backs to other devices.
#include "framework/app_framework.h"
#include "framework/d3d_utilities.h"
#include "framework/frame_timer.h"
#include "platform/win32/window.h"

void AppFramework::FillPresentParams() {
  const DeviceRecord& dev = CurrentDevice();
  const ModeRecord& mode = CurrentMode();
  presentParams = D3DPRESENT_PARAMETERS{};
  presentParams.Windowed = dev.windowed;
  presentParams.BackBufferCount = 1;
  presentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
  presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
  presentParams.EnableAutoDepthStencil = wantDepthBuffer;
  presentParams.AutoDepthStencilFormat = mode.depthStencilFormat;
  presentParams.hDeviceWindow = mainWindow;
  if (dev.windowed) {
    presentParams.BackBufferWidth = static_cast<UINT>(clientRect.right - clientRect.left);
    presentParams.BackBufferHeight = static_cast<UINT>(clientRect.bottom - clientRect.top);
    presentParams.BackBufferFormat = CurrentAdapter().desktopMode.Format;
  } else {
    presentParams.BackBufferWidth = mode.width;
    presentParams.BackBufferHeight = mode.height;
    presentParams.BackBufferFormat = mode.format;
  }
}

void AppFramework::RefreshBackBufferDesc() {
  IDirect3DSurface8* backBuffer = nullptr;
  if (SUCCEEDED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer != nullptr) {
    backBuffer->GetDesc(&backBufferDesc);
    backBuffer->Release();
  }
}

void AppFramework::InstallFullscreenCursor() {
  if (showCursorFullscreen && !isWindowed) {
    HCURSOR cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrA(mainWindow, GCLP_HCURSOR));
    SetHardwareCursor(device, cursor, TRUE);
    device->ShowCursor(TRUE);
  }
}

void AppFramework::RestoreWindowBounds() {
  SetWindowPos(mainWindow, HWND_NOTOPMOST, windowRect.left, windowRect.top, windowRect.right - windowRect.left,
               windowRect.bottom - windowRect.top, SWP_SHOWWINDOW);
}

HRESULT AppFramework::InitDevice() {
  ApplyWindowStyle();
  FillPresentParams();

  DeviceRecord& dev = CurrentDevice();
  if (dev.caps.PrimitiveMiscCaps & D3DPMISCCAPS_NULLREFERENCE) {
    ShowErrorBox(AppErrorCode::ReducedReferenceDevice, ErrorBoxMode::Warn);
  }

  HRESULT hr = d3d->CreateDevice(CurrentAdapter().ordinal, dev.deviceType, focusWindow, CurrentMode().behaviorFlags,
                                 &presentParams, &device);
  if (SUCCEEDED(hr)) {
    if (dev.windowed) RestoreWindowBounds();
    RefreshBackBufferDesc();
    InstallFullscreenCursor();

    hr = CreateDeviceResources();
    if (SUCCEEDED(hr)) {
      hr = RestoreDeviceResources();
      if (SUCCEEDED(hr)) {
        volatileReady = TRUE;
        isActive = TRUE;
        return S_OK;
      }
    }
    volatileReady = FALSE;
    ReleaseVolatileResources();
    DestroyDeviceResources();
    device->Release();
    device = nullptr;
  }

  if (dev.deviceType == D3DDEVTYPE_HAL && adapterCount > 0) {
    currentAdapter = 0;
    AdapterRecord& first = adapters[0];
    for (UINT d = 0; d < first.deviceCount; ++d) {
      if (first.devices[d].deviceType == D3DDEVTYPE_REF) {
        first.currentDevice = d;
        isWindowed = first.devices[d].windowed;
        break;
      }
    }
    if (first.devices[first.currentDevice].deviceType == D3DDEVTYPE_REF) {
      RestoreWindowBounds();
      ApplyWindowStyle();
      ShowErrorBox(hr, ErrorBoxMode::SwitchedToReference);
      return InitDevice();
    }
  }
  return hr;
}

HRESULT AppFramework::ResetDevice() {
  if (device == nullptr || closing) return E_FAIL;

  volatileReady = FALSE;
  HRESULT hr = ReleaseVolatileResources();
  if (FAILED(hr)) return hr;

  hr = device->Reset(&presentParams);
  if (FAILED(hr)) return hr;

  RefreshBackBufferDesc();
  InstallFullscreenCursor();

  hr = RestoreDeviceResources();
  if (FAILED(hr)) return hr;
  volatileReady = TRUE;

  if (!isAnimating) {
    stepOnce = TRUE;
    FrameTimer(FrameTimerCommand::Start);
    FrameTimer(FrameTimerCommand::Stop);
  }
  return S_OK;
}

HRESULT AppFramework::SwitchFullscreen() {
  if (device == nullptr || closing) return E_FAIL;

  if (!isWindowed && !CurrentDevice().canWindow) return FallBackToWindowed();

  isReady = FALSE;
  isWindowed = !isWindowed;
  CurrentDevice().windowed = isWindowed;
  ApplyWindowStyle();

  const DeviceRecord& dev = CurrentDevice();
  const ModeRecord& mode = CurrentMode();
  presentParams.Windowed = dev.windowed;
  presentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
  presentParams.AutoDepthStencilFormat = mode.depthStencilFormat;
  presentParams.hDeviceWindow = mainWindow;
  if (isWindowed) {
    presentParams.BackBufferWidth = static_cast<UINT>(clientRect.right - clientRect.left);
    presentParams.BackBufferHeight = static_cast<UINT>(clientRect.bottom - clientRect.top);
    presentParams.BackBufferFormat = CurrentAdapter().desktopMode.Format;
  } else {
    presentParams.BackBufferWidth = mode.width;
    presentParams.BackBufferHeight = mode.height;
    presentParams.BackBufferFormat = mode.format;
  }

  if (FAILED(ResetDevice())) {
    if (isWindowed) return FallBackToWindowed();
    return E_FAIL;
  }

  if (isWindowed) RestoreWindowBounds();

  isReady = TRUE;
  return S_OK;
}

HRESULT AppFramework::FallBackToWindowed() {
  if (device == nullptr || closing) return E_FAIL;

  if (!CurrentDevice().canWindow) {
    bool found = false;
    for (UINT a = 0; a < adapterCount && !found; ++a) {
      for (UINT d = 0; d < adapters[a].deviceCount; ++d) {
        if (adapters[a].devices[d].canWindow) {
          currentAdapter = a;
          adapters[a].currentDevice = d;
          found = true;
          break;
        }
      }
    }
    if (!found) return E_FAIL;
  }

  CurrentDevice().windowed = TRUE;
  isWindowed = TRUE;
  isReady = FALSE;

  volatileReady = FALSE;
  ReleaseVolatileResources();
  DestroyDeviceResources();

  const ULONG remaining = device->Release();
  device = nullptr;
  if (remaining > 0) return ShowErrorBox(AppErrorCode::ObjectsStillReferenced, ErrorBoxMode::Exit);

  HRESULT hr = InitDevice();
  if (FAILED(hr)) return ShowErrorBox(hr, ErrorBoxMode::Exit);

  isReady = TRUE;
  return S_OK;
}

HRESULT AppFramework::PromptDeviceChange() {
  if (device == nullptr || closing) return E_FAIL;

  if (!isWindowed) {
    if (FAILED(SwitchFullscreen())) {
      ShowErrorBox(AppErrorCode::DeviceResetFailed, ErrorBoxMode::Exit);
      return E_FAIL;
    }
  }
  // The device dialog does not exist, so asking for it fails at once and
  // leaving fullscreen is all this does.
  return S_OK;
}

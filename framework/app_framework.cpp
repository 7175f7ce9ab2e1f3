// The application base class: construction, window creation, main loop, one frame, pausing, messages, teardown.
#include "framework/app_framework.h"

#include <cstring>

#include "framework/error_box_texts.h"
#include "framework/frame_timer.h"
#include "platform/win32/accelerator.h"
#include "platform/win32/cursor.h"
#include "platform/win32/message_box.h"
#include "platform/win32/popup_menu.h"
#include "platform/win32/window.h"

// Set by the constructor. AppWindowProc routes every message through it, so only the most recently
// constructed application receives messages.
AppFramework* activeApp = nullptr;

namespace {
// Nesting depth of pauses (window moves and sizes, menu loops).
int pauseCount = 0;

// Command identifiers compared with the low word of WM_COMMAND's wParam in HandleMessage.
constexpr WORD kChangeDeviceCommand = 40002;
constexpr WORD kToggleFullscreenCommand = 40003;
constexpr WORD kToggleAnimationCommand = 40004;
constexpr WORD kSingleStepCommand = 40005;
constexpr WORD kCloseCommand = 40006;
// Resource identifiers, passed through MAKEINTRESOURCEA.
constexpr int kAcceleratorTable = 113;
constexpr int kIconResource = 101;
constexpr int kMenuResource = 141;
constexpr int kPopupMenuResource = 142;
// Smallest window width and height, applied on WM_GETMINMAXINFO.
constexpr LONG kMinTrackSize = 100;
}  // namespace

// The pause depth is file-wide and not per instance, so a test must reset it between application
// objects.
void ResetPauseCounterForTest() { pauseCount = 0; }

// Messages that arrive while no application is registered get default processing.
LRESULT AppWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (activeApp == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  return activeApp->HandleMessage(hwnd, message, wParam, lParam);
}

// Starts animating, inactive and not ready. Only CreateWindowAndDevice sets isReady, and only
// WM_SIZE sets isActive.
AppFramework::AppFramework()
    : adapters{},
      adapterCount(0),
      currentAdapter(0),
      isWindowed(FALSE),
      isActive(FALSE),
      isReady(FALSE),
      isAnimating(TRUE),
      stepOnce(FALSE),
      presentParams{},
      mainWindow(nullptr),
      focusWindow(nullptr),
      removedMenu(nullptr),
      d3d(nullptr),
      device(nullptr),
      backBufferDesc{},
      windowedStyle(0),
      windowRect{},
      clientRect{},
      appTime(0.0f),
      frameDelta(0.0f),
      skippedTime(0.0f),
      windowTitle("D3D8 Application"),
      wantDepthBuffer(FALSE),
      minDepthBits(16),
      minStencilBits(0),
      initialWidth(400),
      initialHeight(300),
      showCursorFullscreen(FALSE),
      closing(FALSE),
      volatileReady(FALSE) {
  activeApp = this;
}

// Going fullscreen detaches the window's menu and keeps its handle in removedMenu. Going back to
// windowed restores the saved style, reattaches that menu, then clears the handle, so a second
// windowed call does nothing.
void AppFramework::ApplyWindowStyle() {
  if (isWindowed) {
    SetWindowLongA(mainWindow, GWL_STYLE, static_cast<LONG>(windowedStyle));
    if (removedMenu != nullptr) {
      SetMenu(mainWindow, removedMenu);
      removedMenu = nullptr;
    }
  } else {
    SetWindowLongA(mainWindow, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE | WS_SYSMENU));
    HMENU menu = GetMenu(mainWindow);
    if (menu != nullptr) {
      removedMenu = menu;
      SetMenu(mainWindow, nullptr);
    }
  }
}

// Default hooks succeed and do nothing. A derived application overrides the ones it needs.
HRESULT AppFramework::ValidateDevice(D3DCAPS8*, DWORD, D3DFORMAT) { return S_OK; }
HRESULT AppFramework::InitOnce() { return S_OK; }
HRESULT AppFramework::CreateDeviceResources() { return S_OK; }
HRESULT AppFramework::RestoreDeviceResources() { return S_OK; }
HRESULT AppFramework::UpdateFrame() { return S_OK; }
HRESULT AppFramework::DrawFrame() { return S_OK; }
HRESULT AppFramework::ReleaseVolatileResources() { return S_OK; }
HRESULT AppFramework::DestroyDeviceResources() { return S_OK; }
HRESULT AppFramework::ShutdownOnce() { return S_OK; }
HRESULT AppFramework::OnLoopIteration() { return S_OK; }

// Runs in order: the Direct3D object, device enumeration, the window (only if none was given),
// InitOnce, then InitDevice. Each failure releases d3d and returns the code through an exit error
// box, which closes the window if one exists.
HRESULT AppFramework::CreateWindowAndDevice(HINSTANCE instance) {
  d3d = Direct3DCreate8(D3D_SDK_VERSION);
  if (d3d == nullptr) return ShowErrorBox(AppErrorCode::Direct3DCreateFailed, ErrorBoxMode::Exit);

  HRESULT hr = EnumerateDevices();
  if (FAILED(hr)) {
    d3d->Release();
    d3d = nullptr;
    return ShowErrorBox(hr, ErrorBoxMode::Exit);
  }

  if (mainWindow == nullptr) {
    WNDCLASSA wc{};
    wc.style = 0;
    wc.lpfnWndProc = AppWindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIconResource));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = "D3D Window";
    RegisterClassA(&wc);

    // Set before AdjustWindowRect, so the outer size leaves a client area of initialWidth ×
    // initialHeight with room for a menu bar (TRUE). The window is then centred on the screen.
    windowedStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;

    RECT rc = {0, 0, initialWidth, initialHeight};
    AdjustWindowRect(&rc, windowedStyle, TRUE);
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2;
    const int y = GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2;

    mainWindow = CreateWindowExA(0, "D3D Window", windowTitle, windowedStyle, x, y, width, height, nullptr,
                                 LoadMenuA(instance, MAKEINTRESOURCEA(kMenuResource)), instance, nullptr);
  }

  if (focusWindow == nullptr) focusWindow = mainWindow;

  // Read back from the real window, which also covers a window supplied before this call.
  windowedStyle = static_cast<DWORD>(GetWindowLongA(mainWindow, GWL_STYLE));
  GetWindowRect(mainWindow, &windowRect);
  GetClientRect(mainWindow, &clientRect);

  FrameTimer(FrameTimerCommand::Start);

  hr = InitOnce();
  if (FAILED(hr)) {
    d3d->Release();
    d3d = nullptr;
    return ShowErrorBox(hr, ErrorBoxMode::Exit);
  }

  hr = InitDevice();
  if (FAILED(hr)) {
    if (d3d != nullptr) {
      d3d->Release();
      d3d = nullptr;
    }
    return ShowErrorBox(hr, ErrorBoxMode::Exit);
  }

  // Only from here does RunMainLoop render frames.
  isReady = TRUE;
  return S_OK;
}

// While active, PeekMessage returns at once, so idle passes render frames. While inactive,
// GetMessage blocks until a message arrives, so a minimised window uses no CPU.
int AppFramework::RunMainLoop() {
  HACCEL accelerators = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(kAcceleratorTable));

  MSG msg{};
  msg.message = WM_NULL;
  // Gives msg a defined message before the first loop test, without taking anything from the
  // queue.
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);

  while (msg.message != WM_QUIT) {
    BOOL gotMessage;
    if (isActive) {
      gotMessage = PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    } else {
      gotMessage = GetMessageA(&msg, nullptr, 0, 0);
    }

    if (gotMessage) {
      // Accelerator keys become WM_COMMAND messages and skip translation and dispatch.
      if (TranslateAcceleratorA(mainWindow, accelerators, &msg) == 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    } else if (isActive && isReady) {
      // A failed frame closes the window, which ends the loop through WM_QUIT.
      if (FAILED(RenderAndPresent())) SendMessageA(mainWindow, WM_CLOSE, 0, 0);
    }

    // Called on every pass, whether or not a message arrived.
    OnLoopIteration();
  }

  // The wParam of WM_QUIT carries the PostQuitMessage code, 0 from WM_CLOSE.
  return static_cast<int>(msg.wParam);
}

HRESULT AppFramework::RenderAndPresent() {
  // After a teardown inside some operation there is nothing to draw with.
  if (device == nullptr || closing) return S_OK;

  HRESULT hr = device->TestCooperativeLevel();
  if (FAILED(hr)) {
    // A lost device skips the frame, and the test repeats on later idle passes until a reset is
    // possible. A windowed back buffer must match the desktop format, which may have changed
    // meanwhile, so it is read again first.
    if (hr == D3DERR_DEVICELOST) return S_OK;
    if (hr == D3DERR_DEVICENOTRESET) {
      if (isWindowed) {
        AdapterRecord& adapter = CurrentAdapter();
        d3d->GetAdapterDisplayMode(adapter.ordinal, &adapter.desktopMode);
        presentParams.BackBufferFormat = adapter.desktopMode.Format;
      }
      return ResetDevice();
    }
    return hr;
  }

  float t = FrameTimer(FrameTimerCommand::AppTime);
  float dt = FrameTimer(FrameTimerCommand::ElapsedTime);
  // When no time has passed while animating, the frame is skipped so the same state is not updated
  // and presented twice.
  if (dt == 0.0f && isAnimating) return S_OK;
  // A frame that took seconds (the machine swapped, a laptop slept, a
  // debugger held the program) moves the game on by one long frame only:
  // the rest counts as a pause, so the game does not leap through every shot
  // and throw of the stalled seconds at once.
  if (dt > kLongestFrame) {
    // skippedTime gathers every clipped remainder and is subtracted from all later times. For
    // example, a stall of dt = kLongestFrame + 2 adds 2 to skippedTime, so appTime moves on by
    // only kLongestFrame and stays continuous from then on.
    skippedTime += dt - kLongestFrame;
    dt = kLongestFrame;
  }
  t -= skippedTime;

  // While paused, the last state is still drawn. stepOnce lets exactly one update through, then it
  // is cleared.
  if (isAnimating || stepOnce) {
    appTime = t;
    frameDelta = dt;
    hr = UpdateFrame();
    if (FAILED(hr)) return hr;
    stepOnce = FALSE;
    // The update may have closed the program (an exit box after a failed
    // display switch): then there is no device to draw with.
    if (device == nullptr || closing) return S_OK;
  }

  hr = DrawFrame();
  if (FAILED(hr)) return hr;
  if (device == nullptr || closing) return S_OK;

  device->Present(nullptr, nullptr, nullptr, nullptr);
  return S_OK;
}

// Only the first pause stops the timer and only the last unpause restarts it, and isReady is true
// only at depth 0. For example, a menu loop during a size-move goes 1 → 2 → 1 → 0: the timer stops
// at 1 and starts again only at 0.
void AppFramework::SetPaused(BOOL pause) {
  pauseCount += pause ? 1 : -1;
  isReady = (pauseCount == 0) ? TRUE : FALSE;
  if (pause && pauseCount == 1 && isAnimating) FrameTimer(FrameTimerCommand::Stop);
  if (pauseCount == 0 && isAnimating) FrameTimer(FrameTimerCommand::Start);
}

// Always ends the pause begun by WM_ENTERSIZEMOVE. The device is reset only when the windowed
// client size changed, so a plain move keeps the back buffer.
HRESULT AppFramework::ExitSizeMove() {
  SetPaused(FALSE);
  if (!isActive || !isWindowed || device == nullptr || closing) return S_OK;

  const RECT oldClient = clientRect;
  GetWindowRect(mainWindow, &windowRect);
  GetClientRect(mainWindow, &clientRect);
  const bool sizeChanged = (oldClient.right - oldClient.left) != (clientRect.right - clientRect.left) ||
                           (oldClient.bottom - oldClient.top) != (clientRect.bottom - clientRect.top);
  if (!sizeChanged) return S_OK;

  // Not ready during the reset, so the main loop does not render with a half-reset device.
  isReady = FALSE;
  presentParams.BackBufferWidth = static_cast<UINT>(clientRect.right - clientRect.left);
  presentParams.BackBufferHeight = static_cast<UINT>(clientRect.bottom - clientRect.top);
  // On failure the exit box closes the window, and the E_FAIL makes HandleMessage return 0 without
  // default processing.
  if (FAILED(ResetDevice())) {
    ShowErrorBox(AppErrorCode::DeviceResetFailed, ErrorBoxMode::Exit);
    return E_FAIL;
  }
  isReady = TRUE;
  return S_OK;
}

LRESULT AppFramework::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      // During a size-move or menu loop the main loop does not render (isReady is false), so paint
      // messages redraw the last state instead. This needs volatileReady, meaning the restorable
      // resources exist.
      if (device != nullptr && !closing && !isReady && isWindowed && volatileReady) {
        DrawFrame();
        if (device != nullptr && !closing) device->Present(nullptr, nullptr, nullptr, nullptr);
      }
      break;

    case WM_GETMINMAXINFO: {
      MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
      if (info != nullptr) {
        info->ptMinTrackSize.x = kMinTrackSize;
        info->ptMinTrackSize.y = kMinTrackSize;
      }
      break;
    }

    case WM_ENTERSIZEMOVE:
    case WM_ENTERMENULOOP: SetPaused(TRUE); break;

    case WM_EXITMENULOOP: SetPaused(FALSE); break;

    case WM_EXITSIZEMOVE:
      if (FAILED(ExitSizeMove())) return 0;
      break;

    // Minimised or hidden makes the app inactive, so RunMainLoop blocks in GetMessage.
    case WM_SIZE: isActive = (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXHIDE) ? FALSE : TRUE; break;

    case WM_SETCURSOR:
      // Fullscreen hides the system cursor and lets the device draw one if asked. Returning TRUE
      // keeps default processing from setting the cursor again.
      if (isActive && isReady && !isWindowed && device != nullptr && !closing) {
        SetCursor(nullptr);
        if (showCursorFullscreen) device->ShowCursor(TRUE);
        return TRUE;
      }
      break;

    case WM_MOUSEMOVE:
      if (isActive && isReady && device != nullptr && !closing) {
        POINT pt{};
        GetCursorPos(&pt);
        if (!isWindowed) ScreenToClient(mainWindow, &pt);
        device->SetCursorPosition(pt.x, pt.y, 0);
      }
      break;

    case WM_NCHITTEST:
      // Fullscreen, the whole window counts as client area, so the border never offers dragging or
      // sizing.
      if (!isWindowed) return HTCLIENT;
      break;

    case WM_POWERBROADCAST:
      if (wParam == PBT_APMQUERYSUSPEND || wParam == PBT_APMRESUMESUSPEND) return TRUE;
      break;

    case WM_SYSCOMMAND:
      // Fullscreen, these system commands are claimed as handled and so never run.
      if (!isWindowed && (wParam == SC_MOVE || wParam == SC_SIZE || wParam == SC_MAXIMIZE || wParam == SC_KEYMENU ||
                          wParam == SC_MONITORPOWER)) {
        return 1;
      }
      break;

    case WM_CONTEXTMENU:
      // The shortcut menu's first drop-down at the click point. The menu
      // resource does not exist, so nothing is shown.
      if (isWindowed) {
        HMENU popup = GetSubMenu(LoadMenuA(nullptr, MAKEINTRESOURCEA(kPopupMenuResource)), 0);
        // The casts to short keep negative screen coordinates, as on a monitor left of or above
        // the primary one.
        TrackPopupMenuEx(popup, TPM_VERTICAL, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)),
                         hwnd, nullptr);
      }
      break;

    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kChangeDeviceCommand:
          // The pause spans the device dialog. It is lifted only on success, so after a failure
          // the app stays paused and not ready.
          if (isActive && isReady) {
            SetPaused(TRUE);
            if (SUCCEEDED(PromptDeviceChange())) SetPaused(FALSE);
          }
          return 0;

        case kToggleFullscreenCommand:
          if (isActive && isReady) {
            SetPaused(TRUE);
            // A failed switch shows the exit box, which closes the window, so the pause is never
            // lifted.
            if (FAILED(SwitchFullscreen()))
              ShowErrorBox(AppErrorCode::DeviceResetFailed, ErrorBoxMode::Exit);
            else
              SetPaused(FALSE);
          }
          return 0;

        case kToggleAnimationCommand:
          isAnimating = !isAnimating;
          // The timer follows the animation flag, so time while frozen is not counted.
          FrameTimer(isAnimating ? FrameTimerCommand::Start : FrameTimerCommand::Stop);
          break;

        case kSingleStepCommand:
          // A running timer is frozen. If already frozen, it advances one step. stepOnce then
          // makes the next RenderAndPresent run one update.
          FrameTimer(isAnimating ? FrameTimerCommand::Stop : FrameTimerCommand::Advance);
          isAnimating = FALSE;
          stepOnce = TRUE;
          break;

        // Closing goes through WM_CLOSE, so teardown happens in one place.
        case kCloseCommand: SendMessageA(hwnd, WM_CLOSE, 0, 0); return 0;

        default: break;
      }
      break;

    case WM_CLOSE: {
      // Resources are released while the window still exists, and the quit message then ends
      // RunMainLoop.
      TearDown();
      HMENU menu = GetMenu(hwnd);
      if (menu != nullptr) DestroyMenu(menu);
      DestroyWindow(hwnd);
      PostQuitMessage(0);
      return 0;
    }

    default: break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void AppFramework::TearDown() {
  // closing is set first, so any render or paint path reached during teardown returns without
  // touching the device.
  closing = TRUE;
  isActive = FALSE;
  isReady = FALSE;
  // Volatile resources go before device resources, and the device before d3d. d3d is released here
  // only if a device existed, while ShutdownOnce runs in every case.
  if (device != nullptr) {
    volatileReady = FALSE;
    ReleaseVolatileResources();
    DestroyDeviceResources();
    device->Release();
    device = nullptr;
    if (d3d != nullptr) {
      d3d->Release();
      d3d = nullptr;
    }
  }
  ShutdownOnce();
}

// Returns the code it was given, so callers can return the box's result directly. Exit mode sends
// WM_CLOSE, so teardown runs inside this call and the device is gone on return; this is why
// RenderAndPresent checks the device again after UpdateFrame and DrawFrame.
HRESULT AppFramework::ShowErrorBox(HRESULT code, ErrorBoxMode mode) {
  std::string text = ErrorBoxText(code);
  switch (mode) {
    case ErrorBoxMode::Exit:
      text += kExitNote;
      MessageBoxA(nullptr, text.c_str(), windowTitle, MB_ICONERROR);
      if (mainWindow != nullptr) SendMessageA(mainWindow, WM_CLOSE, 0, 0);
      break;
    case ErrorBoxMode::SwitchedToReference:
      text += kReferenceNote;
      MessageBoxA(nullptr, text.c_str(), windowTitle, MB_ICONWARNING);
      break;
    case ErrorBoxMode::Warn: MessageBoxA(nullptr, text.c_str(), windowTitle, MB_ICONWARNING); break;
  }
  return code;
}

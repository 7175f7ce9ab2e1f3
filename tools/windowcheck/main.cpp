// Opens the game's window through the platform layer and prints every input message it receives.
#include <cstdio>

#include "platform/win32/accelerator.h"
#include "platform/win32/window.h"
#include "platform/win32/winmain.h"

namespace {

// Command id that a WM_COMMAND message must carry in its low word for the window to close.
constexpr WORD kCloseCommand = 40006;

// Gives a name only for these key and mouse messages and nullptr for all others, so the window
// procedure prints nothing else.
const char* InputMessageName(UINT message) {
  switch (message) {
    case WM_KEYDOWN: return "WM_KEYDOWN";
    case WM_KEYUP: return "WM_KEYUP";
    case WM_SYSKEYDOWN: return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP: return "WM_SYSKEYUP";
    case WM_MOUSEMOVE: return "WM_MOUSEMOVE";
    case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP: return "WM_LBUTTONUP";
    case WM_RBUTTONDOWN: return "WM_RBUTTONDOWN";
    case WM_RBUTTONUP: return "WM_RBUTTONUP";
    case WM_MBUTTONDOWN: return "WM_MBUTTONDOWN";
    case WM_MBUTTONUP: return "WM_MBUTTONUP";
    default: return nullptr;
  }
}

LRESULT CheckWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (const char* name = InputMessageName(message)) {
    // Key messages print the virtual-key code from wParam; mouse messages print the x and y packed
    // into lParam's low and high words.
    if (message >= WM_KEYDOWN && message <= WM_SYSKEYUP)
      std::printf("%s vk=%u\n", name, static_cast<unsigned>(wParam));
    else
      std::printf("%s x=%d y=%d\n", name, LOWORD(lParam), HIWORD(lParam));
  }
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kCloseCommand) {
        std::printf("WM_COMMAND %u\n", static_cast<unsigned>(kCloseCommand));
        // SendMessageA runs the WM_CLOSE case below before returning, so this command closes the
        // window the same way the close button does.
        SendMessageA(hwnd, WM_CLOSE, 0, 0);
      }
      return 0;
    case WM_CLOSE:
      std::printf("WM_CLOSE\n");
      DestroyWindow(hwnd);
      // Posts WM_QUIT with exit code 0, which ends the message loop and becomes WinMain's return
      // value.
      PostQuitMessage(0);
      return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  WNDCLASSA wc{};
  wc.lpfnWndProc = CheckWindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "KorvashWindowCheck";
  if (!RegisterClassA(&wc)) return 1;

  // The game's window: a 640 x 480 request, centred on the screen.
  const DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
  RECT rect{0, 0, 640, 480};
  // Grows the rectangle by the frame and caption so the client area is 640 x 480.
  AdjustWindowRect(&rect, style, TRUE);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // Centres the window; on a 1920-wide screen with a 656-wide window, x = 960 - 328 = 632.
  const int x = GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2;
  const int y = GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2;
  const HWND hwnd =
      CreateWindowExA(0, wc.lpszClassName, "Korvash", style, x, y, width, height, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 1;
  std::printf("Window open; Alt+X or the close button ends the check.\n");

  const HACCEL accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(113));
  MSG msg{};
  for (;;) {
    // Take what waits; with nothing waiting, sleep until something comes.
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && !GetMessageA(&msg, nullptr, 0, 0)) break;
    // PeekMessageA also removes WM_QUIT and returns nonzero for it, so the loop must check for
    // WM_QUIT itself.
    if (msg.message == WM_QUIT) break;
    // A message that matches an accelerator has already been sent to hwnd as a command, so it
    // skips the usual translate and dispatch.
    if (TranslateAcceleratorA(hwnd, accelerators, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}

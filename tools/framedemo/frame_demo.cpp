// A small program on the application framework: it opens the game's window, draws a lit, textured, fogged
// scene with a line of text, resizes, switches to fullscreen and back with F5 and closes with Alt+X.
#include <cstdio>

#include "demo_scene.h"
#include "framework/app_framework.h"
#include "framework/bitmap_font.h"
#include "platform/win32/cursor.h"
#include "platform/win32/keys.h"
#include "platform/win32/window.h"
#include "platform/win32/winmain.h"

namespace {

// Every hook and device change is reported on standard output, one line
// each, so a script can follow what the framework does.
void Report(const char* what) {
  std::printf("%s\n", what);
  std::fflush(stdout);
}

class FrameDemo : public AppFramework {
 public:
  FrameDemo() : font_("Pointedly Mad", 14, BitmapFont::kBold) {
    windowTitle = "Korvash";
    wantDepthBuffer = TRUE;
    initialWidth = 640;
    initialHeight = 480;
    showCursorFullscreen = TRUE;
  }

  HRESULT CreateDeviceResources() override {
    Report("CreateDeviceResources");
    HRESULT hr = scene_.CreateDeviceResources(device);
    if (FAILED(hr)) return hr;
    return font_.CreateDeviceResources(device);
  }

  HRESULT RestoreDeviceResources() override {
    std::printf("RestoreDeviceResources %ux%u %s\n", backBufferDesc.Width, backBufferDesc.Height,
                isWindowed ? "windowed" : "fullscreen");
    std::fflush(stdout);
    HRESULT hr = scene_.RestoreDeviceResources(backBufferDesc.Width, backBufferDesc.Height);
    if (FAILED(hr)) return hr;
    return font_.RestoreDeviceResources();
  }

  HRESULT DrawFrame() override {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF7CA0C8u, 1.0f, 0);
    if (FAILED(device->BeginScene())) return S_OK;
    scene_.Draw(appTime);
    font_.DrawTextAt(12, 10, 0xFFFFF0C0u, "Korvash: the framework is running", 0);
    font_.DrawTextAt(12, 32, 0xFFFFFFFFu, "F5: fullscreen or window    Alt+X: quit", 0);
    device->EndScene();
    if (++frames_ == 1) Report("first frame");
    return S_OK;
  }

  HRESULT ReleaseVolatileResources() override {
    Report("ReleaseVolatileResources");
    scene_.ReleaseVolatileResources();
    return font_.ReleaseVolatileResources();
  }

  HRESULT DestroyDeviceResources() override {
    Report("DestroyDeviceResources");
    scene_.DestroyDeviceResources();
    return font_.DestroyDeviceResources();
  }

  HRESULT ShutdownOnce() override {
    Report("ShutdownOnce");
    return S_OK;
  }

  LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYUP && wParam == VK_F5 && device != nullptr) {
      SwitchFullscreen();
      Report(isWindowed ? "windowed" : "fullscreen");
    }
    return AppFramework::HandleMessage(hwnd, message, wParam, lParam);
  }

 private:
  DemoScene scene_;
  BitmapFont font_;
  unsigned frames_ = 0;
};

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  FrameDemo app;
  if (FAILED(app.CreateWindowAndDevice(instance))) return 0;
  ShowCursor(FALSE);
  return app.RunMainLoop();
}

// korvash-datalook <data-folder> <output-folder>: a contact sheet of every picture and screenshots of the
// models, all loaded and drawn by the game's own loaders and renderer in a window, for checking data by eye;
// korvash-datalook <picture.tga|.bmp> <out.png>: one picture as the game's texture loader reads it.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/d3d8/d3d8.h"
#include "platform/win32/window.h"
#include "platform/win32/winmain.h"
#include "assets/texture_cache.h"
#include "tools/datalook/contact_sheet.h"
#include "tools/datalook/model_shots.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 768;

bool IsPicture(const std::string& path) {
  const std::string ext = std::filesystem::path(path).extension().string();
  return ext == ".tga" || ext == ".bmp";
}

LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: korvash-datalook <data-folder> <output-folder>\n"
                 "       korvash-datalook <picture.tga|.bmp> <out.png>\n");
    return 2;
  }
  std::error_code ec;
  const bool onePicture = IsPicture(argv[1]);
  // Paths are made absolute before the data folder becomes the working directory, as the game's loaders want.
  const std::filesystem::path in = std::filesystem::absolute(argv[1], ec);
  const std::filesystem::path out = ec ? std::filesystem::path() : std::filesystem::absolute(argv[2], ec);
  if (ec) {
    std::fprintf(stderr, "korvash-datalook: cannot resolve %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  if (onePicture) {
    if (!std::filesystem::is_regular_file(in, ec)) {
      std::fprintf(stderr, "korvash-datalook: %s is not a picture file\n", argv[1]);
      return 1;
    }
  } else {
    if (!std::filesystem::is_directory(in / "Meshes", ec)) {
      std::fprintf(stderr, "korvash-datalook: %s is not a generated data folder\n", argv[1]);
      return 1;
    }
    std::filesystem::create_directories(out, ec);
    if (ec || chdir(in.c_str()) != 0) {
      std::fprintf(stderr, "korvash-datalook: cannot write into %s or enter %s\n", argv[2], argv[1]);
      return 1;
    }
  }
  if (!platform::StartVideo()) return 1;
  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.lpszClassName = "KorvashDataLook";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "KorvashDataLook", "Korvash data", WS_VISIBLE | WS_CAPTION, 0, 0, kWidth, kHeight,
                                nullptr, nullptr, nullptr, nullptr);
  IDirect3D8* d3d = window ? Direct3DCreate8(D3D_SDK_VERSION) : nullptr;
  if (!d3d) {
    std::fprintf(stderr, "korvash-datalook: no window or Direct3D\n");
    return 1;
  }
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = kWidth;
  p.BackBufferHeight = kHeight;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.hDeviceWindow = window;
  p.Windowed = TRUE;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  IDirect3DDevice8* device = nullptr;
  if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device))) {
    std::fprintf(stderr, "korvash-datalook: no Direct3D device\n");
    d3d->Release();
    return 1;
  }
  if (onePicture) {
    const bool written = datalook::WritePicture(device, in.string(), out.string());
    device->Release();
    d3d->Release();
    DestroyWindow(window);
    return written ? 0 : 1;
  }
  const int badPictures =
      datalook::WriteContactSheet(device, (out / "contact_sheet.png").string(), (out / "contact_sheet.txt").string());
  const int badShots = datalook::WriteModelShots(device, kWidth, kHeight, out.string());
  TextureCache::Instance().ReleaseAll();
  device->Release();
  d3d->Release();
  DestroyWindow(window);
  std::printf("korvash-datalook: contact sheet and model views in %s\n", out.string().c_str());
  if (badPictures) std::fprintf(stderr, "korvash-datalook: %d pictures failed\n", badPictures);
  if (badShots) std::fprintf(stderr, "korvash-datalook: %d views failed\n", badShots);
  return badPictures || badShots ? 1 : 0;
}

// Small Direct3D helpers: materials, media textures, the hardware cursor.
#include "framework/d3d_utilities.h"

#include <cstring>
#include <vector>

#include "framework/media_search.h"
#include "platform/d3dx/texture_loader.h"
#include "platform/gdi/gdi.h"

void MakeMaterial(D3DMATERIAL8& material, float r, float g, float b, float a) {
  std::memset(&material, 0, sizeof(material));
  material.Diffuse = {r, g, b, a};
  material.Ambient = {r, g, b, a};
}

HRESULT LoadTextureFromMedia(IDirect3DDevice8* device, const char* fileName, IDirect3DTexture8** texture,
                             D3DFORMAT format) {
  char path[MAX_PATH];
  // Not found: the search leaves the name itself (or "" when even that does
  // not fit), and that is what the loader tries.
  LocateMediaFile(path, sizeof(path), fileName);
  return D3DXCreateTextureFromFileExA(device, path, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, format,
                                      D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE | D3DX_FILTER_MIRROR,
                                      D3DX_FILTER_TRIANGLE | D3DX_FILTER_MIRROR, 0, nullptr, nullptr, texture);
}

namespace {

// The 12 x 5 mark drawn into a marked cursor's corner, one 16-bit row each
// (only the 12 leading bits are used).
constexpr WORD kMarkRows[5] = {0xCCC0, 0xA2A0, 0xA4A0, 0xA2A0, 0xCCC0};

// Reads a whole bitmap as bottom-up 32-bit pixels through a memory context.
bool ReadBitmapPixels(HDC screen, HBITMAP bitmap, LONG width, LONG height, std::vector<DWORD>& pixels) {
  HDC memory = CreateCompatibleDC(screen);
  if (memory == nullptr) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const int rows = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
  SelectObject(memory, old);
  DeleteDC(memory);
  return rows == height;
}

}  // namespace

HRESULT SetHardwareCursor(IDirect3DDevice8* device, HCURSOR cursor, BOOL addMark) {
  ICONINFO icon{};
  if (!GetIconInfo(cursor, &icon)) return E_FAIL;

  HRESULT result = E_FAIL;
  IDirect3DSurface8* surface = nullptr;
  HDC screen = nullptr;
  std::vector<DWORD> maskPixels;
  std::vector<DWORD> colourPixels;

  do {
    BITMAP mask{};
    if (GetObjectA(icon.hbmMask, sizeof(mask), &mask) == 0) break;
    const LONG width = mask.bmWidth;
    const LONG maskHeight = mask.bmHeight;
    const bool monochrome = icon.hbmColor == nullptr;
    const LONG height = monochrome ? maskHeight / 2 : maskHeight;
    if (width <= 0 || height <= 0) break;

    result = device->CreateImageSurface(static_cast<UINT>(width), static_cast<UINT>(height), D3DFMT_A8R8G8B8,
                                        &surface);
    if (FAILED(result)) break;
    result = E_FAIL;

    screen = GetDC(nullptr);
    if (!ReadBitmapPixels(screen, icon.hbmMask, width, maskHeight, maskPixels)) break;
    if (!monochrome && !ReadBitmapPixels(screen, icon.hbmColor, width, height, colourPixels)) break;

    D3DLOCKED_RECT locked{};
    result = surface->LockRect(&locked, nullptr, 0);
    if (FAILED(result)) break;

    BYTE* rowBytes = static_cast<BYTE*>(locked.pBits);
    for (LONG y = 0; y < height; ++y, rowBytes += locked.Pitch) {
      DWORD* texels = reinterpret_cast<DWORD*>(rowBytes);
      for (LONG x = 0; x < width; ++x) {
        DWORD colour;
        DWORD maskBit;
        if (monochrome) {
          colour = maskPixels[static_cast<size_t>(height - 1 - y) * width + x];
          maskBit = maskPixels[static_cast<size_t>(maskHeight - 1 - y) * width + x];
        } else {
          colour = colourPixels[static_cast<size_t>(height - 1 - y) * width + x];
          maskBit = maskPixels[static_cast<size_t>(height - 1 - y) * width + x];
        }
        texels[x] = (maskBit == 0) ? (colour | 0xFF000000u) : 0;
        if (addMark && x < 12 && y < 5 && (kMarkRows[y] & (1u << (15 - x)))) texels[x] |= 0xFF808080u;
      }
    }
    surface->UnlockRect();

    result = device->SetCursorProperties(icon.xHotspot, icon.yHotspot, surface);
    if (SUCCEEDED(result)) result = S_OK;
  } while (false);

  if (icon.hbmMask != nullptr) DeleteObject(icon.hbmMask);
  if (icon.hbmColor != nullptr) DeleteObject(icon.hbmColor);
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  if (surface != nullptr) surface->Release();
  return result;
}

// Small Direct3D helpers: materials, media textures, the hardware cursor.
#include "framework/d3d_utilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/media_search.h"
#include "platform/d3dx/texture_loader.h"
#include "platform/gdi/gdi.h"
#include "platform/win32/cursor.h"
#include "platform/win32/window.h"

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

    result = device->CreateImageSurface(static_cast<UINT>(width), static_cast<UINT>(height), D3DFMT_A8R8G8B8, &surface);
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

void MakeLight(D3DLIGHT8& light, D3DLIGHTTYPE type, float x, float y, float z) {
  std::memset(&light, 0, sizeof(light));
  light.Type = type;
  light.Diffuse.r = 1.0f;
  light.Diffuse.g = 1.0f;
  light.Diffuse.b = 1.0f;
  light.Position = {x, y, z};
  const D3DXVECTOR3 direction(x, y, z);
  D3DXVECTOR3 normalised;
  D3DXVec3Normalize(&normalised, &direction);
  light.Direction = normalised;
  light.Range = 1000.0f;
}

HRESULT ApplyColorKey(IDirect3DTexture8* texture, DWORD colorKey) {
  const DWORD red = (colorKey >> 16) & 0xFF;
  const DWORD green = (colorKey >> 8) & 0xFF;
  const DWORD blue = colorKey & 0xFF;
  D3DSURFACE_DESC desc{};
  if (FAILED(texture->GetLevelDesc(0, &desc))) return E_FAIL;

  DWORD key;
  bool wide;
  switch (desc.Format) {
    case D3DFMT_A4R4G4B4:
      key = 0xF000 + (red / 16) * 256 + (green / 16) * 16 + blue / 16;
      wide = false;
      break;
    case D3DFMT_A1R5G5B5:
      key = 0x8000 + (red / 8) * 1024 + (green / 8) * 32 + blue / 8;
      wide = false;
      break;
    case D3DFMT_A8R8G8B8:
      key = colorKey;
      wide = true;
      break;
    default: return E_FAIL;
  }

  D3DLOCKED_RECT locked{};
  if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return E_FAIL;
  BYTE* row = static_cast<BYTE*>(locked.pBits);
  for (UINT y = 0; y < desc.Height; ++y, row += locked.Pitch) {
    if (wide) {
      DWORD* texels = reinterpret_cast<DWORD*>(row);
      for (UINT x = 0; x < desc.Width; ++x)
        if (texels[x] == key) texels[x] = 0;
    } else {
      WORD* texels = reinterpret_cast<WORD*>(row);
      for (UINT x = 0; x < desc.Width; ++x)
        if (texels[x] == key) texels[x] = 0;
    }
  }
  texture->UnlockRect(0);
  return S_OK;
}

D3DXMATRIX MakeCubeFaceViewMatrix(DWORD face) {
  struct FaceView {
    D3DXVECTOR3 look;
    D3DXVECTOR3 up;
  };
  static const FaceView kFaces[6] = {
      {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}},
      {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},
  };
  D3DXMATRIX view;
  D3DXMatrixIdentity(&view);
  // Any other face has no view: the identity rather than unset vectors.
  if (face >= 6) return view;
  const D3DXVECTOR3 eye(0, 0, 0);
  D3DXMatrixLookAtLH(&view, &eye, &kFaces[face].look, &kFaces[face].up);
  return view;
}

D3DXQUATERNION RotationFromCursor(HWND window, float radius) {
  const D3DXQUATERNION identity(0, 0, 0, 1);
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(window, &cursor);
  RECT client{};
  GetClientRect(window, &client);
  const LONG width = client.right - client.left;
  const LONG height = client.bottom - client.top;
  // No client area or no trackball: nothing to rotate by.
  if (width <= 0 || height <= 0 || !(radius > 0.0f)) return identity;

  const float sx = 2.0f * static_cast<float>(cursor.x) / static_cast<float>(width) - 1.0f;
  const float sy = 2.0f * static_cast<float>(cursor.y) / static_cast<float>(height) - 1.0f;
  if (sx == 0.0f && sy == 0.0f) return identity;

  const float d = std::sqrt(sx * sx + sy * sy);
  const float sz = d < radius * 0.70710678f ? std::sqrt(radius * radius - d * d) : radius * radius / (2.0f * d);
  const D3DXVECTOR3 p1(sx, sy, sz);
  const D3DXVECTOR3 p2(0, 0, radius);
  D3DXVECTOR3 axis;
  D3DXVec3Cross(&axis, &p1, &p2);
  const D3DXVECTOR3 span = p2 - p1;
  const float t = std::clamp(D3DXVec3Length(&span) / (2.0f * radius), -1.0f, 1.0f);
  const float angle = 2.0f * std::asin(t);
  D3DXQUATERNION rotation;
  D3DXQuaternionRotationAxis(&rotation, &axis, angle);
  return rotation;
}

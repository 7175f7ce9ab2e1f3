/*
 * Builds one shared Direct3D 8 device on a small visible window, and gives tests a fixed camera so
 * they can check where a world point lands on screen. TestDevice makes the device on its first
 * call. PrepareScene sets the camera from View and Projection and clears the target.
 * ProjectToPixel rebuilds the same two matrices, so its pixel matches what that camera draws.
 * IsLit reads that pixel back, so a test calls PrepareScene, draws, and then asks IsLit.
 */
#include "tests/assets/models/test_device.h"

#include <cmath>

#include "platform/d3d8/test_support.h"
#include "platform/win32/window.h"
#include "platform/win32/winmain.h"

namespace models_test {
namespace {

// The window size, the projection's aspect ratio and the pixel mapping in ProjectToPixel all use
// these two values, which keeps drawing and read-back in agreement.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

D3DXMATRIX View() {
  D3DXMATRIX view;
  // The eye is 5 units back at height 1 and looks along +z, so the point (0, 1, 0) lands at the
  // screen centre.
  const D3DXVECTOR3 eye(0, 1, -5), at(0, 1, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  return view;
}

D3DXMATRIX Projection() {
  D3DXMATRIX projection;
  // The field of view is pi/3 (60 degrees), the aspect is 320/240 = 4/3, and depth runs from 0.5
  // to 50.
  D3DXMatrixPerspectiveFovLH(&projection, 3.14159265f / 3, float(kWidth) / float(kHeight), 0.5f, 50.0f);
  return projection;
}

IDirect3DDevice8* Create() {
  // Without video the device stays null, which is what TestDevice hands back when no display is
  // available.
  if (!platform::StartVideo()) return nullptr;
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "models test";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "models test", "models test", WS_OVERLAPPED | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                nullptr, nullptr, nullptr, nullptr);
  if (!window) return nullptr;
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  if (!d3d) return nullptr;
  D3DPRESENT_PARAMETERS params{};
  params.Windowed = TRUE;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.BackBufferFormat = D3DFMT_UNKNOWN;
  params.EnableAutoDepthStencil = TRUE;
  // A depth buffer is needed because PrepareScene clears D3DCLEAR_ZBUFFER.
  params.AutoDepthStencilFormat = D3DFMT_D16;
  IDirect3DDevice8* device = nullptr;
  if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                               &device)))
    return nullptr;
  return device;
}

}  // namespace

IDirect3DDevice8* TestDevice() {
  // The function-local static runs Create once per process, so a failed Create leaves the device
  // null for the whole run with no retry.
  static IDirect3DDevice8* device = Create();
  return device;
}

UINT BackBufferWidth() { return kWidth; }
UINT BackBufferHeight() { return kHeight; }

void PrepareScene(IDirect3DDevice8* device) {
  const D3DXMATRIX view = View(), projection = Projection();
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  // Clears to opaque black with depth 1.0, so anything drawn inside the depth range passes the
  // depth test.
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
}

void ProjectToPixel(const D3DXVECTOR3& world, int* x, int* y) {
  const D3DXMATRIX viewProjection = View() * Projection();
  D3DXVECTOR3 ndc;
  // TransformCoord divides by w, which gives x and y in -1..1; the following lines map these to
  // pixels with y flipped. For example, (0, 1, 0) gives ndc (0, 0), so x = floor(0.5 * 320) = 160
  // and y = floor(0.5 * 240) = 120.
  D3DXVec3TransformCoord(&ndc, &world, &viewProjection);
  *x = static_cast<int>(std::floor((ndc.x + 1) * 0.5f * kWidth));
  *y = static_cast<int>(std::floor((1 - ndc.y) * 0.5f * kHeight));
}

bool IsLit(const D3DXVECTOR3& world) {
  int x = 0, y = 0;
  ProjectToPixel(world, &x, &y);
  const DWORD pixel = platform::test::ReadBackBuffer(x, y);
  // Takes the green byte (bits 8 to 15) of the read pixel. White gives 0xff and the black clear
  // gives 0, so anything above 0x80 counts as drawn.
  return ((pixel >> 8) & 0xff) > 0x80;
}

}  // namespace models_test

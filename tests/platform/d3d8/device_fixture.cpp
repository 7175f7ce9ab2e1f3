/*
 * Gives the Direct3D 8 tests one shared window, a fresh Direct3D object per test and the helpers
 * they draw and check with. SetUp only creates the Direct3D object; a test calls CreateDevice,
 * which fills device_ from Params. TearDown unbinds the texture, stream and indices and then
 * expects both objects to release to 0, so every test must release each texture and buffer it
 * made. The drawing helpers fill a temporary buffer or texture, bind it, use it and unbind it. The
 * matrix helpers build row-vector matrices whose translation sits in the fourth row.
 */
#include "tests/platform/d3d8/device_fixture.h"

#include <cmath>
#include <cstdio>

#include "platform/win32/window.h"
#include "platform/win32/winmain.h"

namespace d3d8_test {

namespace {

// Every message goes to the default handling.
LRESULT TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

HWND TestWindow() {
  // The static is set by a lambda that runs once per process, so a failed StartVideo or window
  // creation leaves it null for every later call, and SetUp then fails every test.
  static HWND window = []() -> HWND {
    if (!platform::StartVideo()) return nullptr;
    WNDCLASSA wc{};
    wc.lpfnWndProc = TestWindowProc;
    wc.lpszClassName = "D3D8Test";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "D3D8Test", "d3d8 test", WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 10, 10, 640, 480, nullptr,
                           nullptr, nullptr, nullptr);
  }();
  return window;
}

::testing::AssertionResult ColorNear(DWORD actual, DWORD expected, int tolerance) {
  // Compares the four bytes one at a time, alpha included: with tolerance 2, 0x80 against 0x82
  // passes and 0x80 against 0x83 fails.
  for (int shift = 0; shift < 32; shift += 8) {
    int a = static_cast<int>((actual >> shift) & 0xff), e = static_cast<int>((expected >> shift) & 0xff);
    if (std::abs(a - e) > tolerance) {
      char text[96];
      std::snprintf(text, sizeof text, "got 0x%08X, expected 0x%08X (+-%d)", actual, expected, tolerance);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

void DeviceTest::SetUp() {
  ASSERT_NE(TestWindow(), nullptr);
  d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d_, nullptr);
}

void DeviceTest::TearDown() {
  // Padding set by one test would otherwise change the lock pitch seen by the next.
  platform::test::SetLockPitchPadding(0);
  // Unbinding first lets resources that were released while still bound be destroyed, so the
  // device's own count can reach 0; a texture or buffer a test leaked keeps a reference and fails
  // this check.
  if (device_) {
    device_->SetTexture(0, nullptr);
    device_->SetStreamSource(0, nullptr, 0);
    device_->SetIndices(nullptr, 0);
    EXPECT_EQ(device_->Release(), 0u);
  }
  if (d3d_) {
    EXPECT_EQ(d3d_->Release(), 0u);
  }
}

// Width and height of 0 in windowed mode mean the window's client area, which the device writes
// back into the parameters.
D3DPRESENT_PARAMETERS DeviceTest::Params(UINT width, UINT height, bool windowed, bool depth) const {
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = width;
  p.BackBufferHeight = height;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.hDeviceWindow = TestWindow();
  p.Windowed = windowed;
  p.EnableAutoDepthStencil = depth;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  return p;
}

HRESULT DeviceTest::CreateDevice(UINT width, UINT height, bool windowed, bool depth) {
  D3DPRESENT_PARAMETERS p = Params(width, height, windowed, depth);
  // Adapter 0, hardware device type, the shared window as focus window; the new device is stored
  // in device_ for TearDown to release.
  return d3d_->CreateDevice(0, D3DDEVTYPE_HAL, TestWindow(), D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device_);
}

void DeviceTest::Draw(DWORD fvf, UINT stride, const void* vertices, UINT vertexCount, D3DPRIMITIVETYPE type,
                      UINT primitiveCount) {
  IDirect3DVertexBuffer8* buffer = nullptr;
  // A new write-only dynamic buffer per call, sized stride * vertexCount, so no state carries from
  // one draw to the next.
  ASSERT_EQ(device_->CreateVertexBuffer(stride * vertexCount, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT,
                                        &buffer),
            D3D_OK);
  BYTE* data = nullptr;
  ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
  std::memcpy(data, vertices, static_cast<size_t>(stride) * vertexCount);
  buffer->Unlock();
  device_->SetVertexShader(fvf);
  device_->SetStreamSource(0, buffer, stride);
  // The stream is unbound before Release so the buffer is not left bound once the caller's
  // reference is gone.
  EXPECT_EQ(device_->DrawPrimitive(type, 0, primitiveCount), D3D_OK);
  device_->SetStreamSource(0, nullptr, 0);
  buffer->Release();
}

void DeviceTest::DrawRect(float left, float top, float right, float bottom, DWORD color, float z, bool reversed) {
  // Shifting by half a pixel makes the edges fall between pixel centres: 0..8 becomes -0.5..7.5
  // and covers exactly pixels 0 to 7.
  left -= 0.5f;
  top -= 0.5f;
  right -= 0.5f;
  bottom -= 0.5f;
  // Two triangles share the diagonal from (left, top) to (right, bottom); texture coordinates run
  // from 0 at left and top to 1 at right and bottom.
  std::vector<ScreenVertex> v = {{left, bottom, z, 1, color, 0, 1},  {left, top, z, 1, color, 0, 0},
                                 {right, bottom, z, 1, color, 1, 1}, {right, top, z, 1, color, 1, 0},
                                 {right, bottom, z, 1, color, 1, 1}, {left, top, z, 1, color, 0, 0}};
  if (reversed) {
    // Swapping the second and third vertex of each triangle flips its winding, so the rectangle is
    // drawn with the other cull result.
    std::swap(v[1], v[2]);
    std::swap(v[4], v[5]);
  }
  DrawList(kScreenFvf, v);
}

IDirect3DTexture8* DeviceTest::MakeTexture(UINT width, UINT height, const std::vector<DWORD>& texels) {
  IDirect3DTexture8* texture = nullptr;
  // One mip level in the managed pool, so the level can be locked and filled directly.
  EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  if (!texture) return nullptr;
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // Row by row through locked.Pitch, since a row in the texture can be longer than width * 4 bytes
  // (see SetLockPitchPadding); texels must hold width * height values.
  for (UINT y = 0; y < height; ++y)
    std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &texels[y * width], width * 4);
  texture->UnlockRect(0);
  return texture;
}

D3DMATRIX Identity() { return Scaling(1, 1, 1); }

// Row-vector convention: the translation goes in the fourth row, _41 to _43.
D3DMATRIX Translation(float x, float y, float z) {
  D3DMATRIX m = Identity();
  m._41 = x;
  m._42 = y;
  m._43 = z;
  return m;
}

D3DMATRIX Scaling(float x, float y, float z) {
  D3DMATRIX m{};
  m._11 = x;
  m._22 = y;
  m._33 = z;
  m._44 = 1;
  return m;
}

// yScale is the cotangent of half the field of view (1 for a quarter turn); _33 and _43 map view
// depth zn to 0 and zf to 1 after the divide by w, which _34 = 1 sets to the view z.
D3DMATRIX PerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
  D3DMATRIX m{};
  float yScale = 1.0f / std::tan(fovY / 2);
  m._11 = yScale / aspect;
  m._22 = yScale;
  m._33 = zf / (zf - zn);
  m._34 = 1;
  m._43 = -zn * zf / (zf - zn);
  return m;
}

}  // namespace d3d8_test

// Test fixture: one window for the whole run, a Direct3D object and device per test, drawing helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/test_support.h"

namespace d3d8_test {

// The test window (a 640 x 480 client area), created on first use.
HWND TestWindow();

// Screen vertex: pre-transformed position, colour, one texture coordinate pair.
struct ScreenVertex {
  float x, y, z, rhw;
  DWORD color;
  float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Colour channels within tolerance (per channel, alpha included).
::testing::AssertionResult ColorNear(DWORD actual, DWORD expected, int tolerance = 2);

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the device (released in TearDown); windowed with the given back buffer.
  HRESULT CreateDevice(UINT width, UINT height, bool windowed = true, bool depth = true);
  D3DPRESENT_PARAMETERS Params(UINT width, UINT height, bool windowed = true, bool depth = true) const;

  // Draws vertices from a temporary vertex buffer.
  void Draw(DWORD fvf, UINT stride, const void* vertices, UINT vertexCount, D3DPRIMITIVETYPE type, UINT primitiveCount);
  template <typename V>
  void DrawList(DWORD fvf, const std::vector<V>& vertices, D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST) {
    UINT count = static_cast<UINT>(vertices.size());
    UINT primitives = type == D3DPT_TRIANGLELIST ? count / 3 : count - 2;
    Draw(fvf, sizeof(V), vertices.data(), count, type, primitives);
  }
  // A rectangle in pixels drawn the way the game's sprites are: corners at
  // -0.5, two triangles clockwise on screen (unless reversed).
  void DrawRect(float left, float top, float right, float bottom, DWORD color, float z = 0.5f, bool reversed = false);
  // A texture of the given texels (rows top first), in A8R8G8B8.
  IDirect3DTexture8* MakeTexture(UINT width, UINT height, const std::vector<DWORD>& texels);
  DWORD Pixel(int x, int y) { return platform::test::ReadBackBuffer(x, y); }
  void SetFloat(D3DRENDERSTATETYPE state, float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    device_->SetRenderState(state, bits);
  }

  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
};

D3DMATRIX Identity();
D3DMATRIX Translation(float x, float y, float z);
D3DMATRIX Scaling(float x, float y, float z);
// Left-handed perspective projection (as D3DXMatrixPerspectiveFovLH).
D3DMATRIX PerspectiveFovLH(float fovY, float aspect, float zn, float zf);

}  // namespace d3d8_test

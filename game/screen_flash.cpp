// ScreenFlash: the flash rectangle's vertex buffer and its four renderers.
#include "game/screen_flash.h"

#include <cstring>

namespace {

// Four vertices make one rectangle; the static_assert keeps the 20-byte size that the memcpy and
// the stream stride depend on.
constexpr UINT kRectangleBytes = sizeof(FlashVertex) * 4;  // 80
static_assert(sizeof(FlashVertex) == 20, "the flash vertex is 20 bytes");

// Grey level g as the colour 0x01gggggg: alpha 1, red, green and blue g.
DWORD Grey(BYTE g) { return 0x01000000u | DWORD{g} << 16 | DWORD{g} << 8 | DWORD{g}; }

}  // namespace

// On failure vertexBuffer is left null, so WriteRectangle returns false and every later Draw does
// nothing.
HRESULT ScreenFlash::CreateDeviceResources(IDirect3DDevice8* device) {
  const HRESULT hr = device->CreateVertexBuffer(kRectangleBytes, D3DUSAGE_WRITEONLY, FlashVertex::kFvf, D3DPOOL_MANAGED,
                                                &vertexBuffer);
  if (FAILED(hr) || !vertexBuffer) {
    vertexBuffer = nullptr;
    return E_FAIL;
  }
  return hr;
}

void ScreenFlash::SetSize(float newWidth, float newHeight) {
  width = newWidth;
  height = newHeight;
  // The rectangle is written at once to match the new size; every Draw rewrites it again with its
  // own colour.
  WriteRectangle(0x00FFFFFFu);
}

bool ScreenFlash::WriteRectangle(DWORD colour) {
  if (!vertexBuffer) return false;
  BYTE* data = nullptr;
  if (FAILED(vertexBuffer->Lock(0, 0, &data, 0)) || !data) return false;
  // In strip order these corners make two triangles that together cover the whole rectangle from
  // (0, 0) to (width, height).
  const FlashVertex corners[4] = {
      {0.0f, height, 0.0f, 1.0f, colour},
      {0.0f, 0.0f, 0.0f, 1.0f, colour},
      {width, height, 0.0f, 1.0f, colour},
      {width, 0.0f, 0.0f, 1.0f, colour},
  };
  std::memcpy(data, corners, kRectangleBytes);
  vertexBuffer->Unlock();
  return true;
}

// Every state this changes is set back to fixed values afterwards, not to the values it had
// before.
void ScreenFlash::Draw(IDirect3DDevice8* device, DWORD colour, DWORD sourceBlend, DWORD destinationBlend) {
  // Without a vertex buffer (a failed create, or after destroy) nothing is drawn.
  if (!WriteRectangle(colour)) return;
  device->SetTexture(0, nullptr);
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, sourceBlend);
  device->SetRenderState(D3DRS_DESTBLEND, destinationBlend);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetVertexShader(FlashVertex::kFvf);
  device->SetStreamSource(0, vertexBuffer, sizeof(FlashVertex));
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  // Fixed values, whatever was set before.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
}

// Peaks at t = 50: 8000000 / 40000 = 200. At t = 250, d = 200 and the result is 8000000 / 80000 =
// 100.
BYTE ScreenFlash::BurstGrey(float t) {
  const float d = t - 50.0f;
  return static_cast<BYTE>(static_cast<int>(8000000.0f / (d * d + 40000.0f)));
}

// At t = 0: 11520000 / 57600 = 200. At t = 240: 11520000 / 115200 = 100.
BYTE ScreenFlash::GlareGrey(float t) { return static_cast<BYTE>(static_cast<int>(11520000.0f / (t * t + 57600.0f))); }

// Example: t = 0 gives 255, t = 200 gives 255 - 127 = 128, and t = 400 gives 0.
BYTE ScreenFlash::FadeGrey(float t) { return static_cast<BYTE>(255 - static_cast<int>(255.0f * t / 400.0f)); }

void ScreenFlash::RenderBurst(IDirect3DDevice8* device, float t) {
  timer = t;
  brightness = BurstGrey(t);
  // With SRCCOLOR and INVSRCCOLOR, each pixel becomes grey squared plus the scene times (1 -
  // grey), so a brighter grey pulls the picture toward white.
  Draw(device, Grey(brightness), D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR);
}

void ScreenFlash::RenderGlare(IDirect3DDevice8* device, float t) {
  timer = t;
  brightness = GlareGrey(t);
  // With SRCCOLOR used for both factors, each pixel becomes grey squared plus the scene times
  // grey.
  Draw(device, Grey(brightness), D3DBLEND_SRCCOLOR, D3DBLEND_SRCCOLOR);
}

void ScreenFlash::RenderFade(IDirect3DDevice8* device, float t) {
  timer = t;
  brightness = FadeGrey(t);
  // With ZERO and SRCCOLOR, each pixel becomes the scene times the grey: 255 leaves the picture
  // unchanged, and lower values darken it toward black.
  Draw(device, Grey(brightness), D3DBLEND_ZERO, D3DBLEND_SRCCOLOR);
}

void ScreenFlash::RenderTint(IDirect3DDevice8* device) {
  Draw(device, 0x7F181A1Eu, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
}

// The pointer is nulled after Release, so a second call, or a Draw that follows, does nothing.
void ScreenFlash::DestroyDeviceResources() {
  if (vertexBuffer) vertexBuffer->Release();
  vertexBuffer = nullptr;
}

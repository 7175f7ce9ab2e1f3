// ScreenSprite: picture, vertex buffer and state blocks, and the drawing of one rectangle.
#include "assets/screen_sprite.h"

#include <cstring>

#include "assets/resource_path.h"
#include "framework/overlay_render_states.h"
#include "framework/screen_vertex.h"
#include "assets/texture_file.h"

namespace {
constexpr UINT kVertexBufferBytes = 8400;  // room for 300 vertices
}  // namespace

ScreenSprite::ScreenSprite(std::string pictureName, float width, float height, float pivotX, float pivotY)
    : width(width),
      height(height),
      pivotX(pivotX),
      pivotY(pivotY),
      resolvedPath(ResolveResourcePath(std::move(pictureName))) {}

ScreenSprite::~ScreenSprite() {
  ReleaseVolatileResources();
  DestroyDeviceResources();
}

HRESULT ScreenSprite::CreateDeviceResources(IDirect3DDevice8* newDevice) {
  device = newDevice;
  if (texture) texture->Release();  // created again: the old picture goes
  texture = nullptr;
  texture = LoadTextureFile(device, resolvedPath);
  uMin = 0.0f;
  vMin = 0.0f;
  uMax = 1.0f;
  vMax = 1.0f;
  if ((width == 0.0f || height == 0.0f) && texture && texture->GetLevelCount() > 0) {
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(texture->GetLevelDesc(0, &desc))) {
      width = static_cast<float>(desc.Width);
      height = static_cast<float>(desc.Height);
    }
  }
  return S_OK;
}

HRESULT ScreenSprite::RestoreDeviceResources() {
  if (!device) return D3DERR_INVALIDCALL;
  ReleaseVolatileResources();
  HRESULT hr = device->CreateVertexBuffer(kVertexBufferBytes, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT,
                                          &vertexBuffer);
  if (FAILED(hr)) {
    vertexBuffer = nullptr;
    return hr;
  }
  for (DWORD* block : {&savedState, &drawState}) {
    device->BeginStateBlock();
    device->SetTexture(0, texture);
    RecordOverlayRenderStates(device, D3DZB_FALSE);
    // A scaled picture is sampled between texels: at its edges clamped to
    // the edge texels, never wrapped round to the opposite edge (a thin line
    // of the left edge along the right one).
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    if (FAILED(device->EndStateBlock(block))) *block = 0;
  }
  return S_OK;
}

HRESULT ScreenSprite::ReleaseVolatileResources() {
  if (vertexBuffer) vertexBuffer->Release();
  vertexBuffer = nullptr;
  if (device) {
    if (savedState) device->DeleteStateBlock(savedState);
    if (drawState) device->DeleteStateBlock(drawState);
  }
  savedState = drawState = 0;
  return S_OK;
}

HRESULT ScreenSprite::DestroyDeviceResources() {
  if (texture) texture->Release();
  texture = nullptr;
  device = nullptr;
  return S_OK;
}

void ScreenSprite::SetPosition(float newX, float newY) {
  x = newX;
  y = newY;
}

void ScreenSprite::SetSize(float newWidth, float newHeight) {
  width = newWidth;
  height = newHeight;
}

void ScreenSprite::Render() {
  if (!device || !vertexBuffer) return;
  device->CaptureStateBlock(savedState);
  device->ApplyStateBlock(drawState);
  device->SetVertexShader(kScreenVertexFvf);
  device->SetStreamSource(0, vertexBuffer, kScreenVertexStride);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);

  BYTE* data = nullptr;
  if (SUCCEEDED(vertexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD)) && data) {
    const float left = x - pivotX * width - 0.5f;
    const float top = y - pivotY * height - 0.5f;
    const float right = left + width;
    const float bottom = top + height;
    const DWORD white = 0xffffffffu;
    const ScreenVertex corners[6] = {
        MakeScreenVertex(D3DXVECTOR4(left, bottom, 0.9f, 1.0f), white, uMin, vMax),
        MakeScreenVertex(D3DXVECTOR4(left, top, 0.9f, 1.0f), white, uMin, vMin),
        MakeScreenVertex(D3DXVECTOR4(right, bottom, 0.9f, 1.0f), white, uMax, vMax),
        MakeScreenVertex(D3DXVECTOR4(right, top, 0.9f, 1.0f), white, uMax, vMin),
        MakeScreenVertex(D3DXVECTOR4(right, bottom, 0.9f, 1.0f), white, uMax, vMax),
        MakeScreenVertex(D3DXVECTOR4(left, top, 0.9f, 1.0f), white, uMin, vMin),
    };
    std::memcpy(data, corners, sizeof corners);
    vertexBuffer->Unlock();
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
  }
  device->ApplyStateBlock(savedState);
}

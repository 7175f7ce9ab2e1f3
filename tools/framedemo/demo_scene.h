// The demo's scene: a textured, lit cube and a floor, with the device states they are drawn with.
#pragma once

#include "platform/d3d8/d3d8.h"

class DemoScene {
 public:
  HRESULT CreateDeviceResources(IDirect3DDevice8* device);
  HRESULT RestoreDeviceResources(UINT width, UINT height);
  void ReleaseVolatileResources();
  void DestroyDeviceResources();
  void Draw(float time);

 private:
  IDirect3DDevice8* device_ = nullptr;
  IDirect3DTexture8* texture_ = nullptr;
  IDirect3DVertexBuffer8* vertices_ = nullptr;
  UINT vertexCount_ = 0;
};

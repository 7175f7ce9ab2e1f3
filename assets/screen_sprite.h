// A picture drawn as an alpha-blended rectangle in screen pixels over the frame.
#pragma once

#include <string>

#include "platform/d3d8/d3d8.h"

class ScreenSprite {
 public:
  // Keeps the size, the pivots (fractions of the size by which the rectangle
  // lies left of and above its position) and the picture's resolved path.
  // Opens nothing.
  ScreenSprite(std::string pictureName, float width, float height, float pivotX, float pivotY);
  virtual ~ScreenSprite();
  ScreenSprite(const ScreenSprite&) = delete;
  ScreenSprite& operator=(const ScreenSprite&) = delete;

  // Remembers the device (no reference taken) and loads the picture; a size
  // of 0 takes both sizes from the picture. A missing picture leaves the
  // texture null (the rectangle draws untextured) and is reported once.
  virtual HRESULT CreateDeviceResources(IDirect3DDevice8* device);
  // The dynamic vertex buffer and the two recorded state blocks.
  virtual HRESULT RestoreDeviceResources();
  virtual HRESULT ReleaseVolatileResources();
  // Forgets the device and releases the texture.
  virtual HRESULT DestroyDeviceResources();

  void SetPosition(float x, float y);
  void SetSize(float width, float height);
  // Draws the rectangle with the overlay settings and puts the device's
  // previous settings back; nothing without a device or vertex buffer.
  void Render();

  float width;
  float height;
  float pivotX;
  float pivotY;
  IDirect3DDevice8* device = nullptr;
  std::string resolvedPath;
  IDirect3DTexture8* texture = nullptr;
  IDirect3DVertexBuffer8* vertexBuffer = nullptr;
  float uMin = 0.0f, vMin = 0.0f, uMax = 1.0f, vMax = 1.0f;
  DWORD savedState = 0;
  DWORD drawState = 0;
  float x = 0.0f;
  float y = 0.0f;
};

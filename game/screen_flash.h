// A full-screen coloured rectangle: the hit burst, the game-over glare, the fade from black and the pause tint.
#pragma once

#include "platform/d3d8/d3d8.h"

// One corner of the flash rectangle (flexible vertex format 0x44).
struct FlashVertex {
  static constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float rhw = 0.0f;
  DWORD diffuse = 0;
};

class ScreenFlash {
 public:
  // Creates the managed vertex buffer of four vertices; E_FAIL when it cannot.
  HRESULT CreateDeviceResources(IDirect3DDevice8* device);
  // Stores the back-buffer size and writes the rectangle's corners.
  void SetSize(float width, float height);
  void RenderBurst(IDirect3DDevice8* device, float t);
  void RenderGlare(IDirect3DDevice8* device, float t);
  void RenderFade(IDirect3DDevice8* device, float t);
  void RenderTint(IDirect3DDevice8* device);
  // Releases the vertex buffer, if any, and forgets it.
  void DestroyDeviceResources();

  IDirect3DVertexBuffer8* vertexBuffer = nullptr;  // four vertices of a triangle strip
  float width = 0.0f;
  float height = 0.0f;
  float timer = 0.0f;   // timer given to the last timed renderer
  BYTE brightness = 0;  // grey level computed by the last timed renderer

 private:
  // Writes the four corners in the colour; false without a buffer.
  bool WriteRectangle(DWORD colour);
  // Draws the rectangle in the colour with the blend factors and sets the
  // fixed states back.
  void Draw(IDirect3DDevice8* device, DWORD colour, DWORD sourceBlend, DWORD destinationBlend);
  static BYTE BurstGrey(float t);
  static BYTE GlareGrey(float t);
  static BYTE FadeGrey(float t);
};

// Small Direct3D helpers: the screen vertex, the overlay render states, materials, media textures, the hardware cursor.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx_math.h"
#include "platform/win32/win_types.h"

// One pre-transformed, lit, textured vertex (28 bytes, FVF 0x144).
struct ScreenVertex {
  D3DXVECTOR4 position;  // x, y in pixels, z, rhw
  D3DCOLOR colour;
  float tu, tv;
};
static_assert(sizeof(ScreenVertex) == 28, "ScreenVertex must match its vertex format");

constexpr DWORD kScreenVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

ScreenVertex MakeScreenVertex(const D3DXVECTOR4& position, D3DCOLOR colour, float tu, float tv);

// Records, in order, the settings 2-D drawing uses (alpha blending and
// testing, no fog, no culling of screen-clockwise quads, stage 0
// modulating texture by diffuse, stage 1 off). zEnable is the only one the
// recorder chooses. Call between BeginStateBlock and EndStateBlock.
void RecordOverlayRenderStates(IDirect3DDevice8* device, DWORD zEnable);

// Zeroes the material, then Diffuse = Ambient = (r, g, b, a).
void MakeMaterial(D3DMATERIAL8& material, float r, float g, float b, float a);

// Loads a texture found by the media search (the name unchanged when it is
// not found), with a full mip chain in the managed pool.
HRESULT LoadTextureFromMedia(IDirect3DDevice8* device, const char* fileName, IDirect3DTexture8** texture,
                             D3DFORMAT format);

// Makes a Windows cursor the device's hardware cursor; with addMark a small
// mark is drawn into its top-left corner. The device keeps its previous
// cursor on any failure.
HRESULT SetHardwareCursor(IDirect3DDevice8* device, HCURSOR cursor, BOOL addMark);

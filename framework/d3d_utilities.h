// Small Direct3D helpers: materials, media textures, the hardware cursor (and the 2-D vertex and settings).
#pragma once

#include "framework/overlay_render_states.h"
#include "framework/screen_vertex.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx_math.h"
#include "platform/win32/win_types.h"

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

// Helpers the game itself does not use.

// Zeroes the light, then a white light of the type at (x, y, z), pointing
// along (x, y, z) normalised, with range 1000.
void MakeLight(D3DLIGHT8& light, D3DLIGHTTYPE type, float x, float y, float z);

// Makes every texel of level 0 equal to the key (0x00RRGGBB, converted to
// the texture's format) transparent. A4R4G4B4, A1R5G5B5 and A8R8G8B8 only.
HRESULT ApplyColorKey(IDirect3DTexture8* texture, DWORD colorKey);

// The view from the origin towards one face (0 to 5) of a cube map; the
// identity for any other face.
D3DXMATRIX MakeCubeFaceViewMatrix(DWORD face);

// The trackball rotation for the cursor's position over the window's client
// area; the identity at the centre or when the client area or the radius is
// empty.
D3DXQUATERNION RotationFromCursor(HWND window, float radius);

// Small Direct3D helpers: materials, media textures, the hardware cursor (and the 2-D vertex and settings).
#pragma once

#include "framework/overlay_render_states.h"
#include "framework/screen_vertex.h"
#include "platform/d3d8/d3d8.h"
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

// Eye-facing textured squares in the 3-D scene, one texture per animation frame, and the slot that keeps one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx_math.h"

// One corner of the billboard quad (flexible vertex format 0x142).
struct BillboardVertex {
  static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

  D3DXVECTOR3 position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);  // corner in the quad's own plane (z = 0)
  DWORD diffuse = 0;                                     // always 0xFFFFFFFF once built
  float u = 0.0f;
  float v = 0.0f;
};

// The one quad of a billboard: two triangles.
struct BillboardQuad {
  static constexpr int kVertexCount = 6;

  BillboardVertex vertices[kVertexCount];
  D3DXVECTOR3 position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);  // position of the last draw
  int32_t quadIndex = 0;
  int32_t firstVertex = 0;  // first vertex of the quad in the vertex buffer
};

class BillboardAnim {
 public:
  BillboardAnim() = default;
  BillboardAnim(const BillboardAnim&) = delete;
  BillboardAnim& operator=(const BillboardAnim&) = delete;

  // Resolves and loads one texture per frame name and builds the quad; offset
  // is subtracted from the x and y of every corner. Returns 0.
  HRESULT Load(IDirect3DDevice8* device, std::vector<std::string> frameNames, float width, float height, float offset);
  // Creates the quad's vertex buffer; E_FAIL when it cannot be created.
  HRESULT RestoreDeviceResources(IDirect3DDevice8* device);
  void ReleaseVolatileResources();
  // Draws picture `frame` (from 0) at `position`, turned towards `eye`, with
  // `up` the up point of the view.
  void Render(IDirect3DDevice8* device, int32_t frame, D3DXVECTOR3 position, D3DXVECTOR3 eye, D3DXVECTOR3 up);

  IDirect3DVertexBuffer8* vertexBuffer = nullptr;  // exists between restore and release
  std::vector<IDirect3DTexture8*> frameTextures;   // null where a picture failed to load; never released
  D3DXMATRIX world{};                              // world matrix of the last draw
  BillboardQuad quad;
  std::vector<const char*> framePathPointers;  // the characters of each entry of framePaths
  std::vector<std::string> framePaths;         // resolved path of each frame picture
  float width = 0.0f;                          // quad size in world units
  float height = 0.0f;
  float offset = 0.0f;
};

// A billboard animation together with the bare picture names of its frames.
struct BillboardSlot {
  BillboardAnim* anim = nullptr;  // created by the owner, never deleted
  std::vector<std::string> frameNames;
};

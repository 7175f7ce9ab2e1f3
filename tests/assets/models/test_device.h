// A window and a Direct3D device for the model tests that load meshes or draw.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx_math.h"

namespace models_test {

// One window and device, created on first use and kept for the whole test
// run. Null when no display is available.
IDirect3DDevice8* TestDevice();
// The back buffer's size.
UINT BackBufferWidth();
UINT BackBufferHeight();

// Sets a view looking at (0, 1, 0) from (0, 1, -5), a 60-degree
// perspective, no lighting, no culling, and clears to black.
void PrepareScene(IDirect3DDevice8* device);
// The pixel where a world point lands under PrepareScene's camera.
void ProjectToPixel(const D3DXVECTOR3& world, int* x, int* y);
// True when the back-buffer pixel at the world point is bright (drawn white).
bool IsLit(const D3DXVECTOR3& world);

}  // namespace models_test

// The render and texture-stage settings that 2-D overlays (text, sprites) draw with.
#pragma once

#include "platform/d3d8/d3d8.h"

// Sets the overlay settings on the device, in a fixed order: depth test as
// given, alpha blending by source alpha, alpha test at 8 and above, solid
// fill, counter-clockwise culling, no stencil, clipping on, no edge
// antialiasing, clip planes, vertex blending or fog; stage 0 modulating the
// texture by the diffuse colour (colour and alpha) with point filtering, no
// mip filter, coordinate set 0 and no texture transform; stage 1 disabled.
// Called between BeginStateBlock and EndStateBlock it records exactly these
// settings into the block.
void RecordOverlayRenderStates(IDirect3DDevice8* device, DWORD zEnable);

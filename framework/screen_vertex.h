// The pre-transformed, lit, textured vertex that 2-D text and sprites are drawn with.
#pragma once

#include "platform/d3d8/d3d8_types.h"
#include "platform/d3dx/d3dx_math.h"

// One vertex in screen pixels: x, y, depth z and reciprocal w, the diffuse
// colour, one pair of texture coordinates. Default construction leaves the
// fields unset.
struct ScreenVertex {
  D3DXVECTOR4 position;
  D3DCOLOR colour;
  float tu, tv;
};

// Flexible vertex format and stride of ScreenVertex.
constexpr DWORD kScreenVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr UINT kScreenVertexStride = sizeof(ScreenVertex);

static_assert(sizeof(ScreenVertex) == 28);
static_assert(kScreenVertexFvf == 0x144);

// A vertex with the given position, colour and texture coordinates.
ScreenVertex MakeScreenVertex(const D3DXVECTOR4& position, D3DCOLOR colour, float tu, float tv);

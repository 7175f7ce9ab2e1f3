// Byte layouts the mesh code reads: a flexible vertex format's vertices and an index buffer's entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/d3dx/mesh_api.h"

namespace platform::d3dx {

inline constexpr UINT kNoComponent = 0xffffffffu;

// Entry i of an index buffer of 32-bit (wide) or 16-bit indices.
inline uint32_t IndexAt(const BYTE* indices, bool wide, size_t i) {
  if (wide) {
    uint32_t v;
    std::memcpy(&v, indices + i * 4, 4);
    return v;
  }
  uint16_t v;
  std::memcpy(&v, indices + i * 2, 2);
  return v;
}

// Where each component of a vertex lies (kNoComponent when absent), in the
// memory order of the format: position, blend weights, normal, point size,
// diffuse, specular, texture coordinate sets.
struct VertexLayout {
  bool valid = false;
  UINT stride = 0;
  UINT positionFloats = 0;  // 3, or 4 for XYZRHW
  UINT weightCount = 0;     // floats after the position
  UINT weightOffset = kNoComponent;
  UINT normalOffset = kNoComponent;
  UINT pointSizeOffset = kNoComponent;
  UINT diffuseOffset = kNoComponent;
  UINT specularOffset = kNoComponent;
  UINT texCount = 0;
  UINT texOffset[8] = {};
  UINT texFloats[8] = {};
};

// Decodes fvf; an unknown position type or a format with bits outside the
// known ones gives valid = false.
VertexLayout DescribeVertexFormat(DWORD fvf);

// Copies numVertices vertices between two formats, component by component;
// components the source lacks are zero in the destination.
void ConvertVertices(const unsigned char* source, const VertexLayout& from, unsigned char* destination,
                     const VertexLayout& to, size_t numVertices);

}  // namespace platform::d3dx

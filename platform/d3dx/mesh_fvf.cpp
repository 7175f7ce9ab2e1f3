// Flexible vertex formats: sizes, component offsets and conversion between formats.
#include "platform/d3dx/mesh_fvf.h"

#include <algorithm>
#include <cstring>

namespace platform::d3dx {

// Walks the components in the order they sit in a vertex, giving each the running byte offset, and
// adds up the stride. An unknown bit, an unknown position type or more than 8 texture sets returns
// the layout with valid still false and stride 0.
VertexLayout DescribeVertexFormat(DWORD fvf) {
  VertexLayout layout;
  // The upper 16 bits are accepted because they hold the 2-bit size code of each texture
  // coordinate set, read below.
  constexpr DWORD kKnownBits = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR |
                               D3DFVF_TEXCOUNT_MASK | D3DFVF_LASTBETA_UBYTE4 | 0xffff0000u;
  if (fvf & ~kKnownBits) return layout;
  UINT offset = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: layout.positionFloats = 3; break;
    case D3DFVF_XYZRHW: layout.positionFloats = 4; break;
    case D3DFVF_XYZB1:
      layout.positionFloats = 3;
      layout.weightCount = 1;
      break;
    case D3DFVF_XYZB2:
      layout.positionFloats = 3;
      layout.weightCount = 2;
      break;
    case D3DFVF_XYZB3:
      layout.positionFloats = 3;
      layout.weightCount = 3;
      break;
    case D3DFVF_XYZB4:
      layout.positionFloats = 3;
      layout.weightCount = 4;
      break;
    case D3DFVF_XYZB5:
      layout.positionFloats = 3;
      layout.weightCount = 5;
      break;
    default: return layout;
  }
  // Every component is made of 4-byte values, so XYZ takes 12 bytes and XYZRHW takes 16.
  offset = layout.positionFloats * 4;
  if (layout.weightCount) {
    layout.weightOffset = offset;
    // For example, XYZB2 puts the weights at 12, and the next component starts at 20.
    offset += layout.weightCount * 4;
  }
  if (fvf & D3DFVF_NORMAL) {
    layout.normalOffset = offset;
    offset += 12;
  }
  if (fvf & D3DFVF_PSIZE) {
    layout.pointSizeOffset = offset;
    offset += 4;
  }
  if (fvf & D3DFVF_DIFFUSE) {
    layout.diffuseOffset = offset;
    offset += 4;
  }
  if (fvf & D3DFVF_SPECULAR) {
    layout.specularOffset = offset;
    offset += 4;
  }
  layout.texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // The count field can exceed the 8 entries of texOffset and texFloats, so larger counts stop
  // here, before the loop writes past them.
  if (layout.texCount > 8) return layout;
  for (UINT i = 0; i < layout.texCount; ++i) {
    // Set i's code is at bits 16+2i: 0 means 2 floats, 1 means 3, 2 means 4 and 3 means 1.
    // XYZ|NORMAL with one set of code 0 gives the normal at 12, the set at 24 and a stride of 32.
    static constexpr UINT kFloats[4] = {2, 3, 4, 1};
    layout.texOffset[i] = offset;
    layout.texFloats[i] = kFloats[(fvf >> (16 + 2 * i)) & 3];
    offset += layout.texFloats[i] * 4;
  }
  layout.stride = offset;
  layout.valid = true;
  return layout;
}

// Lists the components that both layouts have, then copies them either as one block or vertex by
// vertex into a zeroed destination.
void ConvertVertices(const unsigned char* source, const VertexLayout& from, unsigned char* destination,
                     const VertexLayout& to, size_t numVertices) {
  // The pieces both formats have, as (source offset, destination offset, bytes).
  struct Piece {
    UINT from, to, bytes;
  };
  // Six fixed components plus at most 8 texture sets make 14 pieces, so 16 entries always suffice.
  Piece pieces[16];
  int count = 0;
  auto add = [&](UINT a, UINT b, UINT bytes) {
    // A component missing on either side, or one with zero bytes such as absent weights, adds no
    // piece.
    if (a != kNoComponent && b != kNoComponent && bytes) pieces[count++] = {a, b, bytes};
  };
  // Position is always at offset 0 and is cut to the shorter one, so XYZRHW to XYZ copies 12
  // bytes.
  add(0, 0, std::min(from.positionFloats, to.positionFloats) * 4);
  add(from.weightOffset, to.weightOffset, std::min(from.weightCount, to.weightCount) * 4);
  add(from.normalOffset, to.normalOffset, 12);
  add(from.pointSizeOffset, to.pointSizeOffset, 4);
  add(from.diffuseOffset, to.diffuseOffset, 4);
  add(from.specularOffset, to.specularOffset, 4);
  // Set i maps to set i and is cut to the narrower size. A 3-float set copied into a 2-float set
  // keeps its first 8 bytes.
  for (UINT i = 0; i < std::min(from.texCount, to.texCount); ++i)
    add(from.texOffset[i], to.texOffset[i], std::min(from.texFloats[i], to.texFloats[i]) * 4);

  UINT copied = 0;
  for (int p = 0; p < count; ++p) copied += pieces[p].bytes;
  // When the pieces cover the whole stride at the same offsets in both layouts, the bytes already
  // line up and one copy of the whole block does the job.
  bool identical = from.stride == to.stride && copied == from.stride;
  for (int p = 0; identical && p < count; ++p) identical = pieces[p].from == pieces[p].to;
  if (identical) {
    std::memcpy(destination, source, numVertices * from.stride);
    return;
  }
  // The zero fill is what leaves the components the source lacks, and the tail of a wider
  // destination set, at zero.
  std::memset(destination, 0, numVertices * to.stride);
  for (size_t v = 0; v < numVertices; ++v) {
    const unsigned char* s = source + v * from.stride;
    unsigned char* d = destination + v * to.stride;
    for (int p = 0; p < count; ++p) std::memcpy(d + pieces[p].to, s + pieces[p].from, pieces[p].bytes);
  }
}

}  // namespace platform::d3dx

// Returns 0 for any format that DescribeVertexFormat rejects.
UINT D3DXGetFVFVertexSize(DWORD fvf) { return platform::d3dx::DescribeVertexFormat(fvf).stride; }

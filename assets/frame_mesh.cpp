#include "assets/frame_mesh.h"

#include "platform/d3dx/skin_mesh.h"

namespace {

template <class T>
void ReleaseAndClear(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace

FrameMesh::~FrameMesh() {
  materials.clear();
  textures.clear();
  ReleaseAndClear(mesh);
  ReleaseAndClear(skinMesh);
  ReleaseAndClear(boneNames);
  ReleaseAndClear(boneOffsetBuffer);
  ReleaseAndClear(boneCombinations);
  boneOffsets = nullptr;
  boneMatrixPointers.clear();
  name.clear();
  adjacency.clear();
  // The rest of the chain, one mesh at a time.
  FrameMesh* rest = next;
  next = nullptr;
  while (rest) {
    FrameMesh* after = rest->next;
    rest->next = nullptr;
    delete rest;
    rest = after;
  }
}

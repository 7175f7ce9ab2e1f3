#include "assets/model_frame.h"

#include <cstring>

#include "assets/frame_mesh.h"

ModelFrame::ModelFrame() {
  D3DXMatrixIdentity(&localMatrix);
  D3DXMatrixIdentity(&postMatrix);
  D3DXMatrixIdentity(&fileMatrix);
  D3DXMatrixIdentity(&combinedMatrix);
}

// Sibling chains are walked in a loop rather than by recursion, so only the
// depth of the tree (bounded by the file reader) uses the stack.
static void DeleteSiblingChain(ModelFrame* frame) {
  while (frame) {
    ModelFrame* next = frame->sibling;
    frame->sibling = nullptr;
    delete frame;
    frame = next;
  }
}

ModelFrame::~ModelFrame() {
  name.clear();
  delete meshes;
  DeleteSiblingChain(firstChild);
  DeleteSiblingChain(sibling);
}

void ModelFrame::AttachChild(ModelFrame* child) {
  if (!firstChild) {
    firstChild = child;
  } else {
    child->sibling = firstChild->sibling;
    firstChild->sibling = child;
  }
}

void ModelFrame::AttachMesh(FrameMesh* mesh) {
  mesh->next = meshes;
  meshes = mesh;
}

ModelFrame* ModelFrame::FindNamedFrame(const char* wanted) {
  if (!wanted) return nullptr;
  for (ModelFrame* f = this; f; f = f->sibling) {
    if (!f->name.empty() && std::strcmp(f->name.c_str(), wanted) == 0) return f;
    if (f->firstChild) {
      if (ModelFrame* found = f->firstChild->FindNamedFrame(wanted)) return found;
    }
  }
  return nullptr;
}

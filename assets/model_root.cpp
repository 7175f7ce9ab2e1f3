#include "assets/model_root.h"

#include "assets/model_frame.h"

ModelRoot::~ModelRoot() {
  delete frame;
  // The rest of the list, one root at a time.
  ModelRoot* rest = next;
  next = nullptr;
  while (rest) {
    ModelRoot* after = rest->next;
    rest->next = nullptr;
    delete rest;
    rest = after;
  }
}

ModelFrame* ModelRoot::FindNamedFrame(const char* wanted) {
  if (!frame || !wanted) return nullptr;
  return frame->FindNamedFrame(wanted);
}

void ModelRoot::LinkAnimationFrame(ModelFrame* f) {
  f->nextAnimation = animationFrames;
  animationFrames = f;
}

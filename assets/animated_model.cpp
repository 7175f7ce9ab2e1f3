// Construction, destruction and root management of an animated model.
#include "assets/animated_model.h"

#include "assets/aligned_alloc16.h"

AnimatedModel::AnimatedModel() {
  D3DXMatrixIdentity(&translation);
  D3DXMatrixIdentity(&rotation);
}

AnimatedModel::~AnimatedModel() { DestroyDeviceResources(); }

HRESULT AnimatedModel::DeleteSelectedRoot() {
  if (!selectedRoot) return S_OK;
  if (roots == selectedRoot) {
    roots = selectedRoot->next;
  } else {
    for (ModelRoot* r = roots; r; r = r->next) {
      if (r->next == selectedRoot) {
        r->next = selectedRoot->next;
        break;
      }
    }
  }
  selectedRoot->next = nullptr;
  delete selectedRoot;
  selectedRoot = nullptr;
  return S_OK;
}

void AnimatedModel::DestroyDeviceResources() {
  selectedRoot = nullptr;
  delete roots;
  roots = nullptr;
  AlignedDelete16(boneMatrices);
  boneMatrices = nullptr;
}

ModelFrame* FindFrame(AnimatedModel* model, const char* name) {
  if (!model || !model->selectedRoot) return nullptr;
  return model->selectedRoot->FindNamedFrame(name);
}

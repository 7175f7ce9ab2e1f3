// Placing an animated model, combining its frame matrices and drawing its meshes with vertex blending.
#include <cstring>

#include "assets/animated_model.h"
#include "platform/d3dx/skin_mesh.h"

namespace {

constexpr DWORD kUnusedBone = 0xffffffffu;
constexpr DWORD kNoAttribute = 0xffffffffu;

const D3DXMATRIX& Identity() {
  static const D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return identity;
}

// Frames drawn blended and alpha-tested, without lighting and fog.
bool IsAlphaTestedFrame(const ModelFrame* frame) { return frame->name == "pCylinder3" || frame->name == "pCylinder2"; }

void BeginAlphaTested(IDirect3DDevice8* device) {
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHAREF, 7);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
}

void EndAlphaTested(IDirect3DDevice8* device) {
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
}

// The highest bone slot in use (0 when none is).
DWORD HighestSlot(const D3DXBONECOMBINATION& combination, DWORD slots) {
  DWORD n = 0;
  for (DWORD j = 0; j < slots; ++j)
    if (combination.BoneId[j] != kUnusedBone) n = j;
  return n;
}

}  // namespace

HRESULT AnimatedModel::PlaceRoots() {
  for (ModelRoot* r = roots; r; r = r->next) {
    if (!r->frame) continue;
    r->frame->localMatrix = rotation;
    r->frame->postMatrix = translation;
  }
  return S_OK;
}

HRESULT AnimatedModel::Render() {
  PlaceRoots();
  for (ModelRoot* r = roots; r; r = r->next) {
    if (!r->frame) continue;
    UpdateFrameMatrices(r->frame, &Identity());
    DWORD faces = 0;
    const HRESULT hr = DrawSubtree(r->frame, &faces);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT AnimatedModel::RenderVisibleFrames() {
  PlaceRoots();
  for (ModelRoot* r = roots; r; r = r->next) {
    if (!r->frame) continue;
    UpdateFrameMatrices(r->frame, &Identity());
    if (!r->frame->visible) continue;
    DWORD faces = 0;
    const HRESULT hr = DrawVisibleSubtree(r->frame, &faces);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT AnimatedModel::UpdateMatrices() {
  PlaceRoots();
  for (ModelRoot* r = roots; r; r = r->next)
    if (r->frame && r->frame->visible) UpdateFrameMatrices(r->frame, &Identity());
  return S_OK;
}

HRESULT AnimatedModel::UpdateFrameMatrices(ModelFrame* frame, const D3DXMATRIX* parent) {
  for (ModelFrame* f = frame; f; f = f->sibling) {
    D3DXMATRIX local;
    D3DXMatrixMultiply(&local, &f->localMatrix, parent);
    D3DXMatrixMultiply(&f->combinedMatrix, &local, &f->postMatrix);
    if (f->firstChild) UpdateFrameMatrices(f->firstChild, &f->combinedMatrix);
  }
  return S_OK;
}

HRESULT AnimatedModel::DrawSubtree(ModelFrame* frame, DWORD* faceCount) {
  if (frame->meshes) {
    const HRESULT hr = device->SetTransform(D3DTS_WORLD, &frame->combinedMatrix);
    if (FAILED(hr)) return hr;
  }
  const bool special = IsAlphaTestedFrame(frame);
  // A skinned mesh leaves its bone matrix in the world slot; a plain mesh
  // after it gets the frame's matrix back.
  bool worldChanged = false;
  for (FrameMesh* m = frame->meshes; m; m = m->next) {
    if (special) BeginAlphaTested(device);
    if (!m->skinMesh && worldChanged) device->SetTransform(D3DTS_WORLD, &frame->combinedMatrix);
    const HRESULT hr = DrawFrameMesh(m);
    if (FAILED(hr)) return hr;
    if (m->skinMesh) worldChanged = true;
    if (special) EndAlphaTested(device);
    if (m->mesh) *faceCount += m->mesh->GetNumFaces();
  }
  for (ModelFrame* c = frame->firstChild; c; c = c->sibling) {
    const HRESULT hr = DrawSubtree(c, faceCount);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT AnimatedModel::DrawVisibleSubtree(ModelFrame* frame, DWORD* faceCount) {
  if (frame->meshes) {
    const HRESULT hr = device->SetTransform(D3DTS_WORLD, &frame->combinedMatrix);
    if (FAILED(hr)) return hr;
  }
  bool worldChanged = false;
  for (FrameMesh* m = frame->meshes; m; m = m->next) {
    if (frame->visible) {
      if (!m->skinMesh && worldChanged) device->SetTransform(D3DTS_WORLD, &frame->combinedMatrix);
      const HRESULT hr = DrawFrameMesh(m);
      if (FAILED(hr)) return hr;
      if (m->skinMesh) worldChanged = true;
    }
    if (m->mesh) *faceCount += m->mesh->GetNumFaces();
  }
  for (ModelFrame* c = frame->firstChild; c; c = c->sibling) {
    const HRESULT hr = DrawVisibleSubtree(c, faceCount);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT AnimatedModel::DrawSubtreeVisibleChildren(ModelFrame* frame, DWORD* faceCount) {
  if (frame->meshes) {
    const HRESULT hr = device->SetTransform(D3DTS_WORLD, &frame->combinedMatrix);
    if (FAILED(hr)) return hr;
  }
  bool worldChanged = false;
  for (FrameMesh* m = frame->meshes; m; m = m->next) {
    if (!m->skinMesh && worldChanged) device->SetTransform(D3DTS_WORLD, &frame->combinedMatrix);
    const HRESULT hr = DrawFrameMesh(m);
    if (FAILED(hr)) return hr;
    if (m->skinMesh) worldChanged = true;
    if (m->mesh) *faceCount += m->mesh->GetNumFaces();
  }
  for (ModelFrame* c = frame->firstChild; c; c = c->sibling) {
    if (!c->visible) continue;
    const HRESULT hr = DrawSubtreeVisibleChildren(c, faceCount);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT AnimatedModel::DrawFrameMesh(FrameMesh* mesh) {
  if (!mesh->skinMesh) {
    if (!mesh->mesh) return S_OK;
    for (DWORD i = 0; i < mesh->subsetCount && i < mesh->materials.size(); ++i) {
      device->SetMaterial(&mesh->materials[i]);
      device->SetTexture(0, mesh->textures[i]);
      const HRESULT hr = mesh->mesh->DrawSubset(i);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }

  if (mesh->builtMethod != skinningMethod) BuildBlendedMesh(mesh);
  if (mesh->builtMethod != skinningMethod || !mesh->mesh || !mesh->boneCombinations) return S_OK;
  if (skinningMethod != kSkinNonIndexed) return S_OK;

  const auto* combinations = static_cast<const D3DXBONECOMBINATION*>(mesh->boneCombinations->GetBufferPointer());
  const DWORD blendMatrices = caps.MaxVertexBlendMatrices;
  DWORD lastAttribute = kNoAttribute;
  auto draw = [&](DWORD i, DWORD n) -> HRESULT {
    const D3DXBONECOMBINATION& c = combinations[i];
    for (DWORD j = 0; j < mesh->maxFaceInfluences; ++j) {
      const DWORD bone = c.BoneId[j];
      if (bone == kUnusedBone || bone >= mesh->boneMatrixPointers.size()) continue;
      device->SetTransform(D3DTS_WORLDMATRIX(j), mesh->boneMatrixPointers[bone]);
      device->MultiplyTransform(D3DTS_WORLDMATRIX(j), &mesh->boneOffsets[bone]);
    }
    device->SetRenderState(D3DRS_VERTEXBLEND, n);
    if (c.AttribId != lastAttribute && c.AttribId < mesh->materials.size()) {
      device->SetMaterial(&mesh->materials[c.AttribId]);
      device->SetTexture(0, mesh->textures[c.AttribId]);
      lastAttribute = c.AttribId;
    }
    return mesh->mesh->DrawSubset(i);
  };

  for (DWORD i = 0; i < mesh->subsetCount; ++i) {
    const DWORD n = HighestSlot(combinations[i], mesh->maxFaceInfluences);
    if (n + 1 > blendMatrices) continue;
    const HRESULT hr = draw(i, n);
    if (FAILED(hr)) return hr;
  }
  if (mesh->splitIndex < mesh->subsetCount) {
    lastAttribute = kNoAttribute;
    device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, TRUE);
    for (DWORD i = mesh->splitIndex; i < mesh->subsetCount; ++i) {
      const DWORD n = HighestSlot(combinations[i], mesh->maxFaceInfluences);
      if (n + 1 <= blendMatrices) continue;
      const HRESULT hr = draw(i, n);
      if (FAILED(hr)) return hr;
    }
    device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, FALSE);
  }
  device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
  return S_OK;
}

// State blocks: recording without applying, capture and apply of exactly the recorded settings.
#include "platform/d3d8/internal/device.h"
#include "platform/d3d8/internal/resources.h"

namespace platform::d3d8 {

HRESULT Device::BeginStateBlock() {
  if (recording_) return D3DERR_INVALIDCALL;
  recording_ = std::make_unique<StateBlock>();
  return D3D_OK;
}

HRESULT Device::EndStateBlock(DWORD* token) {
  if (!recording_ || !token) return D3DERR_INVALIDCALL;
  DWORD handle = nextBlock_;
  while (handle == 0 || handle == 0xffffffffu || blocks_.count(handle)) ++handle;
  nextBlock_ = handle + 1;
  blocks_.emplace(handle, std::move(*recording_));
  recording_.reset();
  *token = handle;
  return D3D_OK;
}

HRESULT Device::ApplyStateBlock(DWORD token) {
  if (recording_) return D3DERR_INVALIDCALL;
  auto it = blocks_.find(token);
  if (it == blocks_.end()) return D3DERR_INVALIDCALL;
  const StateBlock& block = it->second;
  if (block.viewport) SetViewport(&*block.viewport);
  for (const auto& t : block.transforms) SetTransform(t.state, &t.matrix);
  if (block.material) SetMaterial(&*block.material);
  for (const auto& l : block.lights) SetLight(l.index, &l.light);
  for (const auto& l : block.lightSwitches) LightEnable(l.index, l.enable);
  for (const auto& r : block.renderStates) ApplyRenderState(r.state, r.value);
  for (const auto& s : block.stageStates) ApplyStageState(s.stage, s.type, s.value);
  for (const auto& t : block.textures) ApplyTexture(t.stage, t.texture);
  if (block.fvf) SetVertexShader(*block.fvf);
  if (block.hasStream) SetStreamSource(0, block.stream, block.streamStride);
  if (block.hasIndices) SetIndices(block.indices, block.baseVertexIndex);
  return D3D_OK;
}

HRESULT Device::CaptureStateBlock(DWORD token) {
  if (recording_) return D3DERR_INVALIDCALL;
  auto it = blocks_.find(token);
  if (it == blocks_.end()) return D3DERR_INVALIDCALL;
  StateBlock& block = it->second;
  for (auto& r : block.renderStates) r.value = renderStates_[r.state];
  for (auto& s : block.stageStates) s.value = stageStates_[s.stage][s.type];
  for (auto& t : block.textures)
    if (t.texture != textures_[t.stage]) Rebind(t.texture, textures_[t.stage]);
  for (auto& t : block.transforms) {
    bool valid;
    t.matrix = TransformSlot(t.state, &valid);
  }
  for (auto& l : block.lights)
    if (l.index < lights_.size() && lights_[l.index].defined) l.light = lights_[l.index].light;
  for (auto& l : block.lightSwitches) l.enable = l.index < lights_.size() && lights_[l.index].enabled ? TRUE : FALSE;
  if (block.material) block.material = material_;
  if (block.viewport) block.viewport = viewport_;
  if (block.fvf) block.fvf = fvf_;
  if (block.hasStream) {
    if (block.stream != stream_) Rebind(block.stream, stream_);
    block.streamStride = streamStride_;
  }
  if (block.hasIndices) {
    if (block.indices != indices_) Rebind(block.indices, indices_);
    block.baseVertexIndex = baseVertexIndex_;
  }
  return D3D_OK;
}

HRESULT Device::DeleteStateBlock(DWORD token) {
  auto it = blocks_.find(token);
  if (it == blocks_.end()) return D3DERR_INVALIDCALL;
  StateBlock block = std::move(it->second);
  blocks_.erase(it);
  block.Release();
  return D3D_OK;
}

void StateBlock::Release() {
  for (auto& t : textures) Rebind(t.texture, static_cast<Texture*>(nullptr));
  textures.clear();
  Rebind(stream, static_cast<VertexBuffer*>(nullptr));
  Rebind(indices, static_cast<IndexBuffer*>(nullptr));
}

}  // namespace platform::d3d8

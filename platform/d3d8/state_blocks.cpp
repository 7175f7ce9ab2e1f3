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
  for (const auto& r : block.renderStates) ApplyRenderState(r.state, r.value);
  for (const auto& s : block.stageStates) ApplyStageState(s.stage, s.type, s.value);
  for (const auto& t : block.textures) ApplyTexture(t.stage, t.texture);
  return D3D_OK;
}

HRESULT Device::CaptureStateBlock(DWORD token) {
  if (recording_) return D3DERR_INVALIDCALL;
  auto it = blocks_.find(token);
  if (it == blocks_.end()) return D3DERR_INVALIDCALL;
  StateBlock& block = it->second;
  for (auto& r : block.renderStates) r.value = renderStates_[r.state];
  for (auto& s : block.stageStates) s.value = stageStates_[s.stage][s.type];
  for (auto& t : block.textures) {
    Texture* current = textures_[t.stage];
    if (current == t.texture) continue;
    if (current) current->Bind();
    if (t.texture) t.texture->Unbind();
    t.texture = current;
  }
  return D3D_OK;
}

HRESULT Device::DeleteStateBlock(DWORD token) {
  auto it = blocks_.find(token);
  if (it == blocks_.end()) return D3DERR_INVALIDCALL;
  std::vector<StateBlock::StageTexture> textures = std::move(it->second.textures);
  blocks_.erase(it);
  for (auto& t : textures)
    if (t.texture) t.texture->Unbind();
  return D3D_OK;
}

}  // namespace platform::d3d8

// ValidateDevice, and a warning for each texture-stage setting the fixed-function programs do not draw.
#include <set>
#include <tuple>

#include "platform/d3d8/internal/device.h"
#include "platform/d3d8/internal/shaders.h"
#include "platform/win32/diagnostics.h"

namespace platform::d3d8 {
namespace {

const char* StageStateName(DWORD type) {
  switch (type) {
    case D3DTSS_COLOROP: return "COLOROP";
    case D3DTSS_COLORARG1: return "COLORARG1";
    case D3DTSS_COLORARG2: return "COLORARG2";
    case D3DTSS_ALPHAOP: return "ALPHAOP";
    case D3DTSS_ALPHAARG1: return "ALPHAARG1";
    default: return "ALPHAARG2";
  }
}

}  // namespace

std::vector<Device::UndrawnStageSetting> Device::UndrawnStageSettings() const {
  std::vector<UndrawnStageSetting> undrawn;
  const auto& stage = stageStates_[0];
  // A disabled stage 0 disables every stage.
  if (stage[D3DTSS_COLOROP] == D3DTOP_DISABLE) return undrawn;
  // One operation and the arguments it reads.
  const auto check = [&](DWORD opType, DWORD arg1Type, DWORD arg2Type, HRESULT opCode, HRESULT argCode) {
    const DWORD op = stage[opType];
    if (!DrawsStageOperation(op)) {
      undrawn.push_back({0, opType, op, opCode});
      return;
    }
    if (ReadsArgument1(op) && !DrawsStageArgument(stage[arg1Type]))
      undrawn.push_back({0, arg1Type, stage[arg1Type], argCode});
    if (ReadsArgument2(op) && !DrawsStageArgument(stage[arg2Type]))
      undrawn.push_back({0, arg2Type, stage[arg2Type], argCode});
  };
  check(D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DERR_UNSUPPORTEDCOLOROPERATION,
        D3DERR_UNSUPPORTEDCOLORARG);
  check(D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, D3DERR_UNSUPPORTEDALPHAOPERATION,
        D3DERR_UNSUPPORTEDALPHAARG);
  // The programs draw stage 0 alone.
  const DWORD next = stageStates_[1][D3DTSS_COLOROP];
  if (next != D3DTOP_DISABLE) undrawn.push_back({1, D3DTSS_COLOROP, next, D3DERR_UNSUPPORTEDCOLOROPERATION});
  return undrawn;
}

void Device::WarnUndrawnStageSettings() const {
  static auto* warned = new std::set<std::tuple<DWORD, DWORD, DWORD>>();
  for (const UndrawnStageSetting& u : UndrawnStageSettings()) {
    if (!warned->insert({u.stage, u.type, u.value}).second) continue;
    const bool operation = u.type == D3DTSS_COLOROP || u.type == D3DTSS_ALPHAOP;
    platform::DiagWarning("d3d8", "texture stage %u: D3DTSS_%s %u is not drawn; %s", static_cast<unsigned>(u.stage),
                          StageStateName(u.type), static_cast<unsigned>(u.value),
                          u.stage != 0 ? "only stage 0 is"
                          : operation  ? "the stage gives the vertex colour in its place"
                                       : "the vertex colour is read in its place");
  }
}

HRESULT Device::ValidateDevice(DWORD* numPasses) {
  if (!numPasses) return D3DERR_INVALIDCALL;
  const std::vector<UndrawnStageSetting> undrawn = UndrawnStageSettings();
  if (!undrawn.empty()) return undrawn.front().code;
  *numPasses = 1;
  return D3D_OK;
}

}  // namespace platform::d3d8

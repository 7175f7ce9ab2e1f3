// The fog colour's cycle: the phase moving between 0 and 22.5, and the colour at a phase.
#include <algorithm>
#include <cstdint>

#include "game/game_app.h"

namespace {
constexpr float kFogCycle = 22.5f;
}  // namespace

void AdvanceFogPhase(float* phase, BYTE* rising, float step) {
  if (*phase <= 0.0f || *rising == 1) {
    *phase += step;
    *rising = 1;
  }
  if (*phase > kFogCycle || *rising == 0) {
    *phase -= step;
    *rising = 0;
  }
}

D3DCOLOR FogColourAt(float phase) {
  // At a lower turn the phase may lie one step below 0; it counts as 0.
  const float p = std::max(phase, 0.0f);
  const auto red = static_cast<uint8_t>(255 - (131 - static_cast<int>(131.0f * p / kFogCycle)));
  const auto blue = static_cast<uint8_t>((155 - static_cast<int>(155.0f * p / kFogCycle)) + 100);
  const uint8_t green = 220;
  return 0xFF000000u + red * 65536u + green * 256u + blue;
}

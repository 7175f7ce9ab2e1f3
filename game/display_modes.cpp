// The search for the four candidate display modes in a device's mode list.
#include "game/game_app.h"

namespace {

bool Is16Bit(D3DFORMAT format) {
  return format == D3DFMT_R5G6B5 || format == D3DFMT_A1R5G5B5 || format == D3DFMT_A4R4G4B4;
}

bool Is32Bit(D3DFORMAT format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }

bool Is800x600(const ModeRecord& mode) { return mode.width == 800 && mode.height == 600; }

}  // namespace

CandidateModes SearchCandidateModes(const DeviceRecord& device) {
  // The count is clamped to kMaxModes, so a record that claims more modes than its array holds is
  // never read past the array's end.
  const UINT count = device.modeCount < DeviceRecord::kMaxModes ? device.modeCount : DeviceRecord::kMaxModes;
  // An out-of-range current mode falls back to index 0, and every candidate starts at this index.
  // For example, the list [640x480 16-bit, 800x600 16-bit, 800x600 32-bit, 1024x768 32-bit] gives
  // 1, 2, 1 and 3.
  const int current = device.currentMode < count ? static_cast<int>(device.currentMode) : 0;
  CandidateModes found{current, current, current, current};
  bool have800x600x16 = false, have800x600x32 = false;
  for (UINT i = 0; i < count; ++i) {
    const ModeRecord& mode = device.modes[i];
    // The have flags keep the first 800 x 600 match of each depth, so later duplicates are
    // ignored.
    if (!have800x600x16 && Is800x600(mode) && Is16Bit(mode.format)) {
      found.mode800x600x16 = static_cast<int>(i);
      have800x600x16 = true;
    }
    if (!have800x600x32 && Is800x600(mode) && Is32Bit(mode.format)) {
      found.mode800x600x32 = static_cast<int>(i);
      have800x600x32 = true;
    }
  }
  // The test runs before the decrement, so i goes from count - 1 down to 0 without wrapping. The
  // first hit is the last mode of that depth. With a count of 0 the loop does not run.
  for (UINT i = count; i-- > 0;) {
    if (Is16Bit(device.modes[i].format)) {
      found.lastMode16 = static_cast<int>(i);
      break;
    }
  }
  for (UINT i = count; i-- > 0;) {
    if (Is32Bit(device.modes[i].format)) {
      found.lastMode32 = static_cast<int>(i);
      break;
    }
  }
  return found;
}

// Enumeration of adapters, device types and display modes, and the choice of the starting device.
#include <algorithm>
#include <cstdlib>

#include "framework/app_framework.h"
#include "framework/device_enumeration.h"

namespace {

constexpr UINT kMaxFormats = 20;
constexpr UINT kMaxDisplayModes = 100;

// The behaviour flags tried for a format, in order.
constexpr DWORD kPureHardware = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;

bool Is16BitFormat(D3DFORMAT format) {
  return format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5;
}

struct FormatInfo {
  bool confirmed;
  DWORD behavior;
  D3DFORMAT depthFormat;
};

// The run-wide findings about the hardware device, for the warning shown
// when the reference device has to be used.
struct HardwareFindings {
  bool exists = false;
  bool canWindow = false;
  bool suitsDesktop = false;
  bool hasModes = false;
};

}  // namespace

int CompareModes(const void* a, const void* b) {
  const auto* m1 = static_cast<const D3DDISPLAYMODE*>(a);
  const auto* m2 = static_cast<const D3DDISPLAYMODE*>(b);
  const int f1 = static_cast<int>(m1->Format);
  const int f2 = static_cast<int>(m2->Format);
  if (f1 > f2) return -1;
  if (f1 < f2) return 1;
  if (m1->Width < m2->Width) return -1;
  if (m1->Width > m2->Width) return 1;
  if (m1->Height < m2->Height) return -1;
  if (m1->Height > m2->Height) return 1;
  return 0;
}

BOOL AppFramework::ChooseDepthStencilFormat(UINT adapterOrdinal, D3DDEVTYPE type, D3DFORMAT target,
                                            D3DFORMAT* depthFormat) {
  struct Candidate {
    D3DFORMAT format;
    bool usable;
  };
  const Candidate candidates[] = {
      {D3DFMT_D16, minDepthBits <= 16 && minStencilBits == 0},
      {D3DFMT_D15S1, minDepthBits <= 15 && minStencilBits <= 1},
      {D3DFMT_D24X8, minDepthBits <= 24 && minStencilBits == 0},
      {D3DFMT_D24S8, minDepthBits <= 24 && minStencilBits <= 8},
      {D3DFMT_D24X4S4, minDepthBits <= 24 && minStencilBits <= 4},
      {D3DFMT_D32, minDepthBits <= 32 && minStencilBits == 0},
  };
  for (const Candidate& c : candidates) {
    if (!c.usable) continue;
    if (SUCCEEDED(
            d3d->CheckDeviceFormat(adapterOrdinal, type, target, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, c.format)) &&
        SUCCEEDED(d3d->CheckDepthStencilMatch(adapterOrdinal, type, target, target, c.format))) {
      *depthFormat = c.format;
      return TRUE;
    }
  }
  return FALSE;
}

HRESULT AppFramework::EnumerateDevices() {
  HardwareFindings hardware;
  const D3DDEVTYPE deviceTypes[] = {D3DDEVTYPE_HAL, D3DDEVTYPE_REF};
  adapterCount = 0;

  const UINT ordinalCount = d3d->GetAdapterCount();
  for (UINT ordinal = 0; ordinal < ordinalCount; ++ordinal) {
    // Adapters beyond the table are dropped.
    if (adapterCount >= kMaxAdapters) break;

    AdapterRecord& adapter = adapters[adapterCount];
    adapter = AdapterRecord{};
    adapter.ordinal = ordinal;
    d3d->GetAdapterIdentifier(ordinal, D3DENUM_NO_WHQL_LEVEL, &adapter.identifier);
    d3d->GetAdapterDisplayMode(ordinal, &adapter.desktopMode);
    adapter.deviceCount = 0;
    adapter.currentDevice = 0;

    D3DFORMAT formats[kMaxFormats];
    UINT formatCount = 0;
    formats[formatCount++] = adapter.desktopMode.Format;

    D3DDISPLAYMODE modes[kMaxDisplayModes];
    UINT modeCount = 0;
    const UINT adapterModes = d3d->GetAdapterModeCount(ordinal);
    for (UINT i = 0; i < adapterModes; ++i) {
      D3DDISPLAYMODE mode{};
      if (FAILED(d3d->EnumAdapterModes(ordinal, i, &mode))) continue;
      if (mode.Width < 640 || mode.Height < 400) continue;
      bool seen = false;
      for (UINT m = 0; m < modeCount; ++m) {
        if (modes[m].Width == mode.Width && modes[m].Height == mode.Height && modes[m].Format == mode.Format) {
          seen = true;
          break;
        }
      }
      if (seen) continue;
      if (modeCount >= kMaxDisplayModes) continue;  // the list is full: dropped
      mode.RefreshRate = 0;
      modes[modeCount++] = mode;
      if (std::find(formats, formats + formatCount, mode.Format) == formats + formatCount &&
          formatCount < kMaxFormats) {
        formats[formatCount++] = mode.Format;
      }
    }
    std::qsort(modes, modeCount, sizeof(D3DDISPLAYMODE), CompareModes);

    for (D3DDEVTYPE type : deviceTypes) {
      if (adapter.deviceCount >= AdapterRecord::kMaxDevices) break;
      DeviceRecord& dev = adapter.devices[adapter.deviceCount];
      dev = DeviceRecord{};
      dev.deviceType = type;
      d3d->GetDeviceCaps(ordinal, type, &dev.caps);
      dev.modeCount = 0;
      dev.currentMode = 0;
      dev.canWindow = FALSE;
      dev.windowed = FALSE;

      FormatInfo info[kMaxFormats] = {};
      for (UINT f = 0; f < formatCount; ++f) {
        if (FAILED(d3d->CheckDeviceType(ordinal, type, formats[f], formats[f], FALSE))) continue;
        if (type == D3DDEVTYPE_HAL) {
          hardware.exists = true;
          if (dev.caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED) {
            hardware.canWindow = true;
            if (f == 0) hardware.suitsDesktop = true;
          }
        }

        const bool hwTnL = (dev.caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
        const bool pure = (dev.caps.DevCaps & D3DDEVCAPS_PUREDEVICE) != 0;
        struct Trial {
          DWORD flags;
          bool tried;
        };
        const Trial trials[] = {
            {kPureHardware, hwTnL && pure},
            {D3DCREATE_HARDWARE_VERTEXPROCESSING, hwTnL},
            {D3DCREATE_MIXED_VERTEXPROCESSING, hwTnL},
            {D3DCREATE_SOFTWARE_VERTEXPROCESSING, true},
        };
        for (const Trial& trial : trials) {
          if (!trial.tried || info[f].confirmed) continue;
          if (SUCCEEDED(ValidateDevice(&dev.caps, trial.flags, formats[f]))) {
            info[f].confirmed = true;
            info[f].behavior = trial.flags;
          }
        }

        if (info[f].confirmed && wantDepthBuffer) {
          if (!ChooseDepthStencilFormat(ordinal, type, formats[f], &info[f].depthFormat)) {
            info[f].confirmed = false;
          }
        }
      }

      for (UINT m = 0; m < modeCount; ++m) {
        for (UINT f = 0; f < formatCount; ++f) {
          if (!info[f].confirmed || formats[f] != modes[m].Format) continue;
          if (dev.modeCount >= DeviceRecord::kMaxModes) continue;  // the table is full: dropped
          ModeRecord& record = dev.modes[dev.modeCount++];
          record.width = modes[m].Width;
          record.height = modes[m].Height;
          record.format = modes[m].Format;
          record.behaviorFlags = info[f].behavior;
          record.depthStencilFormat = info[f].depthFormat;
          if (type == D3DDEVTYPE_HAL) hardware.hasModes = true;
        }
      }

      for (UINT m = 0; m < dev.modeCount; ++m) {
        if (dev.modes[m].width == 1280 && dev.modes[m].height == 1024) {
          dev.currentMode = m;
          if (Is16BitFormat(dev.modes[m].format)) break;
        }
      }

      if (info[0].confirmed && (dev.caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED)) {
        dev.canWindow = TRUE;
        dev.windowed = TRUE;
      }

      if (dev.modeCount > 0) ++adapter.deviceCount;
    }

    if (adapter.deviceCount > 0) ++adapterCount;
  }

  if (adapterCount == 0) return AppErrorCode::NoUsableDevice;

  for (UINT a = 0; a < adapterCount; ++a) {
    for (UINT d = 0; d < adapters[a].deviceCount; ++d) {
      if (!adapters[a].devices[d].windowed) continue;
      currentAdapter = a;
      adapters[a].currentDevice = d;
      isWindowed = TRUE;

      if (adapters[a].devices[d].deviceType == D3DDEVTYPE_REF) {
        HRESULT reason;
        if (!hardware.exists) {
          reason = AppErrorCode::NoHardwareDevice;
        } else if (!hardware.hasModes) {
          reason = AppErrorCode::HardwareLacksFeatures;
        } else if (!hardware.canWindow) {
          reason = AppErrorCode::HardwareCannotWindow;
        } else if (!hardware.suitsDesktop) {
          reason = AppErrorCode::HardwareCannotWindowInDesktopMode;
        } else {
          reason = AppErrorCode::HardwareLacksFeaturesInDesktopMode;
        }
        ShowErrorBox(reason, ErrorBoxMode::SwitchedToReference);
      }
      return S_OK;
    }
  }
  return AppErrorCode::CannotRunWindowed;
}

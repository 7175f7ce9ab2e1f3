/*
 * Records the distinct draw settings a program's draws use, keeps them in a cache file between
 * runs, and at the next start replays each one as a draw that covers no pixel so its GL code is
 * built early. WarmUpDrawSettings reads the file, has the device draw every kept setting, then
 * installs a fresh process-wide log seeded with those settings. Devices fill that log through
 * Device::NoteDrawSetting, which packs the current state into the field order that Device::WarmUp
 * reads back. Seeding through NoteKept puts the kept settings first in the next save without
 * counting them as changes, so the file is rewritten only when a new setting appears.
 */
#include "platform/d3d8/draw_settings.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/d3d8/internal/device.h"
#include "platform/d3d8/internal/fvf.h"
#include "platform/d3d8/internal/resources.h"
#include "platform/win32/atomic_file.h"

namespace platform::d3d8 {
namespace {

// The file's first line. Read drops any file whose first line differs, so a change to the field
// layout needs a different header here.
constexpr const char* kHeader = "korvash draw settings 1";

// One log for the process: a device made again (a new display mode) goes on
// noting into it.
std::unique_ptr<DrawSettingLog>& Kept() {
  // Never deleted, so no destructor runs for it at exit; StopKeepingDrawSettings only resets the
  // inner pointer.
  static auto* log = new std::unique_ptr<DrawSettingLog>();
  return *log;
}

}  // namespace

// The order here is the order of fields 4 to 19 in memory and in the file. Reordering it makes
// existing files load states into the wrong slots.
const std::array<D3DRENDERSTATETYPE, 16> DrawSetting::kRenderStates = {
    D3DRS_ZENABLE,      D3DRS_ZWRITEENABLE,    D3DRS_ZFUNC,     D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,    D3DRS_ALPHATESTENABLE, D3DRS_ALPHAFUNC, D3DRS_CULLMODE,         D3DRS_FOGENABLE,
    D3DRS_FOGTABLEMODE, D3DRS_FOGVERTEXMODE,   D3DRS_LIGHTING,  D3DRS_COLORVERTEX,      D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_VERTEXBLEND};

// These fill fields 20 to 30, after the render states, and the same ordering rule holds.
const std::array<D3DTEXTURESTAGESTATETYPE, 11> DrawSetting::kStageStates = {
    D3DTSS_COLOROP,   D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAOP,  D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2,
    D3DTSS_MINFILTER, D3DTSS_MAGFILTER, D3DTSS_MIPFILTER, D3DTSS_ADDRESSU, D3DTSS_ADDRESSV};

size_t DrawSettingHash::operator()(const DrawSetting& s) const {
  // Each of the 31 fields is folded in turn by xor and then a multiply that wraps at 64 bits, so
  // the same values in a different order hash differently. known_ uses this hash to find
  // duplicates.
  uint64_t h = 1469598103934665603ull;
  for (DWORD v : s.fields) h = (h ^ v) * 1099511628211ull;
  return static_cast<size_t>(h);
}

void DrawSettingLog::Note(const DrawSetting& setting) {
  // Once the log holds 512 settings, every further one is dropped, new or not. A duplicate returns
  // here too, before changed_ is set, so repeated draws never cause another save.
  if (settings_.size() >= kMaxSettings || known_.count(setting)) return;
  known_.insert(setting);
  settings_.push_back(setting);
  changed_ = true;
}

void DrawSettingLog::NoteKept(const std::vector<DrawSetting>& settings) {
  // changed_ is saved and then put back, so settings that came from the file do not make
  // SaveIfChanged rewrite it; Note still skips duplicates and anything past the cap.
  const bool changed = changed_;
  for (const DrawSetting& s : settings) Note(s);
  changed_ = changed;
}

void DrawSettingLog::SaveIfChanged() {
  if (!changed_ || path_.empty()) return;
  // Cleared before the write, so a failed folder creation or write is not retried until another
  // new setting is noted.
  changed_ = false;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
  if (ec) return;
  std::ostringstream out;
  out << kHeader << '\n';
  for (const DrawSetting& s : settings_) {
    // Fields are written as bare hex separated by spaces, for example an fvf of 0x142 as "142".
    // std::hex stays set on the stream, so every field uses the base 16 that Read expects.
    for (size_t i = 0; i < s.fields.size(); ++i) out << (i ? " " : "") << std::hex << s.fields[i];
    out << '\n';
  }
  platform::SaveFileAtomically(path_, out.str(), nullptr);
}

std::vector<DrawSetting> DrawSettingLog::Read(const std::string& path) {
  std::vector<DrawSetting> settings;
  if (path.empty()) return settings;
  std::ifstream in(path);
  std::string line;
  // A missing file, a failed open, an empty file or a different first line all give no settings.
  if (!in || !std::getline(in, line) || line != kHeader) return settings;
  // Reading stops after kMaxSettings lines; any lines after that are ignored rather than treated
  // as an error.
  while (std::getline(in, line) && settings.size() < kMaxSettings) {
    std::istringstream fields(line);
    DrawSetting s;
    size_t count = 0;
    std::string word;
    while (fields >> word) {
      char* end = nullptr;
      errno = 0;
      const unsigned long value = std::strtoul(word.c_str(), &end, 16);
      // One bad word rejects the whole file: a 32nd field, trailing characters that are not hex, a
      // range error, a value above 32 bits, or a leading '-', which strtoul would otherwise accept
      // by negating. For example "ffffffff" is accepted and "100000000" rejects the file.
      if (count == s.fields.size() || *end != '\0' || errno != 0 || value > 0xfffffffful || word[0] == '-')
        return {};  // not a file this layer wrote
      s.fields[count++] = static_cast<DWORD>(value);
    }
    // A line with fewer than 31 fields rejects the file as well, and that includes a blank line.
    if (count != s.fields.size()) return {};
    settings.push_back(s);
  }
  return settings;
}

std::string DrawSettingLog::DefaultPath() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // Strips trailing slashes, so "/home/u//" becomes "/home/u". A bare "/" becomes empty, so the
  // appended suffix, which starts with "/", does not double it.
  const auto trimmed = [](std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder == "/" ? std::string() : folder;
  };
  // Only an absolute XDG_CACHE_HOME is used; a relative value falls through to the home folder.
  if (cache && cache[0] == '/') return trimmed(cache) + "/korvash/draw-settings";
  const char* home = std::getenv("HOME");
  // When HOME is unset or relative, the home folder is taken from the password database for the
  // current user.
  if (!home || home[0] != '/') {
    const passwd* entry = ::getpwuid(::getuid());
    home = entry ? entry->pw_dir : nullptr;
  }
  // An empty path gives a log that keeps nothing.
  if (!home || home[0] != '/') return std::string();
  return trimmed(home) + "/.cache/korvash/draw-settings";
}

int WarmUpDrawSettings(IDirect3DDevice8* device, const std::string& path) {
  auto* ours = dynamic_cast<Device*>(device);
  // A device that is not this layer's Device returns 0 and installs no log.
  if (!ours) return 0;
  const std::vector<DrawSetting> kept = DrawSettingLog::Read(path);
  // The kept settings are read before the new log exists, so the warm-up draws exactly what the
  // file held.
  const int built = ours->WarmUp(kept);
  auto log = std::make_unique<DrawSettingLog>(path);
  // The settings already kept stay in the file, first.
  log->NoteKept(kept);
  // Replaces any earlier log; from here on, devices note into this one.
  Kept() = std::move(log);
  return built;
}

void StopKeepingDrawSettings() { Kept().reset(); }

DrawSettingLog* KeptDrawSettings() { return Kept().get(); }

// The device's side: noting a draw's settings and building them early ---------------

void Device::NoteDrawSetting(DrawSettingLog* log) {
  // Fields are zero-initialised, so a draw with no texture keeps format 0 (D3DFMT_UNKNOWN) and
  // shape 0.
  DrawSetting s;
  s.fields[0] = fvf_;
  DWORD lights = 0;
  // Only defined, enabled, directional lights are counted, only while lighting is on, and the
  // count stops at kMaxLights.
  if (renderStates_[D3DRS_LIGHTING])
    for (const LightSlot& slot : lights_)
      if (slot.defined && slot.enabled && slot.light.Type == D3DLIGHT_DIRECTIONAL && lights < kMaxLights) ++lights;
  s.fields[1] = lights;
  Texture* texture = textures_[0];
  if (texture) {
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    const auto powerOfTwo = [](UINT n) { return n != 0 && (n & (n - 1)) == 0; };
    s.fields[2] = desc.Format;
    // For example, a 256x128 texture with mip levels gives shape 2, and a 100x64 texture with one
    // level gives shape 1 (kNotPowerOfTwo).
    s.fields[3] = (powerOfTwo(desc.Width) && powerOfTwo(desc.Height) ? 0 : DrawSetting::kNotPowerOfTwo) |
                  (texture->GetLevelCount() > 1 ? DrawSetting::kMipmapped : 0);
  }
  // Fields 0 to 3 are taken, so the render states fill fields 4 to 19 and the stage-0 states fill
  // fields 20 to 30.
  size_t field = 4;
  for (D3DRENDERSTATETYPE state : DrawSetting::kRenderStates) s.fields[field++] = renderStates_[state];
  for (D3DTEXTURESTAGESTATETYPE type : DrawSetting::kStageStates) s.fields[field++] = stageStates_[0][type];
  log->Note(s);
}

int Device::WarmUp(const std::vector<DrawSetting>& settings) {
  // Does nothing, and returns 0, when the device is not ready, while recording, or when there is
  // nothing to build.
  if (!ready_ || recording_ || settings.empty()) return 0;
  // What the draws below change, put back afterwards.
  const auto renderStates = renderStates_;
  const auto stageStates = stageStates_[0];
  const auto lights = lights_;
  const DWORD fvf = fvf_;
  IDirect3DVertexBuffer8* stream = nullptr;
  UINT stride = 0;
  // GetStreamSource and GetTexture add a reference to what they return; both are released after
  // being set back.
  GetStreamSource(0, &stream, &stride);
  IDirect3DBaseTexture8* texture = nullptr;
  GetTexture(0, &texture);

  // Three vertices at one point: a triangle that covers no pixel. The
  // largest vertex this layer reads is well under 256 bytes.
  constexpr UINT kVertexRoom = 256;
  IDirect3DVertexBuffer8* vertices = nullptr;
  // 768 bytes of room. If this creation fails, the function returns before any device state has
  // changed.
  if (FAILED(CreateVertexBuffer(3 * kVertexRoom, 0, 0, D3DPOOL_MANAGED, &vertices))) return 0;
  BYTE* bytes = nullptr;
  if (SUCCEEDED(vertices->Lock(0, 0, &bytes, 0))) {
    // Zeroed bytes put all three vertices at the same position, which gives a triangle with no
    // area whatever the stride.
    std::memset(bytes, 0, 3 * kVertexRoom);
    vertices->Unlock();
  }
  struct MadeTexture {
    DWORD format, shape;
    IDirect3DTexture8* texture;
  };
  std::vector<MadeTexture> made;

  int built = 0;
  for (const DrawSetting& s : settings) {
    const FvfLayout layout = DecodeFvf(s.Fvf());
    // A setting whose fvf does not decode, or whose stride is over 256 bytes, is skipped and not
    // counted.
    if (!layout.valid || layout.stride > kVertexRoom || FAILED(SetVertexShader(s.Fvf()))) continue;
    SetStreamSource(0, vertices, layout.stride);
    for (size_t i = 0; i < DrawSetting::kRenderStates.size(); ++i)
      SetRenderState(DrawSetting::kRenderStates[i], s.RenderState(i));
    for (size_t i = 0; i < DrawSetting::kStageStates.size(); ++i)
      SetTextureStageState(0, DrawSetting::kStageStates[i], s.StageState(i));
    const DWORD lightCount = std::min<DWORD>(s.LightCount(), kMaxLights);
    // lights_ only grows. Slots past lightCount are marked disabled rather than removed.
    if (lights_.size() < lightCount) lights_.resize(lightCount);
    for (size_t i = 0; i < lights_.size(); ++i) {
      LightSlot& slot = lights_[i];
      slot.enabled = i < lightCount;
      if (slot.enabled) {
        slot.defined = true;
        slot.light = D3DLIGHT8{};
        slot.light.Type = D3DLIGHT_DIRECTIONAL;
        // Any fixed direction will do, since only the number of directional lights feeds the
        // setting.
        slot.light.Direction.z = 1.0f;
      }
    }
    // Marks the lights dirty so the next draw sends the lights just written straight into lights_.
    dirty_ |= kDirtyLights;
    IDirect3DTexture8* sampled = nullptr;
    if (s.TextureFormat() != D3DFMT_UNKNOWN) {
      // Textures are shared by format and shape, so many settings that sample the same kind of
      // texture create it only once.
      for (const MadeTexture& m : made)
        if (m.format == s.TextureFormat() && m.shape == s.TextureShape()) sampled = m.texture;
      if (!sampled) {
        // Four texels square keeps block-compressed formats whole.
        const UINT side = (s.TextureShape() & DrawSetting::kNotPowerOfTwo) ? 12 : 4;
        // In D3D8, zero levels asks for a full mip chain: 4x4 gets 3 levels and 12x12 gets 4
        // levels (12, 6, 3, 1).
        const UINT levels = (s.TextureShape() & DrawSetting::kMipmapped) ? 0 : 1;
        // If creation fails, the draw goes ahead untextured.
        if (SUCCEEDED(CreateTexture(side, side, levels, 0, s.TextureFormat(), D3DPOOL_MANAGED, &sampled)))
          made.push_back({s.TextureFormat(), s.TextureShape(), sampled});
        else
          sampled = nullptr;
      }
    }
    SetTexture(0, sampled);
    // Only draws that succeed are counted in the returned number.
    if (SUCCEEDED(DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1))) ++built;
  }

  // Each state the loop changed is put back from the saved copy, indexed by the state's own value.
  for (size_t i = 0; i < DrawSetting::kRenderStates.size(); ++i) {
    const D3DRENDERSTATETYPE state = DrawSetting::kRenderStates[i];
    ApplyRenderState(state, renderStates[state]);
  }
  for (D3DTEXTURESTAGESTATETYPE type : DrawSetting::kStageStates) ApplyStageState(0, type, stageStates[type]);
  // Restores the whole vector, including its original size, and marks the lights dirty again.
  lights_ = lights;
  dirty_ |= kDirtyLights;
  // SetVertexShader changed fvf_, so it is restored directly and the vertex input is marked for
  // re-sending.
  fvf_ = fvf;
  dirty_ |= kDirtyVertexInput;
  SetStreamSource(0, stream, stride);
  if (stream) stream->Release();
  SetTexture(0, texture);
  if (texture) texture->Release();
  // The device's own texture is set back first, so the textures made here are no longer bound when
  // released.
  for (const MadeTexture& m : made) m.texture->Release();
  vertices->Release();
  return built;
}

}  // namespace platform::d3d8

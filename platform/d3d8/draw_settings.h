// The draw settings a program's frames use, kept between runs so that the next run builds their GL code early.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

// The settings of one draw that decide which GL program it uses and which
// code the GL driver builds for it: the vertex format, the render and
// stage-0 states that feed the program and the fixed GL state, the number
// of directional lights, and the texture's format and shape. Values that
// only feed that code (matrices, colours, the fog range) are left out.
struct DrawSetting {
  // Texture shape bits.
  static constexpr DWORD kNotPowerOfTwo = 1, kMipmapped = 2;
  static const std::array<D3DRENDERSTATETYPE, 16> kRenderStates;
  static const std::array<D3DTEXTURESTAGESTATETYPE, 11> kStageStates;
  // fvf, light count, texture format (D3DFMT_UNKNOWN for none), texture
  // shape, then the render states and the stage states in the order above.
  static constexpr size_t kFieldCount = 4 + 16 + 11;
  std::array<DWORD, kFieldCount> fields{};

  DWORD Fvf() const { return fields[0]; }
  DWORD LightCount() const { return fields[1]; }
  D3DFORMAT TextureFormat() const { return static_cast<D3DFORMAT>(fields[2]); }
  DWORD TextureShape() const { return fields[3]; }
  DWORD RenderState(size_t i) const { return fields[4 + i]; }
  DWORD StageState(size_t i) const { return fields[4 + kRenderStates.size() + i]; }

  bool operator==(const DrawSetting& other) const { return fields == other.fields; }
};

struct DrawSettingHash {
  size_t operator()(const DrawSetting& s) const;
};

// The settings seen so far, in the order first seen, and the file they are
// kept in.
class DrawSettingLog {
 public:
  // A log kept in the file (created on the first save); an empty path keeps
  // nothing.
  explicit DrawSettingLog(std::string path) : path_(std::move(path)) {}

  // Adds the setting unless it is known or the log is full.
  void Note(const DrawSetting& setting);
  // Adds settings the file already holds: no reason to write it.
  void NoteKept(const std::vector<DrawSetting>& settings);
  const std::vector<DrawSetting>& Settings() const { return settings_; }
  // Writes the file when settings were added since it was read or written:
  // a whole new file put in place of the old, never half of one.
  void SaveIfChanged();

  // The settings the file holds; none when it is missing, unreadable or not
  // in this format.
  static std::vector<DrawSetting> Read(const std::string& path);
  // "korvash/draw-settings" in $XDG_CACHE_HOME, else in ~/.cache; empty
  // without a home folder.
  static std::string DefaultPath();

  // More settings than any frame mix needs; the rest are not kept.
  static constexpr size_t kMaxSettings = 512;

 private:
  std::string path_;
  std::vector<DrawSetting> settings_;
  std::unordered_set<DrawSetting, DrawSettingHash> known_;
  bool changed_ = false;
};

// Builds the GL code of every setting kept in the file at `path` for the
// device, with draws that cover no pixel, leaving the device's settings as
// they were; from then on every device adds the settings its draws use to
// that file. Meant for while a loading picture shows. Returns the number of
// settings built.
int WarmUpDrawSettings(IDirect3DDevice8* device, const std::string& path);
// From now on no draw settings are kept.
void StopKeepingDrawSettings();
// The log the devices note their draws' settings in; null when none is kept.
DrawSettingLog* KeptDrawSettings();

}  // namespace platform::d3d8

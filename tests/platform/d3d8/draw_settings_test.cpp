// Draw settings kept between runs: the file they live in, what the device notes as it draws, and the early build
// that must leave the device's settings and picture as they were.
#include <filesystem>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/d3d8/draw_settings.h"
#include "tests/platform/d3d8/device_fixture.h"
#include "tests/support/temp_folder.h"

namespace d3d8_test {
namespace {

using platform::d3d8::DrawSetting;
using platform::d3d8::DrawSettingLog;

// A scratch folder whose path reads as a string.
class TempFolder : public test_support::TempFolder {
 public:
  // Each instance is a new scratch folder whose name starts with draw_settings_test.
  TempFolder() : test_support::TempFolder("draw_settings_test") {}
  std::string path() const { return str(); }
};

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// True when anything exists at the path, whether file or folder.
bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Field i of setting n is n * 0x01010101 + i in unsigned arithmetic, so n = 2 gives 0x02020202 for
// field 0 and 0x02020203 for field 1; for n = 0xff, field 0 is 0xffffffff and later fields wrap
// round to small values.
DrawSetting Numbered(DWORD n) {
  DrawSetting s;
  for (size_t i = 0; i < s.fields.size(); ++i) s.fields[i] = n * 0x01010101u + static_cast<DWORD>(i);
  return s;
}

TEST(DrawSettingFile, KeepsEachSettingOnceInOrderInAFolderItMakes) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string path = folder.path() + "/korvash/draw-settings";
  // The korvash subfolder does not exist yet; saving has to create it.
  DrawSettingLog log(path);
  const DrawSetting large = Numbered(0xff);  // fields up to 0xffffffff
  // Repeats are dropped and first-seen order is kept, leaving 2, 1 and large.
  for (const DrawSetting& s : {Numbered(2), Numbered(1), Numbered(2), large, Numbered(1)}) log.Note(s);
  ASSERT_EQ(log.Settings().size(), 3u);
  log.SaveIfChanged();
  const std::vector<DrawSetting> read = DrawSettingLog::Read(path);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0], Numbered(2));
  EXPECT_EQ(read[1], Numbered(1));
  EXPECT_EQ(read[2], large);
  // The save leaves neither a .new file nor any other extra file next to the result.
  EXPECT_FALSE(Exists(path + ".new"));
  // Nothing but the file itself is left in its folder (no temporary file).
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path() + "/korvash")) {
    EXPECT_EQ(entry.path().filename(), "draw-settings");
    ++entries;
  }
  EXPECT_EQ(entries, 1);

  // Nothing new: the file is not written again.
  std::remove(path.c_str());
  // Nothing was noted since the last save, so the removed file stays missing.
  log.SaveIfChanged();
  EXPECT_FALSE(Exists(path));
  log.Note(Numbered(3));
  log.SaveIfChanged();
  // One new setting makes the next save write all four.
  EXPECT_EQ(DrawSettingLog::Read(path).size(), 4u);
}

TEST(DrawSettingFile, ALogStopsGrowingAtItsLimit) {
  // An empty path gives a log that still collects settings but has no file to save to.
  DrawSettingLog log("");
  for (DWORD i = 0; i < DrawSettingLog::kMaxSettings + 10; ++i) log.Note(Numbered(i));
  EXPECT_EQ(log.Settings().size(), DrawSettingLog::kMaxSettings);
  log.SaveIfChanged();  // no file to write: nothing happens
}

TEST(DrawSettingFile, AnythingButAFileItWroteGivesNoSettings) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string path = folder.path() + "/draw-settings";
  DrawSettingLog log(path);
  log.Note(Numbered(1));
  log.SaveIfChanged();
  const std::string good = ReadAll(path);
  ASSERT_EQ(DrawSettingLog::Read(path).size(), 1u);
  // The header is the first line with its newline; the rest is one setting line.
  const std::string header = good.substr(0, good.find('\n') + 1);
  const std::string line = good.substr(header.size());
  // The line cut at its last space: every field but the last.
  const std::string fieldsBut1 = line.substr(0, line.rfind(' ')) + "\n";

  struct Case {
    const char* name;
    std::string text;
  };
  // Each text is read as a whole; one bad line makes the read give no settings at all, even after
  // a good line.
  const Case cases[] = {
      {"empty", ""},
      {"another header", "korvash draw settings 2\n" + line},
      {"a field short", header + fieldsBut1},
      {"a field over", header + line.substr(0, line.size() - 1) + " 0\n"},
      {"not a number", header + "zz" + line.substr(line.find(' '))},
      {"negative", header + "-1" + line.substr(line.find(' '))},
      {"over 32 bits", header + "100000000" + line.substr(line.find(' '))},
      {"a bad line after a good one", header + line + fieldsBut1},
      {"binary", std::string("\0\xff\x01", 3)},
  };
  for (const Case& c : cases) {
    WriteAll(path, c.text);
    EXPECT_TRUE(DrawSettingLog::Read(path).empty()) << c.name;
  }
  // A missing file, a folder and an empty path also give no settings.
  EXPECT_TRUE(DrawSettingLog::Read(folder.path() + "/missing").empty());
  EXPECT_TRUE(DrawSettingLog::Read(folder.path()).empty()) << "a folder";
  EXPECT_TRUE(DrawSettingLog::Read("").empty());
}

TEST(DrawSettingFile, LivesInTheUsersCacheFolder) {
  // Copied into strings before any setenv, because setenv may invalidate the pointers getenv
  // returned.
  const char* oldCache = std::getenv("XDG_CACHE_HOME");
  const char* oldHome = std::getenv("HOME");
  const std::string savedCache = oldCache ? oldCache : "", savedHome = oldHome ? oldHome : "";
  struct Case {
    const char* cache;  // null: unset
    const char* home;
    const char* expected;
  };
  // An absolute XDG_CACHE_HOME is used with trailing slashes dropped; a relative or unset one
  // falls back to HOME plus .cache, with HOME's trailing slash dropped too.
  const Case cases[] = {
      {"/c", "/h", "/c/korvash/draw-settings"},
      {"/c//", "/h", "/c/korvash/draw-settings"},
      {"relative", "/h", "/h/.cache/korvash/draw-settings"},
      {nullptr, "/h/", "/h/.cache/korvash/draw-settings"},
  };
  for (const Case& c : cases) {
    if (c.cache)
      setenv("XDG_CACHE_HOME", c.cache, 1);
    else
      unsetenv("XDG_CACHE_HOME");
    setenv("HOME", c.home, 1);
    EXPECT_EQ(DrawSettingLog::DefaultPath(), c.expected) << (c.cache ? c.cache : "unset");
  }
  // Restores both variables, unsetting any that was unset before the test, so later tests see the
  // environment as it was.
  if (oldCache)
    setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
  else
    unsetenv("XDG_CACHE_HOME");
  if (oldHome)
    setenv("HOME", savedHome.c_str(), 1);
  else
    unsetenv("HOME");
}

class DrawSettings : public DeviceTest {
 protected:
  void TearDown() override {
    // Keeping stops before the base TearDown unbinds and releases the device.
    platform::d3d8::StopKeepingDrawSettings();
    DeviceTest::TearDown();
  }

  // A lit, fogged, blended, alpha-tested world vertex draw with a mipmapped
  // 4 x 4 texture and two lights: far from every state the tests start in.
  void WorldSettings() {
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    device_->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction.z = 1.0f;
    light.Diffuse.r = light.Diffuse.g = light.Diffuse.b = 1.0f;
    // Lights 0 and 1, the same directional light in each.
    for (DWORD i = 0; i < 2; ++i) {
      device_->SetLight(i, &light);
      device_->LightEnable(i, TRUE);
    }
  }
};

TEST_F(DrawSettings, TheDeviceKeepsTheSettingsItDrawsWithOnceEach) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string path = folder.path() + "/draw-settings";
  ASSERT_EQ(CreateDevice(16, 16), D3D_OK);
  // With no file there is nothing to build from, so the warm-up reports 0.
  EXPECT_EQ(platform::d3d8::WarmUpDrawSettings(device_, path), 0) << "no file yet";
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  DrawRect(0, 0, 8, 8, 0xff808080);
  // Different colours but the same settings, so only one setting is kept for both rectangles.
  DrawRect(8, 8, 16, 16, 0xff404040);  // the same settings
  // 3 x 5 texels make the second setting's texture shape not a power of two.
  IDirect3DTexture8* texture = MakeTexture(3, 5, std::vector<DWORD>(15, 0xffffffff));
  ASSERT_NE(texture, nullptr);
  device_->SetTexture(0, texture);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  DrawRect(0, 0, 16, 16, 0x80ffffff);
  device_->SetTexture(0, nullptr);
  texture->Release();
  EXPECT_FALSE(Exists(path)) << "kept at Present, not in the middle of a frame";
  device_->Present(nullptr, nullptr, nullptr, nullptr);

  const std::vector<DrawSetting> kept = DrawSettingLog::Read(path);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].Fvf(), kScreenFvf);
  EXPECT_EQ(kept[0].TextureFormat(), D3DFMT_UNKNOWN);
  EXPECT_EQ(kept[1].TextureFormat(), D3DFMT_A8R8G8B8);
  EXPECT_EQ(kept[1].TextureShape(), DrawSetting::kNotPowerOfTwo);
  for (size_t i = 0; i < DrawSetting::kRenderStates.size(); ++i)
    if (DrawSetting::kRenderStates[i] == D3DRS_ALPHABLENDENABLE) {
      EXPECT_EQ(kept[0].RenderState(i), 0u);
      EXPECT_EQ(kept[1].RenderState(i), 1u);
    }

  // The next run: the file is written again only for a setting it lacks,
  // and the settings it held stay first.
  EXPECT_EQ(platform::d3d8::WarmUpDrawSettings(device_, path), 2);
  std::remove(path.c_str());
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  DrawRect(0, 0, 8, 8, 0xff808080);
  device_->Present(nullptr, nullptr, nullptr, nullptr);
  // The rectangle redraws a setting the file already held, so Present writes nothing and the
  // removed file stays missing.
  EXPECT_FALSE(Exists(path));
  // Turning culling off makes a setting not yet kept, so this Present writes the file again with
  // the old two first.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  DrawRect(0, 0, 8, 8, 0xff808080);
  device_->Present(nullptr, nullptr, nullptr, nullptr);
  const std::vector<DrawSetting> next = DrawSettingLog::Read(path);
  ASSERT_EQ(next.size(), 3u);
  EXPECT_EQ(next[0], kept[0]);
  EXPECT_EQ(next[1], kept[1]);
}

TEST_F(DrawSettings, BuildingEarlyLeavesTheDeviceAndItsPictureAsTheyWere) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string path = folder.path() + "/draw-settings";
  ASSERT_EQ(CreateDevice(16, 16), D3D_OK);

  // Settings from a "previous run": a world draw and screen draws with
  // textures of several formats and shapes, one format this layer refuses.
  platform::d3d8::WarmUpDrawSettings(device_, path);
  WorldSettings();
  struct Texture {
    D3DFORMAT format;
    UINT width, height, levels;
  };
  const Texture textures[] = {
      {D3DFMT_A8R8G8B8, 4, 4, 0}, {D3DFMT_R5G6B5, 6, 6, 1}, {D3DFMT_DXT1, 8, 8, 0}, {D3DFMT_A4R4G4B4, 2, 2, 1}};
  const DWORD normalFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
  for (const Texture& t : textures) {
    IDirect3DTexture8* texture = nullptr;
    if (FAILED(device_->CreateTexture(t.width, t.height, t.levels, 0, t.format, D3DPOOL_MANAGED, &texture))) continue;
    device_->SetTexture(0, texture);
    DrawRect(0, 0, 1, 1, 0xffffffff);
    struct {
      float x, y, z, nx, ny, nz, u, v;
    } world[3] = {};
    // A world-vertex triangle with a position, a normal and texture coordinates, under the lit,
    // fogged state set above.
    Draw(normalFvf, sizeof world[0], world, 3, D3DPT_TRIANGLELIST, 1);
    device_->SetTexture(0, nullptr);
    texture->Release();
  }
  device_->Present(nullptr, nullptr, nullptr, nullptr);
  std::vector<DrawSetting> kept = DrawSettingLog::Read(path);
  ASSERT_GE(kept.size(), 4u);
  // A setting whose vertex format this layer cannot read is passed over.
  kept.push_back(kept[0]);
  kept.back().fields[0] = D3DFVF_DIFFUSE;
  // A second log writes the edited list to a file of its own.
  DrawSettingLog edited(path + ".edited");
  for (const DrawSetting& s : kept) edited.Note(s);
  edited.SaveIfChanged();
  // device_ is released and cleared here so the next CreateDevice can refill it and TearDown never
  // releases the old device.
  device_->Release();
  device_ = nullptr;

  // A new device in the state a frame leaves it: settings of its own, a
  // texture, a vertex buffer, a picture drawn.
  ASSERT_EQ(CreateDevice(16, 16), D3D_OK);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_POINT;
  // Light 3 is set and enabled, while light 0, which the warm-up's world settings use, is never
  // set on this device.
  device_->SetLight(3, &light);
  device_->LightEnable(3, TRUE);
  IDirect3DTexture8* red = MakeTexture(1, 1, {0xffff0000});
  ASSERT_NE(red, nullptr);
  device_->SetTexture(0, red);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff203040, 1.0f, 0);
  DrawRect(0, 0, 8, 16, 0xffffffff, 0.5f);
  IDirect3DVertexBuffer8* stream = nullptr;
  UINT stride = 0;
  // GetStreamSource adds a reference to whatever stream DrawRect left bound; it is released at the
  // end of the checks.
  ASSERT_EQ(device_->GetStreamSource(0, &stream, &stride), D3D_OK);
  std::vector<DWORD> before;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) before.push_back(Pixel(x, y));
  // The stage-state arrays start at index 1, since stage state 0 is not a valid state.
  DWORD renderBefore[D3DRS_STATE_COUNT], stageBefore[D3DTSS_STATE_COUNT] = {};
  for (DWORD i = 0; i < D3DRS_STATE_COUNT; ++i)
    device_->GetRenderState(static_cast<D3DRENDERSTATETYPE>(i), &renderBefore[i]);
  for (DWORD i = 1; i < D3DTSS_STATE_COUNT; ++i)
    device_->GetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(i), &stageBefore[i]);

  // Every kept setting is built but the one with the unreadable vertex format.
  EXPECT_EQ(platform::d3d8::WarmUpDrawSettings(device_, path + ".edited"), static_cast<int>(kept.size()) - 1);

  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(Pixel(x, y), before[static_cast<size_t>(y * 16 + x)]) << x << "," << y;
  for (DWORD i = 0; i < D3DRS_STATE_COUNT; ++i) {
    DWORD value = 0;
    device_->GetRenderState(static_cast<D3DRENDERSTATETYPE>(i), &value);
    EXPECT_EQ(value, renderBefore[i]) << "render state " << i;
  }
  for (DWORD i = 1; i < D3DTSS_STATE_COUNT; ++i) {
    DWORD value = 0;
    device_->GetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(i), &value);
    EXPECT_EQ(value, stageBefore[i]) << "stage state " << i;
  }
  DWORD fvf = 0;
  device_->GetVertexShader(&fvf);
  EXPECT_EQ(fvf, kScreenFvf);
  IDirect3DBaseTexture8* texture = nullptr;
  // GetTexture adds a reference, taken back by the Release below.
  device_->GetTexture(0, &texture);
  EXPECT_EQ(texture, red);
  if (texture) texture->Release();
  IDirect3DVertexBuffer8* streamAfter = nullptr;
  UINT strideAfter = 0;
  device_->GetStreamSource(0, &streamAfter, &strideAfter);
  EXPECT_EQ(streamAfter, stream);
  EXPECT_EQ(strideAfter, stride);
  if (streamAfter) streamAfter->Release();
  if (stream) stream->Release();
  BOOL enabled = FALSE;
  EXPECT_EQ(device_->GetLightEnable(3, &enabled), D3D_OK);
  EXPECT_TRUE(enabled);
  // The warm-up may use light 0 but must not leave it defined on the device.
  EXPECT_EQ(device_->GetLightEnable(0, &enabled), D3DERR_INVALIDCALL) << "a light the warm-up used stays undefined";

  // The next draw sees the device's own settings: red, modulated, unlit.
  DrawRect(8, 0, 16, 16, 0xffffffff, 0.5f);
  EXPECT_TRUE(ColorNear(Pixel(12, 8), 0xffff0000));
  // The left half, drawn before the warm-up, is unchanged.
  EXPECT_EQ(Pixel(4, 8), before[8 * 16 + 4]);
  device_->SetTexture(0, nullptr);
  red->Release();
}

}  // namespace
}  // namespace d3d8_test

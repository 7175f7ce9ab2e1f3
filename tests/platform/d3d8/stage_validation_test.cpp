// What the device says of its texture stages: ValidateDevice, the caps' stage operations and the warning for a
// setting it does not draw.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/d3d8/device_fixture.h"

namespace d3d8_test {
namespace {

// Checks what the device reports about its texture stages against what it draws. ValidateDevice
// results are tested for a set of stage settings, the caps' TextureOpCaps are compared with each
// operation's drawn pixels, and a stderr warning is expected once for a setting that is not drawn.
// Settings go through Stages::With, which reads each state's old value, sets the new one, runs a
// check and restores the old values in reverse order. Cases in one loop therefore start from the
// same stage state. StageSetting names one texture stage state and its value.
struct StageSetting {
  DWORD stage;
  D3DTEXTURESTAGESTATETYPE type;
  DWORD value;
};

// Fixture on a 16x16 device; it adds With for temporary stage settings.
class Stages : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(CreateDevice(16, 16), D3D_OK);
  }
  // Makes the settings, then puts the earlier values back when `check` is done.
  void With(const std::vector<StageSetting>& settings, const std::function<void()>& check) {
    std::vector<StageSetting> before;
    for (const StageSetting& s : settings) {
      DWORD value = 0;
      // A failed ASSERT returns from With itself, which skips both check and the restore.
      ASSERT_EQ(device_->GetTextureStageState(s.stage, s.type, &value), D3D_OK);
      before.push_back({s.stage, s.type, value});
      ASSERT_EQ(device_->SetTextureStageState(s.stage, s.type, s.value), D3D_OK);
    }
    check();
    // Restoring in reverse means that when one state is set twice, the value from before the first
    // change is the one left.
    for (auto it = before.rbegin(); it != before.rend(); ++it)
      device_->SetTextureStageState(it->stage, it->type, it->value);
  }
};

TEST_F(Stages, ValidateDeviceNamesTheFirstSettingThatIsNotDrawn) {
  struct Case {
    const char* name;
    std::vector<StageSetting> settings;
    HRESULT expected;
  };
  // The error names the first setting that is not drawn: the colour operation is checked before
  // the alpha operation, and stage settings after a disabled stage 0 are not checked at all.
  const Case cases[] = {
      {"the defaults", {}, D3D_OK},
      {"modulate 2x", {{0, D3DTSS_COLOROP, D3DTOP_MODULATE2X}}, D3D_OK},
      {"modulate 4x", {{0, D3DTSS_ALPHAOP, D3DTOP_MODULATE4X}}, D3D_OK},
      {"add of complemented and replicated arguments",
       {{0, D3DTSS_COLOROP, D3DTOP_ADD},
        {0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT},
        {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE}},
       D3D_OK},
      {"an argument the operation does not read",
       {{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1}, {0, D3DTSS_COLORARG2, D3DTA_TFACTOR}},
       D3D_OK},
      {"a disabled stage 0 disables the rest",
       {{0, D3DTSS_COLOROP, D3DTOP_DISABLE},
        {0, D3DTSS_ALPHAOP, D3DTOP_SUBTRACT},
        {1, D3DTSS_COLOROP, D3DTOP_MODULATE}},
       D3D_OK},
      {"the texture factor",
       {{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1}, {0, D3DTSS_COLORARG1, D3DTA_TFACTOR}},
       D3DERR_UNSUPPORTEDCOLORARG},
      {"the specular colour", {{0, D3DTSS_COLORARG2, D3DTA_SPECULAR}}, D3DERR_UNSUPPORTEDCOLORARG},
      {"the temporary register", {{0, D3DTSS_COLORARG1, D3DTA_TEMP}}, D3DERR_UNSUPPORTEDCOLORARG},
      {"add signed", {{0, D3DTSS_COLOROP, D3DTOP_ADDSIGNED}}, D3DERR_UNSUPPORTEDCOLOROPERATION},
      {"subtract", {{0, D3DTSS_COLOROP, D3DTOP_SUBTRACT}}, D3DERR_UNSUPPORTEDCOLOROPERATION},
      {"blend by the diffuse alpha", {{0, D3DTSS_COLOROP, D3DTOP_BLENDDIFFUSEALPHA}}, D3DERR_UNSUPPORTEDCOLOROPERATION},
      {"blend by the texture alpha", {{0, D3DTSS_COLOROP, D3DTOP_BLENDTEXTUREALPHA}}, D3DERR_UNSUPPORTEDCOLOROPERATION},
      {"the colour operation comes first",
       {{0, D3DTSS_COLOROP, D3DTOP_LERP}, {0, D3DTSS_ALPHAOP, D3DTOP_LERP}},
       D3DERR_UNSUPPORTEDCOLOROPERATION},
      {"an alpha operation", {{0, D3DTSS_ALPHAOP, D3DTOP_SUBTRACT}}, D3DERR_UNSUPPORTEDALPHAOPERATION},
      {"an alpha argument",
       {{0, D3DTSS_ALPHAOP, D3DTOP_MODULATE}, {0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR}},
       D3DERR_UNSUPPORTEDALPHAARG},
      {"a second stage", {{1, D3DTSS_COLOROP, D3DTOP_MODULATE}}, D3DERR_UNSUPPORTEDCOLOROPERATION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    With(c.settings, [&] {
      DWORD passes = 0;
      EXPECT_EQ(device_->ValidateDevice(&passes), c.expected);
      // The pass count is only meaningful when validation succeeds, and then it must be a single
      // pass.
      if (c.expected == D3D_OK) {
        EXPECT_EQ(passes, 1u);
      }
    });
  }
  // A null pass-count pointer is refused.
  EXPECT_EQ(device_->ValidateDevice(nullptr), D3DERR_INVALIDCALL);
}

// The colour the API's formula gives for one stage operation with the
// texture as its first argument and the diffuse colour as its second, one
// channel in 0..255; -1 for an operation this table does not know.
int Formula(DWORD op, int texture, int diffuse, int textureAlpha, int diffuseAlpha) {
  // Each channel is scaled to 0..1, combined, then clamped and rounded back to 0..255. For
  // example, MODULATE of 128 with 64 gives 128/255 * 64/255 * 255, which is about 32.
  const double t = texture / 255.0, d = diffuse / 255.0, ta = textureAlpha / 255.0, da = diffuseAlpha / 255.0;
  double v;
  switch (op) {
    case D3DTOP_DISABLE: v = d; break;  // the stage passes the diffuse colour on
    case D3DTOP_SELECTARG1: v = t; break;
    case D3DTOP_SELECTARG2: v = d; break;
    case D3DTOP_MODULATE: v = t * d; break;
    case D3DTOP_MODULATE2X: v = 2 * t * d; break;
    case D3DTOP_MODULATE4X: v = 4 * t * d; break;
    case D3DTOP_ADD: v = t + d; break;
    case D3DTOP_ADDSIGNED: v = t + d - 0.5; break;
    case D3DTOP_ADDSIGNED2X: v = 2 * (t + d - 0.5); break;
    case D3DTOP_SUBTRACT: v = t - d; break;
    case D3DTOP_ADDSMOOTH: v = t + d - t * d; break;
    case D3DTOP_BLENDDIFFUSEALPHA: v = t * da + d * (1 - da); break;
    case D3DTOP_BLENDTEXTUREALPHA: v = t * ta + d * (1 - ta); break;
    case D3DTOP_BLENDCURRENTALPHA: v = t * da + d * (1 - da); break;  // stage 0's current is the diffuse
    default: return -1;
  }
  // Clamping keeps ADD and MODULATE4X results from passing 255 or falling below 0.
  return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// The caps list every stage operation the device draws and no other, on one
// stage; screen vertices are not clipped. Each operation they claim draws by
// the API's formula, each they do not is refused by ValidateDevice.
TEST_F(Stages, CapsListExactlyTheOperationsDrawn) {
  D3DCAPS8 caps{};
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(
      caps.TextureOpCaps,
      static_cast<DWORD>(D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                         D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD));
  EXPECT_EQ(caps.MaxTextureBlendStages, 1u);
  EXPECT_EQ(caps.MaxSimultaneousTextures, 1u);
  // Screen vertices are not clipped, so the cap that claims such clipping must be absent.
  EXPECT_FALSE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_CLIPTLVERTS);

  // Texture 0x40806010 with diffuse 0x80402080.
  const DWORD texel = 0x40806010, diffuse = 0x80402080;
  IDirect3DTexture8* texture = MakeTexture(1, 1, {texel});
  device_->SetTexture(0, texture);
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  const auto channel = [](DWORD color, int shift) { return static_cast<int>((color >> shift) & 0xff); };
  int drawn = 0;
  // Runs every D3DTEXTUREOP from DISABLE to LERP on both colour and alpha.
  for (DWORD op = D3DTOP_DISABLE; op <= D3DTOP_LERP; ++op) {
    SCOPED_TRACE(testing::Message() << "operation " << op);
    With({{0, D3DTSS_COLOROP, op}, {0, D3DTSS_ALPHAOP, op}}, [&] {
      DWORD passes = 0;
      // The TEXOPCAPS bit for operation n is 1 << (n - 1), so DISABLE (1) is bit 0.
      if (!(caps.TextureOpCaps & (1u << (op - 1)))) {
        EXPECT_EQ(device_->ValidateDevice(&passes), D3DERR_UNSUPPORTEDCOLOROPERATION) << "not claimed, yet taken";
        return;
      }
      EXPECT_EQ(device_->ValidateDevice(&passes), D3D_OK);
      DWORD expected = 0;
      // Works out all four channels, alpha included, since ALPHAOP is set to the same operation.
      for (int shift = 0; shift < 32; shift += 8) {
        const int value =
            Formula(op, channel(texel, shift), channel(diffuse, shift), channel(texel, 24), channel(diffuse, 24));
        // Inside the lambda this ASSERT ends only the current operation's check.
        ASSERT_GE(value, 0) << "claimed, and this test knows no formula to check its pixels against";
        expected |= static_cast<DWORD>(value) << shift;
      }
      // A green clear shows if the rectangle is not drawn.
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff00ff00, 1.0f, 0);
      DrawRect(0, 0, 16, 16, diffuse);
      EXPECT_TRUE(ColorNear(Pixel(8, 8), expected));
      ++drawn;
    });
  }
  // Seven operations are claimed, and each must have been drawn.
  EXPECT_EQ(drawn, 7);

  // The pixels of the six that read the texture, worked out by hand.
  struct Case {
    D3DTEXTUREOP op;
    DWORD expected;
  };
  // ADD per channel: 0x40 + 0x80 = 0xc0, 0x80 + 0x40 = 0xc0, 0x60 + 0x20 = 0x80, and 0x10 + 0x80 =
  // 0x90.
  const Case cases[] = {{D3DTOP_SELECTARG1, 0x40806010}, {D3DTOP_SELECTARG2, 0x80402080}, {D3DTOP_MODULATE, 0x20200c08},
                        {D3DTOP_MODULATE2X, 0x40401810}, {D3DTOP_MODULATE4X, 0x80803020}, {D3DTOP_ADD, 0xc0c08090}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    // Set directly rather than through With, so each case overwrites the previous one's operation.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, c.op);
    DrawRect(0, 0, 16, 16, diffuse);
    EXPECT_TRUE(ColorNear(Pixel(8, 8), c.expected));
  }
  device_->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(Stages, ASettingThatIsNotDrawnIsReportedOnceOnTheDiagnosticsChannel) {
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  // Draws once under the settings and returns everything the draw wrote to stderr.
  const auto warningsOfDraw = [&](const std::vector<StageSetting>& settings) {
    std::string said;
    With(settings, [&] {
      testing::internal::CaptureStderr();
      DrawRect(0, 0, 16, 16, 0xffffffff);
      said = testing::internal::GetCapturedStderr();
    });
    return said;
  };
  const std::vector<StageSetting> factorBlend = {{0, D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA}};
  // D3DTOP_BLENDFACTORALPHA is 14, the number the warning prints.
  EXPECT_EQ(warningsOfDraw(factorBlend),
            "korvash: d3d8: warning: texture stage 0: D3DTSS_COLOROP 14 is not drawn; the stage gives the vertex "
            "colour in its place\n");
  // The same setting a second time prints nothing: a warning is given once per setting.
  EXPECT_EQ(warningsOfDraw(factorBlend), "");
  // D3DTA_TEMP (5) with D3DTA_COMPLEMENT (0x10) makes argument 21.
  EXPECT_EQ(
      warningsOfDraw({{0, D3DTSS_ALPHAOP, D3DTOP_MODULATE}, {0, D3DTSS_ALPHAARG1, D3DTA_TEMP | D3DTA_COMPLEMENT}}),
      "korvash: d3d8: warning: texture stage 0: D3DTSS_ALPHAARG1 21 is not drawn; the vertex colour is read in "
      "its place\n");
  // A stage beyond 0 is reported as not drawn whatever its operation.
  EXPECT_EQ(warningsOfDraw({{1, D3DTSS_COLOROP, D3DTOP_MODULATEINVCOLOR_ADDALPHA}}),
            "korvash: d3d8: warning: texture stage 1: D3DTSS_COLOROP 21 is not drawn; only stage 0 is\n");
  // What is drawn says nothing.
  EXPECT_EQ(warningsOfDraw({{0, D3DTSS_COLOROP, D3DTOP_MODULATE4X}, {1, D3DTSS_COLOROP, D3DTOP_DISABLE}}), "");
}

}  // namespace
}  // namespace d3d8_test

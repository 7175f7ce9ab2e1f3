// The specialised fixed-function programs: which settings name a program, what its text leaves out, and that the
// device builds each combination once and keeps it.
#include <gtest/gtest.h>

#include <string>

#include "platform/d3d8/internal/shaders.h"
#include "tests/platform/d3d8/device_fixture.h"

namespace d3d8_test {
namespace {

using platform::d3d8::FixedFunctionState;

// Baseline state for the key tests: colour is texture times diffuse, and alpha is the texture's
// alone. All other fields keep FixedFunctionState's defaults, and each case changes one thing from
// here.
FixedFunctionState TexturedModulate() {
  FixedFunctionState s;
  s.colorOp = D3DTOP_MODULATE;
  s.colorArg1 = D3DTA_TEXTURE;
  s.colorArg2 = D3DTA_DIFFUSE;
  s.alphaOp = D3DTOP_SELECTARG1;
  s.alphaArg1 = D3DTA_TEXTURE;
  s.alphaArg2 = D3DTA_DIFFUSE;
  return s;
}

// Key() must ignore settings that cannot change the output. For example, alphaArg2 is unused while
// alphaOp selects the first argument, and lightCount matters only when lighting is on and the
// vertices have normals.
TEST(ProgramKey, SettingsWithoutEffectNameTheSameProgram) {
  struct Case {
    const char* name;
    void (*change)(FixedFunctionState&);
  };
  const Case cases[] = {
      {"second argument of select-first", [](FixedFunctionState& s) { s.alphaArg2 = D3DTA_TEXTURE; }},
      {"current reads as diffuse", [](FixedFunctionState& s) { s.colorArg2 = D3DTA_CURRENT; }},
      {"lights without lighting", [](FixedFunctionState& s) { s.lightCount = 3; }},
      {"lighting without normals",
       [](FixedFunctionState& s) {
         s.lighting = true;
         s.lightCount = 2;
       }},
      {"colour vertex without a vertex colour", [](FixedFunctionState& s) { s.colorVertex = true; }},
      {"unknown alpha comparison", [](FixedFunctionState& s) { s.alphaFunc = 0; }},
      {"blending on screen vertices",
       [](FixedFunctionState& s) {
         s.pretransformed = true;
         s.blendCount = 2;
       }},
  };
  for (const Case& c : cases) {
    FixedFunctionState base = TexturedModulate(), changed = TexturedModulate();
    // For this case the base is also made pretransformed, so that only blendCount differs;
    // pretransformed alone changes the key, as the next test shows.
    if (std::string(c.name) == "blending on screen vertices") base.pretransformed = true;
    c.change(changed);
    EXPECT_EQ(base.Key(), changed.Key()) << c.name;
  }
  FixedFunctionState off = TexturedModulate(), offOtherAlpha = TexturedModulate();
  // The chained assignment disables colour in both states; after the next line only alphaOp
  // differs.
  off.colorOp = offOtherAlpha.colorOp = D3DTOP_DISABLE;
  offOtherAlpha.alphaOp = D3DTOP_MODULATE;
  EXPECT_EQ(off.Key(), offOtherAlpha.Key()) << "a disabled stage ignores its alpha operation";
}

// Each case changes one field that alters the work, so its key must differ from the baseline's
// key.
TEST(ProgramKey, SettingsThatChangeTheWorkNameAnotherProgram) {
  struct Case {
    const char* name;
    void (*change)(FixedFunctionState&);
  };
  const Case cases[] = {
      {"colour operation", [](FixedFunctionState& s) { s.colorOp = D3DTOP_ADD; }},
      {"complemented argument", [](FixedFunctionState& s) { s.colorArg1 = D3DTA_TEXTURE | D3DTA_COMPLEMENT; }},
      {"replicated alpha", [](FixedFunctionState& s) { s.alphaArg1 = D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE; }},
      {"fog mode", [](FixedFunctionState& s) { s.fogMode = D3DFOG_LINEAR; }},
      {"alpha test", [](FixedFunctionState& s) { s.alphaFunc = D3DCMP_GREATEREQUAL; }},
      {"vertex colour", [](FixedFunctionState& s) { s.hasDiffuse = true; }},
      {"vertex blending", [](FixedFunctionState& s) { s.blendCount = 1; }},
      {"screen vertices", [](FixedFunctionState& s) { s.pretransformed = true; }},
      {"lighting", [](FixedFunctionState& s) { s.lighting = s.hasNormal = true; }},
      {"depth range", [](FixedFunctionState& s) { s.depthFix = true; }},
  };
  const uint64_t base = TexturedModulate().Key();
  for (const Case& c : cases) {
    FixedFunctionState changed = TexturedModulate();
    c.change(changed);
    EXPECT_NE(base, changed.Key()) << c.name;
  }
  FixedFunctionState one = TexturedModulate(), two = TexturedModulate();
  // Both states are lit and have normals so that the light count takes effect; without them,
  // lights were shown to be ignored.
  one.lighting = two.lighting = one.hasNormal = two.hasNormal = true;
  one.lightCount = 1;
  two.lightCount = 2;
  EXPECT_NE(one.Key(), two.Key()) << "light count";
}

TEST(ProgramText, HoldsOnlyTheWorkItsStateAsks) {
  std::string vertex, fragment;
  FixedFunctionState plain;  // stage disabled, no fog, no alpha test, no lighting
  // ProgramSources writes the vertex and fragment text for a normalized state, and the test checks
  // for pieces of that text.
  platform::d3d8::ProgramSources(plain.Normalized(), &vertex, &fragment);
  EXPECT_EQ(fragment.find("texture("), std::string::npos);
  EXPECT_EQ(fragment.find("discard"), std::string::npos);
  EXPECT_EQ(fragment.find("uFog"), std::string::npos);
  EXPECT_EQ(vertex.find("aNormal"), std::string::npos);

  FixedFunctionState lit = TexturedModulate();
  lit.lighting = lit.hasNormal = true;
  lit.lightCount = 2;
  lit.fogMode = D3DFOG_LINEAR;
  lit.alphaFunc = D3DCMP_GREATER;
  platform::d3d8::ProgramSources(lit.Normalized(), &vertex, &fragment);
  EXPECT_NE(fragment.find("texture("), std::string::npos);
  EXPECT_NE(fragment.find("> uAlphaRef"), std::string::npos);
  // Two lights produce references to index 1 but none to index 2, so the lights are written out
  // one by one. The loop below also requires the text to have no "for (" loops and no bool or int
  // uniforms, which means these choices are fixed in the text rather than made at run time.
  EXPECT_NE(vertex.find("uLightDirection[1])"), std::string::npos);
  EXPECT_EQ(vertex.find("uLightDirection[2])"), std::string::npos);
  for (const std::string* text : {&vertex, &fragment}) {
    EXPECT_EQ(text->find("for ("), std::string::npos) << *text;
    EXPECT_EQ(text->find("uniform bool"), std::string::npos) << *text;
    EXPECT_EQ(text->find("uniform int"), std::string::npos) << *text;
  }
}

class Programs : public DeviceTest {};

// Depth and lighting are off, so only the colour operation changes between draws. The first two
// draws build the select-arg2 and add programs; three more rounds of switching between them must
// not raise ProgramCount.
TEST_F(Programs, EachCombinationIsBuiltOnceAndKept) {
  ASSERT_EQ(CreateDevice(16, 16), D3D_OK);
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  DrawRect(0, 0, 16, 16, 0xff808080);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
  DrawRect(0, 0, 16, 16, 0xff808080);
  const int built = platform::d3d8::ProgramCount();
  for (int i = 0; i < 3; ++i) {
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    DrawRect(0, 0, 8, 16, 0xff808080);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    DrawRect(8, 0, 16, 16, 0xff808080);
  }
  EXPECT_EQ(platform::d3d8::ProgramCount(), built);
  // The left half was drawn with select-arg2, which passes the grey vertex colour through.
  EXPECT_TRUE(ColorNear(Pixel(4, 8), 0xff808080));
  // Without a texture the adding stage passes the grey vertex colour on.
  EXPECT_TRUE(ColorNear(Pixel(12, 8), 0xff808080));
}

// Stage settings that differ only in where an argument reads from must each
// get their own program, whichever of them is drawn first.
TEST_F(Programs, ArgumentSourcesKeepTheirOwnPrograms) {
  // A 1 x 1 red texture is drawn over a green vertex colour. The complement of red is cyan and the
  // complement of green is magenta, red plus green gives yellow, and green plus green stays at
  // full green.
  ASSERT_EQ(CreateDevice(16, 16), D3D_OK);
  IDirect3DTexture8* red = MakeTexture(1, 1, {0xffff0000});
  ASSERT_NE(red, nullptr);
  device_->SetTexture(0, red);
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  struct Case {
    const char* name;
    DWORD op, arg1, arg2, expected;  // drawn over a green vertex colour
  };
  const Case cases[] = {
      {"texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xffff0000},
      {"diffuse", D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TEXTURE, 0xff00ff00},
      {"complemented texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, 0xff00ffff},
      {"complemented diffuse", D3DTOP_SELECTARG1, D3DTA_DIFFUSE | D3DTA_COMPLEMENT, D3DTA_TEXTURE, 0xffff00ff},
      {"texture plus diffuse", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xffffff00},
      {"diffuse plus diffuse", D3DTOP_ADD, D3DTA_DIFFUSE, D3DTA_DIFFUSE, 0xff00ff00},
  };
  // The second round draws each case after every other case's program exists. If two cases shared
  // a key, a program kept from one would draw the other in the wrong colour.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      device_->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
      device_->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
      device_->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
      // Alpha is set the same way in every case, so only the colour operation and its arguments
      // differ.
      device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
      device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      DrawRect(0, 0, 16, 16, 0xff00ff00);
      EXPECT_TRUE(ColorNear(Pixel(8, 8), c.expected)) << c.name << " in round " << round;
    }
  }
  // The texture is unbound before it is released.
  device_->SetTexture(0, nullptr);
  red->Release();
}

}  // namespace
}  // namespace d3d8_test

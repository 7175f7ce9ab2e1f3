// The GL call counter, and the draw path's promise that a setting repeated with its current value costs no GL call.
#include <functional>
#include <string>

#include "tests/platform/d3d8/device_fixture.h"

namespace d3d8_test {
namespace {

// A named batch of device calls, run between two counted draws.
struct Case {
  std::string name;
  std::function<void(IDirect3DDevice8*)> settings;
};

// Each test starts from a 32x32 device with a textured, blended, culled and fogged screen-space
// quad already drawn once while counting. After that, a draw with nothing new set costs exactly
// one GL call, which is the baseline every test here compares against.
class GlCalls : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(CreateDevice(32, 32), D3D_OK);
    const ScreenVertex quad[4] = {{-0.5f, 31.5f, 0.5f, 1, 0xffffffff, 0, 1},
                                  {-0.5f, -0.5f, 0.5f, 1, 0xffffffff, 0, 0},
                                  {31.5f, 31.5f, 0.5f, 1, 0xffffffff, 1, 1},
                                  {31.5f, -0.5f, 0.5f, 1, 0xffffffff, 1, 0}};
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof quad, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer_), D3D_OK);
    BYTE* data = nullptr;
    ASSERT_EQ(buffer_->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, quad, sizeof quad);
    buffer_->Unlock();
    texture_ = MakeTexture(2, 2, {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff});
    device_->SetTexture(0, texture_);
    device_->SetVertexShader(kScreenFvf);
    device_->SetStreamSource(0, buffer_, sizeof(ScreenVertex));
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Counting is switched on before this first draw, so everything set above goes out here; later
    // counts then start from state that GL already holds.
    platform::test::CountGlCalls(true);
    DrawQuad();  // sends everything set so far
  }
  // Counting is switched off first, and the texture and stream are unbound before they are
  // released, so the objects are no longer set on the device when the fixture drops its own
  // references.
  void TearDown() override {
    platform::test::CountGlCalls(false);
    if (device_) {
      device_->SetTexture(0, nullptr);
      device_->SetStreamSource(0, nullptr, 0);
    }
    if (texture_) texture_->Release();
    if (buffer_) buffer_->Release();
    DeviceTest::TearDown();
  }
  void DrawQuad() { ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK); }
  // GL calls made by the settings plus one draw.
  std::uint64_t CallsToDrawAfter(const std::function<void()>& settings) {
    // The result is the counter's difference across the settings and one draw: 1 means only the
    // draw itself reached GL, and more than 1 means some setting was sent.
    std::uint64_t before = platform::test::GlCallCount();
    settings();
    DrawQuad();
    return platform::test::GlCallCount() - before;
  }

  IDirect3DVertexBuffer8* buffer_ = nullptr;
  IDirect3DTexture8* texture_ = nullptr;
};

// The draw alone counts as one call; with counting off the counter does not move at all, so the
// same draw counts 0.
TEST_F(GlCalls, CountsOnlyWhileSwitchedOn) {
  EXPECT_EQ(CallsToDrawAfter([] {}), 1u);
  platform::test::CountGlCalls(false);
  EXPECT_EQ(CallsToDrawAfter([] {}), 0u);
  platform::test::CountGlCalls(true);
  platform::test::CountGlCalls(true);  // switching on twice still counts each call once
  EXPECT_EQ(CallsToDrawAfter([] {}), 1u);
}

// Each case sets values already in force and expects only the draw's call. ZENABLE, LIGHTING,
// stage-0 COLOROP and stage-1 COLOROP are never set in SetUp, so the test relies on the values
// written here already being the device's current ones.
TEST_F(GlCalls, SettingsRepeatedWithTheirValuesCostNoGlCall) {
  IDirect3DTexture8* texture = texture_;
  IDirect3DVertexBuffer8* buffer = buffer_;
  const Case cases[] = {
      {"render states",
       [](IDirect3DDevice8* d) {
         d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
         d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
         d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
         d->SetRenderState(D3DRS_FOGENABLE, TRUE);
         d->SetRenderState(D3DRS_ZENABLE, TRUE);
         d->SetRenderState(D3DRS_LIGHTING, TRUE);
       }},
      {"stage states",
       [](IDirect3DDevice8* d) {
         d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
         d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
         d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
         d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
       }},
      {"texture", [texture](IDirect3DDevice8* d) { d->SetTexture(0, texture); }},
      {"vertex format", [](IDirect3DDevice8* d) { d->SetVertexShader(kScreenFvf); }},
      {"stream source", [buffer](IDirect3DDevice8* d) { d->SetStreamSource(0, buffer, sizeof(ScreenVertex)); }},
      {"a state block holding the current values",
       [](IDirect3DDevice8* d) {
         // A state block is recorded, captured and applied with the values already current, so
         // applying it writes nothing new and must send nothing.
         DWORD block = 0;
         d->BeginStateBlock();
         d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
         d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
         d->EndStateBlock(&block);
         d->CaptureStateBlock(block);
         d->ApplyStateBlock(block);
         d->DeleteStateBlock(block);
       }},
  };
  for (const Case& c : cases) {
    // The device pointer is copied so the lambda can capture it by reference alongside the case.
    IDirect3DDevice8* device = device_;
    EXPECT_EQ(CallsToDrawAfter([&] { c.settings(device); }), 1u) << c.name;
  }
}

// The overlay's state blocks change many settings and change them back
// around every sprite; the next draw must not send any of them again.
TEST_F(GlCalls, SettingsChangedAndChangedBackCostNoGlCall) {
  // The material is set and drawn once before the cases, so its first upload stays outside the
  // counts and the last case repeats a value GL already has.
  IDirect3DTexture8* texture = texture_;
  D3DMATERIAL8 material{};
  material.Diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
  device_->SetMaterial(&material);
  DrawQuad();
  // Every case changes a setting and restores it before the draw. One call per draw means the
  // layer compares against what GL last received, not against the last value written in between.
  const Case cases[] = {
      {"blending",
       [](IDirect3DDevice8* d) {
         d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
         d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
         d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
         d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
       }},
      {"depth",
       [](IDirect3DDevice8* d) {
         d->SetRenderState(D3DRS_ZENABLE, FALSE);
         d->SetRenderState(D3DRS_ZENABLE, TRUE);
       }},
      {"culling",
       [](IDirect3DDevice8* d) {
         d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
         d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
       }},
      {"fog",
       [](IDirect3DDevice8* d) {
         d->SetRenderState(D3DRS_FOGENABLE, FALSE);
         d->SetRenderState(D3DRS_FOGENABLE, TRUE);
       }},
      {"alpha test",
       [](IDirect3DDevice8* d) {
         d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
         d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
       }},
      {"lighting",
       [](IDirect3DDevice8* d) {
         d->SetRenderState(D3DRS_LIGHTING, FALSE);
         d->SetRenderState(D3DRS_LIGHTING, TRUE);
       }},
      {"stage operations",
       [](IDirect3DDevice8* d) {
         d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
       }},
      {"texture",
       [texture](IDirect3DDevice8* d) {
         d->SetTexture(0, nullptr);
         d->SetTexture(0, texture);
       }},
      {"the same material again", [material](IDirect3DDevice8* d) { d->SetMaterial(&material); }},
  };
  for (const Case& c : cases) {
    IDirect3DDevice8* device = device_;
    EXPECT_EQ(CallsToDrawAfter([&] { c.settings(device); }), 1u) << c.name;
  }
}

// The converse check: a real change to culling, filtering, the texture or the stream must add at
// least one GL call to the draw, so the caching never swallows a change.
TEST_F(GlCalls, ChangedSettingsStillReachGl) {
  EXPECT_GT(CallsToDrawAfter([&] { device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW); }), 1u);
  EXPECT_GT(CallsToDrawAfter([&] { device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT); }), 1u);
  EXPECT_GT(CallsToDrawAfter([&] { device_->SetTexture(0, nullptr); }), 1u);
  IDirect3DVertexBuffer8* other = nullptr;
  // A second buffer makes the stream source differ from buffer_. It is unset again before its
  // release so the device does not keep it bound.
  ASSERT_EQ(device_->CreateVertexBuffer(4 * sizeof(ScreenVertex), 0, 0, D3DPOOL_MANAGED, &other), D3D_OK);
  EXPECT_GT(CallsToDrawAfter([&] { device_->SetStreamSource(0, other, sizeof(ScreenVertex)); }), 1u);
  device_->SetStreamSource(0, nullptr, 0);
  other->Release();
}

}  // namespace
}  // namespace d3d8_test

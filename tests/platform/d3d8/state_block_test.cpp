// State blocks: recording without applying, capture and apply of exactly the recorded settings.
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "tests/platform/d3d8/device_fixture.h"

namespace d3d8_test {
namespace {

// Fixture that gives each state-block test a fresh 16 x 16 device, plus two readers that return
// the device's current render-state and texture-stage values.
class StateBlocks : public DeviceTest {
 protected:
  // The device creation is asserted, so a test body never runs against a device that failed to
  // come up.
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(CreateDevice(16, 16), D3D_OK);
  }
  // Reads one render state; if the get fails, the 0 it starts with is returned, and the caller's
  // expected value then shows the mismatch.
  DWORD Render(D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    device_->GetRenderState(state, &value);
    return value;
  }
  // Same as Render, for one setting of one texture stage.
  DWORD Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    DWORD value = 0;
    device_->GetTextureStageState(stage, type, &value);
    return value;
  }
  // The overlay content the sprites record: texture, then a few settings.
  DWORD RecordOverlay(IDirect3DTexture8* texture) {
    // Every call between BeginStateBlock and EndStateBlock must leave the device unchanged; the
    // handle must come back as neither 0 nor 0xffffffff. Stage 1 is set as well as stage 0, so the
    // block spans more than one stage.
    EXPECT_EQ(device_->BeginStateBlock(), D3D_OK);
    device_->SetTexture(0, texture);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);  // recorded twice: the last value wins
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    DWORD block = 0;
    EXPECT_EQ(device_->EndStateBlock(&block), D3D_OK);
    EXPECT_NE(block, 0u);
    EXPECT_NE(block, 0xffffffffu);
    return block;
  }
};

// Fog and culling are set to values other than those the block records, so any recorded call that
// reached the device would show below.
TEST_F(StateBlocks, RecordingAppliesNothing) {
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  IDirect3DTexture8* texture = MakeTexture(1, 1, {0xffffffff});
  DWORD block = RecordOverlay(texture);
  // ZENABLE is never set by this test, so it must still be D3DZB_TRUE; the recorded FALSE must not
  // have reached it.
  EXPECT_EQ(Render(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
  EXPECT_EQ(Render(D3DRS_FOGENABLE), TRUE);
  EXPECT_EQ(Render(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));
  EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), FALSE);
  // GetTexture adds a reference to what it returns, hence the Release after each non-null result.
  IDirect3DBaseTexture8* bound = nullptr;
  device_->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);

  // Applying sets every recorded state; CULLMODE ends at CCW because the later of its two recorded
  // values replaced the earlier.
  EXPECT_EQ(device_->ApplyStateBlock(block), D3D_OK);
  EXPECT_EQ(Render(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_FALSE));
  EXPECT_EQ(Render(D3DRS_FOGENABLE), FALSE);
  EXPECT_EQ(Render(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
  device_->GetTexture(0, &bound);
  EXPECT_EQ(bound, texture);
  if (bound) bound->Release();
  // Once the block is deleted and slot 0 is unbound, the test's own Release must bring the
  // texture's count to 0.
  EXPECT_EQ(device_->DeleteStateBlock(block), D3D_OK);
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(texture->Release(), 0u);
}

// Two blocks with the same content: capture overwrites saved with the frame's settings, while draw
// keeps the overlay values as recorded.
TEST_F(StateBlocks, CaptureThenApplyRestoresExactlyTheRecordedSettings) {
  IDirect3DTexture8* mine = MakeTexture(1, 1, {0xffffffff});
  IDirect3DTexture8* theirs = MakeTexture(1, 1, {0xff000000});
  DWORD saved = RecordOverlay(mine), draw = RecordOverlay(mine);
  // The frame's own settings before a sprite draws.
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);  // not recorded
  device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  device_->SetTexture(0, theirs);

  // Capture replaces each value saved recorded with the device's current one, and only for those
  // states: fog TRUE, cull CW, ZENABLE TRUE, min filter LINEAR, texture theirs.
  EXPECT_EQ(device_->CaptureStateBlock(saved), D3D_OK);
  EXPECT_EQ(device_->ApplyStateBlock(draw), D3D_OK);
  EXPECT_EQ(Render(D3DRS_FOGENABLE), FALSE);
  EXPECT_EQ(Stage(0, D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_POINT));
  // LIGHTING is in neither block, so applying saved must leave this TRUE in place rather than
  // return it to FALSE.
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);  // changed while drawing, outside the block
  EXPECT_EQ(device_->ApplyStateBlock(saved), D3D_OK);

  EXPECT_EQ(Render(D3DRS_FOGENABLE), TRUE);
  EXPECT_EQ(Render(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));
  // ZENABLE was recorded as FALSE but captured as the device's TRUE, so applying saved brings back
  // TRUE.
  EXPECT_EQ(Render(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
  EXPECT_EQ(Render(D3DRS_LIGHTING), TRUE);
  EXPECT_EQ(Stage(0, D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
  IDirect3DBaseTexture8* bound = nullptr;
  device_->GetTexture(0, &bound);
  EXPECT_EQ(bound, theirs);
  if (bound) bound->Release();

  // The captured texture is held by the block: releasing it elsewhere is safe.
  device_->SetTexture(0, nullptr);
  // Release reaching 0 counts only the caller's references; applying saved afterwards binds the
  // same texture again, through the hold the block keeps on it.
  EXPECT_EQ(theirs->Release(), 0u);
  EXPECT_EQ(device_->ApplyStateBlock(saved), D3D_OK);
  // Unbinding before deleting both blocks lets every hold on mine go, so its final Release can
  // return 0.
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(device_->DeleteStateBlock(saved), D3D_OK);
  EXPECT_EQ(device_->DeleteStateBlock(draw), D3D_OK);
  EXPECT_EQ(mine->Release(), 0u);
}

// The bytes a getter fills in, for comparing settings of any type.
template <typename T>
std::vector<uint8_t> BytesOf(const T& value) {
  // Copies the object's bytes, so two values compare equal only when every byte matches.
  std::vector<uint8_t> bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// Each case turns one recordable call into a setter of two distinct values and a byte-returning
// getter. The same steps run for every case, and SCOPED_TRACE names the call that fails.
TEST_F(StateBlocks, EveryRecordableCallIsRecordedCapturedAndApplied) {
  // The count before anything is made; the test must end at the same count.
  const size_t alive = platform::test::LiveResourceCount();
  IDirect3DTexture8* textures[2] = {MakeTexture(1, 1, {0xffffffff}), MakeTexture(1, 1, {0xff000000})};
  IDirect3DVertexBuffer8* streams[2] = {};
  IDirect3DIndexBuffer8* indices[2] = {};
  for (int i = 0; i < 2; ++i) {
    // The sizes only make valid buffers; nothing is drawn from them, and only their identity as
    // bindings is compared.
    ASSERT_EQ(device_->CreateVertexBuffer(96, 0, 0, D3DPOOL_MANAGED, &streams[i]), D3D_OK);
    ASSERT_EQ(device_->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices[i]), D3D_OK);
  }
  IDirect3DDevice8* d = device_;
  struct Case {
    const char* name;
    std::function<void(int)> set;  // two different settings, 0 and 1
    std::function<std::vector<uint8_t>()> get;
  };
  const Case cases[] = {
      {"SetTransform",
       [d](int v) {
         D3DMATRIX m = Identity();
         // World element _11 becomes 1 for v = 0 and 2 for v = 1.
         m._11 = 1.0f + v;
         d->SetTransform(D3DTS_WORLD, &m);
       },
       [d] {
         D3DMATRIX m{};
         d->GetTransform(D3DTS_WORLD, &m);
         return BytesOf(m);
       }},
      {"SetMaterial",
       [d](int v) {
         D3DMATERIAL8 m{};
         m.Diffuse.r = 0.25f + v;
         d->SetMaterial(&m);
       },
       [d] {
         D3DMATERIAL8 m{};
         d->GetMaterial(&m);
         return BytesOf(m);
       }},
      {"SetLight",
       [d](int v) {
         D3DLIGHT8 l{};
         l.Type = D3DLIGHT_DIRECTIONAL;
         l.Direction = {1.0f + v, 0.0f, 1.0f};
         d->SetLight(2, &l);
       },
       [d] {
         D3DLIGHT8 l{};
         d->GetLight(2, &l);
         return BytesOf(l);
       }},
      {"LightEnable", [d](int v) { d->LightEnable(1, v); },
       [d] {
         // Starts at 2, a value neither LightEnable call stores.
         BOOL on = 2;
         d->GetLightEnable(1, &on);
         return BytesOf(on);
       }},
      {"SetViewport",
       [d](int v) {
         // Width 16 for v = 0 and 8 for v = 1.
         D3DVIEWPORT8 vp = {0, 0, 16u - 8u * v, 16, 0.0f, 1.0f};
         d->SetViewport(&vp);
       },
       [d] {
         D3DVIEWPORT8 vp{};
         d->GetViewport(&vp);
         return BytesOf(vp);
       }},
      {"SetRenderState", [d](int v) { d->SetRenderState(D3DRS_AMBIENT, 0x10203040u * (v + 1)); },
       [d] {
         // Ambient is 0x10203040 for v = 0 and 0x20406080 for v = 1.
         DWORD value = 0;
         d->GetRenderState(D3DRS_AMBIENT, &value);
         return BytesOf(value);
       }},
      {"SetTextureStageState", [d](int v) { d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP + v); },
       [d] {
         DWORD value = 0;
         d->GetTextureStageState(0, D3DTSS_ADDRESSU, &value);
         return BytesOf(value);
       }},
      {"SetTexture", [d, &textures](int v) { d->SetTexture(0, textures[v]); },
       [d] {
         // The reference GetTexture added is released at once, and only the pointer's bytes are
         // returned, so the getter adds nothing to the final count check.
         IDirect3DBaseTexture8* bound = nullptr;
         d->GetTexture(0, &bound);
         if (bound) bound->Release();
         return BytesOf(bound);
       }},
      {"SetVertexShader",
       [d](int v) { d->SetVertexShader(v ? D3DFVF_XYZ | D3DFVF_NORMAL : D3DFVF_XYZ | D3DFVF_DIFFUSE); },
       [d] {
         DWORD fvf = 0;
         d->GetVertexShader(&fvf);
         return BytesOf(fvf);
       }},
      {"SetStreamSource", [d, &streams](int v) { d->SetStreamSource(0, streams[v], 12u + 12u * v); },
       [d] {
         IDirect3DVertexBuffer8* bound = nullptr;
         UINT stride = 0;
         // Pointer bytes followed by stride bytes; the stride is 12 for v = 0 and 24 for v = 1.
         d->GetStreamSource(0, &bound, &stride);
         if (bound) bound->Release();
         std::vector<uint8_t> bytes = BytesOf(bound);
         for (uint8_t b : BytesOf(stride)) bytes.push_back(b);
         return bytes;
       }},
      {"SetIndices", [d, &indices](int v) { d->SetIndices(indices[v], 3u * v); },
       [d] {
         IDirect3DIndexBuffer8* bound = nullptr;
         UINT base = 0;
         // Same joining as the stream case; the base index is 0 for v = 0 and 3 for v = 1.
         d->GetIndices(&bound, &base);
         if (bound) bound->Release();
         std::vector<uint8_t> bytes = BytesOf(bound);
         for (uint8_t b : BytesOf(base)) bytes.push_back(b);
         return bytes;
       }},
  };
  // Per case: set 0 and read first; record 1 and require no change; apply and require a change;
  // set 0 and capture; set 1, apply, and require first again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set(0);
    const std::vector<uint8_t> first = c.get();
    ASSERT_EQ(device_->BeginStateBlock(), D3D_OK);
    c.set(1);
    DWORD block = 0;
    ASSERT_EQ(device_->EndStateBlock(&block), D3D_OK);
    EXPECT_EQ(c.get(), first) << "recording applied the call";
    ASSERT_EQ(device_->ApplyStateBlock(block), D3D_OK);
    const std::vector<uint8_t> second = c.get();
    EXPECT_NE(second, first) << "the call was not recorded";
    // Capture takes the current setting in place of the recorded one.
    c.set(0);
    ASSERT_EQ(device_->CaptureStateBlock(block), D3D_OK);
    c.set(1);
    // Setting 1 outside a recording must change the device directly, to the same bytes the applied
    // block produced.
    EXPECT_EQ(c.get(), second);
    ASSERT_EQ(device_->ApplyStateBlock(block), D3D_OK);
    EXPECT_EQ(c.get(), first) << "the capture missed the setting";
    EXPECT_EQ(device_->DeleteStateBlock(block), D3D_OK);
  }
  // The blocks held their textures and buffers: they go with the device's own bindings.
  device_->SetTexture(0, nullptr);
  device_->SetStreamSource(0, nullptr, 0);
  device_->SetIndices(nullptr, 0);
  // With every binding cleared and every block deleted, the caller's Release must be the last
  // reference on each object.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(textures[i]->Release(), 0u);
    EXPECT_EQ(streams[i]->Release(), 0u);
    EXPECT_EQ(indices[i]->Release(), 0u);
  }
  EXPECT_EQ(platform::test::LiveResourceCount(), alive) << "a deleted block kept a texture or buffer";
}

// A block keeps what it names alive after the caller and the device let go,
// and lets it go when it is deleted.
TEST_F(StateBlocks, ADeletedBlockLetsItsTexturesAndBuffersGo) {
  // The starting count; the three objects made below must raise it by exactly 3.
  const size_t alive = platform::test::LiveResourceCount();
  IDirect3DTexture8* texture = MakeTexture(1, 1, {0xffffffff});
  IDirect3DVertexBuffer8* stream = nullptr;
  IDirect3DIndexBuffer8* indices = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(96, 0, 0, D3DPOOL_MANAGED, &stream), D3D_OK);
  ASSERT_EQ(device_->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices), D3D_OK);
  ASSERT_EQ(platform::test::LiveResourceCount(), alive + 3);
  struct Case {
    const char* name;
    bool recorded;  // else the block records nothing and captures them
  };
  // Captured first: the caller's references go in the recorded case.
  for (const Case c : {Case{"captured", false}, Case{"recorded", true}}) {
    SCOPED_TRACE(c.name);
    // One block holds the three, each a second time through a second block.
    DWORD blocks[2] = {};
    // Both blocks record the same three bindings; in the captured case these are null, so the
    // blocks start out holding nothing.
    for (DWORD& block : blocks) {
      ASSERT_EQ(device_->BeginStateBlock(), D3D_OK);
      device_->SetTexture(0, c.recorded ? texture : nullptr);
      device_->SetStreamSource(0, c.recorded ? stream : nullptr, 32);
      device_->SetIndices(c.recorded ? indices : nullptr, 0);
      ASSERT_EQ(device_->EndStateBlock(&block), D3D_OK);
    }
    // Captured case: the objects are bound, captured into both blocks, then unbound, so only the
    // blocks and the caller still refer to them.
    if (!c.recorded) {
      device_->SetTexture(0, texture);
      device_->SetStreamSource(0, stream, 32);
      device_->SetIndices(indices, 0);
      for (DWORD block : blocks) ASSERT_EQ(device_->CaptureStateBlock(block), D3D_OK);
      device_->SetTexture(0, nullptr);
      device_->SetStreamSource(0, nullptr, 0);
      device_->SetIndices(nullptr, 0);
    }
    // The caller still holds all three in both cases, so the count cannot have fallen yet.
    EXPECT_EQ(platform::test::LiveResourceCount(), alive + 3);
    EXPECT_EQ(device_->DeleteStateBlock(blocks[0]), D3D_OK);
    EXPECT_EQ(platform::test::LiveResourceCount(), alive + 3) << "the other block still holds them";
    if (c.recorded) {
      // The caller's own references go: only the block keeps them now.
      EXPECT_EQ(texture->Release(), 0u);
      EXPECT_EQ(stream->Release(), 0u);
      EXPECT_EQ(indices->Release(), 0u);
      EXPECT_EQ(platform::test::LiveResourceCount(), alive + 3);
    }
    EXPECT_EQ(device_->DeleteStateBlock(blocks[1]), D3D_OK);
    // Only the recorded case lets go of all three here; in the captured case the caller's
    // references keep them for the recorded pass that follows.
    EXPECT_EQ(platform::test::LiveResourceCount(), c.recorded ? alive : alive + 3)
        << "the deleted block kept a texture or buffer";
  }
}

// The block records only a world translation of +1 in x; lighting is off, so the vertex colour is
// drawn unchanged.
TEST_F(StateBlocks, AnAppliedTransformReachesTheDrawing) {
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  ASSERT_EQ(device_->BeginStateBlock(), D3D_OK);
  const D3DMATRIX right = Translation(1.0f, 0.0f, 0.0f);
  device_->SetTransform(D3DTS_WORLD, &right);
  DWORD block = 0;
  ASSERT_EQ(device_->EndStateBlock(&block), D3D_OK);
  struct Vertex {
    float x, y, z;
    DWORD color;
  };
  // The left half of the screen, clockwise.
  const std::vector<Vertex> quad = {{-1, -1, 0.5f, 0xff00ff00}, {-1, 1, 0.5f, 0xff00ff00}, {0, 1, 0.5f, 0xff00ff00},
                                    {-1, -1, 0.5f, 0xff00ff00}, {0, 1, 0.5f, 0xff00ff00},  {0, -1, 0.5f, 0xff00ff00}};
  // Target and depth are both cleared, so each draw starts from black with nothing in front of it.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
  DrawList(D3DFVF_XYZ | D3DFVF_DIFFUSE, quad);
  // Clip-space x from -1 to 0 maps to pixels 0 to 7 of 16, so pixel 4 is inside the quad and pixel
  // 12 outside.
  EXPECT_TRUE(ColorNear(Pixel(4, 8), 0xff00ff00));
  EXPECT_TRUE(ColorNear(Pixel(12, 8), 0xff000000));
  // After the block is applied, x runs from 0 to 1, which moves the quad to the right half: pixel
  // 12 turns green and pixel 4 is black.
  ASSERT_EQ(device_->ApplyStateBlock(block), D3D_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
  DrawList(D3DFVF_XYZ | D3DFVF_DIFFUSE, quad);
  EXPECT_TRUE(ColorNear(Pixel(4, 8), 0xff000000));
  EXPECT_TRUE(ColorNear(Pixel(12, 8), 0xff00ff00));
  EXPECT_EQ(device_->DeleteStateBlock(block), D3D_OK);
}

// The block records a null texture binding; its handle is the only live one, so block + 1 names no
// block.
TEST_F(StateBlocks, MisuseIsRefused) {
  DWORD block = RecordOverlay(nullptr);
  EXPECT_EQ(device_->ApplyStateBlock(block + 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CaptureStateBlock(0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->EndStateBlock(&block), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->BeginStateBlock(), D3D_OK);
  // A second Begin while recording is refused, and Apply and Capture on an existing block are
  // refused until the recording ends.
  EXPECT_EQ(device_->BeginStateBlock(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->ApplyStateBlock(block), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CaptureStateBlock(block), D3DERR_INVALIDCALL);
  DWORD second = 0;
  // The refused second Begin left the first recording open, so this End succeeds and returns a new
  // handle.
  EXPECT_EQ(device_->EndStateBlock(&second), D3D_OK);
  EXPECT_NE(second, block);
  EXPECT_EQ(device_->DeleteStateBlock(block), D3D_OK);
  // A handle that was already deleted is refused.
  EXPECT_EQ(device_->DeleteStateBlock(block), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DeleteStateBlock(second), D3D_OK);
}

// A render state is recorded and a draw is issued during the recording; the draw must use the
// device's current culling, not the recorded value.
TEST_F(StateBlocks, RecordingDoesNotChangeWhatIsDrawn) {
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
  // The whole target, counter-clockwise on screen. The vertex input is set
  // before recording: set while recording, it would be recorded too.
  const DWORD red = 0xffff0000;
  // Pre-transformed vertices; the -0.5 edges line up with pixel boundaries, so the two triangles
  // cover all 16 x 16 pixels.
  const std::vector<ScreenVertex> quad = {{-0.5f, 15.5f, 0.5f, 1, red, 0, 0}, {15.5f, 15.5f, 0.5f, 1, red, 0, 0},
                                          {-0.5f, -0.5f, 0.5f, 1, red, 0, 0}, {15.5f, -0.5f, 0.5f, 1, red, 0, 0},
                                          {-0.5f, -0.5f, 0.5f, 1, red, 0, 0}, {15.5f, 15.5f, 0.5f, 1, red, 0, 0}};
  IDirect3DVertexBuffer8* buffer = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(sizeof(ScreenVertex) * 6, 0, 0, D3DPOOL_MANAGED, &buffer), D3D_OK);
  BYTE* data = nullptr;
  ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
  std::memcpy(data, quad.data(), sizeof(ScreenVertex) * quad.size());
  buffer->Unlock();
  device_->SetVertexShader(kScreenFvf);
  device_->SetStreamSource(0, buffer, sizeof(ScreenVertex));
  ASSERT_EQ(device_->BeginStateBlock(), D3D_OK);
  // Recorded only; the device keeps its default counter-clockwise culling.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Culled by the device's CCW culling, which the recording has not changed.
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
  DWORD block = 0;
  ASSERT_EQ(device_->EndStateBlock(&block), D3D_OK);
  // Still black: the draw issued during recording was culled.
  EXPECT_TRUE(ColorNear(Pixel(8, 8), 0xff000000));
  // Applying turns culling off, so the same draw now fills the target and pixel (8, 8) becomes
  // red.
  device_->ApplyStateBlock(block);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
  EXPECT_TRUE(ColorNear(Pixel(8, 8), red));
  device_->DeleteStateBlock(block);
  // Unbinding the stream drops the device's hold, so the test's Release must be the last one.
  device_->SetStreamSource(0, nullptr, 0);
  EXPECT_EQ(buffer->Release(), 0u);
}

}  // namespace
}  // namespace d3d8_test

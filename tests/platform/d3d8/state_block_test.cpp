// State blocks: recording without applying, capture and apply of exactly the recorded settings.
#include "tests/platform/d3d8/device_fixture.h"

namespace d3d8_test {
namespace {

class StateBlocks : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(CreateDevice(16, 16), D3D_OK);
  }
  DWORD Render(D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    device_->GetRenderState(state, &value);
    return value;
  }
  DWORD Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    DWORD value = 0;
    device_->GetTextureStageState(stage, type, &value);
    return value;
  }
  // The overlay content the sprites record: texture, then a few settings.
  DWORD RecordOverlay(IDirect3DTexture8* texture) {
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

TEST_F(StateBlocks, RecordingAppliesNothing) {
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  IDirect3DTexture8* texture = MakeTexture(1, 1, {0xffffffff});
  DWORD block = RecordOverlay(texture);
  EXPECT_EQ(Render(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
  EXPECT_EQ(Render(D3DRS_FOGENABLE), TRUE);
  EXPECT_EQ(Render(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));
  EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), FALSE);
  IDirect3DBaseTexture8* bound = nullptr;
  device_->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);

  EXPECT_EQ(device_->ApplyStateBlock(block), D3D_OK);
  EXPECT_EQ(Render(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_FALSE));
  EXPECT_EQ(Render(D3DRS_FOGENABLE), FALSE);
  EXPECT_EQ(Render(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
  device_->GetTexture(0, &bound);
  EXPECT_EQ(bound, texture);
  if (bound) bound->Release();
  EXPECT_EQ(device_->DeleteStateBlock(block), D3D_OK);
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(texture->Release(), 0u);
}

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

  EXPECT_EQ(device_->CaptureStateBlock(saved), D3D_OK);
  EXPECT_EQ(device_->ApplyStateBlock(draw), D3D_OK);
  EXPECT_EQ(Render(D3DRS_FOGENABLE), FALSE);
  EXPECT_EQ(Stage(0, D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_POINT));
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);  // changed while drawing, outside the block
  EXPECT_EQ(device_->ApplyStateBlock(saved), D3D_OK);

  EXPECT_EQ(Render(D3DRS_FOGENABLE), TRUE);
  EXPECT_EQ(Render(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));
  EXPECT_EQ(Render(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
  EXPECT_EQ(Render(D3DRS_LIGHTING), TRUE);
  EXPECT_EQ(Stage(0, D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
  IDirect3DBaseTexture8* bound = nullptr;
  device_->GetTexture(0, &bound);
  EXPECT_EQ(bound, theirs);
  if (bound) bound->Release();

  // The captured texture is held by the block: releasing it elsewhere is safe.
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(theirs->Release(), 0u);
  EXPECT_EQ(device_->ApplyStateBlock(saved), D3D_OK);
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(device_->DeleteStateBlock(saved), D3D_OK);
  EXPECT_EQ(device_->DeleteStateBlock(draw), D3D_OK);
  EXPECT_EQ(mine->Release(), 0u);
}

TEST_F(StateBlocks, MisuseIsRefused) {
  DWORD block = RecordOverlay(nullptr);
  EXPECT_EQ(device_->ApplyStateBlock(block + 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CaptureStateBlock(0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->EndStateBlock(&block), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->BeginStateBlock(), D3D_OK);
  EXPECT_EQ(device_->BeginStateBlock(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->ApplyStateBlock(block), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CaptureStateBlock(block), D3DERR_INVALIDCALL);
  DWORD second = 0;
  EXPECT_EQ(device_->EndStateBlock(&second), D3D_OK);
  EXPECT_NE(second, block);
  EXPECT_EQ(device_->DeleteStateBlock(block), D3D_OK);
  EXPECT_EQ(device_->DeleteStateBlock(block), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DeleteStateBlock(second), D3D_OK);
}

TEST_F(StateBlocks, RecordingDoesNotChangeWhatIsDrawn) {
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
  ASSERT_EQ(device_->BeginStateBlock(), D3D_OK);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Counter-clockwise on screen: culled by the device's CCW culling, which
  // the recording has not changed.
  DrawRect(0, 0, 16, 16, 0xffff0000, 0.5f, true);
  DWORD block = 0;
  ASSERT_EQ(device_->EndStateBlock(&block), D3D_OK);
  EXPECT_TRUE(ColorNear(Pixel(8, 8), 0xff000000));
  device_->ApplyStateBlock(block);
  DrawRect(0, 0, 16, 16, 0xffff0000, 0.5f, true);
  EXPECT_TRUE(ColorNear(Pixel(8, 8), 0xffff0000));
  device_->DeleteStateBlock(block);
}

}  // namespace
}  // namespace d3d8_test

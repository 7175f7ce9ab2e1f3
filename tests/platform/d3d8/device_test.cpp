// Device creation, parameters, reference counts, Reset and the state defaults.
#include "tests/platform/d3d8/device_fixture.h"

namespace d3d8_test {
namespace {

using Device = DeviceTest;

// Each case changes one field of a 64 x 64 setup that otherwise works, and CreateDevice must
// refuse it.
TEST_F(Device, RefusesUnsupportedPresentParameters) {
  struct Case {
    const char* name;
    void (*change)(D3DPRESENT_PARAMETERS&);
  };
  const Case cases[] = {
      {"two back buffers", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferCount = 2; }},
      {"multisampling", [](D3DPRESENT_PARAMETERS& p) { p.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(2); }},
      {"flip swap", [](D3DPRESENT_PARAMETERS& p) { p.SwapEffect = D3DSWAPEFFECT_FLIP; }},
      {"odd format", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferFormat = D3DFMT_A4R4G4B4; }},
      {"fullscreen without size",
       [](D3DPRESENT_PARAMETERS& p) {
         p.Windowed = FALSE;
         p.BackBufferWidth = 0;
       }},
      {"odd depth format", [](D3DPRESENT_PARAMETERS& p) { p.AutoDepthStencilFormat = D3DFMT_D32; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DPRESENT_PARAMETERS p = Params(64, 64);
    c.change(p);
    // Starting from a non-null value shows that a refused CreateDevice writes null into the
    // output.
    IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(1);
    EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, TestWindow(), 0, &p, &device), D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);
  }
  D3DPRESENT_PARAMETERS p = Params(64, 64);
  IDirect3DDevice8* device = nullptr;
  // The reference device type is reported as unavailable rather than as a bad call.
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_REF, TestWindow(), 0, &p, &device), D3DERR_NOTAVAILABLE);
  p.hDeviceWindow = reinterpret_cast<HWND>(0x1234);
  // A null focus window is refused even though the parameters name a device window.
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &device), D3DERR_INVALIDCALL);
  EXPECT_EQ(device, nullptr);
}

TEST_F(Device, WindowedSizeZeroMeansTheClientArea) {
  D3DPRESENT_PARAMETERS p = Params(0, 0);
  ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, TestWindow(), 0, &p, &device_), D3D_OK);
  // The zero size is replaced in the caller's parameters by the 640 x 480 client area.
  EXPECT_EQ(p.BackBufferWidth, 640u);
  EXPECT_EQ(p.BackBufferHeight, 480u);
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 640u);
  EXPECT_EQ(desc.Height, 480u);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  D3DLOCKED_RECT locked{};
  // This back buffer cannot be locked; pixels are read through the test read-back instead.
  EXPECT_EQ(back->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(back->Release(), 0u);
  D3DVIEWPORT8 vp{};
  device_->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 640u);
  EXPECT_EQ(vp.Height, 480u);
}

// Device references at this point: device_ itself, the texture and the buffer make 3, so AddRef
// reports 4.
TEST_F(Device, ResourcesHoldTheirDeviceAndReleaseReturnsTheCount) {
  ASSERT_EQ(CreateDevice(32, 32), D3D_OK);
  IDirect3DTexture8* texture = MakeTexture(4, 4, std::vector<DWORD>(16, 0));
  IDirect3DVertexBuffer8* buffer = nullptr;
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer), D3D_OK);
  EXPECT_EQ(device_->AddRef(), 4u);
  EXPECT_EQ(device_->Release(), 3u);
  IDirect3DDevice8* owner = nullptr;
  // GetDevice adds a reference, which the Release that follows takes back to 3.
  ASSERT_EQ(texture->GetDevice(&owner), D3D_OK);
  EXPECT_EQ(owner, device_);
  EXPECT_EQ(owner->Release(), 3u);
  // Binding does not count as a caller's reference: a bound texture whose
  // last reference is released stays drawable until it is unbound.
  device_->SetTexture(0, texture);
  EXPECT_EQ(texture->Release(), 0u);
  EXPECT_EQ(buffer->Release(), 0u);
  // Both resources have released their hold on the device, so it is back to its own single
  // reference even though the texture is still bound.
  EXPECT_EQ(device_->AddRef(), 2u);
  EXPECT_EQ(device_->Release(), 1u);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
  DrawRect(0, 0, 8, 8, 0xff00ff00);
  // The all-zero texels modulate the green vertex colour to zero in every channel, alpha included.
  EXPECT_TRUE(ColorNear(Pixel(4, 4), 0x00000000)) << "the released texture is still bound (all zero texels)";
  device_->SetTexture(0, nullptr);
}

// Reset puts render states and bindings back to their defaults and takes the new back buffer size,
// but keeps textures and recorded state blocks.
TEST_F(Device, ResetKeepsResourcesAndRestoresDefaults) {
  ASSERT_EQ(CreateDevice(32, 32), D3D_OK);
  IDirect3DTexture8* texture = MakeTexture(1, 1, {0xff2040ff});
  DWORD block = 0;
  device_->BeginStateBlock();
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device_->EndStateBlock(&block);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetTexture(0, texture);
  D3DPRESENT_PARAMETERS p = Params(48, 40);
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  DWORD value = 0;
  device_->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CCW));
  // A non-null start value shows that GetTexture writes null for the stage Reset unbound.
  IDirect3DBaseTexture8* bound = reinterpret_cast<IDirect3DBaseTexture8*>(1);
  device_->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
  D3DVIEWPORT8 vp{};
  device_->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 48u);
  EXPECT_EQ(vp.Height, 40u);
  // The texture and the state block survive.
  EXPECT_EQ(device_->ApplyStateBlock(block), D3D_OK);
  device_->GetRenderState(D3DRS_FOGENABLE, &value);
  EXPECT_EQ(value, TRUE);
  device_->SetRenderState(D3DRS_FOGENABLE, FALSE);
  device_->SetTexture(0, texture);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
  // The rectangle sits at the bottom right of the new 48 x 40 back buffer, outside the old 32 x 32
  // one, so a correct colour also confirms the resize.
  DrawRect(40, 30, 48, 40, 0xffffffff);
  EXPECT_TRUE(ColorNear(Pixel(44, 35), 0xff2040ff));
  EXPECT_EQ(device_->DeleteStateBlock(block), D3D_OK);
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(texture->Release(), 0u);
}

// The texture's reference keeps the first device alive after device_ releases it, and a second
// device can draw with that texture.
TEST_F(Device, TexturesOutliveTheDeviceTheyCameFrom) {
  ASSERT_EQ(CreateDevice(16, 16), D3D_OK);
  IDirect3DTexture8* texture = MakeTexture(1, 1, {0xff336699});
  // The texture holds the first device: its Release reports the live count.
  EXPECT_EQ(device_->Release(), 1u);
  // Cleared so TearDown does not release the first device a second time.
  device_ = nullptr;
  ASSERT_EQ(CreateDevice(16, 16), D3D_OK);
  device_->SetTexture(0, texture);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
  DrawRect(0, 0, 4, 4, 0xffffffff);
  EXPECT_TRUE(ColorNear(Pixel(2, 2), 0xff336699));
  // The last reference goes while the texture is bound: the first device
  // is destroyed now, the texture when it is unbound.
  EXPECT_EQ(texture->Release(), 0u);
  // The texture has no references left but is still bound, so this draw samples it again.
  DrawRect(4, 0, 8, 4, 0xffffffff);
  EXPECT_TRUE(ColorNear(Pixel(6, 2), 0xff336699));
  device_->SetTexture(0, nullptr);
}

// Defaults the game relies on, each read right after CreateDevice with nothing set.
TEST_F(Device, DefaultsTheGameReliesOn) {
  ASSERT_EQ(CreateDevice(16, 16), D3D_OK);
  const std::pair<D3DRENDERSTATETYPE, DWORD> renderDefaults[] = {
      {D3DRS_ZENABLE, D3DZB_TRUE},
      {D3DRS_ZWRITEENABLE, TRUE},
      {D3DRS_ALPHABLENDENABLE, FALSE},
      {D3DRS_SRCBLEND, D3DBLEND_ONE},
      {D3DRS_DESTBLEND, D3DBLEND_ZERO},
      {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
      {D3DRS_CULLMODE, D3DCULL_CCW},
      {D3DRS_LIGHTING, TRUE},
      {D3DRS_AMBIENT, 0},
      {D3DRS_COLORVERTEX, TRUE},
      {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
      {D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
      {D3DRS_FOGENABLE, FALSE},
      {D3DRS_FOGEND, 0x3f800000},
  };
  for (auto [state, expected] : renderDefaults) {
    // Prefilled so a GetRenderState that writes nothing fails the comparison.
    DWORD value = 0xdeadbeef;
    EXPECT_EQ(device_->GetRenderState(state, &value), D3D_OK);
    EXPECT_EQ(value, expected) << "render state " << state;
  }
  DWORD value = 0;
  device_->GetTextureStageState(0, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE));
  device_->GetTextureStageState(0, D3DTSS_ALPHAOP, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_SELECTARG1));
  device_->GetTextureStageState(1, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_DISABLE));
  device_->GetTextureStageState(0, D3DTSS_MINFILTER, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_POINT));
  D3DMATERIAL8 material{};
  // Prefilled with 5 so the check sees GetMaterial overwrite Power with the default 0.
  material.Power = 5;
  device_->GetMaterial(&material);
  EXPECT_EQ(material.Power, 0.0f);
}

TEST_F(Device, TransformsShareTheWorldSlotAndMultiplyOnTheLeft) {
  ASSERT_EQ(CreateDevice(16, 16), D3D_OK);
  D3DMATRIX t = Translation(1, 2, 3), s = Scaling(2, 2, 2), out{};
  device_->SetTransform(D3DTS_WORLD, &t);
  // D3DTS_WORLD and D3DTS_WORLDMATRIX(0) name the same slot, so the translation set through one is
  // read through the other.
  device_->GetTransform(D3DTS_WORLDMATRIX(0), &out);
  EXPECT_EQ(out._42, 2.0f);
  // s = M x s: the scaling is applied first, then the translation.
  device_->SetTransform(D3DTS_WORLD1, &t);
  device_->MultiplyTransform(D3DTS_WORLD1, &s);
  device_->GetTransform(D3DTS_WORLD1, &out);
  // Scaling first, then translation: _11 is 2 and _41 stays 1; multiplying the other way round
  // would scale the translation to 2.
  EXPECT_EQ(out._11, 2.0f);
  EXPECT_EQ(out._41, 1.0f);
  // World matrix index 4 is refused.
  EXPECT_EQ(device_->SetTransform(D3DTS_WORLDMATRIX(4), &t), D3DERR_INVALIDCALL);
}

TEST_F(Device, ClearWithoutAListClearsTheViewportAndWithAnEmptyListNothing) {
  ASSERT_EQ(CreateDevice(32, 32), D3D_OK);
  const D3DRECT corner = {0, 0, 8, 8};
  const DWORD white = 0xffffffff, red = 0xffff0000;
  struct Case {
    const char* name;
    DWORD count;
    const D3DRECT* rects;
    D3DVIEWPORT8 viewport;
    DWORD corner, middle;  // expected at (4, 4) and (20, 20)
  };
  const D3DVIEWPORT8 whole = {0, 0, 32, 32, 0.0f, 1.0f}, lowerRight = {16, 16, 16, 16, 0.0f, 1.0f};
  // With a null list the count is ignored and the clear covers the viewport; a list of zero
  // rectangles clears nothing; a list of one clears only that rectangle.
  const Case cases[] = {
      {"no list", 0, nullptr, whole, red, red},
      {"no list with a count", 1, nullptr, whole, red, red},
      {"no list with a count, part viewport", 1, nullptr, lowerRight, white, red},
      {"a list of none", 0, &corner, whole, white, white},
      {"a list of one", 1, &corner, whole, red, white},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an all-white target cleared over the whole viewport, so any red seen
    // comes from this case's clear.
    ASSERT_EQ(device_->SetViewport(&whole), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, white, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->SetViewport(&c.viewport), D3D_OK);
    EXPECT_EQ(device_->Clear(c.count, c.rects, D3DCLEAR_TARGET, red, 1.0f, 0), D3D_OK);
    EXPECT_TRUE(ColorNear(Pixel(4, 4), c.corner));
    EXPECT_TRUE(ColorNear(Pixel(20, 20), c.middle));
  }
}

TEST_F(Device, ViewportsTakeAnyDepthRange) {
  ASSERT_EQ(CreateDevice(32, 32), D3D_OK);
  struct Case {
    D3DVIEWPORT8 viewport;
    HRESULT expected;
  };
  // Any MinZ and MaxZ are accepted, reversed, negative or above 1 among them; a viewport that runs
  // past the 32-pixel target or has zero width is refused.
  const Case cases[] = {
      {{0, 0, 32, 32, 0.0f, 1.0f}, D3D_OK},
      {{0, 0, 32, 32, 0.0f, 2.0f}, D3D_OK},
      {{0, 0, 32, 32, 0.5f, 1.5f}, D3D_OK},
      {{0, 0, 32, 32, 1.0f, 0.0f}, D3D_OK},
      {{0, 0, 32, 32, -1.0f, 1.0f}, D3D_OK},
      {{16, 0, 32, 32, 0.0f, 1.0f}, D3DERR_INVALIDCALL},
      {{0, 0, 0, 32, 0.0f, 1.0f}, D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.viewport.X << " " << c.viewport.Width << " " << c.viewport.MinZ << " "
                                    << c.viewport.MaxZ);
    EXPECT_EQ(device_->SetViewport(&c.viewport), c.expected);
    if (c.expected != D3D_OK) continue;
    D3DVIEWPORT8 back{};
    device_->GetViewport(&back);
    // The depth range is kept as given, not clamped or swapped.
    EXPECT_EQ(back.MinZ, c.viewport.MinZ);
    EXPECT_EQ(back.MaxZ, c.viewport.MaxZ);
  }
  // A range reaching past 1 still starts at MinZ: z 0 lands at depth 0.5.
  const D3DVIEWPORT8 deep = {0, 0, 32, 32, 0.5f, 2.0f};
  ASSERT_EQ(device_->SetViewport(&deep), D3D_OK);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  struct Vertex {
    float x, y, z;
    DWORD color;
  };
  // With untransformed positions from -1 to 1, the quad covers the whole viewport at z 0, which
  // the deep viewport maps to depth 0.5.
  const std::vector<Vertex> quad = {{-1, -1, 0, 0xff00ff00}, {-1, 1, 0, 0xff00ff00}, {1, 1, 0, 0xff00ff00},
                                    {-1, -1, 0, 0xff00ff00}, {1, 1, 0, 0xff00ff00},  {1, -1, 0, 0xff00ff00}};
  for (float clearZ : {0.6f, 0.4f}) {
    SCOPED_TRACE(clearZ);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, clearZ, 0);
    DrawList(D3DFVF_XYZ | D3DFVF_DIFFUSE, quad);
    // Depth 0.5 passes against a buffer cleared to 0.6 and fails against 0.4, leaving the black
    // clear colour.
    EXPECT_TRUE(ColorNear(Pixel(16, 16), clearZ > 0.5f ? 0xff00ff00 : 0xff000000));
  }
}

TEST_F(Device, LightsRefuseAZeroDirection) {
  ASSERT_EQ(CreateDevice(16, 16), D3D_OK);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  // A directional light with an all-zero direction is refused.
  EXPECT_EQ(device_->SetLight(0, &light), D3DERR_INVALIDCALL);
  light.Direction = {0, 0, 1};
  EXPECT_EQ(device_->SetLight(0, &light), D3D_OK);
  EXPECT_EQ(device_->LightEnable(0, TRUE), D3D_OK);
  BOOL enabled = FALSE;
  EXPECT_EQ(device_->GetLightEnable(0, &enabled), D3D_OK);
  EXPECT_TRUE(enabled);
  // Light 5 was never set, so asking whether it is enabled is refused.
  EXPECT_EQ(device_->GetLightEnable(5, &enabled), D3DERR_INVALIDCALL);
}

TEST_F(Device, BufferLocksStayInside) {
  ASSERT_EQ(CreateDevice(16, 16), D3D_OK);
  IDirect3DVertexBuffer8* buffer = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(100, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &buffer), D3D_OK);
  BYTE* data = nullptr;
  // In a 100-byte buffer, offset 90 plus 20 bytes ends at 110, and offset 101 starts past the end;
  // both locks are refused, and so is an Unlock with nothing locked.
  EXPECT_EQ(buffer->Lock(90, 20, &data, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(buffer->Lock(101, 0, &data, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);
  // A size of 0 locks from the offset to the end of the buffer.
  EXPECT_EQ(buffer->Lock(40, 0, &data, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(buffer->Unlock(), D3D_OK);
  // A draw reading past the buffer's end is refused.
  device_->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device_->SetStreamSource(0, buffer, 20);
  // A stride of 20 fits 5 vertices in 100 bytes: vertices 0 to 2 fit, while starting at 3 needs a
  // sixth vertex ending at byte 120.
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 3, 1), D3DERR_INVALIDCALL);
  device_->SetStreamSource(0, nullptr, 0);
  // Drawing with no stream bound is refused.
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(buffer->Release(), 0u);
}

TEST_F(Device, IndexedDrawingUsesTheBaseVertex) {
  ASSERT_EQ(CreateDevice(16, 16), D3D_OK);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  std::vector<ScreenVertex> v = {{100, 100, 0.5f, 1, 0xffff0000, 0, 0},
                                 {0, 0, 0.5f, 1, 0xffff0000, 0, 0},
                                 {-0.5f, 15.5f, 0.5f, 1, 0xff00ff00, 0, 0},
                                 {-0.5f, -0.5f, 0.5f, 1, 0xff00ff00, 0, 0},
                                 {15.5f, 15.5f, 0.5f, 1, 0xff00ff00, 0, 0}};
  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DIndexBuffer8* ib = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(static_cast<UINT>(v.size() * sizeof(ScreenVertex)), 0, kScreenFvf,
                                        D3DPOOL_MANAGED, &vb),
            D3D_OK);
  // 6 bytes hold three 16-bit indices.
  ASSERT_EQ(device_->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
  BYTE* data = nullptr;
  vb->Lock(0, 0, &data, 0);
  std::memcpy(data, v.data(), v.size() * sizeof(ScreenVertex));
  vb->Unlock();
  ib->Lock(0, 0, &data, 0);
  const WORD indices[3] = {0, 1, 2};
  std::memcpy(data, indices, sizeof indices);
  ib->Unlock();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
  device_->SetVertexShader(kScreenFvf);
  device_->SetStreamSource(0, vb, sizeof(ScreenVertex));
  // Base vertex 2 turns indices 0, 1, 2 into vertices 2, 3, 4, the green lower-left half of the
  // target; if the base were ignored, the far-off red vertices 0 and 1 would be used instead.
  device_->SetIndices(ib, 2);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3D_OK);
  // Starting at index 1 needs indices 1 to 3, one more than the buffer holds.
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 1, 1), D3DERR_INVALIDCALL);
  EXPECT_TRUE(ColorNear(Pixel(2, 8), 0xff00ff00));
  // The upper-right pixel lies outside the green triangle and keeps the black clear colour.
  EXPECT_TRUE(ColorNear(Pixel(13, 2), 0xff000000));
  device_->SetIndices(nullptr, 0);
  device_->SetStreamSource(0, nullptr, 0);
  EXPECT_EQ(ib->Release(), 0u);
  EXPECT_EQ(vb->Release(), 0u);
}

}  // namespace
}  // namespace d3d8_test

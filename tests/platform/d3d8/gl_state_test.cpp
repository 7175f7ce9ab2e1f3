// The GL state caching changes no pixel: scenes drawn with it on and off compare equal, and GL binds the layer
// makes for itself (uploads, clears) never leak into what a draw uses.
#include <functional>

#include "tests/platform/d3d8/device_fixture.h"

namespace d3d8_test {
namespace {

// Each vertex struct must match, byte for byte, the FVF passed with it to DrawList: XYZ|DIFFUSE
// here, XYZ|NORMAL|TEX1 for LitVertex, and XYZB1|DIFFUSE for BlendVertex with w0 as the single
// weight.
struct ColorVertex {
  float x, y, z;
  DWORD color;
};
struct LitVertex {
  float x, y, z, nx, ny, nz, u, v;
};
struct BlendVertex {
  float x, y, z, w0;
  DWORD color;
};

// A square of half-size h at depth z, facing the camera, clockwise on screen.
std::vector<ColorVertex> Square(float cx, float cy, float h, float z, DWORD color) {
  // Six vertices, two triangles that share the corner-to-corner diagonal from (cx-h, cy-h) to
  // (cx+h, cy+h).
  return {{cx - h, cy - h, z, color}, {cx - h, cy + h, z, color}, {cx + h, cy + h, z, color},
          {cx - h, cy - h, z, color}, {cx + h, cy + h, z, color}, {cx + h, cy - h, z, color}};
}

// The back buffer's side length: each picture compared is 64 x 64 = 4096 pixels.
constexpr UINT kSize = 64;

class GlStateCaching : public DeviceTest {
 protected:
  // Caching is turned back on and counting off here as well, so a test that stops inside Draw does
  // not leave either switch changed for the next test.
  void TearDown() override {
    platform::test::CacheGlState(true);
    platform::test::CountGlCalls(false);
    DeviceTest::TearDown();
  }

  struct Picture {
    std::vector<DWORD> pixels;
    uint64_t glCalls = 0;
  };

  // Draws the scene on a new device with the caching on or off; the picture
  // is the back buffer as the front-buffer copy reads it.
  Picture Draw(const std::function<void()>& scene, bool caching) {
    // Each picture gets its own device, so the cached and uncached runs start from the same state.
    // glCalls covers only the scene, not the clear or the read-back.
    Picture picture;
    platform::test::CacheGlState(caching);
    EXPECT_EQ(CreateDevice(kSize, kSize), D3D_OK);
    // If the device could not be made, the picture comes back empty and the caller's size
    // assertion fails.
    if (!device_) return picture;
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
    platform::test::CountGlCalls(true);
    const uint64_t before = platform::test::GlCallCount();
    scene();
    picture.glCalls = platform::test::GlCallCount() - before;
    platform::test::CountGlCalls(false);
    IDirect3DSurface8* surface = nullptr;
    EXPECT_EQ(device_->CreateImageSurface(kSize, kSize, D3DFMT_A8R8G8B8, &surface), D3D_OK);
    if (surface) {
      EXPECT_EQ(device_->GetFrontBuffer(surface), D3D_OK);
      D3DLOCKED_RECT locked{};
      EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
      for (UINT y = 0; y < kSize; ++y) {
        // Rows are copied one at a time using locked.Pitch, because the surface's row stride need
        // not equal kSize * 4 bytes.
        const DWORD* row = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
        picture.pixels.insert(picture.pixels.end(), row, row + kSize);
      }
      surface->UnlockRect();
      surface->Release();
    }
    // Texture, stream and indices are unbound before the release, and the release must drop the
    // device's last reference.
    device_->SetTexture(0, nullptr);
    device_->SetStreamSource(0, nullptr, 0);
    device_->SetIndices(nullptr, 0);
    EXPECT_EQ(device_->Release(), 0u);
    device_ = nullptr;
    platform::test::CacheGlState(true);
    return picture;
  }

  void UsePerspective() {
    // A 90-degree field of view, square aspect, near plane 1 and far plane 100; the scene's
    // depths, 5 to 23, fall between the two planes.
    D3DMATRIX projection = PerspectiveFovLH(1.5707964f, 1.0f, 1.0f, 100.0f);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
  }

  // A 4x4 checker: b where x + y is even (so texel (0,0) is b), a where it is odd.
  std::vector<DWORD> Checker(DWORD a, DWORD b) {
    std::vector<DWORD> texels;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) texels.push_back((x + y) % 2 ? a : b);
    return texels;
  }

  // The render tests' settings, several to a scene, each changed and changed
  // back between draws the way the game's overlay and scene do.
  void Sprites() {
    // Both textures mix opaque and partly transparent texels, so alpha blending and the stage-0
    // alpha modulate change the result.
    IDirect3DTexture8* red = MakeTexture(4, 4, Checker(0xffff0000, 0x80ffffff));
    IDirect3DTexture8* green = MakeTexture(4, 4, Checker(0xff00ff00, 0x40000000));
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // Six overlapping 14-pixel-wide sprites start at x = 4, 13, 22, ... 49. The texture alternates
    // red and green, the filters are point at i = 0 and 3 and linear otherwise, and sprite 4 alone
    // blends additively before DESTBLEND is restored.
    for (int i = 0; i < 6; ++i) {
      device_->SetTexture(0, i % 2 ? green : red);
      device_->SetTextureStageState(0, D3DTSS_MAGFILTER, i % 3 ? D3DTEXF_LINEAR : D3DTEXF_POINT);
      device_->SetTextureStageState(0, D3DTSS_MINFILTER, i % 3 ? D3DTEXF_LINEAR : D3DTEXF_POINT);
      device_->SetRenderState(D3DRS_DESTBLEND, i == 4 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
      const float x = 4.0f + 9 * i;
      DrawRect(x, 4, x + 14, 30, 0xc0ffffff);
      device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    device_->SetTexture(0, nullptr);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // An untextured rectangle blended with SRCCOLOR and ONE, after the texture is unset.
    DrawRect(10, 34, 50, 60, 0xff2040c0);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // Alpha test with reference 0x80 and GREATEREQUAL: the rectangle with alpha 0x7f is rejected
    // and the one with alpha 0x80 is drawn, which exercises the exact boundary.
    device_->SetRenderState(D3DRS_ALPHAREF, 0x80);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    DrawRect(0, 40, 20, 64, 0x7fffffff);
    DrawRect(44, 40, 64, 64, 0x80ffff00);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    red->Release();
    green->Release();
  }

  // Lit, textured, fogged quads at depths 8, 13, 18 and 23, all inside the linear fog range 6 to
  // 30. Quad 2 uses GREATER as the depth test and quad 1 leaves depth unwritten.
  void FogLightCullDepth() {
    UsePerspective();
    D3DMATERIAL8 material{};
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {1, 1, 1, 1};
    device_->SetMaterial(&material);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 0.8f, 0.6f, 0};
    light.Ambient = {0.1f, 0.1f, 0.1f, 0};
    light.Direction = {0.5f, -0.3f, 0.8f};
    device_->SetLight(0, &light);
    device_->LightEnable(0, TRUE);
    IDirect3DTexture8* texture = MakeTexture(4, 4, Checker(0xff80ffff, 0xffffc040));
    device_->SetTexture(0, texture);
    device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device_->SetRenderState(D3DRS_FOGCOLOR, 0xff0000ff);
    device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    SetFloat(D3DRS_FOGSTART, 6.0f);
    SetFloat(D3DRS_FOGEND, 30.0f);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    for (int i = 0; i < 4; ++i) {
      std::vector<LitVertex> quad;
      // Square's colour is unused here. The normal tilts by 0.3 per quad, and u, v are taken from
      // the position so the checker spans each quad.
      for (const ColorVertex& v : Square(-6.0f + 4 * i, 0, 3.0f, 8.0f + 5 * i, 0))
        quad.push_back({v.x, v.y + i, v.z, 0, 0.3f * i, -1, (v.x + 8) / 4, (v.y + 3) / 4});
      device_->SetRenderState(D3DRS_ZFUNC, i == 2 ? D3DCMP_GREATER : D3DCMP_LESSEQUAL);
      device_->SetRenderState(D3DRS_ZWRITEENABLE, i != 1);
      DrawList(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, quad);
    }
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device_->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetTexture(0, nullptr);
    // Mirrored and plain models under both culling modes.
    for (int i = 0; i < 4; ++i) {
      // Odd models are mirrored in y. _41 is the x translation, placing the four models at x = -4,
      // -1, 2 and 5.
      D3DMATRIX world = i % 2 ? Scaling(1, -1, 1) : Identity();
      world._41 = -4.0f + 3 * i;
      device_->SetTransform(D3DTS_WORLD, &world);
      device_->SetRenderState(D3DRS_CULLMODE, i < 2 ? D3DCULL_CCW : D3DCULL_CW);
      std::vector<ColorVertex> near = Square(0, -4, 1, 5, 0xff00ff00), far = Square(0, -4, 1, 6, 0xffff00ff);
      // These swaps reverse the winding of both far triangles, so the near and far squares face
      // opposite ways. Culling and the mirrored world then decide which of the two survives in
      // each model.
      std::swap(far[1], far[2]);
      std::swap(far[4], far[5]);
      near.insert(near.end(), far.begin(), far.end());
      DrawList(D3DFVF_XYZ | D3DFVF_DIFFUSE, near);
    }
    // Culling goes back to CCW, the Direct3D default, before the scene ends.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    texture->Release();
  }

  void BlendingAndClears() {
    // The two world matrices that vertex blending mixes; with one weight, each vertex is w0 times
    // the first transform plus 1 - w0 times the second.
    const D3DMATRIX worlds[2] = {Translation(-0.5f, 0, 0), Translation(0.5f, 0.2f, 0)};
    for (int i = 0; i < 2; ++i) device_->SetTransform(D3DTS_WORLDMATRIX(i), &worlds[i]);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    for (int i = 0; i < 3; ++i) {
      // Quad 0 draws with blending off; quads 1 and 2 use weights 0.3 and 0.6. The cached and
      // uncached runs must both switch the blend mode the same way.
      device_->SetRenderState(D3DRS_VERTEXBLEND, i == 0 ? D3DVBF_DISABLE : D3DVBF_1WEIGHTS);
      std::vector<BlendVertex> quad;
      for (const ColorVertex& v : Square(0, -0.6f + 0.5f * i, 0.15f, 0.5f, 0xff40c0ff))
        quad.push_back({v.x, v.y, v.z, 0.3f * i, v.color});
      DrawList(D3DFVF_XYZB1 | D3DFVF_DIFFUSE, quad);
    }
    device_->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    // Clears of part of the target between draws, under another viewport.
    D3DRECT rect = {40, 2, 60, 20};
    // A clear of only part of the target between draws, made before the viewport changes.
    device_->Clear(1, &rect, D3DCLEAR_TARGET, 0xff808000, 1.0f, 0);
    // A 40x40 viewport at (8, 8). The clear without rectangles that follows resets depth to 0.6
    // inside it, so the rectangle at 0.7 is hidden and the one at 0.5 is drawn.
    D3DVIEWPORT8 viewport = {8, 8, 40, 40, 0.0f, 1.0f};
    device_->SetViewport(&viewport);
    device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.6f, 0);
    DrawRect(8, 8, 30, 30, 0xffffffff, 0.7f);  // behind the cleared depth: hidden
    DrawRect(20, 20, 44, 44, 0xffff8000, 0.5f);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    // With depth writes off, the rectangle that follows leaves the depth buffer as it was; writes
    // are then turned back on for the last rectangle.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff003000, 1.0f, 0);
    DrawRect(10, 10, 26, 26, 0xff00ffff, 0.9f);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    DrawRect(24, 24, 40, 40, 0xffff00ff, 0.4f);
  }

  // One vertex and index buffer drawn in pieces, as the models are: runs of
  // draws with nothing set in between, a texture changed and changed back.
  void IndexedPieces() {
    // 16 quads in a 4x4 grid of 16-pixel cells, each 14 pixels wide, in one buffer of 64 vertices
    // and 96 indices.
    std::vector<ScreenVertex> vertices;
    std::vector<WORD> indices;
    for (int i = 0; i < 16; ++i) {
      const float x = -0.5f + static_cast<float>(i % 4) * 16, y = -0.5f + static_cast<float>(i / 4) * 16;
      // Red rises by 16 per quad, green falls by 16, and blue is i*40 wrapped to a byte; for quad
      // 15 that gives red 240, green 15 and blue 88.
      const DWORD color = 0xff000000 | (i * 16) << 16 | (255 - i * 16) << 8 | (i * 40 & 0xff);
      const WORD base = static_cast<WORD>(vertices.size());
      vertices.push_back({x + 1, y + 1, 0.5f, 1, color, 0, 0});
      vertices.push_back({x + 15, y + 1, 0.5f, 1, color, 1, 0});
      vertices.push_back({x + 15, y + 15, 0.5f, 1, color, 1, 1});
      vertices.push_back({x + 1, y + 15, 0.5f, 1, color, 0, 1});
      for (WORD k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<WORD>(base + k));
    }
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(static_cast<UINT>(vertices.size() * sizeof(ScreenVertex)), 0, kScreenFvf,
                                          D3DPOOL_MANAGED, &vb),
              D3D_OK);
    // Two bytes per index, because the buffer is INDEX16.
    ASSERT_EQ(
        device_->CreateIndexBuffer(static_cast<UINT>(indices.size() * 2), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib),
        D3D_OK);
    BYTE* data = nullptr;
    vb->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(ScreenVertex));
    vb->Unlock();
    ib->Lock(0, 0, &data, 0);
    std::memcpy(data, indices.data(), indices.size() * 2);
    ib->Unlock();
    IDirect3DTexture8* texture = MakeTexture(4, 4, Checker(0xffffffff, 0xff606060));
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetVertexShader(kScreenFvf);
    device_->SetStreamSource(0, vb, sizeof(ScreenVertex));
    device_->SetIndices(ib, 0);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // Each quad is a separate draw starting at index quad * 6. Quad 5 is textured, 6 through 9 are
    // not, and from 10 on they are textured again. At quad 12 the texture is cleared and set back,
    // which must look the same as leaving it alone.
    for (UINT quad = 0; quad < 16; ++quad) {
      if (quad == 5) device_->SetTexture(0, texture);
      if (quad == 6) device_->SetTexture(0, nullptr);
      if (quad == 10) device_->SetTexture(0, texture);
      if (quad == 12) {
        device_->SetTexture(0, nullptr);
        device_->SetTexture(0, texture);
      }
      EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 64, quad * 6, 2), D3D_OK);
    }
    device_->SetTexture(0, nullptr);
    device_->SetStreamSource(0, nullptr, 0);
    device_->SetIndices(nullptr, 0);
    vb->Release();
    ib->Release();
    texture->Release();
  }
};

// Each scene is drawn twice on fresh devices, with caching on and then off, and the two pictures
// must match pixel for pixel.
TEST_F(GlStateCaching, ScenesComeOutTheSameWithCachingOnAndOff) {
  struct Scene {
    const char* name;
    std::function<void()> draw;
  };
  const Scene scenes[] = {
      {"sprites", [this] { Sprites(); }},
      {"fog, light, culling, depth", [this] { FogLightCullDepth(); }},
      {"vertex blending and clears", [this] { BlendingAndClears(); }},
      {"indexed pieces", [this] { IndexedPieces(); }},
  };
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(scene.name);
    const Picture cached = Draw(scene.draw, true);
    const Picture uncached = Draw(scene.draw, false);
    ASSERT_EQ(cached.pixels.size(), static_cast<size_t>(kSize) * kSize);
    ASSERT_EQ(uncached.pixels.size(), cached.pixels.size());
    // The scene draws something, and the switch does switch.
    size_t lit = 0;
    // A pixel counts as lit when any RGB bit is set; more than one eighth of them (512 of 4096)
    // must be lit, so an empty scene cannot pass by matching.
    for (DWORD p : cached.pixels) lit += (p & 0xffffff) != 0;
    EXPECT_GT(lit, cached.pixels.size() / 8);
    // Fewer calls with caching on show that the switch really changed the path taken.
    EXPECT_GT(uncached.glCalls, cached.glCalls);
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < cached.pixels.size(); ++i)
      if (cached.pixels[i] != uncached.pixels[i] && differing++ == 0) first = i;
    EXPECT_EQ(differing, 0u) << "first at (" << first % kSize << ", " << first / kSize << "): cached 0x" << std::hex
                             << cached.pixels[first] << ", uncached 0x" << uncached.pixels[first];
  }
}

// A 32x32 device with depth testing off and a black target, ready for textured rectangles.
class GlBindings : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(CreateDevice(32, 32), D3D_OK);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
  }
};

TEST_F(GlBindings, UploadsAndReadBacksBetweenDrawsLeaveTheDrawnTextureInPlace) {
  // The layer binds a texture of its own to fill or read it; the next draw
  // still samples the one set for stage 0, though nothing was set since.
  IDirect3DTexture8* drawn = MakeTexture(1, 1, {0xff00ff00});
  // The other texture is red and is never set on a stage. A green result shows that binding it for
  // the layer's own work did not replace what stage 0 samples.
  IDirect3DTexture8* other = MakeTexture(1, 1, {0xffff0000});
  device_->SetTexture(0, drawn);
  DrawRect(0, 0, 8, 8, 0xffffffff);
  struct Case {
    const char* name;
    std::function<void()> between;
  };
  const Case cases[] = {
      {"an upload",
       [&] {
         D3DLOCKED_RECT locked{};
         ASSERT_EQ(other->LockRect(0, &locked, nullptr, 0), D3D_OK);
         *static_cast<DWORD*>(locked.pBits) = 0xff0000ff;
         other->UnlockRect(0);
       }},
      {"a read-back",
       [&] {
         D3DLOCKED_RECT locked{};
         ASSERT_EQ(other->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
         other->UnlockRect(0);
       }},
      {"a new texture",
       [&] {
         IDirect3DTexture8* made = MakeTexture(1, 1, {0xffffff00});
         made->Release();
       }},
  };
  // Each case draws its rectangle 8 pixels further right (x = 8, 16, 24) and checks that
  // rectangle's centre pixel at (x + 4, 4).
  int x = 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.between();
    DrawRect(static_cast<float>(x), 0, static_cast<float>(x + 8), 8, 0xffffffff);
    EXPECT_TRUE(ColorNear(Pixel(x + 4, 4), 0xff00ff00));
    x += 8;
  }
  device_->SetTexture(0, nullptr);
  drawn->Release();
  other->Release();
}

}  // namespace
}  // namespace d3d8_test

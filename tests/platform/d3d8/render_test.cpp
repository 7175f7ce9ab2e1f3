// Pixel probes of the fixed-function emulation: texels, alpha test, blending, fog, culling, lighting, blending
// matrices, depth and 16-bit textures.
#include <cmath>

#include "tests/platform/d3d8/device_fixture.h"

namespace d3d8_test {
namespace {

// Draws small quads on a 64x64 device and reads single pixels back to check how the fixed-function
// pipeline is emulated. Each Render test starts from SetUp's cleared target and depth buffer. It
// sets render and texture stage states, draws through the fixture's DrawRect and DrawList, and
// compares Pixel reads with ColorNear, sometimes within a given tolerance. Most tests loop over a
// table of cases and clear before each one, so every case starts from the same background.
// SCOPED_TRACE tags each failure with its case. The vertex structs below lay out their fields in
// the order of the FVF flags passed with them to DrawList.
struct ColorVertex {
  float x, y, z;
  DWORD color;
};
// Position then normal, for D3DFVF_XYZ | D3DFVF_NORMAL; with no colour of its own, the lit colour
// comes from the material and the lights.
struct NormalVertex {
  float x, y, z, nx, ny, nz;
};
// Layout for D3DFVF_XYZB1 | D3DFVF_DIFFUSE: a single weight w0 follows the position, and under
// D3DVBF_1WEIGHTS the second world matrix takes 1 - w0.
struct BlendVertex {
  float x, y, z, w0;
  DWORD color;
};
// Layout for D3DFVF_XYZB3 | D3DFVF_DIFFUSE: three weights, and the fourth world matrix takes 1 -
// (w0 + w1 + w2).
struct Blend3Vertex {
  float x, y, z, w0, w1, w2;
  DWORD color;
};

// Fixture for the render tests; protected helpers build geometry and set the projection shared by
// the perspective tests.
class Render : public DeviceTest {
 protected:
  // Clears to opaque black with depth 1, the farthest value, so any fragment passes the default
  // depth test and black means nothing was drawn.
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(CreateDevice(64, 64), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
  }
  // A square of half-size h at depth z, facing the camera, clockwise on screen.
  static std::vector<ColorVertex> Square(float cx, float cy, float h, float z, DWORD color) {
    // Two triangle-list triangles that share the diagonal from (cx - h, cy - h) to (cx + h, cy +
    // h).
    return {{cx - h, cy - h, z, color}, {cx - h, cy + h, z, color}, {cx + h, cy + h, z, color},
            {cx - h, cy - h, z, color}, {cx + h, cy + h, z, color}, {cx + h, cy - h, z, color}};
  }
  // A vertical field of view of pi/2 with aspect 1 makes tan(fov/2) = 1, so a square of half-size
  // d at depth d exactly fills the viewport; the tests use this as Square(0, 0, d, d, ...). Near
  // is 1 and far is 100.
  void UsePerspective() {
    D3DMATRIX projection = PerspectiveFovLH(1.5707964f, 1.0f, 1.0f, 100.0f);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
  }
};

// The 4x4 texture is drawn one texel per pixel, so even under linear filtering each pixel must
// land on a texel centre and copy that texel unmixed.
TEST_F(Render, SpriteTexelsComeOutExactlyUnderLinearFiltering) {
  std::vector<DWORD> texels;
  // Every texel is distinct: red i*16, green 255 - i*16, blue i*7. For example i = 5 gives
  // 0xff50af23.
  for (DWORD i = 0; i < 16; ++i) texels.push_back(0xff000000 | (i * 16) << 16 | (255 - i * 16) << 8 | (i * 7));
  IDirect3DTexture8* texture = MakeTexture(4, 4, texels);
  device_->SetTexture(0, texture);
  device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  // Depth is off so that only texturing decides the pixels.
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  DrawRect(10, 20, 14, 24, 0xffffffff);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_TRUE(ColorNear(Pixel(10 + x, 20 + y), texels[y * 4 + x])) << x << "," << y;
  // The pixels just left of the rectangle and just right of it stay black, so the rectangle covers
  // columns 10..13 and nothing bleeds past its edges.
  EXPECT_TRUE(ColorNear(Pixel(9, 20), 0xff000000));
  EXPECT_TRUE(ColorNear(Pixel(14, 23), 0xff000000));
  // Unbound before Release so the device holds no reference to the texture past this test.
  device_->SetTexture(0, nullptr);
  texture->Release();
}

// ALPHAREF 8 is compared directly with 8-bit alpha: 0x07 fails GREATEREQUAL and 0x08 passes, so
// the reference is not rescaled.
TEST_F(Render, AlphaTestCountsIn255ths) {
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device_->SetRenderState(D3DRS_ALPHAREF, 8);
  device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  // The stage's alpha must come from the diffuse colour, or the vertex alpha would never reach the
  // test.
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  DrawRect(0, 0, 8, 8, 0x07ff0000);
  DrawRect(8, 0, 16, 8, 0x08ff0000);
  EXPECT_TRUE(ColorNear(Pixel(4, 4), 0xff000000));
  // Blending is off, so the passing pixel writes its own alpha 0x08 into the target.
  EXPECT_TRUE(ColorNear(Pixel(12, 4), 0x08ff0000));
}

// Without a texture a modulating stage draws the vertex colour, and a vertex
// without a colour draws opaque white.
TEST_F(Render, WithoutATextureTheVertexColourIsDrawnAndWithoutAVertexColourWhite) {
  // Lighting is off so the diffuse colour is used as given.
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  DrawRect(0, 0, 8, 8, 0xff3366cc);  // no texture: the vertex colour
  // Position and rhw only, with no colour field, matching D3DFVF_XYZRHW.
  struct Plain {
    float x, y, z, rhw;
  };
  // Without a vertex colour the diffuse is opaque white too.
  std::vector<Plain> white = {{7.5f, 15.5f, 0.5f, 1}, {7.5f, 7.5f, 0.5f, 1},   {15.5f, 15.5f, 0.5f, 1},
                              {15.5f, 7.5f, 0.5f, 1}, {15.5f, 15.5f, 0.5f, 1}, {7.5f, 7.5f, 0.5f, 1}};
  // The corners lie half a pixel outside pixels 8..15 on both axes, so the probe at 12,12 is
  // inside.
  DrawList(D3DFVF_XYZRHW, white);
  EXPECT_TRUE(ColorNear(Pixel(4, 4), 0xff3366cc));
  EXPECT_TRUE(ColorNear(Pixel(12, 12), 0xffffffff));
}

// A stage that reads a texture while none is set passes the diffuse colour
// and its alpha on, whatever its operations.
TEST_F(Render, WithoutATextureTheStageGivesTheDiffuseColourAndAlpha) {
  // One combination of colour operation, blending and alpha test, drawn over a red clear with
  // alpha 0x80.
  struct Case {
    const char* name;
    DWORD colorOp;
    bool blend, alphaTest;
    DWORD diffuse, expected;  // the expected colour's alpha is not compared
  };
  // Cleared to red with alpha 0x80; blending is SRCALPHA/INVSRCALPHA, the
  // alpha test GREATEREQUAL 0x80.
  const Case cases[] = {
      {"modulate, blended by the vertex alpha", D3DTOP_MODULATE, true, false, 0x4000ff00, 0xffbf4000},
      {"modulate, the vertex alpha fails the alpha test", D3DTOP_MODULATE, false, true, 0x4000ff00, 0xffff0000},
      {"modulate, the vertex alpha passes the alpha test", D3DTOP_MODULATE, false, true, 0x8000ff00, 0xff00ff00},
      {"select the texture", D3DTOP_SELECTARG1, false, false, 0xff3366cc, 0xff3366cc},
      {"select the texture, blended by the vertex alpha", D3DTOP_SELECTARG1, true, false, 0x4000ff00, 0xffbf4000},
  };
  // Worked case 1: diffuse alpha 0x40 (about 0.25) blends green over red, giving red 255 * 0.75 =
  // 0xbf and green 255 * 0.25 = 0x40, so 0xffbf4000.
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // A reference of 0x80 rejects the vertex alpha 0x40 and accepts 0x80; a rejected fragment leaves
  // the red clear.
  device_->SetRenderState(D3DRS_ALPHAREF, 0x80);
  device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The clear's alpha 0x80 is the destination under SRCALPHA/INVSRCALPHA, which takes no
    // destination-alpha factor.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x80ff0000, 1.0f, 0);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, c.blend);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, c.alphaTest);
    // A square of half-size 1 around the origin, which covers the centre pixel probed below.
    DrawList(D3DFVF_XYZ | D3DFVF_DIFFUSE, Square(0, 0, 1, 0.5f, c.diffuse));
    // Alpha is forced to 0xff before the compare because only the colour is checked.
    EXPECT_TRUE(ColorNear(Pixel(32, 32) | 0xff000000, c.expected));
  }
}

// Screen vertices are neither clipped nor dropped for a depth outside 0..1;
// the depth test compares the depth clamped to 0..1.
TEST_F(Render, ScreenVerticesOutsideTheDepthRangeAreDrawnWithTheirDepthClamped) {
  // drawn says whether the white rectangle should replace the black clear.
  struct Case {
    bool depthTest;
    float clearZ, z;
    bool drawn;
  };
  // Traced under the default LESSEQUAL: z 2 clamps to 1 and passes against a clear of 1 but fails
  // against 0.5; z -1 clamps to 0 and passes even against a clear of 0; z 0.5 fails against 0.
  const Case cases[] = {{false, 1.0f, 1.01f, true}, {false, 1.0f, -0.01f, true}, {false, 1.0f, 2.0f, true},
                        {true, 1.0f, 2.0f, true},   {true, 0.5f, 2.0f, false},   {true, 0.5f, -1.0f, true},
                        {true, 0.0f, -1.0f, true},  {true, 0.0f, 0.5f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depthTest << " " << c.clearZ << " " << c.z);
    // The depth buffer is cleared to the case's value, so the test compares against it alone.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, c.clearZ, 0);
    device_->SetRenderState(D3DRS_ZENABLE, c.depthTest ? D3DZB_TRUE : D3DZB_FALSE);
    // The rectangle covers the whole 64x64 target.
    DrawRect(0, 0, 64, 64, 0xffffffff, c.z);
    EXPECT_TRUE(ColorNear(Pixel(32, 32), c.drawn ? 0xffffffff : 0xff000000));
  }
}

// Screen vertices are not transformed: under vertex fog their specular
// alpha is the fog factor (1 keeps the colour), and without a specular
// colour there is no fog. Table fog works on their depth as on any other.
TEST_F(Render, VertexFogOnScreenVerticesTakesTheSpecularAlpha) {
  // Layout for D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR.
  struct SpecularVertex {
    float x, y, z, rhw;
    DWORD diffuse, specular;
  };
  struct Case {
    const char* name;
    bool specular;
    DWORD specularAlpha;
    D3DFOGMODE vertexMode, tableMode;
    DWORD expected;
  };
  // A yellow quad at w = 1; green fog, all fog from depth 0.5 on.
  const Case cases[] = {
      {"no specular", false, 0, D3DFOG_LINEAR, D3DFOG_NONE, 0xffffff00},
      {"specular alpha 1", true, 0xff, D3DFOG_LINEAR, D3DFOG_NONE, 0xffffff00},
      {"specular alpha 0", true, 0x00, D3DFOG_LINEAR, D3DFOG_NONE, 0xff00ff00},
      {"specular alpha one half", true, 0x80, D3DFOG_LINEAR, D3DFOG_NONE, 0xff80ff00},
      {"specular alpha 0, vertex mode none", true, 0x00, D3DFOG_NONE, D3DFOG_NONE, 0xff00ff00},
      {"table fog", false, 0, D3DFOG_NONE, D3DFOG_LINEAR, 0xff00ff00},
      {"table fog with a specular colour", true, 0xff, D3DFOG_LINEAR, D3DFOG_LINEAR, 0xff00ff00},
  };
  // Depth is off so each case redraws over its own clear.
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device_->SetRenderState(D3DRS_FOGCOLOR, 0xff00ff00);
  // With start 0 and end 0.5, table fog at depth 0.5 has a factor of 0, which is full fog.
  SetFloat(D3DRS_FOGSTART, 0.0f);
  SetFloat(D3DRS_FOGEND, 0.5f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    device_->SetRenderState(D3DRS_FOGVERTEXMODE, c.vertexMode);
    device_->SetRenderState(D3DRS_FOGTABLEMODE, c.tableMode);
    // The specular colour's blue never shows in the expected colours, so only its alpha matters
    // here.
    const DWORD specular = c.specularAlpha << 24 | 0x0000ff;
    // The strip's corners lie half a pixel outside 0..63, so the quad fills the target.
    std::vector<SpecularVertex> quad = {{-0.5f, 63.5f, 0.5f, 1, 0xffffff00, specular},
                                        {-0.5f, -0.5f, 0.5f, 1, 0xffffff00, specular},
                                        {63.5f, 63.5f, 0.5f, 1, 0xffffff00, specular},
                                        {63.5f, -0.5f, 0.5f, 1, 0xffffff00, specular}};
    // Without specular, the same corners are copied into a vertex with no specular field, so the
    // FVF itself has no specular colour.
    if (c.specular) {
      DrawList(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, quad, D3DPT_TRIANGLESTRIP);
    } else {
      struct DiffuseVertex {
        float x, y, z, rhw;
        DWORD diffuse;
      };
      std::vector<DiffuseVertex> plain;
      for (const SpecularVertex& v : quad) plain.push_back({v.x, v.y, v.z, v.rhw, v.diffuse});
      DrawList(D3DFVF_XYZRHW | D3DFVF_DIFFUSE, plain, D3DPT_TRIANGLESTRIP);
    }
    EXPECT_TRUE(ColorNear(Pixel(32, 32), c.expected));
  }
}

// Each case blends one source colour over an 0x80 grey clear with a different pair of blend
// factors.
TEST_F(Render, BlendFactorsIncludingSourceColourAsSource) {
  struct Case {
    const char* name;
    DWORD src, dst;
    DWORD expected;  // dest 0x80 grey, source colour (0x40, 0x80, 0xC0) with alpha 0x80
  };
  // The channel helper rounds and saturates at 255, as the blender does.
  auto channel = [](double v) { return static_cast<DWORD>(std::lround(std::min(255.0, v))); };
  auto rgb = [&](double r, double g, double b) { return 0xff000000 | channel(r) << 16 | channel(g) << 8 | channel(b); };
  // s holds the source channels, d the grey destination and a the source alpha 0x80 as a fraction.
  // Glare red: 64*64/255 + 128*64/255 = 16.1 + 32.1, which is about 48 = 0x30.
  const double s[3] = {64, 128, 192}, d = 128, a = 128.0 / 255;
  const Case cases[] = {
      {"glare SRCCOLOR/SRCCOLOR", D3DBLEND_SRCCOLOR, D3DBLEND_SRCCOLOR,
       rgb(s[0] * s[0] / 255 + d * s[0] / 255, s[1] * s[1] / 255 + d * s[1] / 255, s[2] * s[2] / 255 + d * s[2] / 255)},
      {"fade ZERO/SRCCOLOR", D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, rgb(d * s[0] / 255, d * s[1] / 255, d * s[2] / 255)},
      {"burst SRCCOLOR/INVSRCCOLOR", D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR,
       rgb(s[0] * s[0] / 255 + d * (1 - s[0] / 255), s[1] * s[1] / 255 + d * (1 - s[1] / 255),
           s[2] * s[2] / 255 + d * (1 - s[2] / 255))},
      {"sprite SRCALPHA/INVSRCALPHA", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
       rgb(s[0] * a + d * (1 - a), s[1] * a + d * (1 - a), s[2] * a + d * (1 - a))},
  };
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // The stage's alpha comes from the vertex colour, so SRCALPHA sees 0x80.
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff808080, 1.0f, 0);
    device_->SetRenderState(D3DRS_SRCBLEND, c.src);
    device_->SetRenderState(D3DRS_DESTBLEND, c.dst);
    DrawRect(0, 0, 8, 8, 0x804080c0);
    // A tolerance of 3 absorbs 8-bit rounding in the blender, and alpha is masked out.
    EXPECT_TRUE(ColorNear(Pixel(4, 4) | 0xff000000, c.expected, 3));
  }
}

// Linear table fog must use the eye distance: the factor is (30 - depth) / (30 - 10), clamped to
// 0..1.
TEST_F(Render, LinearTableFogOnEyeDepth) {
  UsePerspective();
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device_->SetRenderState(D3DRS_FOGCOLOR, 0xff0000ff);
  device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  // Vertex fog is off so table fog alone decides the colour.
  device_->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
  SetFloat(D3DRS_FOGSTART, 10.0f);
  SetFloat(D3DRS_FOGEND, 30.0f);
  struct Case {
    float depth;
    DWORD expected;
  };
  // At depth 20 the factor is 0.5: red 0x80 and fog blue 0x80. At 25 it is 0.25: red 0x40 and blue
  // 0xbf. At 10 or less the colour stays red; at 30 or more it is all fog.
  const Case cases[] = {{5, 0xffff0000},  {10, 0xffff0000}, {20, 0xff800080},
                        {25, 0xff4000bf}, {30, 0xff0000ff}, {60, 0xff0000ff}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    // A square of half-size d at depth d fills the screen under UsePerspective, so every case
    // covers the centre.
    DrawList(D3DFVF_XYZ | D3DFVF_DIFFUSE, Square(0, 0, c.depth, c.depth, 0xffff0000));
    EXPECT_TRUE(ColorNear(Pixel(32, 32), c.expected, 3));
  }
}

// Culling must follow the winding seen on screen, which a mirroring world matrix reverses.
TEST_F(Render, CullingFollowsScreenWindingOnMirroredModels) {
  UsePerspective();
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  // The near and far faces of a box around z = 5, both front faces seen from
  // outside (clockwise): the near one clockwise on screen, the far one not.
  std::vector<ColorVertex> box = Square(0, 0, 1, 4, 0xff00ff00);
  std::vector<ColorVertex> far = Square(0, 0, 1, 6, 0xff0000ff);
  // Swapping vertices 1 with 2 and 4 with 5 reverses both of the far square's triangles, so it
  // winds counter-clockwise on screen.
  std::swap(far[1], far[2]);
  std::swap(far[4], far[5]);
  box.insert(box.end(), far.begin(), far.end());
  struct Case {
    bool mirrored;
    D3DCULL cull;
    DWORD expected;
  };
  // Unmirrored, CCW culling drops the far face and leaves green, while CW culling drops the near
  // one and leaves blue. Mirroring swaps the two. With NONE both faces draw, and the depth test
  // keeps the nearer green, though blue is drawn later.
  const Case cases[] = {{false, D3DCULL_CCW, 0xff00ff00},
                        {false, D3DCULL_CW, 0xff0000ff},
                        {true, D3DCULL_CW, 0xff00ff00},
                        {true, D3DCULL_CCW, 0xff0000ff},
                        {false, D3DCULL_NONE, 0xff00ff00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mirrored << " " << c.cull);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
    // Scaling y by -1 mirrors the model, flipping every triangle's screen winding.
    D3DMATRIX world = c.mirrored ? Scaling(1, -1, 1) : Identity();
    device_->SetTransform(D3DTS_WORLD, &world);
    device_->SetRenderState(D3DRS_CULLMODE, c.cull);
    DrawList(D3DFVF_XYZ | D3DFVF_DIFFUSE, box);
    EXPECT_TRUE(ColorNear(Pixel(32, 32), c.expected));
  }
  // Screen quads: clockwise ones survive CCW culling, counter-clockwise ones CW culling.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  DrawRect(0, 0, 8, 8, 0xffffffff);
  // The trailing true gives the counter-clockwise rectangle, as the probes below confirm.
  DrawRect(8, 0, 16, 8, 0xffffffff, 0.5f, true);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  DrawRect(0, 8, 8, 16, 0xffffffff);
  DrawRect(8, 8, 16, 16, 0xffffffff, 0.5f, true);
  EXPECT_TRUE(ColorNear(Pixel(4, 4), 0xffffffff));
  EXPECT_TRUE(ColorNear(Pixel(12, 4), 0xff000000));
  EXPECT_TRUE(ColorNear(Pixel(4, 12), 0xff000000));
  EXPECT_TRUE(ColorNear(Pixel(12, 12), 0xffffffff));
}

// With the normal (0, 0, -1) and the direction (sin a, 0, cos a), the light term is max(0, cos a)
// times the light's diffuse, plus the light's ambient and the global ambient.
TEST_F(Render, DirectionalLightFollowsTheFixedFunctionFormula) {
  UsePerspective();
  // A white material makes the lit colour equal to the sums of the light terms.
  D3DMATERIAL8 material{};
  material.Diffuse = {1, 1, 1, 1};
  material.Ambient = {1, 1, 1, 1};
  device_->SetMaterial(&material);
  struct Case {
    float angle;  // of the light's direction from +z, about y
    float ambient;
    DWORD globalAmbient;
    D3DCOLORVALUE diffuse;
    DWORD expected;
  };
  // Case 1 at angle 0: the diffuse (1, 0.5, 0.25) times 255 gives 255, 127.5 and 63.75, expected
  // as ff, 7f and 3f.
  const Case cases[] = {
      {0.0f, 0.0f, 0, {1, 0.5f, 0.25f, 0}, 0xffff7f3f},
      {1.0471976f, 0.2f, 0, {1, 1, 1, 0}, 0xffb2b2b2},           // cos 60 = 0.5, plus 0.2
      {3.1415927f, 0.0f, 0x00202020, {1, 1, 1, 0}, 0xff202020},  // from behind: ambient only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = c.diffuse;
    light.Ambient = {c.ambient, c.ambient, c.ambient, 0};
    light.Direction = {std::sin(c.angle), 0, std::cos(c.angle)};
    ASSERT_EQ(device_->SetLight(0, &light), D3D_OK);
    // Light 0 is set again in each case, so the values from an earlier case do not remain.
    device_->LightEnable(0, TRUE);
    device_->SetRenderState(D3DRS_AMBIENT, c.globalAmbient);
    std::vector<NormalVertex> quad;
    // The normal points at the camera along -z, and a square at depth 5 with half-size 5 fills the
    // screen.
    for (const ColorVertex& v : Square(0, 0, 5, 5, 0)) quad.push_back({v.x, v.y, v.z, 0, 0, -1});
    DrawList(D3DFVF_XYZ | D3DFVF_NORMAL, quad);
    EXPECT_TRUE(ColorNear(Pixel(32, 32), c.expected));
  }
}

// Checks that lighting, texturing and fog are applied in that order on one pixel.
TEST_F(Render, LitTexturedFoggedQuadCombinesInOrder) {
  // Lighting, then the texture, then fog: (0.7 grey x texel) mixed half-way with blue.
  UsePerspective();
  D3DMATERIAL8 material{};
  material.Diffuse = {1, 1, 1, 1};
  material.Ambient = {1, 1, 1, 1};
  device_->SetMaterial(&material);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 0};
  light.Ambient = {0.2f, 0.2f, 0.2f, 0};
  // The direction lies 60 degrees from +z, so the light term is cos 60 = 0.5, plus ambient 0.2,
  // for a lit level of 0.7.
  light.Direction = {0.8660254f, 0, 0.5f};
  device_->SetLight(0, &light);
  device_->LightEnable(0, TRUE);
  // One texel with red 0x80 and green and blue 0xff; the default stage 0 modulates it by the lit
  // colour.
  IDirect3DTexture8* texture = MakeTexture(1, 1, {0xff80ffff});
  device_->SetTexture(0, texture);
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device_->SetRenderState(D3DRS_FOGCOLOR, 0xff0000ff);
  device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  SetFloat(D3DRS_FOGSTART, 10.0f);
  SetFloat(D3DRS_FOGEND, 30.0f);
  struct TexturedVertex {
    float x, y, z, nx, ny, nz, u, v;
  };
  std::vector<TexturedVertex> quad;
  // At depth 20 the quad fills the screen and the linear fog factor is (30 - 20) / 20 = 0.5. UV
  // 0.5 samples the single texel.
  for (const ColorVertex& v : Square(0, 0, 20, 20, 0)) quad.push_back({v.x, v.y, v.z, 0, 0, -1, 0.5f, 0.5f});
  DrawList(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, quad);
  // lit = 178.5. Red 178.5 * 128/255 * 0.5 is about 45, green 178.5 * 0.5 is about 89, and blue
  // adds half the fog, 127.5, for about 217.
  const double lit = 0.7 * 255, texel = 128.0 / 255;
  const DWORD r = static_cast<DWORD>(lit * texel * 0.5 + 0.5), g = static_cast<DWORD>(lit * 0.5 + 0.5),
              b = static_cast<DWORD>(lit * 0.5 + 127.5 + 0.5);
  EXPECT_TRUE(ColorNear(Pixel(32, 32), 0xff000000 | r << 16 | g << 8 | b, 3));
  device_->SetTexture(0, nullptr);
  texture->Release();
}

// Vertex blending must weigh the world matrices by the per-vertex weights.
TEST_F(Render, VertexBlendingWeighsTheWorldMatrices) {
  // Identity view and projection: positions are clip coordinates; one NDC
  // unit is 32 pixels.
  const D3DMATRIX worlds[4] = {Translation(-0.6f, 0, 0), Translation(-0.2f, 0, 0), Translation(0.2f, 0, 0),
                               Translation(0.6f, 0, 0)};
  // The world matrices are set with WORLDMATRIX(0..3) and translate by -0.6, -0.2, 0.2 and 0.6 in
  // x.
  for (int i = 0; i < 4; ++i) device_->SetTransform(D3DTS_WORLDMATRIX(i), &worlds[i]);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Returns the first fully white column in row y, or -1 when the row has none.
  auto column = [&](int y) {
    for (int x = 0; x < 64; ++x)
      if (Pixel(x, y) == 0xffffffff) return x;
    return -1;
  };
  struct Case {
    DWORD blend;
    float weight;
    int left;  // first covered column
  };
  // Square from -0.1 to 0.1: column 32 + 32 * (shift - 0.1).
  const Case cases[] = {{D3DVBF_DISABLE, 0.25f, 10},   // world 0 alone: -0.6
                        {D3DVBF_1WEIGHTS, 0.25f, 19},  // 0.25 * -0.6 + 0.75 * -0.2 = -0.3
                        {D3DVBF_1WEIGHTS, 1.0f, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.blend << " " << c.weight);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
    device_->SetRenderState(D3DRS_VERTEXBLEND, c.blend);
    std::vector<BlendVertex> quad;
    // A 0.2-wide square centred at the origin, so its left edge sits at -0.1 before any shift.
    for (const ColorVertex& v : Square(0, 0, 0.1f, 0.5f, 0xffffffff))
      quad.push_back({v.x, v.y, v.z, c.weight, v.color});
    DrawList(D3DFVF_XYZB1 | D3DFVF_DIFFUSE, quad);
    // A tolerance of one column absorbs rasterisation rounding at the edge.
    EXPECT_NEAR(column(32), c.left, 1);
  }
  // Three weights and four matrices: 0.1 * -0.6 + 0.2 * -0.2 + 0.3 * 0.2 + 0.4 * 0.6 = 0.2.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
  device_->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_3WEIGHTS);
  std::vector<Blend3Vertex> quad;
  for (const ColorVertex& v : Square(0, 0, 0.1f, 0.5f, 0xffffffff))
    quad.push_back({v.x, v.y, v.z, 0.1f, 0.2f, 0.3f, v.color});
  DrawList(D3DFVF_XYZB3 | D3DFVF_DIFFUSE, quad);
  // A shift of 0.2 puts the left edge at 32 + 32 * 0.1 = 35.2, about column 35.
  EXPECT_NEAR(column(32), 35, 1);
}

// Depth must cover 0..1 with the default LESSEQUAL: equal depths pass at both ends, and anything
// farther than the cleared depth fails.
TEST_F(Render, DepthRangeFromZeroToOne) {
  struct Case {
    float clearZ, z;
    bool drawn;
  };
  const Case cases[] = {{1.0f, 1.0f, true},  {1.0f, 0.0f, true},  {0.0f, 0.0f, true},
                        {0.0f, 1.0f, false}, {0.5f, 0.25f, true}, {0.5f, 0.75f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clearZ << " " << c.z);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, c.clearZ, 0);
    DrawRect(0, 0, 8, 8, 0xffffffff, c.z);
    EXPECT_TRUE(ColorNear(Pixel(4, 4), c.drawn ? 0xffffffff : 0xff000000));
  }
  // With depth writes off, a nearer quad does not hide a later farther one.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
  // The depth test stays on, but the red quad at 0.2 leaves the buffer at 1, so the green quad at
  // 0.8 still passes and covers it.
  device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  DrawRect(0, 0, 8, 8, 0xffff0000, 0.2f);
  DrawRect(0, 0, 8, 8, 0xff00ff00, 0.8f);
  EXPECT_TRUE(ColorNear(Pixel(4, 4), 0xff00ff00));
}

// Each draw must keep the vertices it was issued with, even after a later discard lock refills the
// same buffer.
TEST_F(Render, DiscardingLocksKeepEarlierDrawsIntact) {
  // One dynamic buffer refilled between draws, as the flashes and the smoke do.
  IDirect3DVertexBuffer8* buffer = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(6 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0,
                                        D3DPOOL_DEFAULT, &buffer),
            D3D_OK);
  device_->SetVertexShader(kScreenFvf);
  device_->SetStreamSource(0, buffer, sizeof(ScreenVertex));
  const DWORD colors[4] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00};
  for (int i = 0; i < 4; ++i) {
    // The left edge i*8 - 0.5 gives quad i columns i*8 to i*8 + 7 and rows 0 to 7.
    float l = i * 8.0f - 0.5f, t = -0.5f, r = l + 8, b = 7.5f;
    const ScreenVertex quad[6] = {{l, b, 0.5f, 1, colors[i], 0, 0}, {l, t, 0.5f, 1, colors[i], 0, 0},
                                  {r, b, 0.5f, 1, colors[i], 0, 0}, {r, t, 0.5f, 1, colors[i], 0, 0},
                                  {r, b, 0.5f, 1, colors[i], 0, 0}, {l, t, 0.5f, 1, colors[i], 0, 0}};
    BYTE* data = nullptr;
    // Offset and size 0 lock the whole buffer; DISCARD lets the new data replace contents still
    // used by earlier draws.
    ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
    std::memcpy(data, quad, sizeof quad);
    buffer->Unlock();
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
  }
  // Each of the four quads must still show its own colour, not the colour of the last fill.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(ColorNear(Pixel(i * 8 + 4, 4), colors[i])) << i;
  device_->SetStreamSource(0, nullptr, 0);
  // The stream source is cleared first, so Release must return 0 if no reference remains.
  EXPECT_EQ(buffer->Release(), 0u);
}

TEST_F(Render, A4R4G4B4HonoursAPaddedPitch) {
  // 12 bytes of padding added to a row of two 2-byte texels give the pitch of 16 checked below.
  platform::test::SetLockPitchPadding(12);
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  EXPECT_EQ(locked.Pitch, 16);
  // Each 4-bit channel widens by repeating its nibble: 0xf8ff becomes alpha ff, red 88, green ff
  // and blue ff.
  const WORD rows[2][2] = {{0xff00, 0xf0f0}, {0xf00f, 0xf8ff}};
  // Only 4 bytes per row are written at each pitch offset, so the reader must skip the padding to
  // find row 1.
  for (int y = 0; y < 2; ++y) std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, rows[y], 4);
  texture->UnlockRect(0);
  device_->SetTexture(0, texture);
  DrawRect(0, 0, 2, 2, 0xffffffff);
  EXPECT_TRUE(ColorNear(Pixel(0, 0), 0xffff0000));
  EXPECT_TRUE(ColorNear(Pixel(1, 0), 0xff00ff00));
  EXPECT_TRUE(ColorNear(Pixel(0, 1), 0xff0000ff));
  EXPECT_TRUE(ColorNear(Pixel(1, 1), 0xff88ffff));
  device_->SetTexture(0, nullptr);
  // Once unbound, the texture must drop to a reference count of 0.
  EXPECT_EQ(texture->Release(), 0u);
}

// One device drawing on after earlier draws: the draw path sends only what
// changed, and every change, including a return to a value sent before,
// must still take effect.
TEST_F(Render, SettingsChangedBetweenDrawsTakeEffect) {
  // Masks the target's alpha so only the colour is compared.
  auto rgb = [this](int x, int y) { return Pixel(x, y) | 0xff000000; };
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Red at alpha 0x80 over black blends to 0x80 red.
  DrawRect(0, 0, 8, 8, 0x80ff0000);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  // With blending off, green is written at full strength despite its alpha of 0x80.
  DrawRect(8, 0, 16, 8, 0x8000ff00);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);  // the factors sent before
  // Blue at half strength shows that SRCALPHA/INVSRCALPHA is still in effect once blending is
  // turned back on.
  DrawRect(16, 0, 24, 8, 0x800000ff);
  EXPECT_TRUE(ColorNear(rgb(4, 4), 0xff800000));
  EXPECT_TRUE(ColorNear(rgb(12, 4), 0xff00ff00));
  EXPECT_TRUE(ColorNear(rgb(20, 4), 0xff000080));

  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);  // culls the clockwise rectangle
  DrawRect(0, 10, 8, 18, 0xffffffff);
  // CCW culling keeps the clockwise rectangle that CW culling removed just before.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  DrawRect(8, 10, 16, 18, 0xffffffff);
  EXPECT_TRUE(ColorNear(Pixel(4, 14), 0xff000000));
  EXPECT_TRUE(ColorNear(Pixel(12, 14), 0xffffffff));

  device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device_->SetRenderState(D3DRS_ALPHAREF, 8);
  device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  // Alpha 7 fails a reference of 8; drawn again with the test off, the same colour appears.
  DrawRect(0, 20, 8, 28, 0x07ffffff);
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  DrawRect(8, 20, 16, 28, 0x07ffffff);
  EXPECT_TRUE(ColorNear(Pixel(4, 24), 0xff000000));
  EXPECT_TRUE(ColorNear(rgb(12, 24), 0xffffffff));

  // Indexed draws, each after its index buffer was replaced by a new one
  // (which some drivers give the old one's GL name).
  std::vector<ScreenVertex> v = {{31.5f, 29.5f, 0.5f, 1, 0xffffff00, 0, 0},
                                 {31.5f, 37.5f, 0.5f, 1, 0xffffff00, 0, 0},
                                 {39.5f, 37.5f, 0.5f, 1, 0xffffff00, 0, 0},
                                 {39.5f, 29.5f, 0.5f, 1, 0xffffff00, 0, 0}};
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(static_cast<UINT>(v.size() * sizeof(ScreenVertex)), 0, 0, D3DPOOL_MANAGED, &vb),
            D3D_OK);
  BYTE* data = nullptr;
  // Offset and size 0 lock the whole buffer.
  vb->Lock(0, 0, &data, 0);
  std::memcpy(data, v.data(), v.size() * sizeof(ScreenVertex));
  vb->Unlock();
  // Culling is off so the winding of the two triangles does not matter.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetVertexShader(kScreenFvf);
  device_->SetStreamSource(0, vb, sizeof(ScreenVertex));
  // Indices 0,1,2 make the lower-left triangle and 0,2,3 the upper-right one of the square over
  // pixels 32..39.
  const WORD firstHalf[3] = {0, 1, 2}, secondHalf[3] = {0, 2, 3};
  for (const WORD* indices : {firstHalf, secondHalf}) {
    IDirect3DIndexBuffer8* ib = nullptr;
    // Six bytes hold three 16-bit indices.
    ASSERT_EQ(device_->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    ib->Lock(0, 0, &data, 0);
    std::memcpy(data, indices, 6);
    ib->Unlock();
    device_->SetIndices(ib, 0);
    // Uses vertex range 0..3 from start index 0 to draw one triangle.
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 1), D3D_OK);
    // The buffer is unbound and released before the next one is created, which sets up the
    // replacement case the comment above describes.
    device_->SetIndices(nullptr, 0);
    ib->Release();
  }
  device_->SetStreamSource(0, nullptr, 0);
  vb->Release();
  EXPECT_TRUE(ColorNear(Pixel(33, 35), 0xffffff00));  // below the diagonal: the first triangle
  EXPECT_TRUE(ColorNear(Pixel(37, 32), 0xffffff00));  // above it: the second
}

}  // namespace
}  // namespace d3d8_test

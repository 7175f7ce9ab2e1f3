// Draws one representative game frame through the Direct3D layer and reports its time and its OpenGL calls.
//
// The frame: a clear; the fog, view and light setup of the game; a blended
// scenery mesh; about 30,000 lit, fogged, textured triangles in terrain
// patches and round objects (FVF 0x112, vertex and index buffers, several
// textures and materials, a world transform per mesh, CW culling under the
// Y mirror and CCW without it); one vertex-blended mesh (FVF 0x11A, drawn as
// a 2-matrix and a 4-matrix subset); 50 screen sprites drawn as the game's
// overlay draws them (state-block capture and apply around each, a dynamic
// vertex buffer locked with discard, a texture each); Present.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/test_support.h"
#include "platform/d3dx/d3dx_math.h"
#include "platform/win32/window.h"
#include "platform/win32/winmain.h"

namespace {

constexpr UINT kWidth = 800, kHeight = 600;
constexpr float kPi = 3.14159265f;
constexpr DWORD kMeshFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;        // 0x112
constexpr DWORD kBlendFvf = D3DFVF_XYZB3 | D3DFVF_NORMAL | D3DFVF_TEX1;     // 0x11A
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x144

struct MeshVertex {
  float x, y, z, nx, ny, nz, u, v;
};
struct BlendVertex {
  float x, y, z, w0, w1, w2, nx, ny, nz, u, v;
};
struct ScreenVertex {
  float x, y, z, rhw;
  DWORD color;
  float u, v;
};
static_assert(sizeof(MeshVertex) == 32 && sizeof(BlendVertex) == 44 && sizeof(ScreenVertex) == 28);

DWORD FloatBits(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof d);
  return d;
}

LRESULT BenchWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

IDirect3DDevice8* CreateBenchDevice() {
  // Frames as fast as they can be drawn, not at the display's rate (unless asked).
  setenv("PLATFORM_FRAME_LIMIT", "off", 0);
  if (!platform::StartVideo()) return nullptr;
  WNDCLASSA wc{};
  wc.lpfnWndProc = BenchWindowProc;
  wc.lpszClassName = "D3D8FrameBench";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, "D3D8FrameBench", "d3d8 frame bench", WS_VISIBLE | WS_CAPTION, 0, 0, kWidth, kHeight,
                              nullptr, nullptr, nullptr, nullptr);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  if (!hwnd || !d3d) return nullptr;
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = kWidth;
  p.BackBufferHeight = kHeight;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.hDeviceWindow = hwnd;
  p.Windowed = TRUE;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  IDirect3DDevice8* device = nullptr;
  d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device);
  d3d->Release();
  return device;
}

IDirect3DTexture8* MakeTexture(IDirect3DDevice8* device, UINT size, D3DFORMAT format, DWORD seed) {
  IDirect3DTexture8* texture = nullptr;
  if (FAILED(device->CreateTexture(size, size, 1, 0, format, D3DPOOL_MANAGED, &texture))) return nullptr;
  D3DLOCKED_RECT locked{};
  texture->LockRect(0, &locked, nullptr, 0);
  for (UINT y = 0; y < size; ++y) {
    auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
    for (UINT x = 0; x < size; ++x) {
      DWORD r = (x * 255 / size + seed * 40) & 0xff, g = (y * 255 / size + seed * 90) & 0xff,
            b = ((x ^ y) * 8 + seed * 20) & 0xff;
      // A soft round picture for sprites: opaque inside, fading out at the rim.
      float dx = (x + 0.5f) / size - 0.5f, dy = (y + 0.5f) / size - 0.5f;
      float edge = 1.0f - std::sqrt(dx * dx + dy * dy) * 2.0f;
      DWORD a = edge <= 0.0f ? 0 : edge >= 0.25f ? 255 : static_cast<DWORD>(edge * 4.0f * 255.0f);
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  texture->UnlockRect(0);
  return texture;
}

// One indexed mesh in a managed vertex and index buffer.
struct Mesh {
  IDirect3DVertexBuffer8* vertices = nullptr;
  IDirect3DIndexBuffer8* indices = nullptr;
  UINT vertexCount = 0, triangleCount = 0, stride = 0;
  DWORD fvf = 0;

  template <typename V>
  bool Create(IDirect3DDevice8* device, DWORD format, const std::vector<V>& v, const std::vector<WORD>& i) {
    stride = sizeof(V);
    fvf = format;
    vertexCount = static_cast<UINT>(v.size());
    triangleCount = static_cast<UINT>(i.size() / 3);
    if (FAILED(device->CreateVertexBuffer(static_cast<UINT>(v.size() * sizeof(V)), D3DUSAGE_WRITEONLY, format,
                                          D3DPOOL_MANAGED, &vertices)) ||
        FAILED(device->CreateIndexBuffer(static_cast<UINT>(i.size() * sizeof(WORD)), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                         D3DPOOL_MANAGED, &indices)))
      return false;
    BYTE* data = nullptr;
    vertices->Lock(0, 0, &data, 0);
    std::memcpy(data, v.data(), v.size() * sizeof(V));
    vertices->Unlock();
    indices->Lock(0, 0, &data, 0);
    std::memcpy(data, i.data(), i.size() * sizeof(WORD));
    indices->Unlock();
    return true;
  }
  void Release() {
    if (vertices) vertices->Release();
    if (indices) indices->Release();
    vertices = nullptr;
    indices = nullptr;
  }
};

// Triangle corners in the order Direct3D draws by default (clockwise on
// screen seen from the side the normals face), or reversed for a model made
// to be drawn through the Y mirror with CW culling.
void AddQuad(std::vector<WORD>& out, WORD a, WORD b, WORD c, WORD d, bool mirrored) {
  const WORD tris[6] = {a, b, c, a, c, d};
  for (int t = 0; t < 6; t += 3) {
    out.push_back(tris[t]);
    out.push_back(mirrored ? tris[t + 2] : tris[t + 1]);
    out.push_back(mirrored ? tris[t + 1] : tris[t + 2]);
  }
}

// A gently rolling ground patch of cols x rows quads, in the mirrored
// model space of the world (its ground lies at y = +1.5, normals down).
void GroundPatch(int cols, int rows, float cell, std::vector<MeshVertex>& v, std::vector<WORD>& i) {
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= cols; ++c) {
      float x = c * cell, z = r * cell;
      float h = 0.4f * std::sin(x * 0.35f) * std::cos(z * 0.25f);
      v.push_back({x, 1.5f + h, z, 0.0f, -1.0f, 0.0f, x * 0.25f, z * 0.25f});
    }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      WORD a = static_cast<WORD>(r * (cols + 1) + c), b = static_cast<WORD>((r + 1) * (cols + 1) + c);
      AddQuad(i, a, b, static_cast<WORD>(b + 1), static_cast<WORD>(a + 1), true);
    }
}

// A unit sphere of slices x stacks quads.
void Sphere(int slices, int stacks, bool mirrored, std::vector<MeshVertex>& v, std::vector<WORD>& i) {
  for (int s = 0; s <= stacks; ++s)
    for (int t = 0; t <= slices; ++t) {
      float phi = kPi * s / stacks, theta = 2.0f * kPi * t / slices;
      float x = std::sin(phi) * std::cos(theta), y = std::cos(phi), z = std::sin(phi) * std::sin(theta);
      v.push_back({x, y, z, x, y, z, static_cast<float>(t) / slices * 2.0f, static_cast<float>(s) / stacks});
    }
  for (int s = 0; s < stacks; ++s)
    for (int t = 0; t < slices; ++t) {
      WORD a = static_cast<WORD>(s * (slices + 1) + t), b = static_cast<WORD>((s + 1) * (slices + 1) + t);
      AddQuad(i, a, static_cast<WORD>(a + 1), static_cast<WORD>(b + 1), b, mirrored);
    }
}

// A tube along x with three joints: segments x sides quads, every vertex
// weighted between its nearest bones (up to three weights stored).
void BlendedTube(int segments, int sides, std::vector<BlendVertex>& v, std::vector<WORD>& i) {
  for (int s = 0; s <= segments; ++s)
    for (int k = 0; k <= sides; ++k) {
      float x = 4.0f * s / segments - 2.0f, a = 2.0f * kPi * k / sides;
      float ny = std::cos(a), nz = std::sin(a);
      float f = static_cast<float>(s) / segments;  // 0 at bone 0, 1 at bone 3
      float w0 = std::fmax(0.0f, 1.0f - f * 3.0f), w1 = std::fmax(0.0f, 1.0f - std::fabs(f * 3.0f - 1.0f)),
            w2 = std::fmax(0.0f, 1.0f - std::fabs(f * 3.0f - 2.0f));
      v.push_back({x, 0.5f * ny, 0.5f * nz, w0, w1, w2, 0.0f, ny, nz, f * 4.0f, static_cast<float>(k) / sides});
    }
  for (int s = 0; s < segments; ++s)
    for (int k = 0; k < sides; ++k) {
      WORD a = static_cast<WORD>(s * (sides + 1) + k), b = static_cast<WORD>((s + 1) * (sides + 1) + k);
      AddQuad(i, a, b, static_cast<WORD>(b + 1), static_cast<WORD>(a + 1), true);
    }
}

// One screen sprite as the game's overlay keeps it: its texture, its dynamic
// vertex buffer and its saved and drawing state blocks.
struct Sprite {
  IDirect3DTexture8* texture = nullptr;
  IDirect3DVertexBuffer8* buffer = nullptr;
  DWORD savedState = 0, drawState = 0;
  float x = 0, y = 0, width = 0, height = 0;
};

DWORD RecordOverlayBlock(IDirect3DDevice8* d, IDirect3DTexture8* texture) {
  DWORD block = 0;
  d->BeginStateBlock();
  d->SetTexture(0, texture);
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  d->SetRenderState(D3DRS_ALPHAREF, 8);
  d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
  d->SetRenderState(D3DRS_CLIPPING, TRUE);
  d->SetRenderState(D3DRS_EDGEANTIALIAS, FALSE);
  d->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  d->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
  d->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
  d->SetRenderState(D3DRS_FOGENABLE, FALSE);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
  d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  d->EndStateBlock(&block);
  return block;
}

class GameFrame {
 public:
  explicit GameFrame(IDirect3DDevice8* device) : d_(device) {}
  ~GameFrame() {
    d_->SetTexture(0, nullptr);
    d_->SetStreamSource(0, nullptr, 0);
    d_->SetIndices(nullptr, 0);
    for (Mesh& m : ground_) m.Release();
    for (Mesh& m : spheres_) m.Release();
    tube_.Release();
    for (IDirect3DTexture8* t : textures_) t->Release();
    for (Sprite& s : sprites_) {
      d_->DeleteStateBlock(s.savedState);
      d_->DeleteStateBlock(s.drawState);
      s.buffer->Release();
      s.texture->Release();
    }
  }

  bool Create() {
    for (DWORD seed = 0; seed < 4; ++seed) {
      IDirect3DTexture8* t = MakeTexture(d_, 256, D3DFMT_X8R8G8B8, seed);
      if (!t) return false;
      textures_.push_back(t);
    }
    for (int p = 0; p < 8; ++p) {
      std::vector<MeshVertex> v;
      std::vector<WORD> i;
      GroundPatch(40, 30, 1.0f, v, i);
      if (!ground_[p].Create(d_, kMeshFvf, v, i)) return false;
    }
    for (int s = 0; s < 8; ++s) {
      std::vector<MeshVertex> v;
      std::vector<WORD> i;
      Sphere(24, 23, s < 4, v, i);
      if (!spheres_[s].Create(d_, kMeshFvf, v, i)) return false;
    }
    std::vector<BlendVertex> bv;
    std::vector<WORD> bi;
    BlendedTube(40, 25, bv, bi);
    if (!tube_.Create(d_, kBlendFvf, bv, bi)) return false;
    for (int n = 0; n < 50; ++n) {
      Sprite s;
      s.texture = MakeTexture(d_, 64, D3DFMT_A8R8G8B8, static_cast<DWORD>(n));
      if (!s.texture ||
          FAILED(d_->CreateVertexBuffer(8400, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &s.buffer)))
        return false;
      s.savedState = RecordOverlayBlock(d_, s.texture);
      s.drawState = RecordOverlayBlock(d_, s.texture);
      // Score digits and panels along the top and bottom edges.
      s.width = s.height = 32.0f + static_cast<float>(n % 3) * 16.0f;
      s.x = 10.0f + static_cast<float>(n % 25) * 31.0f;
      s.y = n < 25 ? 8.0f : static_cast<float>(kHeight) - 72.0f;
      sprites_.push_back(s);
    }
    RestoreFixedState();
    return true;
  }

  // The settings the game makes after every device creation and reset.
  void RestoreFixedState() {
    D3DMATERIAL8 white{};
    white.Diffuse = white.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    d_->SetMaterial(&white);
    d_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    d_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    d_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d_->SetRenderState(D3DRS_LIGHTING, TRUE);
    d_->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    d_->SetRenderState(D3DRS_ZENABLE, TRUE);
    const D3DXVECTOR3 directions[3] = {
        {0.0f, -0.9988f, 0.0487f}, {-0.3836f, 0.9165f, -0.1135f}, {0.1149f, 0.9929f, 0.0318f}};
    const float ambient[3] = {0.2f, 0.2f, 0.3f};
    for (DWORD n = 0; n < 3; ++n) {
      D3DLIGHT8 light{};
      light.Type = D3DLIGHT_DIRECTIONAL;
      light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
      light.Ambient = {ambient[n], ambient[n], ambient[n], 0.0f};
      light.Direction = directions[n];
      d_->SetLight(n, &light);
      d_->LightEnable(n, TRUE);
    }
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, kPi / 7.0f, static_cast<float>(kWidth) / kHeight, 0.6f, 5000.0f);
    d_->SetTransform(D3DTS_PROJECTION, &projection);
  }

  // One frame at time t (seconds).
  void Draw(float t) {
    d_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF5987B3u, 1.0f, 0);
    d_->BeginScene();
    DrawWorld(t);
    for (Sprite& s : sprites_) DrawSprite(s);
    d_->EndScene();
    d_->Present(nullptr, nullptr, nullptr, nullptr);
  }

  UINT Triangles() const {
    UINT n = tube_.triangleCount;
    for (const Mesh& m : ground_) n += m.triangleCount;
    for (const Mesh& m : spheres_) n += m.triangleCount;
    return n;
  }
  // Render-state, texture-stage and texture settings the last frame made
  // directly (state-block contents not included).
  UINT Settings() const { return settings_; }
  UINT Draws() const { return draws_; }

 private:
  void RS(D3DRENDERSTATETYPE state, DWORD value) {
    d_->SetRenderState(state, value);
    ++settings_;
  }
  void TSS(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    d_->SetTextureStageState(stage, type, value);
    ++settings_;
  }
  void Texture(IDirect3DBaseTexture8* texture) {
    d_->SetTexture(0, texture);
    ++settings_;
  }
  void BlendStates() {
    RS(D3DRS_ALPHABLENDENABLE, TRUE);
    RS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    RS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    RS(D3DRS_ALPHATESTENABLE, TRUE);
    RS(D3DRS_ALPHAREF, 7);
    RS(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  }
  void OpaqueStates() {
    RS(D3DRS_ALPHABLENDENABLE, FALSE);
    RS(D3DRS_ALPHATESTENABLE, FALSE);
    RS(D3DRS_LIGHTING, TRUE);
    RS(D3DRS_FOGENABLE, TRUE);
  }
  void Material(int n) {
    D3DMATERIAL8 m{};
    float shade = 0.55f + 0.15f * static_cast<float>(n % 4);
    m.Diffuse = m.Ambient = {shade, 1.0f - shade * 0.5f, 0.8f, 1.0f};
    d_->SetMaterial(&m);
  }
  // A subset drawn the way a mesh's DrawSubset does: stream, format and
  // indices set for every subset, then material and texture per subset.
  void DrawSubset(const Mesh& mesh, int material, UINT firstTriangle, UINT triangles) {
    Material(material);
    Texture(textures_[static_cast<size_t>(material) % textures_.size()]);
    d_->SetStreamSource(0, mesh.vertices, mesh.stride);
    d_->SetVertexShader(mesh.fvf);
    d_->SetIndices(mesh.indices, 0);
    d_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, mesh.vertexCount, firstTriangle * 3, triangles);
    ++draws_;
  }
  // A model's frame: its material pattern and the states each frame walk sets again.
  void DrawModel(const Mesh& mesh, const D3DXMATRIX& world, int material) {
    d_->SetTransform(D3DTS_WORLD, &world);
    RS(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    TSS(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    TSS(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    UINT half = mesh.triangleCount / 2;
    DrawSubset(mesh, material, 0, half);
    DrawSubset(mesh, material + 1, half, mesh.triangleCount - half);
  }

  void DrawWorld(float t) {
    settings_ = 0;
    draws_ = 0;
    // Fog, as the game sets it every frame, with its colour cycling.
    float phase = 11.25f + 11.0f * std::sin(t * 0.2f);
    DWORD red = (255 - (131 - static_cast<DWORD>(131.0f * phase / 22.5f))) & 0xff;
    DWORD blue = ((155 - static_cast<DWORD>(155.0f * phase / 22.5f)) + 100) & 0xff;
    RS(D3DRS_FOGENABLE, TRUE);
    RS(D3DRS_FOGCOLOR, 0xFF000000u | (red << 16) | (220u << 8) | blue);
    RS(D3DRS_FOGSTART, FloatBits(35.0f));
    RS(D3DRS_FOGEND, FloatBits(90.0f));
    RS(D3DRS_FOGDENSITY, FloatBits(0.007f));
    RS(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    RS(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);

    // The camera sways a little, as the train's does.
    D3DXVECTOR3 eye(std::sin(t) * 0.3f, 0.5f, -2.0f), at(0.0f, -3.0f, 60.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    d_->SetTransform(D3DTS_VIEW, &view);

    D3DXMATRIX mirror, place, world;
    D3DXMatrixScaling(&mirror, 1.0f, -1.0f, 1.0f);

    // Scenery with the blend states and no depth writes.
    BlendStates();
    RS(D3DRS_ZWRITEENABLE, FALSE);
    D3DXMatrixTranslation(&place, -6.0f, 1.0f, 30.0f);
    world = mirror * place;
    D3DXMatrixScaling(&place, 3.0f, 3.0f, 3.0f);
    DrawModel(spheres_[0], place * world, 0);
    OpaqueStates();
    RS(D3DRS_ZWRITEENABLE, TRUE);

    // Ground and objects through the Y mirror.
    RS(D3DRS_CULLMODE, D3DCULL_CW);
    for (int p = 0; p < 8; ++p) {
      D3DXMatrixTranslation(&place, -40.0f + 40.0f * static_cast<float>(p % 2), 0.0f,
                            -5.0f + 30.0f * static_cast<float>(p / 2));
      world = place * mirror;
      d_->SetTransform(D3DTS_WORLD, &world);
      TSS(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
      TSS(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
      RS(D3DRS_LIGHTING, TRUE);
      DrawSubset(ground_[p], p % 4, 0, ground_[p].triangleCount);
    }
    for (int s = 1; s < 4; ++s) {
      D3DXMatrixTranslation(&place, -8.0f + 8.0f * static_cast<float>(s), -1.0f, 12.0f + 14.0f * s);
      D3DXMatrixScaling(&world, 2.0f, 2.0f, 2.0f);
      world = world * place * mirror;
      DrawModel(spheres_[s], world, s);
    }
    // Objects placed without the mirror: counter-clockwise culling.
    RS(D3DRS_CULLMODE, D3DCULL_CCW);
    for (int s = 4; s < 8; ++s) {
      D3DXMatrixRotationY(&world, t + static_cast<float>(s));
      D3DXMatrixTranslation(&place, -9.0f + 3.5f * static_cast<float>(s - 4), -0.5f + 0.3f * std::sin(t * 2 + s),
                            9.0f + 6.0f * (s - 4));
      world = world * place;
      DrawModel(spheres_[s], world, s);
    }

    // The vertex-blended model: a 2-matrix subset and a 4-matrix subset.
    RS(D3DRS_CULLMODE, D3DCULL_CW);
    D3DXMATRIX bones[4], offset;
    D3DXMatrixTranslation(&offset, 0.0f, 0.0f, 0.0f);
    for (int b = 0; b < 4; ++b) {
      D3DXMATRIX bend, move;
      D3DXMatrixRotationZ(&bend, 0.25f * std::sin(t * 3.0f + static_cast<float>(b)));
      D3DXMatrixTranslation(&move, 1.0f, -0.5f, 14.0f);
      bones[b] = bend * move * mirror;
    }
    Material(2);
    Texture(textures_[1]);
    d_->SetStreamSource(0, tube_.vertices, tube_.stride);
    d_->SetVertexShader(tube_.fvf);
    d_->SetIndices(tube_.indices, 0);
    const UINT half = tube_.triangleCount / 2;
    const struct {
      DWORD blend;
      UINT first, count;
    } subsets[2] = {{D3DVBF_1WEIGHTS, 0, half}, {D3DVBF_3WEIGHTS, half, tube_.triangleCount - half}};
    for (const auto& subset : subsets) {
      for (DWORD j = 0; j <= subset.blend; ++j) {
        d_->SetTransform(D3DTS_WORLDMATRIX(j), &bones[j]);
        d_->MultiplyTransform(D3DTS_WORLDMATRIX(j), &offset);
      }
      RS(D3DRS_VERTEXBLEND, subset.blend);
      d_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, tube_.vertexCount, subset.first * 3, subset.count);
      ++draws_;
    }
    RS(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
  }

  void DrawSprite(Sprite& s) {
    d_->CaptureStateBlock(s.savedState);
    d_->ApplyStateBlock(s.drawState);
    d_->SetVertexShader(kScreenFvf);
    d_->SetStreamSource(0, s.buffer, sizeof(ScreenVertex));
    TSS(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    TSS(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    BYTE* data = nullptr;
    if (SUCCEEDED(s.buffer->Lock(0, 0, &data, D3DLOCK_DISCARD))) {
      float l = s.x - 0.5f, t = s.y - 0.5f, r = s.x + s.width - 0.5f, b = s.y + s.height - 0.5f;
      const ScreenVertex quad[6] = {{l, b, 0.9f, 1.0f, 0xFFFFFFFFu, 0, 1}, {l, t, 0.9f, 1.0f, 0xFFFFFFFFu, 0, 0},
                                    {r, b, 0.9f, 1.0f, 0xFFFFFFFFu, 1, 1}, {r, t, 0.9f, 1.0f, 0xFFFFFFFFu, 1, 0},
                                    {r, b, 0.9f, 1.0f, 0xFFFFFFFFu, 1, 1}, {l, t, 0.9f, 1.0f, 0xFFFFFFFFu, 0, 0}};
      std::memcpy(data, quad, sizeof quad);
      s.buffer->Unlock();
      d_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
      ++draws_;
    }
    d_->ApplyStateBlock(s.savedState);
  }

  IDirect3DDevice8* d_;
  std::vector<IDirect3DTexture8*> textures_;
  Mesh ground_[8], spheres_[8], tube_;
  std::vector<Sprite> sprites_;
  UINT settings_ = 0, draws_ = 0;
};

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_GameFrame(benchmark::State& state) {
  static IDirect3DDevice8* device = CreateBenchDevice();
  if (!device) {
    state.SkipWithError("no device");
    return;
  }
  GameFrame frame(device);
  if (!frame.Create()) {
    state.SkipWithError("could not create the frame's resources");
    return;
  }
  float t = 0.0f;
  // Warm-up frames (first uploads, sampler objects), then one counted frame;
  // the timed frames run with the counter off.
  for (int n = 0; n < 3; ++n) frame.Draw(t += 1.0f / 60.0f);
  platform::test::CountGlCalls(true);
  std::uint64_t before = platform::test::GlCallCount();
  frame.Draw(t += 1.0f / 60.0f);
  std::uint64_t glCalls = platform::test::GlCallCount() - before;
  platform::test::CountGlCalls(false);
  benchmark::DoNotOptimize(platform::test::ReadBackBuffer(0, 0));  // the frame is finished

  double wall = 0.0, mainCpu = 0.0, processCpu = 0.0;
  for (auto _ : state) {
    auto wallStart = std::chrono::steady_clock::now();
    double mainStart = ThreadCpuSeconds(), processStart = ProcessCpuSeconds();
    frame.Draw(t += 1.0f / 60.0f);
    benchmark::DoNotOptimize(platform::test::ReadBackBuffer(0, 0));  // waits for the GPU work
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    mainCpu += ThreadCpuSeconds() - mainStart;
    processCpu += ProcessCpuSeconds() - processStart;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["wall_ms"] = wall * 1000.0 / frames;
  state.counters["cpu_ms"] = mainCpu * 1000.0 / frames;
  state.counters["all_threads_cpu_ms"] = processCpu * 1000.0 / frames;
  state.counters["gl_calls"] = static_cast<double>(glCalls);
  state.counters["settings"] = frame.Settings();
  state.counters["draws"] = frame.Draws();
  state.counters["triangles"] = frame.Triangles();
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

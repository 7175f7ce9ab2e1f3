// The demo's scene: a textured, lit cube over a floor, in fog, drawn through the Direct3D layer.
#include "demo_scene.h"

#include <cstring>
#include <vector>

#include "platform/d3dx/d3dx_math.h"

namespace {

struct LitVertex {
  float x, y, z;
  float nx, ny, nz;
  float tu, tv;
};
constexpr DWORD kLitVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

DWORD FloatBits(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof(d));
  return d;
}

// Two triangles of a quad with corners a, b, c, d (clockwise seen from the
// front, as Direct3D's default culling wants) facing along n.
void AddQuad(std::vector<LitVertex>& out, const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c,
             const D3DXVECTOR3& d, const D3DXVECTOR3& n, float repeat) {
  const LitVertex va{a.x, a.y, a.z, n.x, n.y, n.z, 0, 0};
  const LitVertex vb{b.x, b.y, b.z, n.x, n.y, n.z, repeat, 0};
  const LitVertex vc{c.x, c.y, c.z, n.x, n.y, n.z, repeat, repeat};
  const LitVertex vd{d.x, d.y, d.z, n.x, n.y, n.z, 0, repeat};
  out.insert(out.end(), {va, vb, vc, va, vc, vd});
}

std::vector<LitVertex> BuildGeometry() {
  std::vector<LitVertex> v;
  // The cube, 2 units wide, centred on the origin.
  const float s = 1.0f;
  AddQuad(v, {-s, s, -s}, {s, s, -s}, {s, -s, -s}, {-s, -s, -s}, {0, 0, -1}, 1);  // front
  AddQuad(v, {s, s, s}, {-s, s, s}, {-s, -s, s}, {s, -s, s}, {0, 0, 1}, 1);       // back
  AddQuad(v, {-s, s, s}, {-s, s, -s}, {-s, -s, -s}, {-s, -s, s}, {-1, 0, 0}, 1);  // left
  AddQuad(v, {s, s, -s}, {s, s, s}, {s, -s, s}, {s, -s, -s}, {1, 0, 0}, 1);       // right
  AddQuad(v, {-s, s, s}, {s, s, s}, {s, s, -s}, {-s, s, -s}, {0, 1, 0}, 1);       // top
  AddQuad(v, {-s, -s, -s}, {s, -s, -s}, {s, -s, s}, {-s, -s, s}, {0, -1, 0}, 1);  // bottom
  // A floor reaching into the fog.
  const float f = 60.0f, y = -1.5f;
  AddQuad(v, {-f, y, f}, {f, y, f}, {f, y, -f}, {-f, y, -f}, {0, 1, 0}, 30);
  return v;
}

}  // namespace

HRESULT DemoScene::CreateDeviceResources(IDirect3DDevice8* device) {
  device_ = device;

  // A warm brick-like pattern painted in code.
  const UINT side = 64;
  HRESULT hr = device_->CreateTexture(side, side, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture_);
  if (FAILED(hr)) return hr;
  D3DLOCKED_RECT locked{};
  hr = texture_->LockRect(0, &locked, nullptr, 0);
  if (FAILED(hr)) return hr;
  for (UINT y = 0; y < side; ++y) {
    DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * static_cast<UINT>(locked.Pitch));
    for (UINT x = 0; x < side; ++x) {
      const UINT course = y / 16;
      const bool mortar = (y % 16) < 2 || ((x + (course % 2) * 16) % 32) < 2;
      const UINT shade = ((x * 7 + y * 13) % 17);
      row[x] = mortar ? 0xFFB8B0A0u : (0xFF000000u | ((150 + shade) << 16) | ((70 + shade) << 8) | (50 + shade));
    }
  }
  texture_->UnlockRect(0);

  const std::vector<LitVertex> geometry = BuildGeometry();
  vertexCount_ = static_cast<UINT>(geometry.size());
  const UINT bytes = vertexCount_ * sizeof(LitVertex);
  hr = device_->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, kLitVertexFvf, D3DPOOL_MANAGED, &vertices_);
  if (FAILED(hr)) return hr;
  BYTE* data = nullptr;
  hr = vertices_->Lock(0, bytes, &data, 0);
  if (FAILED(hr)) return hr;
  std::memcpy(data, geometry.data(), bytes);
  vertices_->Unlock();
  return S_OK;
}

HRESULT DemoScene::RestoreDeviceResources(UINT width, UINT height) {
  device_->SetRenderState(D3DRS_ZENABLE, TRUE);
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);
  device_->SetRenderState(D3DRS_AMBIENT, 0xFF303040u);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device_->SetRenderState(D3DRS_FOGCOLOR, 0xFF7CA0C8u);
  device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  device_->SetRenderState(D3DRS_FOGSTART, FloatBits(8.0f));
  device_->SetRenderState(D3DRS_FOGEND, FloatBits(40.0f));
  device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);

  D3DMATERIAL8 material{};
  material.Diffuse = {1, 1, 1, 1};
  material.Ambient = {1, 1, 1, 1};
  device_->SetMaterial(&material);

  const D3DXVECTOR3 directions[3] = {{-0.5f, -1.0f, 0.7f}, {0.8f, -0.3f, 0.2f}, {0.0f, 0.5f, -1.0f}};
  const float strengths[3] = {0.9f, 0.35f, 0.2f};
  for (DWORD i = 0; i < 3; ++i) {
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {strengths[i], strengths[i], strengths[i] * 0.95f, 1};
    D3DXVECTOR3 d;
    D3DXVec3Normalize(&d, &directions[i]);
    light.Direction = d;
    device_->SetLight(i, &light);
    device_->LightEnable(i, TRUE);
  }

  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, 0.78539816f, static_cast<float>(width) / static_cast<float>(height), 0.5f,
                             100.0f);
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  D3DXMATRIX view;
  const D3DXVECTOR3 eye(0, 2.0f, -6.0f), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  device_->SetTransform(D3DTS_VIEW, &view);
  return S_OK;
}

void DemoScene::ReleaseVolatileResources() {}

void DemoScene::DestroyDeviceResources() {
  if (vertices_ != nullptr) vertices_->Release();
  if (texture_ != nullptr) texture_->Release();
  vertices_ = nullptr;
  texture_ = nullptr;
}

void DemoScene::Draw(float time) {
  if (vertices_ == nullptr) return;
  device_->SetTexture(0, texture_);
  device_->SetVertexShader(kLitVertexFvf);
  device_->SetStreamSource(0, vertices_, sizeof(LitVertex));

  D3DXMATRIX world;
  D3DXMatrixRotationYawPitchRoll(&world, time * 0.9f, time * 0.4f, 0.0f);
  device_->SetTransform(D3DTS_WORLD, &world);
  device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 12);

  D3DXMatrixIdentity(&world);
  device_->SetTransform(D3DTS_WORLD, &world);
  device_->DrawPrimitive(D3DPT_TRIANGLELIST, 36, 2);
  device_->SetTexture(0, nullptr);
}

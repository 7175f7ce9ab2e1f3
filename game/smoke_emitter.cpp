// SmokeEmitter: emitting, drifting and ageing the particles, and drawing one particle.
#include "game/smoke_emitter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "assets/resource_path.h"
#include "assets/texture_file.h"
#include "framework/d3d_utilities.h"

namespace {

constexpr UINT kSquareBytes = sizeof(SmokeVertex) * 4;  // 96
// Both the buffer size and the memcpy in Render rely on four 24-byte vertices.
static_assert(sizeof(SmokeVertex) == 24, "the smoke vertex is 24 bytes");

// An angle in [0, 2 pi) in steps of 1/1000 of a turn, from the C library's
// random numbers (so a seeded run repeats).
float RandomAngle() { return 2.0f * 3.14159f * static_cast<float>(std::rand() % 1000) / 1000.0f; }

}  // namespace

SmokeEmitter::SmokeEmitter(IDirect3DDevice8* device, D3DXVECTOR3 emitterPosition) {
  lastTime = 0.0f;
  emitter = emitterPosition;
  lifeBase = 0;
  D3DXMatrixIdentity(&billboard);
  // Every particle starts out heading straight up. With lifeBase 0, its life is cos of a random
  // angle in [-1, 1], so about half of the particles respawn on the first Update.
  for (int i = 0; i < kParticleCount; ++i) Respawn(i, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
  const std::string path = ResolveResourcePath("smoke.bmp");
  // A failed load is reported but construction goes on, and the texture may stay null.
  if (FAILED(LoadTextureFromMedia(device, path.c_str(), &texture, D3DFMT_UNKNOWN))) ReportTextureNotLoaded(path);
  // The managed pool keeps the buffer across device resets. When creation fails the pointer is
  // null, and Render then draws nothing.
  if (FAILED(device->CreateVertexBuffer(kSquareBytes, D3DUSAGE_WRITEONLY, SmokeVertex::kFvf, D3DPOOL_MANAGED,
                                        &vertexBuffer)))
    vertexBuffer = nullptr;
}

void SmokeEmitter::SetEmitter(D3DXVECTOR3 emitterPosition) { emitter = emitterPosition; }

void SmokeEmitter::Respawn(int index, D3DXVECTOR3 direction) {
  SmokeParticle& p = particles[index];
  p.position = emitter;
  // Life falls in [lifeBase - 1, lifeBase + 1] seconds.
  p.life = static_cast<float>(lifeBase) + std::cos(RandomAngle());
  p.age = 0.0f;
  D3DXVECTOR3 heading;
  D3DXVec3Normalize(&heading, &direction);
  p.velocity = heading * 20.0f;
}

void SmokeEmitter::Update(float time, float elapsed, D3DXVECTOR3 direction, float pausedSpan) {
  // Time spent paused does not move the smoke.
  if (pausedSpan != 0.0f) lastTime += pausedSpan;
  // dt, taken from the application time, moves the particles, while elapsed ages them. For
  // example, with lastTime 10, a 2-second pause and time 12.5, dt is 0.5.
  const float dt = time - lastTime;
  lastTime = time;
  for (int i = 0; i < kParticleCount; ++i) {
    SmokeParticle& p = particles[i];
    p.age += elapsed;
    p.position += dt * p.velocity;
    // Past 0.01 s of age, each Update replaces the 20-unit push with a random drift. Its x part,
    // 2cos², is always in [0, 2]; y and z lie in [-7, 7]. For example, angle 0 gives (2, 0, 7).
    if (p.age > 0.01f) {
      const float a = RandomAngle();
      const float c = std::cos(a);
      p.velocity = D3DXVECTOR3(2.0f * c * c, 7.0f * std::sin(a), 7.0f * c);
    }
    p.life -= elapsed;
    // A respawn resets age to 0, so a particle whose life ran out cannot be emitted twice in one
    // Update.
    if (p.life < 0.0f) Respawn(i, direction);
    if (p.age > 1.0f) Respawn(i, direction);
    // The half-side grows from 0.4 at emission to 1.4 at age 1.
    p.size = p.age * 1.0f + 0.4f;
  }
}

HRESULT SmokeEmitter::Render(IDirect3DDevice8* device, D3DXVECTOR3 eye, int index) {
  // Without a vertex buffer (its creation failed, or after destroy) nothing is drawn.
  if (!vertexBuffer) return S_OK;
  const SmokeParticle& p = particles[index];

  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // The result is src·src + dst·(1 − src), so black texels leave the background unchanged.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);

  // The square faces the eye with its top toward world up.
  D3DXMatrixIdentity(&billboard);
  const D3DXVECTOR3 worldUp(0.0f, 1.0f, 0.0f);
  // Both axes are built as in Gram-Schmidt. d points at the eye, u is world up with its part along
  // d removed, and right is u × d.
  D3DXVECTOR3 d = eye - p.position;
  D3DXVec3Normalize(&d, &d);
  D3DXVECTOR3 u = worldUp - d * D3DXVec3Dot(&d, &worldUp);
  D3DXVec3Normalize(&u, &u);
  D3DXVECTOR3 right;
  D3DXVec3Cross(&right, &u, &d);
  D3DXVec3Normalize(&right, &right);
  billboard._11 = right.x;
  billboard._12 = right.y;
  billboard._13 = right.z;
  billboard._21 = u.x;
  billboard._22 = u.y;
  billboard._23 = u.z;
  billboard._31 = d.x;
  billboard._32 = d.y;
  billboard._33 = d.z;
  billboard._41 = p.position.x;
  billboard._42 = p.position.y;
  billboard._43 = p.position.z;

  // A new particle is drawn at full brightness and fades to black at age 1.
  const BYTE g = static_cast<BYTE>(255 - static_cast<int>(255.0f * p.age / 1.0f));
  const DWORD colour = 0x01000000u | DWORD{g} << 16 | DWORD{g} << 8 | DWORD{g};
  const float s = p.size;
  // The corners are in triangle-strip order (top-left, top-right, bottom-left, bottom-right) and
  // map the whole texture.
  quad[0] = {-s, s, 0.0f, colour, 0.0f, 0.0f};
  quad[1] = {s, s, 0.0f, colour, 1.0f, 0.0f};
  quad[2] = {-s, -s, 0.0f, colour, 0.0f, 1.0f};
  quad[3] = {s, -s, 0.0f, colour, 1.0f, 1.0f};

  HRESULT hr = D3D_OK;
  BYTE* data = nullptr;
  // The square is copied on every draw because each particle has its own size and colour. If the
  // lock fails nothing is drawn and the result stays D3D_OK.
  if (SUCCEEDED(vertexBuffer->Lock(0, kSquareBytes, &data, 0)) && data) {
    std::memcpy(data, quad, kSquareBytes);
    vertexBuffer->Unlock();
    device->SetTexture(0, texture);
    device->SetTransform(D3DTS_WORLD, &billboard);
    device->SetStreamSource(0, vertexBuffer, sizeof(SmokeVertex));
    device->SetVertexShader(SmokeVertex::kFvf);
    hr = device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  }

  // These states are set back even when the lock failed.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  return hr;
}

void SmokeEmitter::DestroyDeviceResources() {
  if (vertexBuffer) vertexBuffer->Release();
  vertexBuffer = nullptr;
}

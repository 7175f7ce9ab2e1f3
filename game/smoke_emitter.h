// The locomotive's smoke: 50 eye-facing particles emitted from the chimney.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx_math.h"

// One corner of a smoke square (flexible vertex format 0x142).
struct SmokeVertex {
  static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  DWORD diffuse = 0;
  float u = 0.0f;
  float v = 0.0f;
};

struct SmokeParticle {
  D3DXVECTOR3 position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);  // world position
  D3DXVECTOR3 velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);  // units per second
  float life = 0.0f;                                     // seconds; emitted again below 0
  float size = 0.0f;                                     // half the side of the drawn square
  float age = 0.0f;                                      // seconds; emitted again past 1.0
};

class SmokeEmitter {
 public:
  static constexpr int kParticleCount = 50;

  // Creates the vertex buffer, loads "smoke.bmp" and emits every particle.
  SmokeEmitter(IDirect3DDevice8* device, D3DXVECTOR3 emitterPosition);
  SmokeEmitter(const SmokeEmitter&) = delete;
  SmokeEmitter& operator=(const SmokeEmitter&) = delete;

  void SetEmitter(D3DXVECTOR3 emitterPosition);
  // Advances the particles; `direction` is a world point the smoke drifts
  // towards (used normalised), `pausedSpan` the length of a pause just ended.
  void Update(float time, float elapsed, D3DXVECTOR3 direction, float pausedSpan);
  // Emits particle `index` again from the emitter.
  void Respawn(int index, D3DXVECTOR3 direction);
  // Draws particle `index` facing the eye; the result of the draw call.
  HRESULT Render(IDirect3DDevice8* device, D3DXVECTOR3 eye, int index);
  void DestroyDeviceResources();

  IDirect3DVertexBuffer8* vertexBuffer = nullptr;  // four SmokeVertex
  IDirect3DTexture8* texture = nullptr;            // never released before the process ends
  SmokeVertex quad[4];                             // the square being drawn
  int lifeBase = 0;                                // added to a particle's life when it is emitted
  D3DXMATRIX billboard{};                          // world matrix of the particle being drawn
  SmokeParticle particles[kParticleCount];         // in the order of the last sort
  D3DXVECTOR3 emitter = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  float lastTime = 0.0f;  // application time of the previous Update
};

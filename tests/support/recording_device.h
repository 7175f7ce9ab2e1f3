// A stand-in device that keeps vertex buffers in memory and records, in order, every state it is given and every draw.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "tests/support/base_device.h"

namespace test_support {

struct Recorded {
  enum Kind { RenderState, Texture, Transform, Stream, Shader, Draw } kind;
  explicit Recorded(Kind k) : kind(k) {}
  DWORD a = 0, b = 0, c = 0;  // state and value; stage; transform type; stride; FVF; type, start, count
  IDirect3DBaseTexture8* texture = nullptr;
  IDirect3DVertexBuffer8* buffer = nullptr;
  D3DMATRIX matrix{};
  std::vector<uint8_t> vertices;            // Draw: the bytes of the vertices drawn from stream 0
  D3DMATRIX world{};                        // Draw: the world transform in force
  std::map<DWORD, DWORD> states;            // Draw: every render state in force
  IDirect3DBaseTexture8* stage0 = nullptr;  // Draw: the texture of stage 0
  DWORD fvf = 0, stride = 0;                // Draw
};

class RecordingDevice final : public test_support::BaseDevice {
 public:
  std::vector<Recorded> calls;
  std::map<DWORD, DWORD> states;  // render states in force
  D3DMATRIX world{};
  long failVertexBuffers = 0;  // the next n vertex-buffer creations fail
  long failLocks = 0;          // the next n locks fail
  struct Creation {
    UINT length;
    DWORD usage, fvf;
    D3DPOOL pool;
  };
  std::vector<Creation> created;
  static long LiveBuffers();

  std::vector<Recorded> Draws() const;
  size_t CountOf(Recorded::Kind kind) const;

  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT SetVertexShader(DWORD fvf) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;

 private:
  IDirect3DVertexBuffer8* stream_ = nullptr;
  UINT stride_ = 0;
  DWORD fvf_ = 0;
  IDirect3DBaseTexture8* stage0_ = nullptr;
};

// The bytes of a vertex buffer made by a RecordingDevice.
const std::vector<uint8_t>& BytesOf(IDirect3DVertexBuffer8* buffer);

}  // namespace test_support

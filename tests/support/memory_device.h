// A Direct3D device for tests without a display: resources in memory, and a log of what was set and drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "tests/support/base_device.h"

namespace test_support {

// One call that sets state or draws, in call order.
struct Call {
  enum Kind { Material, Texture, Transform, DrawIndexed, Draw, RenderState, StageState } kind;
  explicit Call(Kind k) : kind(k) {}
  DWORD a = 0, b = 0, c = 0, d = 0, e = 0;   // the call's integer arguments
  D3DMATERIAL8 material{};                   // Material
  IDirect3DBaseTexture8* texture = nullptr;  // Texture (not referenced)
  D3DMATRIX matrix{};                        // Transform
  std::vector<uint8_t> vertices;             // Draw: the bytes of the drawn vertices of stream 0
};

class MemoryDevice final : public BaseDevice {
 public:
  MemoryDevice();
  ~MemoryDevice() override;

  std::vector<Call> calls;
  // The n-th CreateVertexBuffer (counted from 0) fails when equal to
  // vertexBuffersCreated; -1 never.
  long failVertexBufferAt = -1;
  long vertexBuffersCreated = 0;
  long texturesCreated = 0;
  // Resources alive now (created and not yet released).
  static long LiveResources();
  // When set, called with the bytes of each vertex buffer as its last reference goes.
  static std::function<void(const std::vector<uint8_t>& bytes)> onVertexBufferGone;

  std::vector<Call> CallsOf(Call::Kind kind) const;

  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;

  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** texture) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer8** buffer) override;

  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT SetMaterial(const D3DMATERIAL8* material) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;

  // State blocks record while recording (nothing is applied), and apply or
  // capture the recorded settings.
  HRESULT BeginStateBlock() override;
  HRESULT EndStateBlock(DWORD* token) override;
  HRESULT ApplyStateBlock(DWORD token) override;
  HRESULT CaptureStateBlock(DWORD token) override;
  HRESULT DeleteStateBlock(DWORD token) override;
  size_t LiveStateBlocks() const { return blocks_.size(); }

  HRESULT SetVertexShader(DWORD fvf) override;
  HRESULT GetVertexShader(DWORD* fvf) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                               UINT primitiveCount) override;

 private:
  struct Block {
    std::map<DWORD, DWORD> renderStates;
    std::map<uint64_t, DWORD> stageStates;  // stage << 32 | type
    std::map<DWORD, IDirect3DBaseTexture8*> textures;
  };
  void Apply(const Block& block);

  std::map<DWORD, DWORD> renderStates_;
  std::map<uint64_t, DWORD> stageStates_;
  std::map<DWORD, IDirect3DBaseTexture8*> textures_;
  std::map<DWORD, D3DMATRIX> transforms_;
  std::map<DWORD, Block> blocks_;
  Block* recording_ = nullptr;
  Block recorded_;
  DWORD nextBlock_ = 1;
  DWORD fvf_ = 0;
  IDirect3DVertexBuffer8* stream_ = nullptr;
  UINT stride_ = 0;
  IDirect3DIndexBuffer8* indices_ = nullptr;
};

}  // namespace test_support

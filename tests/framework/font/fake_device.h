// A recording stand-in for the Direct3D device, its textures and vertex buffers, for the font tests.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "tests/support/base_device.h"
#include "tests/support/counted.h"

namespace fonttest {

class FakeTexture : public test_support::Counted<IDirect3DTexture8> {
 public:
  FakeTexture(UINT w, UINT h, UINT pitchPadding);
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return 1; }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;

  WORD Texel(UINT x, UINT y) const;

  UINT width, height, pitch;
  // Every byte starts as kCanary; rows are pitch bytes apart.
  std::vector<BYTE> memory;
  HRESULT lockResult = D3D_OK;  // a failing lock still hands out the memory
  int locks = 0, unlocks = 0;
  static constexpr BYTE kCanary = 0xA5;
};

class FakeVertexBuffer : public test_support::Counted<IDirect3DVertexBuffer8> {
 public:
  explicit FakeVertexBuffer(UINT length) : memory(length, 0) {}
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

  std::vector<BYTE> memory;
  int lockNumberThatFails = 0;  // 1 = the first lock fails; 0 = none
  HRESULT failure = D3DERR_INVALIDCALL;
  int locks = 0;
  bool locked = false;
  std::vector<DWORD> lockFlags;
};

// One device call, with its arguments as 32-bit values.
struct Call {
  std::string name;
  DWORD a = 0, b = 0, c = 0;
  bool operator==(const Call&) const = default;
};

inline void PrintTo(const Call& call, std::ostream* out) {
  *out << call.name << "(" << call.a << ", " << call.b << ", " << call.c << ")";
}

// The vertices handed to one DrawPrimitive call.
struct DrawBatch {
  D3DPRIMITIVETYPE type;
  UINT primitives;
  DWORD fvf;
  UINT stride;
  std::vector<BYTE> bytes;  // primitives × 3 vertices of stride bytes
};

class FakeDevice : public test_support::BaseDevice {
 public:
  FakeDevice();
  ~FakeDevice();

  // The state, state-block, resource and draw calls, in order. SetTexture
  // names its texture by its place in `textures` plus 1 (0 for none).
  std::vector<Call> calls;
  std::vector<DrawBatch> draws;

  UINT maxTextureWidth = 4096;
  HRESULT createTextureResult = D3D_OK;
  HRESULT createVertexBufferResult = D3D_OK;
  UINT pitchPadding = 0;
  HRESULT textureLockResult = D3D_OK;  // given to every texture created
  D3DVIEWPORT8 viewport{0, 0, 800, 600, 0.0f, 1.0f};
  // The device keeps one reference to everything it creates, so tests can
  // see what the code under test still holds.
  std::vector<FakeTexture*> textures;
  std::vector<FakeVertexBuffer*> buffers;
  DWORD nextStateBlock = 1;
  bool recording = false;

  size_t CountCalls(const std::string& name) const;

  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** texture) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override;
  HRESULT GetViewport(D3DVIEWPORT8* out) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT BeginStateBlock() override;
  HRESULT EndStateBlock(DWORD* token) override;
  HRESULT ApplyStateBlock(DWORD token) override;
  HRESULT CaptureStateBlock(DWORD token) override;
  HRESULT DeleteStateBlock(DWORD token) override;
  HRESULT SetVertexShader(DWORD fvf) override;
  HRESULT SetPixelShader(DWORD handle) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;

 private:
  void Record(const char* name, DWORD a = 0, DWORD b = 0, DWORD c = 0) { calls.push_back({name, a, b, c}); }
  DWORD fvf_ = 0;
  UINT stride_ = 0;
  FakeVertexBuffer* stream_ = nullptr;
};

// The 29 overlay settings, in the order they must be set, with the given
// depth-test value.
std::vector<Call> ExpectedOverlayCalls(DWORD zEnable);

}  // namespace fonttest

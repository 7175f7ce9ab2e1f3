// A recording stand-in for the Direct3D device, its textures and vertex buffers, for the font tests.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"

namespace fonttest {

// Reference counting shared by the fakes; the fake device keeps one
// reference to everything it creates, so tests can see what the code
// under test still holds.
template <typename Interface>
class Counted : public Interface {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override {
    const ULONG left = --references;
    if (left == 0) delete this;
    return left;
  }
  ULONG references = 1;
};

class FakeTexture : public Counted<IDirect3DTexture8> {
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

class FakeVertexBuffer : public Counted<IDirect3DVertexBuffer8> {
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

class FakeDevice : public Counted<IDirect3DDevice8> {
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
  std::vector<FakeTexture*> textures;        // one reference each
  std::vector<FakeVertexBuffer*> buffers;    // one reference each
  DWORD nextStateBlock = 1;
  bool recording = false;

  size_t CountCalls(const std::string& name) const;

  HRESULT TestCooperativeLevel() override { return D3D_OK; }
  UINT GetAvailableTextureMem() override { return 0; }
  HRESULT GetDirect3D(IDirect3D8**) override { return E_NOTIMPL; }
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
  HRESULT GetDisplayMode(D3DDISPLAYMODE*) override { return E_NOTIMPL; }
  HRESULT SetCursorProperties(UINT, UINT, IDirect3DSurface8*) override { return E_NOTIMPL; }
  void SetCursorPosition(int, int, DWORD) override {}
  BOOL ShowCursor(BOOL) override { return FALSE; }
  HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return E_NOTIMPL; }
  HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override { return E_NOTIMPL; }
  HRESULT GetBackBuffer(UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface8**) override { return E_NOTIMPL; }
  HRESULT GetFrontBuffer(IDirect3DSurface8*) override { return E_NOTIMPL; }
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** texture) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override;
  HRESULT CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer8**) override { return E_NOTIMPL; }
  HRESULT CreateImageSurface(UINT, UINT, D3DFORMAT, IDirect3DSurface8**) override { return E_NOTIMPL; }
  HRESULT BeginScene() override { return D3D_OK; }
  HRESULT EndScene() override { return D3D_OK; }
  HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return D3D_OK; }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return D3D_OK; }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return E_NOTIMPL; }
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return D3D_OK; }
  HRESULT SetViewport(const D3DVIEWPORT8*) override { return D3D_OK; }
  HRESULT GetViewport(D3DVIEWPORT8* out) override;
  HRESULT SetMaterial(const D3DMATERIAL8*) override { return D3D_OK; }
  HRESULT GetMaterial(D3DMATERIAL8*) override { return E_NOTIMPL; }
  HRESULT SetLight(DWORD, const D3DLIGHT8*) override { return D3D_OK; }
  HRESULT GetLight(DWORD, D3DLIGHT8*) override { return E_NOTIMPL; }
  HRESULT LightEnable(DWORD, BOOL) override { return D3D_OK; }
  HRESULT GetLightEnable(DWORD, BOOL*) override { return E_NOTIMPL; }
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return E_NOTIMPL; }
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT GetTexture(DWORD, IDirect3DBaseTexture8**) override { return E_NOTIMPL; }
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override { return E_NOTIMPL; }
  HRESULT BeginStateBlock() override;
  HRESULT EndStateBlock(DWORD* token) override;
  HRESULT ApplyStateBlock(DWORD token) override;
  HRESULT CaptureStateBlock(DWORD token) override;
  HRESULT DeleteStateBlock(DWORD token) override;
  HRESULT SetVertexShader(DWORD fvf) override;
  HRESULT GetVertexShader(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetPixelShader(DWORD handle) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT GetStreamSource(UINT, IDirect3DVertexBuffer8**, UINT*) override { return E_NOTIMPL; }
  HRESULT SetIndices(IDirect3DIndexBuffer8*, UINT) override { return E_NOTIMPL; }
  HRESULT GetIndices(IDirect3DIndexBuffer8**, UINT*) override { return E_NOTIMPL; }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, UINT, UINT, UINT, UINT) override { return E_NOTIMPL; }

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

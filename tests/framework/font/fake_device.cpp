/*
 * A recording fake of the Direct3D 8 device, its textures and its vertex buffers, for checking
 * what the font code asks of the device. Each device call appends a Call of a name and up to three
 * 32-bit arguments to `calls`, which tests compare against lists such as ExpectedOverlayCalls.
 * Created textures and buffers stay in the device's vectors with their raw memory and lock
 * counters open to inspection. SetVertexShader and SetStreamSource remember the current format,
 * stride and buffer, so each DrawPrimitive can snapshot the vertices it would draw into a
 * DrawBatch. Result fields let a test make creation or locking fail.
 */
#include "tests/framework/font/fake_device.h"

#include <algorithm>
#include <cstring>

namespace fonttest {

// Two bytes per texel plus the padding, so width 1024 with padding 12 gives a pitch of 2060.
// Filling every byte with kCanary makes any texel the code under test never wrote stand out.
FakeTexture::FakeTexture(UINT w, UINT h, UINT pitchPadding)
    : width(w), height(h), pitch(w * 2 + pitchPadding), memory(static_cast<size_t>(pitch) * h, kCanary) {}

HRESULT FakeTexture::GetDevice(IDirect3DDevice8**) { return E_NOTIMPL; }

HRESULT FakeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  // Only level 0 exists, and the format reported is A4R4G4B4, which matches the two-byte texels
  // the pitch assumes.
  if (level != 0 || desc == nullptr) return D3DERR_INVALIDCALL;
  *desc = {};
  desc->Format = D3DFMT_A4R4G4B4;
  desc->Type = D3DRTYPE_SURFACE;
  desc->Pool = D3DPOOL_MANAGED;
  desc->Width = width;
  desc->Height = height;
  return D3D_OK;
}

HRESULT FakeTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  // The counter is bumped before validation, so invalid lock attempts are counted too.
  ++locks;
  // Locking a sub-rectangle is rejected, so the code under test must lock the whole level.
  if (level != 0 || locked == nullptr || rect != nullptr) return D3DERR_INVALIDCALL;
  // Even a failing lock points at the memory, so writes after a failure show.
  locked->pBits = memory.data();
  locked->Pitch = static_cast<INT>(pitch);
  // This may be an injected failure even though pBits and Pitch were already filled in.
  return lockResult;
}

HRESULT FakeTexture::UnlockRect(UINT) {
  ++unlocks;
  return D3D_OK;
}

WORD FakeTexture::Texel(UINT x, UINT y) const {
  WORD texel;
  // memcpy avoids an unaligned WORD read. With pitch 2060, texel (3, 2) starts at byte 2 * 2060 +
  // 6 = 4126.
  std::memcpy(&texel, memory.data() + static_cast<size_t>(y) * pitch + x * 2, sizeof(texel));
  return texel;
}

HRESULT FakeVertexBuffer::GetDevice(IDirect3DDevice8**) { return E_NOTIMPL; }

HRESULT FakeVertexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
  ++locks;
  // Flags are kept for every attempt, including ones that then fail.
  lockFlags.push_back(flags);
  // This is checked after the increment, so 1 fails the first lock; 0 never matches because locks
  // is at least 1 here. An injected failure returns before `locked` is set.
  if (locks == lockNumberThatFails) return failure;
  // A size of 0 means the whole buffer. Any other size must equal the full length, and a second
  // lock without an Unlock is refused.
  if (data == nullptr || offset != 0 || (size != 0 && size != memory.size()) || locked) return D3DERR_INVALIDCALL;
  locked = true;
  *data = memory.data();
  return D3D_OK;
}

HRESULT FakeVertexBuffer::Unlock() {
  // Unlocking a buffer that isn't locked is an error, which lets tests catch unbalanced Unlock
  // calls.
  if (!locked) return D3DERR_INVALIDCALL;
  locked = false;
  return D3D_OK;
}

HRESULT FakeVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  *desc = {};
  desc->Size = static_cast<UINT>(memory.size());
  return D3D_OK;
}

FakeDevice::FakeDevice() = default;

FakeDevice::~FakeDevice() {
  // Drops the reference each Create call kept in the device's lists.
  for (FakeTexture* texture : textures) texture->Release();
  for (FakeVertexBuffer* buffer : buffers) buffer->Release();
}

size_t FakeDevice::CountCalls(const std::string& name) const {
  // Matches on the name alone, whatever the arguments.
  return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.name == name; }));
}

HRESULT FakeDevice::GetDeviceCaps(D3DCAPS8* caps) {
  *caps = {};
  caps->MaxTextureWidth = maxTextureWidth;
  // Both limits come from maxTextureWidth, so one field caps both dimensions.
  caps->MaxTextureHeight = maxTextureWidth;
  return D3D_OK;
}

HRESULT FakeDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture8** texture) {
  // Two records are needed because a Call holds only three arguments. Both are recorded even when
  // creation is made to fail.
  Record("CreateTexture", width, height, levels);
  Record("CreateTexture.usage/format/pool", usage, format, pool);
  // An injected failure returns before anything is allocated and leaves *texture unwritten.
  if (FAILED(createTextureResult)) return createTextureResult;
  auto* created = new FakeTexture(width, height, pitchPadding);
  created->lockResult = textureLockResult;
  textures.push_back(created);
  // The caller gets its own reference here, so releasing it leaves the texture alive in `textures`
  // for inspection.
  created->AddRef();
  *texture = created;
  return D3D_OK;
}

HRESULT FakeDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer8** buffer) {
  Record("CreateVertexBuffer", length, usage, fvf);
  Record("CreateVertexBuffer.pool", pool);
  if (FAILED(createVertexBufferResult)) return createVertexBufferResult;
  auto* created = new FakeVertexBuffer(length);
  buffers.push_back(created);
  created->AddRef();
  *buffer = created;
  return D3D_OK;
}

HRESULT FakeDevice::GetViewport(D3DVIEWPORT8* out) {
  Record("GetViewport");
  *out = viewport;
  return D3D_OK;
}

HRESULT FakeDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  Record("SetRenderState", state, value);
  return D3D_OK;
}

HRESULT FakeDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  // A texture this device didn't create, or null, is recorded as 0. Otherwise the ID is the
  // texture's place in the list plus 1, so the second texture created is recorded as 2.
  DWORD id = 0;
  for (size_t i = 0; i < textures.size(); ++i)
    if (static_cast<IDirect3DBaseTexture8*>(textures[i]) == texture) id = static_cast<DWORD>(i + 1);
  Record("SetTexture", stage, id);
  return D3D_OK;
}

HRESULT FakeDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  Record("SetTextureStageState", stage, type, value);
  return D3D_OK;
}

HRESULT FakeDevice::BeginStateBlock() {
  // The call is recorded before the nesting check, so a refused nested BeginStateBlock still shows
  // in `calls`.
  Record("BeginStateBlock");
  if (recording) return D3DERR_INVALIDCALL;
  recording = true;
  return D3D_OK;
}

HRESULT FakeDevice::EndStateBlock(DWORD* token) {
  if (!recording) return D3DERR_INVALIDCALL;
  recording = false;
  *token = nextStateBlock++;
  Record("EndStateBlock", *token);
  return D3D_OK;
}

HRESULT FakeDevice::ApplyStateBlock(DWORD token) {
  Record("ApplyStateBlock", token);
  return D3D_OK;
}

HRESULT FakeDevice::CaptureStateBlock(DWORD token) {
  Record("CaptureStateBlock", token);
  return D3D_OK;
}

HRESULT FakeDevice::DeleteStateBlock(DWORD token) {
  Record("DeleteStateBlock", token);
  return D3D_OK;
}

HRESULT FakeDevice::SetVertexShader(DWORD fvf) {
  Record("SetVertexShader", fvf);
  // Remembered so that each later DrawBatch carries the format that was current at draw time.
  fvf_ = fvf;
  return D3D_OK;
}

HRESULT FakeDevice::SetPixelShader(DWORD handle) {
  Record("SetPixelShader", handle);
  return D3D_OK;
}

HRESULT FakeDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  // An unknown or null buffer clears the stream, so later draws capture no vertex bytes.
  stream_ = nullptr;
  DWORD id = 0;
  for (size_t i = 0; i < buffers.size(); ++i)
    if (static_cast<IDirect3DVertexBuffer8*>(buffers[i]) == buffer) {
      stream_ = buffers[i];
      id = static_cast<DWORD>(i + 1);
    }
  stride_ = stride;
  Record("SetStreamSource", stream, id, stride);
  return D3D_OK;
}

HRESULT FakeDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  Record("DrawPrimitive", type, startVertex, primitiveCount);
  DrawBatch batch{type, primitiveCount, fvf_, stride_, {}};
  // Nothing is captured if the buffer is still locked when the draw is made.
  if (stream_ != nullptr && !stream_->locked) {
    // Assumes three vertices per primitive. For example, 10 primitives at stride 28 take 840 bytes
    // from the start of the buffer, capped at the buffer's size.
    const size_t bytes = std::min<size_t>(static_cast<size_t>(primitiveCount) * 3 * stride_, stream_->memory.size());
    batch.bytes.assign(stream_->memory.begin(), stream_->memory.begin() + static_cast<ptrdiff_t>(bytes));
  }
  draws.push_back(std::move(batch));
  return D3D_OK;
}

// The font's overlay settings in the exact order the code under test must issue them: 16 render
// states, then 13 texture-stage states. zEnable is the only value a test can vary.
std::vector<Call> ExpectedOverlayCalls(DWORD zEnable) {
  return {
      {"SetRenderState", D3DRS_ZENABLE, zEnable},
      {"SetRenderState", D3DRS_ALPHABLENDENABLE, TRUE},
      {"SetRenderState", D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
      {"SetRenderState", D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
      {"SetRenderState", D3DRS_ALPHATESTENABLE, TRUE},
      {"SetRenderState", D3DRS_ALPHAREF, 8},
      {"SetRenderState", D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
      {"SetRenderState", D3DRS_FILLMODE, D3DFILL_SOLID},
      {"SetRenderState", D3DRS_CULLMODE, D3DCULL_CCW},
      {"SetRenderState", D3DRS_STENCILENABLE, FALSE},
      {"SetRenderState", D3DRS_CLIPPING, TRUE},
      {"SetRenderState", D3DRS_EDGEANTIALIAS, FALSE},
      {"SetRenderState", D3DRS_CLIPPLANEENABLE, 0},
      {"SetRenderState", D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
      {"SetRenderState", D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
      {"SetRenderState", D3DRS_FOGENABLE, FALSE},
      {"SetTextureStageState", 0, D3DTSS_COLOROP, D3DTOP_MODULATE},
      {"SetTextureStageState", 0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
      {"SetTextureStageState", 0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
      {"SetTextureStageState", 0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
      {"SetTextureStageState", 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
      {"SetTextureStageState", 0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
      {"SetTextureStageState", 0, D3DTSS_MINFILTER, D3DTEXF_POINT},
      {"SetTextureStageState", 0, D3DTSS_MAGFILTER, D3DTEXF_POINT},
      {"SetTextureStageState", 0, D3DTSS_MIPFILTER, D3DTEXF_NONE},
      {"SetTextureStageState", 0, D3DTSS_TEXCOORDINDEX, 0},
      {"SetTextureStageState", 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
      {"SetTextureStageState", 1, D3DTSS_COLOROP, D3DTOP_DISABLE},
      {"SetTextureStageState", 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
  };
}

}  // namespace fonttest

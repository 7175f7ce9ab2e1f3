// The recording stand-in device and its in-memory vertex buffers.
#include "tests/support/recording_device.h"

namespace test_support {
namespace {

// Counts VertexBuffer objects that have been constructed and not yet destroyed, across every
// RecordingDevice, so that a test can see through LiveBuffers whether the code under test released
// every buffer it created.
long liveBuffers = 0;

class VertexBuffer final : public test_support::Counted<IDirect3DVertexBuffer8> {
 public:
  // The vector is value-initialised, so a new buffer holds length zero bytes until someone locks
  // it and writes into it.
  VertexBuffer(RecordingDevice* device, UINT length) : device_(device), bytes(length) { ++liveBuffers; }
  ~VertexBuffer() override { --liveBuffers; }
  HRESULT GetDevice(IDirect3DDevice8** device) override {
    *device = device_;
    return D3D_OK;
  }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  // A forced failure from failLocks is used up before the arguments are checked, so even a valid
  // lock fails while the count is above zero. The size check is written as a subtraction so that
  // offset plus size cannot overflow. For a 100-byte buffer, offset 90 and size 20 fails because
  // 20 > 10, and size 0 locks everything from the offset to the end. The flags are ignored.
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD) override {
    if (device_->failLocks > 0) {
      --device_->failLocks;
      return D3DERR_INVALIDCALL;
    }
    if (!data || offset > bytes.size() || (size && size > bytes.size() - offset)) return D3DERR_INVALIDCALL;
    *data = bytes.data() + offset;
    return D3D_OK;
  }
  // Lock hands out a pointer straight into bytes, so writes already sit in the buffer and nothing
  // is left to copy.
  HRESULT Unlock() override { return D3D_OK; }
  // Only Size is filled in; every other field stays zero.
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override {
    *desc = {};
    desc->Size = static_cast<UINT>(bytes.size());
    return D3D_OK;
  }

  RecordingDevice* device_;
  std::vector<uint8_t> bytes;
};

}  // namespace

long RecordingDevice::LiveBuffers() { return liveBuffers; }

// The static_cast is only valid for buffers that CreateVertexBuffer made.
const std::vector<uint8_t>& BytesOf(IDirect3DVertexBuffer8* buffer) {
  return static_cast<VertexBuffer*>(buffer)->bytes;
}

std::vector<Recorded> RecordingDevice::Draws() const {
  std::vector<Recorded> out;
  for (const Recorded& r : calls)
    if (r.kind == Recorded::Draw) out.push_back(r);
  return out;
}

size_t RecordingDevice::CountOf(Recorded::Kind kind) const {
  size_t n = 0;
  for (const Recorded& r : calls) n += r.kind == kind;
  return n;
}

// The out pointer is nulled before a forced failure, so a caller that ignores the result still
// sees null. A failed creation is not added to created.
HRESULT RecordingDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                            IDirect3DVertexBuffer8** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  if (failVertexBuffers > 0) {
    --failVertexBuffers;
    return E_OUTOFMEMORY;
  }
  created.push_back({length, usage, fvf, pool});
  *buffer = new VertexBuffer(this, length);
  return D3D_OK;
}

HRESULT RecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  states[state] = value;
  Recorded r(Recorded::RenderState);
  r.a = state;
  r.b = value;
  calls.push_back(r);
  return D3D_OK;
}

// Checking count first means reading a state never inserts an entry, so an unset state reads as 0
// without changing the snapshot that draws take.
HRESULT RecordingDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  *value = states.count(state) ? states[state] : 0;
  return D3D_OK;
}

// Only stage 0 is kept for the snapshot in each draw; textures on other stages appear only in the
// call log.
HRESULT RecordingDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  if (stage == 0) stage0_ = texture;
  Recorded r(Recorded::Texture);
  r.a = stage;
  r.texture = texture;
  calls.push_back(r);
  return D3D_OK;
}

HRESULT RecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
  if (type == D3DTS_WORLD) world = *matrix;
  Recorded r(Recorded::Transform);
  r.a = type;
  r.matrix = *matrix;
  calls.push_back(r);
  return D3D_OK;
}

// A stream other than 0 is rejected and leaves no entry in the log.
HRESULT RecordingDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  if (stream != 0) return D3DERR_INVALIDCALL;
  stream_ = buffer;
  stride_ = stride;
  Recorded r(Recorded::Stream);
  r.buffer = buffer;
  r.a = stride;
  calls.push_back(r);
  return D3D_OK;
}

HRESULT RecordingDevice::SetVertexShader(DWORD fvf) {
  fvf_ = fvf;
  Recorded r(Recorded::Shader);
  r.a = fvf;
  calls.push_back(r);
  return D3D_OK;
}

HRESULT RecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  if (!stream_) return D3DERR_INVALIDCALL;
  // Triangle lists use three vertices per primitive, and every other type is counted as a strip or
  // fan with primitiveCount + 2. For example, 4 triangles give 12 vertices as a list and 6 as a
  // strip.
  const UINT vertices = type == D3DPT_TRIANGLELIST ? primitiveCount * 3 : primitiveCount + 2;
  const auto& bytes = static_cast<VertexBuffer*>(stream_)->bytes;
  // The offsets are computed in size_t so that large counts do not wrap. With stride 24, start 2
  // and 12 vertices, begin is 48 and end is 336, so a 300-byte buffer fails and the draw is not
  // recorded.
  const size_t begin = size_t{startVertex} * stride_, end = begin + size_t{vertices} * stride_;
  if (end > bytes.size()) return D3DERR_INVALIDCALL;
  Recorded r(Recorded::Draw);
  r.a = type;
  r.b = startVertex;
  r.c = primitiveCount;
  // The vertex bytes and the state are copied into the record, so later writes to the buffer or
  // later state changes do not alter what the draw saw.
  r.vertices.assign(bytes.begin() + begin, bytes.begin() + end);
  r.world = world;
  r.states = states;
  r.stage0 = stage0_;
  r.fvf = fvf_;
  r.stride = stride_;
  r.buffer = stream_;
  calls.push_back(r);
  return D3D_OK;
}

}  // namespace test_support

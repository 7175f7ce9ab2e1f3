// The in-memory test device and its resources.
#include "tests/support/memory_device.h"

#include <cstring>

namespace test_support {
namespace {

long liveResources = 0;

template <class Interface>
class Resource : public Counted<Interface> {
 public:
  explicit Resource(IDirect3DDevice8* device) : device_(device) {
    device_->AddRef();
    ++liveResources;
  }
  ~Resource() override {
    --liveResources;
    device_->Release();
  }
  HRESULT GetDevice(IDirect3DDevice8** device) override {
    *device = device_;
    device_->AddRef();
    return D3D_OK;
  }

 private:
  IDirect3DDevice8* device_;
};

template <class Interface, D3DRESOURCETYPE kType>
class Buffer : public Resource<Interface> {
 public:
  Buffer(IDirect3DDevice8* device, UINT length) : Resource<Interface>(device), bytes(length) {}
  D3DRESOURCETYPE GetType() override { return kType; }
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD) override {
    if (!data || offset > bytes.size() || (size && size > bytes.size() - offset)) return D3DERR_INVALIDCALL;
    *data = bytes.data() + offset;
    return D3D_OK;
  }
  HRESULT Unlock() override { return D3D_OK; }

  std::vector<uint8_t> bytes;
};

class VertexBuffer final : public Buffer<IDirect3DVertexBuffer8, D3DRTYPE_VERTEXBUFFER> {
 public:
  using Buffer::Buffer;
  ~VertexBuffer() override {
    if (MemoryDevice::onVertexBufferGone) MemoryDevice::onVertexBufferGone(bytes);
  }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override {
    *desc = {};
    desc->Size = static_cast<UINT>(bytes.size());
    return D3D_OK;
  }
};

class IndexBuffer final : public Buffer<IDirect3DIndexBuffer8, D3DRTYPE_INDEXBUFFER> {
 public:
  IndexBuffer(IDirect3DDevice8* device, UINT length, D3DFORMAT format) : Buffer(device, length), format(format) {}
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override {
    *desc = {};
    desc->Format = format;
    desc->Size = static_cast<UINT>(bytes.size());
    return D3D_OK;
  }
  D3DFORMAT format;
};

class Texture final : public Resource<IDirect3DTexture8> {
 public:
  Texture(IDirect3DDevice8* device, UINT width, UINT height, UINT levels, D3DFORMAT format)
      : Resource(device), format_(format) {
    UINT count = levels;
    if (count == 0)
      for (UINT w = width, h = height, n = 1;; ++n, w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1)
        if (w == 1 && h == 1) {
          count = n;
          break;
        }
    for (UINT i = 0; i < count; ++i) {
      levels_.push_back({width, height, std::vector<uint8_t>(size_t{width} * height * 4)});
      width = width > 1 ? width / 2 : 1;
      height = height > 1 ? height / 2 : 1;
    }
  }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override {
    if (level >= levels_.size() || !desc) return D3DERR_INVALIDCALL;
    *desc = {};
    desc->Format = format_;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Width = levels_[level].width;
    desc->Height = levels_[level].height;
    return D3D_OK;
  }
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT*, DWORD) override {
    if (level >= levels_.size() || !locked) return D3DERR_INVALIDCALL;
    locked->Pitch = static_cast<INT>(levels_[level].width * 4);
    locked->pBits = levels_[level].bytes.data();
    return D3D_OK;
  }
  HRESULT UnlockRect(UINT level) override { return level < levels_.size() ? D3D_OK : D3DERR_INVALIDCALL; }

 private:
  struct Level {
    UINT width, height;
    std::vector<uint8_t> bytes;
  };
  std::vector<Level> levels_;
  D3DFORMAT format_;
};

// Bindings hold no references (as the layer's device, they never keep a
// resource or the device alive); tests keep what they draw alive.
template <class T>
void Rebind(T*& slot, T* value) {
  slot = value;
}

}  // namespace

long MemoryDevice::LiveResources() { return liveResources; }

std::function<void(const std::vector<uint8_t>&)> MemoryDevice::onVertexBufferGone;

MemoryDevice::MemoryDevice() = default;

MemoryDevice::~MemoryDevice() = default;

std::vector<Call> MemoryDevice::CallsOf(Call::Kind kind) const {
  std::vector<Call> out;
  for (const Call& c : calls)
    if (c.kind == kind) out.push_back(c);
  return out;
}

HRESULT MemoryDevice::GetDeviceCaps(D3DCAPS8* caps) {
  *caps = {};
  caps->MaxTextureWidth = caps->MaxTextureHeight = 4096;
  return D3D_OK;
}

HRESULT MemoryDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD, D3DFORMAT format, D3DPOOL,
                                    IDirect3DTexture8** texture) {
  if (!texture || width == 0 || height == 0 || width > 4096 || height > 4096) return D3DERR_INVALIDCALL;
  ++texturesCreated;
  *texture = new Texture(this, width, height, levels, format);
  return D3D_OK;
}

HRESULT MemoryDevice::CreateVertexBuffer(UINT length, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer8** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  if (vertexBuffersCreated++ == failVertexBufferAt) return E_OUTOFMEMORY;
  *buffer = new VertexBuffer(this, length);
  return D3D_OK;
}

HRESULT MemoryDevice::CreateIndexBuffer(UINT length, DWORD, D3DFORMAT format, D3DPOOL, IDirect3DIndexBuffer8** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = new IndexBuffer(this, length, format);
  return D3D_OK;
}

HRESULT MemoryDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  transforms_[state] = *matrix;
  Call c(Call::Transform);
  c.a = state;
  c.matrix = *matrix;
  calls.push_back(c);
  return D3D_OK;
}

HRESULT MemoryDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  auto it = transforms_.find(state);
  if (it == transforms_.end()) return D3DERR_INVALIDCALL;
  *matrix = it->second;
  return D3D_OK;
}

HRESULT MemoryDevice::SetMaterial(const D3DMATERIAL8* material) {
  Call c(Call::Material);
  c.material = *material;
  calls.push_back(c);
  return D3D_OK;
}

HRESULT MemoryDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (recording_) {
    recording_->renderStates[state] = value;
    return D3D_OK;
  }
  renderStates_[state] = value;
  Call c(Call::RenderState);
  c.a = state;
  c.b = value;
  calls.push_back(c);
  return D3D_OK;
}

HRESULT MemoryDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  *value = renderStates_.count(state) ? renderStates_[state] : 0;
  return D3D_OK;
}

HRESULT MemoryDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  if (recording_) {
    recording_->textures[stage] = texture;
    return D3D_OK;
  }
  Rebind(textures_[stage], texture);
  Call c(Call::Texture);
  c.a = stage;
  c.texture = texture;
  calls.push_back(c);
  return D3D_OK;
}

HRESULT MemoryDevice::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
  *texture = textures_.count(stage) ? textures_[stage] : nullptr;
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT MemoryDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  const uint64_t key = (uint64_t{stage} << 32) | type;
  if (recording_) {
    recording_->stageStates[key] = value;
    return D3D_OK;
  }
  stageStates_[key] = value;
  Call c(Call::StageState);
  c.a = stage;
  c.b = type;
  c.c = value;
  calls.push_back(c);
  return D3D_OK;
}

HRESULT MemoryDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  const uint64_t key = (uint64_t{stage} << 32) | type;
  *value = stageStates_.count(key) ? stageStates_[key] : 0;
  return D3D_OK;
}

HRESULT MemoryDevice::BeginStateBlock() {
  if (recording_) return D3DERR_INVALIDCALL;
  recorded_ = Block{};
  recording_ = &recorded_;
  return D3D_OK;
}

HRESULT MemoryDevice::EndStateBlock(DWORD* token) {
  if (!recording_ || !token) return D3DERR_INVALIDCALL;
  recording_ = nullptr;
  *token = nextBlock_++;
  blocks_[*token] = recorded_;
  return D3D_OK;
}

void MemoryDevice::Apply(const Block& block) {
  for (auto& [state, value] : block.renderStates) SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
  for (auto& [key, value] : block.stageStates)
    SetTextureStageState(static_cast<DWORD>(key >> 32), static_cast<D3DTEXTURESTAGESTATETYPE>(key & 0xffffffffu),
                         value);
  for (auto& [stage, texture] : block.textures) SetTexture(stage, texture);
}

HRESULT MemoryDevice::ApplyStateBlock(DWORD token) {
  auto it = blocks_.find(token);
  if (recording_ || it == blocks_.end()) return D3DERR_INVALIDCALL;
  Apply(it->second);
  return D3D_OK;
}

HRESULT MemoryDevice::CaptureStateBlock(DWORD token) {
  auto it = blocks_.find(token);
  if (recording_ || it == blocks_.end()) return D3DERR_INVALIDCALL;
  Block& b = it->second;
  for (auto& [state, value] : b.renderStates) value = renderStates_.count(state) ? renderStates_[state] : 0;
  for (auto& [key, value] : b.stageStates) value = stageStates_.count(key) ? stageStates_[key] : 0;
  for (auto& [stage, texture] : b.textures) texture = textures_.count(stage) ? textures_[stage] : nullptr;
  return D3D_OK;
}

HRESULT MemoryDevice::DeleteStateBlock(DWORD token) {
  if (recording_ || !blocks_.erase(token)) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

HRESULT MemoryDevice::SetVertexShader(DWORD fvf) {
  fvf_ = fvf;
  return D3D_OK;
}

HRESULT MemoryDevice::GetVertexShader(DWORD* fvf) {
  *fvf = fvf_;
  return D3D_OK;
}

HRESULT MemoryDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  if (stream != 0) return D3DERR_INVALIDCALL;
  Rebind(stream_, buffer);
  stride_ = stride;
  return D3D_OK;
}

HRESULT MemoryDevice::SetIndices(IDirect3DIndexBuffer8* buffer, UINT) {
  Rebind(indices_, buffer);
  return D3D_OK;
}

HRESULT MemoryDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  if (!stream_ || type != D3DPT_TRIANGLELIST) return D3DERR_INVALIDCALL;
  Call c(Call::Draw);
  c.a = type;
  c.b = startVertex;
  c.c = primitiveCount;
  c.d = fvf_;
  c.e = stride_;
  const auto& bytes = static_cast<VertexBuffer*>(stream_)->bytes;
  const size_t begin = size_t{startVertex} * stride_, end = begin + size_t{primitiveCount} * 3 * stride_;
  if (end > bytes.size()) return D3DERR_INVALIDCALL;
  c.vertices.assign(bytes.begin() + begin, bytes.begin() + end);
  calls.push_back(c);
  return D3D_OK;
}

HRESULT MemoryDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                                           UINT primitiveCount) {
  if (!stream_ || !indices_ || type != D3DPT_TRIANGLELIST) return D3DERR_INVALIDCALL;
  auto* ib = static_cast<IndexBuffer*>(indices_);
  const size_t indexSize = ib->format == D3DFMT_INDEX32 ? 4 : 2;
  if ((size_t{startIndex} + size_t{primitiveCount} * 3) * indexSize > ib->bytes.size()) return D3DERR_INVALIDCALL;
  Call c(Call::DrawIndexed);
  c.a = minIndex;
  c.b = vertexCount;
  c.c = startIndex;
  c.d = primitiveCount;
  c.e = fvf_;
  calls.push_back(c);
  return D3D_OK;
}

}  // namespace test_support

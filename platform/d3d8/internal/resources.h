// The layer's resources: textures, surfaces, vertex and index buffers, with their reference counts.
#pragma once

#include "platform/internal_only.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

class Device;

// Reference counting shared by every resource. A resource holds one
// reference on its device while callers hold references on it; the device's
// own bindings (stage textures, stream, indices, state blocks) are counted
// apart, so a bound resource outlives its last Release until it is unbound
// and never keeps its device alive.
class ResourceLife {
 public:
  explicit ResourceLife(Device* device);
  virtual ~ResourceLife();
  ULONG AddPublic();
  ULONG ReleasePublic();
  void Bind() { ++bindings_; }
  void Unbind();
  Device* device() const { return device_; }

 private:
  Device* device_;
  ULONG references_ = 1;
  ULONG bindings_ = 0;
  bool holdsDevice_ = true;
};

// Points one of the device's bindings at `next`, binding it before the old
// one is unbound (either may be null).
template <typename Resource>
void Rebind(Resource*& slot, Resource* next) {
  if (next) next->Bind();
  if (slot) slot->Unbind();
  slot = next;
}

// Bytes per texel and the GL upload of one texture format; false when the
// format is not one a texture or surface can have.
struct PixelFormat {
  UINT bytesPerPixel;
  unsigned glInternal, glFormat, glType;
  bool alphaIsOne;
};
bool DescribeFormat(D3DFORMAT format, PixelFormat* out);

class Texture final : public IDirect3DTexture8, public ResourceLife {
 public:
  Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
          const PixelFormat& pixel);
  ~Texture() override;

  HRESULT QueryInterface(REFIID, void** object) override;
  ULONG AddRef() override { return AddPublic(); }
  ULONG Release() override { return ReleasePublic(); }
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;

  unsigned glName() const { return name_; }

 private:
  struct Level {
    UINT width, height, pitch;
    std::unique_ptr<uint8_t[]> bytes;  // the CPU copy, made on the first lock
    bool onlyInGl = false;             // written and uploaded, its copy dropped
    bool keepCopy = false;             // locked again after its upload: the copy stays
    bool locked = false;
    bool readOnly = false;
  };
  void Upload(UINT level);
  void ReadBack(UINT level);

  std::vector<Level> levels_;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  PixelFormat pixel_;
  unsigned name_ = 0;
};

// An image surface in CPU memory, or the back buffer's description (which
// cannot be locked).
class Surface final : public IDirect3DSurface8, public ResourceLife {
 public:
  Surface(Device* device, UINT width, UINT height, D3DFORMAT format, bool backBuffer);

  HRESULT QueryInterface(REFIID, void** object) override;
  ULONG AddRef() override { return AddPublic(); }
  ULONG Release() override { return ReleasePublic(); }
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  UINT width() const { return width_; }
  UINT height() const { return height_; }
  UINT pitch() const { return pitch_; }
  D3DFORMAT format() const { return format_; }
  uint8_t* bits() { return bytes_.data(); }
  bool isBackBuffer() const { return backBuffer_; }

 private:
  UINT width_, height_, pitch_ = 0;
  D3DFORMAT format_;
  bool backBuffer_;
  bool locked_ = false;
  std::vector<uint8_t> bytes_;
};

// A CPU copy plus a GL buffer; Unlock uploads the locked range.
class BufferStore {
 public:
  BufferStore(UINT length, DWORD usage);
  ~BufferStore();
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags);
  HRESULT Unlock();
  UINT length() const { return static_cast<UINT>(bytes_.size()); }
  unsigned glName() const { return name_; }

 private:
  std::vector<uint8_t> bytes_;
  unsigned name_ = 0;
  unsigned usageHint_;
  int lockDepth_ = 0;
  UINT dirtyBegin_ = 0, dirtyEnd_ = 0;
};

class VertexBuffer final : public IDirect3DVertexBuffer8, public ResourceLife {
 public:
  VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);

  HRESULT QueryInterface(REFIID, void** object) override;
  ULONG AddRef() override { return AddPublic(); }
  ULONG Release() override { return ReleasePublic(); }
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override {
    return store_.Lock(offset, size, data, flags);
  }
  HRESULT Unlock() override { return store_.Unlock(); }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

  const BufferStore& store() const { return store_; }

 private:
  BufferStore store_;
  DWORD usage_, fvf_;
  D3DPOOL pool_;
};

class IndexBuffer final : public IDirect3DIndexBuffer8, public ResourceLife {
 public:
  IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);

  HRESULT QueryInterface(REFIID, void** object) override;
  ULONG AddRef() override { return AddPublic(); }
  ULONG Release() override { return ReleasePublic(); }
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override {
    return store_.Lock(offset, size, data, flags);
  }
  HRESULT Unlock() override { return store_.Unlock(); }
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

  const BufferStore& store() const { return store_; }
  D3DFORMAT format() const { return format_; }

 private:
  BufferStore store_;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
};

// The row padding tests ask for (SetLockPitchPadding).
UINT LockPitchPadding();

}  // namespace platform::d3d8

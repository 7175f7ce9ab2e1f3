/*
 * Implements the Direct3D 8 resource objects over GL. Textures keep a CPU copy of a mip level only
 * while a lock needs it and upload the level on unlock; system-memory surfaces are plain byte
 * arrays; vertex and index buffers mirror a GL buffer and send the written range when the last
 * lock ends. ResourceLife holds the shared lifetime rule: an object is deleted once both its
 * public references and its draw bindings reach zero. Every GL binding change first flushes the
 * device's pending draws. Two globals feed the test hooks at the end: extra pitch padding and the
 * count of live resources.
 */
#include "platform/d3d8/internal/resources.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "platform/d3d8/internal/device.h"
#include "platform/d3d8/internal/gl_state.h"
#include "platform/d3d8/internal/gl_context.h"
#include "platform/d3d8/test_support.h"

namespace platform::d3d8 {
namespace {

// Extra bytes added to every row pitch, read only when a texture or surface is constructed.
UINT pitchPadding = 0;
// Incremented by each ResourceLife constructor and decremented by its destructor.
size_t liveResources = 0;

}  // namespace

UINT LockPitchPadding() { return pitchPadding; }

// ResourceLife ---------------------------------------------------------------

ResourceLife::ResourceLife(Device* device) : device_(device) {
  // Each resource takes a reference on its device; ReleasePublic gives it back, and only when
  // holdsDevice_ is set.
  device_->AddRef();
  ++liveResources;
}

ResourceLife::~ResourceLife() { --liveResources; }

ULONG ResourceLife::AddPublic() { return ++references_; }

ULONG ResourceLife::ReleasePublic() {
  // A release with no public reference left changes nothing and reports 0.
  if (references_ == 0) return 0;
  ULONG left = --references_;
  if (left == 0) {
    // The device may go away now; a resource kept alive by a binding no
    // longer refers to it.
    Device* device = device_;
    // Both fields are copied to locals before the delete below, since neither may be read from a
    // deleted object.
    bool holds = holdsDevice_;
    holdsDevice_ = false;
    device_ = nullptr;
    // While bindings are still counted the object lives on without a device; the last Unbind
    // deletes it.
    if (bindings_ == 0) delete this;
    if (holds) device->Release();
  }
  return left;
}

void ResourceLife::Unbind() {
  // Deletes only when this removes the last binding and the public count is already zero; an
  // Unbind at zero bindings is ignored.
  if (bindings_ > 0 && --bindings_ == 0 && references_ == 0) delete this;
}

// Formats ---------------------------------------------------------------------

bool DescribeFormat(D3DFORMAT format, PixelFormat* out) {
  // Fills bytes per pixel, the GL internal format, format and type, and whether alpha reads as
  // one. The X formats set that flag so that sampling ignores their unused bits; a format not
  // listed returns false and leaves out untouched.
  switch (format) {
    case D3DFMT_A8R8G8B8: *out = {4, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, false}; return true;
    case D3DFMT_X8R8G8B8: *out = {4, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, true}; return true;
    case D3DFMT_A4R4G4B4: *out = {2, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false}; return true;
    case D3DFMT_R5G6B5: *out = {2, GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true}; return true;
    case D3DFMT_A1R5G5B5: *out = {2, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false}; return true;
    case D3DFMT_X1R5G5B5: *out = {2, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true}; return true;
    default: return false;
  }
}

namespace {
// Texture uploads and read-backs use unit 0; the draw path checks what it
// holds before every draw.
void BindTextureForUpload(unsigned name) {
  Device::FlushDraws();
  ContextState().BindTexture(0, name);
}
}  // namespace

// Texture ---------------------------------------------------------------------

Texture::Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                 const PixelFormat& pixel)
    : ResourceLife(device), usage_(usage), format_(format), pool_(pool), pixel_(pixel) {
  UINT w = width, h = height;
  for (UINT i = 0; i < levels; ++i) {
    Level level;
    level.width = w;
    level.height = h;
    // Rows are rounded up to 4 bytes, then padded: width 5 at 2 bytes per pixel gives 10, rounded
    // to 12.
    level.pitch = (w * pixel.bytesPerPixel + 3u) / 4u * 4u + pitchPadding;
    levels_.push_back(std::move(level));
    // Each level halves both sides, never below 1: 8x2 with four levels gives 8x2, 4x1, 2x1, 1x1.
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }
  glGenTextures(1, &name_);
  BindTextureForUpload(name_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // The level range matches the chain built above, so GL treats the texture as complete at that
  // level count.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels_.size()) - 1);
  if (pixel.alphaIsOne) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
  // Storage only: the contents count once a level is unlocked.
  for (UINT i = 0; i < levels_.size(); ++i)
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), pixel.glInternal, levels_[i].width, levels_[i].height, 0,
                 pixel.glFormat, pixel.glType, nullptr);
}

Texture::~Texture() {
  // Pending draws are flushed before the name is deleted, and the deleted name is then reported to
  // the context state.
  Device::FlushDraws();
  glDeleteTextures(1, &name_);
  ContextState().TextureDeleted(name_);
}

HRESULT Texture::QueryInterface(REFIID, void** object) {
  // No interface is offered; the out pointer is cleared when one is given.
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT Texture::GetDevice(IDirect3DDevice8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  // The caller receives its own reference on the device, as COM requires.
  device()->AddRef();
  *out = device();
  return D3D_OK;
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level >= levels_.size() || !desc) return D3DERR_INVALIDCALL;
  const Level& l = levels_[level];
  *desc = {format_, D3DRTYPE_SURFACE, usage_, pool_, l.width * l.height * pixel_.bytesPerPixel, D3DMULTISAMPLE_NONE,
           l.width, l.height};
  return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (level >= levels_.size() || !locked) return D3DERR_INVALIDCALL;
  Level& l = levels_[level];
  // A level takes one lock at a time; a second lock before UnlockRect fails.
  if (l.locked) return D3DERR_INVALIDCALL;
  size_t offset = 0;
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        static_cast<UINT>(rect->right) > l.width || static_cast<UINT>(rect->bottom) > l.height)
      return D3DERR_INVALIDCALL;
    // Points at the rectangle's first pixel: top 2, left 3, pitch 12 and 2 bytes per pixel give
    // 30.
    offset = static_cast<size_t>(rect->top) * l.pitch + static_cast<size_t>(rect->left) * pixel_.bytesPerPixel;
  }
  if (!l.bytes) {
    // The copy is made on the first lock. A lock of the whole level for
    // writing is filled by its caller; any other sees zeros where nothing
    // was written yet. A level whose copy went after its upload is read
    // back from GL, and keeps its copy from then on.
    const size_t size = static_cast<size_t>(l.pitch) * l.height;
    l.bytes.reset(new uint8_t[size]);
    // Only a whole-level write lock of a level that GL does not hold alone skips the zeroing.
    if (rect || (flags & D3DLOCK_READONLY) || l.onlyInGl) std::memset(l.bytes.get(), 0, size);
    if (l.onlyInGl) {
      ReadBack(level);
      l.onlyInGl = false;
      l.keepCopy = true;
    }
  }
  l.locked = true;
  // Recorded so that UnlockRect can skip the upload after a read-only lock.
  l.readOnly = (flags & D3DLOCK_READONLY) != 0;
  locked->Pitch = static_cast<INT>(l.pitch);
  locked->pBits = l.bytes.get() + offset;
  return D3D_OK;
}

HRESULT Texture::UnlockRect(UINT level) {
  if (level >= levels_.size() || !levels_[level].locked) return D3DERR_INVALIDCALL;
  Level& l = levels_[level];
  l.locked = false;
  if (!l.readOnly) {
    // The whole level is re-sent, whatever rectangle was locked.
    Upload(level);
    // Most textures are written once, when loaded: GL's copy is then the
    // only one kept.
    if (!l.keepCopy) {
      // After this, any later lock reads the level back from GL and sets keepCopy, and from then
      // on the copy is never dropped.
      l.bytes.reset();
      l.onlyInGl = true;
    }
  }
  return D3D_OK;
}

void Texture::ReadBack(UINT level) {
  Level& l = levels_[level];
  BindTextureForUpload(name_);
  GlState& gl = ContextState();
  // Every reader and writer of pixels sets the packing it needs.
  gl.PixelStore(GL_PACK_ALIGNMENT, 1);
  // With a pitch that is a whole number of pixels, GL writes straight into the copy with the row
  // length given in pixels. Otherwise it reads tightly packed rows into a temporary buffer, and
  // each row is copied to its pitched place. Width 3 at 4 bytes with 2 bytes of padding gives
  // pitch 14, which takes the second path.
  if (l.pitch % pixel_.bytesPerPixel == 0) {
    gl.PixelStore(GL_PACK_ROW_LENGTH, static_cast<GLint>(l.pitch / pixel_.bytesPerPixel));
    glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), pixel_.glFormat, pixel_.glType, l.bytes.get());
  } else {
    gl.PixelStore(GL_PACK_ROW_LENGTH, 0);
    const size_t row = static_cast<size_t>(l.width) * pixel_.bytesPerPixel;
    std::vector<uint8_t> packed(row * l.height);
    glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), pixel_.glFormat, pixel_.glType, packed.data());
    for (UINT y = 0; y < l.height; ++y) std::memcpy(&l.bytes[y * static_cast<size_t>(l.pitch)], &packed[y * row], row);
  }
}

void Texture::Upload(UINT level) {
  const Level& l = levels_[level];
  BindTextureForUpload(name_);
  GlState& gl = ContextState();
  // Every reader and writer of pixels sets the packing it needs.
  gl.PixelStore(GL_UNPACK_ALIGNMENT, 1);
  // The same two paths as ReadBack, run in reverse: unpack straight from the pitched copy, or
  // gather the rows into a packed buffer first.
  if (l.pitch % pixel_.bytesPerPixel == 0) {
    gl.PixelStore(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(l.pitch / pixel_.bytesPerPixel));
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), pixel_.glInternal, l.width, l.height, 0, pixel_.glFormat,
                 pixel_.glType, l.bytes.get());
  } else {
    std::vector<uint8_t> packed(static_cast<size_t>(l.width) * l.height * pixel_.bytesPerPixel);
    size_t row = static_cast<size_t>(l.width) * pixel_.bytesPerPixel;
    for (UINT y = 0; y < l.height; ++y) std::memcpy(&packed[y * row], &l.bytes[y * static_cast<size_t>(l.pitch)], row);
    gl.PixelStore(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), pixel_.glInternal, l.width, l.height, 0, pixel_.glFormat,
                 pixel_.glType, packed.data());
  }
}

// Surface ---------------------------------------------------------------------

Surface::Surface(Device* device, UINT width, UINT height, D3DFORMAT format, bool backBuffer)
    : ResourceLife(device), width_(width), height_(height), format_(format), backBuffer_(backBuffer) {
  // A back buffer keeps no bytes, so GetDesc reports size 0 for it and LockRect refuses it.
  if (!backBuffer) {
    PixelFormat pixel{};
    DescribeFormat(format, &pixel);
    pitch_ = (width * pixel.bytesPerPixel + 3u) / 4u * 4u + pitchPadding;
    bytes_.assign(static_cast<size_t>(pitch_) * height, 0);
  }
}

HRESULT Surface::QueryInterface(REFIID, void** object) {
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT Surface::GetDevice(IDirect3DDevice8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  device()->AddRef();
  *out = device();
  return D3D_OK;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {format_,
           D3DRTYPE_SURFACE,
           backBuffer_ ? static_cast<DWORD>(D3DUSAGE_RENDERTARGET) : 0u,
           backBuffer_ ? D3DPOOL_DEFAULT : D3DPOOL_SYSTEMMEM,
           static_cast<UINT>(bytes_.size()),
           D3DMULTISAMPLE_NONE,
           width_,
           height_};
  return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  // Back buffers cannot be locked, and a surface takes one lock at a time; the flags are not read.
  if (backBuffer_ || !locked || locked_) return D3DERR_INVALIDCALL;
  PixelFormat pixel{};
  DescribeFormat(format_, &pixel);
  size_t offset = 0;
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        static_cast<UINT>(rect->right) > width_ || static_cast<UINT>(rect->bottom) > height_)
      return D3DERR_INVALIDCALL;
    offset = static_cast<size_t>(rect->top) * pitch_ + static_cast<size_t>(rect->left) * pixel.bytesPerPixel;
  }
  locked_ = true;
  locked->Pitch = static_cast<INT>(pitch_);
  locked->pBits = bytes_.data() + offset;
  return D3D_OK;
}

HRESULT Surface::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  // The bytes stay in memory as written; nothing is sent to GL.
  locked_ = false;
  return D3D_OK;
}

// Buffers ---------------------------------------------------------------------

namespace {
// Uploads use the copy-write target, which nothing else binds.
void BindForUpload(unsigned name) {
  // Draws still queued are sent before the binding moves.
  Device::FlushDraws();
  ContextState().BindBuffer(GL_COPY_WRITE_BUFFER, name);
}
}  // namespace

// Dynamic buffers get GL's stream hint and all others the static one; the GL store starts as a
// copy of the zeroed mirror.
BufferStore::BufferStore(UINT length, DWORD usage)
    : bytes_(length, 0), usageHint_((usage & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW) {
  glGenBuffers(1, &name_);
  BindForUpload(name_);
  glBufferData(GL_COPY_WRITE_BUFFER, length, bytes_.data(), usageHint_);
}

BufferStore::~BufferStore() {
  Device::FlushDraws();
  // The context state is told of the name before GL deletes it.
  ContextState().BufferDeleted(name_);
  glDeleteBuffers(1, &name_);
}

HRESULT BufferStore::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
  if (!data) return D3DERR_INVALIDCALL;
  // A size of 0 means the rest of the buffer from offset, which is 0 bytes when offset is at or
  // past the end.
  if (size == 0) size = offset < bytes_.size() ? static_cast<UINT>(bytes_.size()) - offset : 0;
  // The check subtracts instead of adding, so offset + size cannot wrap around.
  if (offset > bytes_.size() || size > bytes_.size() - offset) {
    *data = nullptr;
    return D3DERR_INVALIDCALL;
  }
  if (!(flags & D3DLOCK_READONLY)) {
    // Write locks widen a single dirty range: locking 0..16 and then 64..80 leaves 0..80 to send.
    // Read-only locks leave the range unchanged.
    if (dirtyBegin_ == dirtyEnd_) {
      dirtyBegin_ = offset;
      dirtyEnd_ = offset + size;
    } else {
      dirtyBegin_ = std::min(dirtyBegin_, offset);
      dirtyEnd_ = std::max(dirtyEnd_, offset + size);
    }
  }
  // Locks nest, and the pointer handed out is into the CPU mirror, not into GL memory.
  ++lockDepth_;
  *data = bytes_.data() + offset;
  return D3D_OK;
}

HRESULT BufferStore::Unlock() {
  if (lockDepth_ == 0) return D3DERR_INVALIDCALL;
  // Only the outermost unlock sends, and only when something was locked for writing.
  if (--lockDepth_ > 0 || dirtyBegin_ == dirtyEnd_) return D3D_OK;
  // DISCARD needs no orphaning: only the locked range is sent, and the
  // driver keeps pending draws' data (re-allocating the buffer on every
  // lock costs ten times more on a software rasteriser).
  BindForUpload(name_);
  glBufferSubData(GL_COPY_WRITE_BUFFER, dirtyBegin_, dirtyEnd_ - dirtyBegin_, bytes_.data() + dirtyBegin_);
  // An empty range, with begin equal to end, marks nothing pending.
  dirtyBegin_ = dirtyEnd_ = 0;
  return D3D_OK;
}

VertexBuffer::VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : ResourceLife(device), store_(length, usage), usage_(usage), fvf_(fvf), pool_(pool) {}

HRESULT VertexBuffer::QueryInterface(REFIID, void** object) {
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT VertexBuffer::GetDevice(IDirect3DDevice8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  device()->AddRef();
  *out = device();
  return D3D_OK;
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage_, pool_, store_.length(), fvf_};
  return D3D_OK;
}

IndexBuffer::IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : ResourceLife(device), store_(length, usage), usage_(usage), format_(format), pool_(pool) {}

HRESULT IndexBuffer::QueryInterface(REFIID, void** object) {
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT IndexBuffer::GetDevice(IDirect3DDevice8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  device()->AddRef();
  *out = device();
  return D3D_OK;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {format_, D3DRTYPE_INDEXBUFFER, usage_, pool_, store_.length()};
  return D3D_OK;
}

}  // namespace platform::d3d8

// Changes the pitch only of textures and surfaces created after the call.
void platform::test::SetLockPitchPadding(UINT bytes) { platform::d3d8::pitchPadding = bytes; }

// Counts every ResourceLife not yet destroyed, including those kept alive only by bindings.
size_t platform::test::LiveResourceCount() { return platform::d3d8::liveResources; }

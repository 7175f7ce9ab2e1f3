// The layer's ID3DXBuffer.
#include "platform/d3dx/internal/mesh_buffer.h"

#include <cstring>
#include <memory>
#include <new>

namespace platform::d3dx {
namespace {

class Buffer final : public ID3DXBuffer {
 public:
  Buffer(std::unique_ptr<unsigned char[]> bytes, size_t size) : bytes_(std::move(bytes)), size_(size) {}

  HRESULT QueryInterface(REFIID, void** object) override {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  LPVOID GetBufferPointer() override { return bytes_.get(); }
  DWORD GetBufferSize() override { return static_cast<DWORD>(size_); }

 private:
  std::unique_ptr<unsigned char[]> bytes_;
  size_t size_;
  ULONG references_ = 1;
};

}  // namespace

ID3DXBuffer* CreateBuffer(size_t size) {
  if (size > 0xffffffffu) return nullptr;
  // One byte at least, so the pointer of an empty buffer is still valid.
  std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[size ? size : 1]());
  if (!bytes) return nullptr;
  return new (std::nothrow) Buffer(std::move(bytes), size);
}

HRESULT CreateBufferCopy(const void* data, size_t size, ID3DXBuffer** out) {
  if (!out) return S_OK;
  *out = CreateBuffer(size);
  if (!*out) return E_OUTOFMEMORY;
  if (size) std::memcpy((*out)->GetBufferPointer(), data, size);
  return S_OK;
}

}  // namespace platform::d3dx

// Scriptable stand-ins for the Direct3D object and device.
#include "tests/support/fake_direct3d.h"

#include "tests/support/counted.h"

namespace {

// A surface that only describes itself (and can be locked for the cursor).
class FakeSurface : public test_support::Counted<IDirect3DSurface8> {
 public:
  FakeSurface(UINT w, UINT h, HRESULT lockResult = S_OK)
      : width_(w), height_(h), lockResult_(lockResult), pixels_(static_cast<size_t>(w) * h) {
    ++FakeDevice::liveSurfaces;
  }
  ~FakeSurface() override { --FakeDevice::liveSurfaces; }
  HRESULT GetDevice(IDirect3DDevice8**) override { return E_FAIL; }
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override {
    *desc = D3DSURFACE_DESC{};
    desc->Format = D3DFMT_X8R8G8B8;
    desc->Width = width_;
    desc->Height = height_;
    return S_OK;
  }
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT*, DWORD) override {
    if (FAILED(lockResult_)) return lockResult_;
    locked->Pitch = static_cast<INT>(width_ * 4);
    locked->pBits = pixels_.data();
    return S_OK;
  }
  HRESULT UnlockRect() override { return S_OK; }

 private:
  UINT width_, height_;
  HRESULT lockResult_;
  std::vector<DWORD> pixels_;
};

}  // namespace

int FakeDevice::liveSurfaces = 0;

HRESULT FakeDevice::GetBackBuffer(UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface8** surface) {
  *surface = new FakeSurface(backBufferWidth, backBufferHeight);
  return S_OK;
}

HRESULT FakeDevice::CreateImageSurface(UINT w, UINT h, D3DFORMAT, IDirect3DSurface8** surface) {
  *surface = new FakeSurface(w, h, imageLockResult);
  return S_OK;
}

std::vector<D3DDISPLAYMODE> StandardModes() {
  std::vector<D3DDISPLAYMODE> modes;
  const UINT sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
  for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5})
    for (const auto& s : sizes) modes.push_back(D3DDISPLAYMODE{s[0], s[1], 60, format});
  return modes;
}

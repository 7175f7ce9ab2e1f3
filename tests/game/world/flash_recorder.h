// A screen flash whose vertex buffer keeps every rectangle written into it, to read back which flashes were drawn.
#pragma once

#include <cstring>
#include <vector>

#include "game/screen_flash.h"
#include "tests/support/base_device.h"

namespace world_test {

// A vertex buffer that copies its contents at every unlock.
class RecordingVertexBuffer final : public test_support::Counted<IDirect3DVertexBuffer8> {
 public:
  explicit RecordingVertexBuffer(UINT length) : bytes(length) {}
  HRESULT GetDevice(IDirect3DDevice8** device) override {
    if (device) *device = nullptr;
    return E_NOTIMPL;
  }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT Lock(UINT, UINT, BYTE** data, DWORD) override {
    *data = bytes.data();
    return D3D_OK;
  }
  HRESULT Unlock() override {
    writes.push_back(bytes);
    return D3D_OK;
  }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override {
    *desc = {};
    desc->Size = static_cast<UINT>(bytes.size());
    return D3D_OK;
  }

  std::vector<BYTE> bytes;
  std::vector<std::vector<BYTE>> writes;
};

// The device the recording flash is created on: it hands out recording buffers.
class RecordingBufferDevice final : public test_support::BaseDevice {
 public:
  HRESULT CreateVertexBuffer(UINT length, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer8** buffer) override {
    *buffer = new RecordingVertexBuffer(length);
    return D3D_OK;
  }
};

// A ScreenFlash sized 640 x 480 whose every drawn rectangle can be read back.
struct RecordedFlash {
  RecordedFlash() {
    flash.CreateDeviceResources(device);
    flash.SetSize(640.0f, 480.0f);
    Clear();
  }
  ~RecordedFlash() {
    flash.DestroyDeviceResources();
    device->Release();
  }
  RecordingVertexBuffer& Buffer() { return *static_cast<RecordingVertexBuffer*>(flash.vertexBuffer); }
  void Clear() { Buffer().writes.clear(); }
  // The colour of every rectangle written since the last Clear, in order.
  std::vector<DWORD> Colours() {
    std::vector<DWORD> colours;
    for (const std::vector<BYTE>& w : Buffer().writes) {
      DWORD colour = 0;
      std::memcpy(&colour, w.data() + 16, 4);
      colours.push_back(colour);
    }
    return colours;
  }
  // The grey levels of the timed renderers' rectangles (alpha 1), in order.
  std::vector<int> Greys() {
    std::vector<int> greys;
    for (DWORD c : Colours())
      if ((c >> 24) == 0x01) greys.push_back(static_cast<int>(c & 0xFF));
    return greys;
  }

  RecordingBufferDevice* device = new RecordingBufferDevice();
  ScreenFlash flash;
};

}  // namespace world_test

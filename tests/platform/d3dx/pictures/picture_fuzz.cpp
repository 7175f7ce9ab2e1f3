// Fuzzes the texture loader with any bytes as a picture file: every format it recognises, the mip chain, the texture.
#include <string>

#include "platform/d3dx/texture_loader.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/support/memory_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnterFuzzScratchFolder();
  if (!WriteFuzzFile("picture", data, size)) return 0;
  static test_support::MemoryDevice* device = new test_support::MemoryDevice();
  IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(0x10);
  const HRESULT hr = D3DXCreateTextureFromFileA(device, "picture", &texture);
  if (FAILED(hr) != (texture == nullptr)) __builtin_trap();
  if (texture) {
    D3DSURFACE_DESC desc{};
    if (FAILED(texture->GetLevelDesc(0, &desc)) || desc.Width < 1 || desc.Height < 1 || desc.Width > 4096 ||
        desc.Height > 4096)
      __builtin_trap();
    texture->Release();
  }
  return 0;
}

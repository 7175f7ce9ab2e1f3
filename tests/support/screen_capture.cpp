/*
 * Reads back a device's front buffer as packed pixels and saves such pixels as an RGB PNG.
 * ReadFrontBuffer creates an A8R8G8B8 image surface, has GetFrontBuffer fill it, then locks it and
 * copies it out. SaveScreenPng drops the alpha channel and passes the result to stb_image_write.
 * Both functions report failure through gtest expectations and keep running, returning an empty
 * vector or false.
 */
#include "tests/support/screen_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>  // NOLINT

namespace test_support {

std::vector<DWORD> ReadFrontBuffer(IDirect3DDevice8* device, UINT width, UINT height) {
  IDirect3DSurface8* surface = nullptr;
  EXPECT_EQ(device->CreateImageSurface(width, height, D3DFMT_A8R8G8B8, &surface), D3D_OK);
  std::vector<DWORD> pixels;
  if (!surface) return pixels;
  EXPECT_EQ(device->GetFrontBuffer(surface), D3D_OK);
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(surface->LockRect(&locked, nullptr, 0))) {
    pixels.resize(size_t{width} * height);
    for (UINT y = 0; y < height; ++y)
      std::memcpy(&pixels[size_t{y} * width], static_cast<BYTE*>(locked.pBits) + size_t{y} * locked.Pitch, width * 4);
    surface->UnlockRect();
  }
  surface->Release();
  return pixels;
}

bool SaveScreenPng(const std::vector<DWORD>& pixels, UINT width, UINT height, const std::string& path) {
  std::vector<unsigned char> rgb;
  rgb.reserve(pixels.size() * 3);
  // Each pixel is 0xAARRGGBB, so shifting by 16, 8 and 0 gives red, green and blue, and the alpha
  // byte is discarded.
  for (DWORD p : pixels) rgb.insert(rgb.end(), {BYTE(p >> 16), BYTE(p >> 8), BYTE(p)});
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  // A pixel count that does not match width × height is rejected before stbi_write_png can read
  // past the end of rgb. If create_directories fails, that shows up here as a failed write.
  const bool ok = pixels.size() == size_t{width} * height &&
                  stbi_write_png(path.c_str(), int(width), int(height), 3, rgb.data(), int(width) * 3) != 0;
  EXPECT_TRUE(ok) << path;
  return ok;
}

}  // namespace test_support

// D3DXCreateTextureFromFileA/ExA: read the file, decode by content, build the mip chain, fill the texture.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/d3dx/internal/texture_decode.h"
#include "platform/d3dx/texture_loader.h"
#include "platform/win32/paths.h"

namespace platform::d3dx {

bool DecodePicture(const uint8_t* data, size_t size, UINT maxSide, DecodedPicture* out) {
  static constexpr uint8_t kPng[4] = {0x89, 'P', 'N', 'G'};
  auto startsWith = [&](const void* magic, size_t n) { return size >= n && std::memcmp(data, magic, n) == 0; };
  // No TGA can start like the others: their second byte is never a valid colour-map type.
  if (startsWith("DDS ", 4)) return DecodeDds(data, size, maxSide, out);
  if (startsWith(kPng, 4)) return DecodePng(data, size, maxSide, out);
  if (startsWith("\xff\xd8\xff", 3)) return DecodeJpeg(data, size, maxSide, out);
  if (startsWith("BM", 2)) return DecodeBmp(data, size, maxSide, out);
  if (startsWith("P5", 2) || startsWith("P6", 2)) return DecodePnm(data, size, maxSide, out);
  return DecodeTga(data, size, maxSide, out);
}

void SetSingleLevel(DecodedLevel level, int channels, D3DXIMAGE_FILEFORMAT type, DecodedPicture* out) {
  out->levels.clear();
  out->levels.push_back(std::move(level));
  out->hasAlpha = channels == 2 || channels == 4;
  out->fileFormat = out->hasAlpha ? D3DFMT_A8R8G8B8 : (channels >= 3 ? D3DFMT_R8G8B8 : D3DFMT_X8R8G8B8);
  out->fileType = type;
}

void HalveInto(const uint8_t* source, size_t sourcePitch, UINT width, UINT height, uint8_t* target,
               size_t targetPitch) {
  const UINT halfWidth = std::max(1u, width / 2), halfHeight = std::max(1u, height / 2);
  for (UINT y = 0; y < halfHeight; ++y) {
    const uint8_t* row0 = source + static_cast<size_t>(std::min(2 * y, height - 1)) * sourcePitch;
    const uint8_t* row1 = source + static_cast<size_t>(std::min(2 * y + 1, height - 1)) * sourcePitch;
    uint8_t* out = target + static_cast<size_t>(y) * targetPitch;
    for (UINT x = 0; x < halfWidth; ++x) {
      const size_t a = static_cast<size_t>(std::min(2 * x, width - 1)) * 4;
      const size_t b = static_cast<size_t>(std::min(2 * x + 1, width - 1)) * 4;
      for (size_t c = 0; c < 4; ++c) {
        const unsigned sum = row0[a + c] + row0[b + c] + row1[a + c] + row1[b + c];
        out[x * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
  }
}

}  // namespace platform::d3dx

namespace {

constexpr size_t kMaxFileBytes = 256u << 20;

bool IsDefault(UINT value) { return value == 0 || value == D3DX_DEFAULT; }

}  // namespace

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8* device, const char* path, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD, DWORD,
                                     D3DCOLOR, D3DXIMAGE_INFO* info, PALETTEENTRY*, IDirect3DTexture8** texture) {
  using namespace platform::d3dx;
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (!device || !path) return D3DERR_INVALIDCALL;
  if (format != D3DFMT_UNKNOWN && format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) return D3DERR_INVALIDCALL;

  std::vector<uint8_t> bytes;
  if (!platform::ReadWholeFile(path, bytes, kMaxFileBytes)) return D3DXERR_INVALIDDATA;
  D3DCAPS8 caps{};
  if (FAILED(device->GetDeviceCaps(&caps))) return D3DERR_INVALIDCALL;
  const UINT maxSide = std::min(caps.MaxTextureWidth, caps.MaxTextureHeight);

  DecodedPicture picture;
  if (!DecodePicture(bytes.data(), bytes.size(), maxSide, &picture) || picture.levels.empty())
    return D3DXERR_INVALIDDATA;
  std::vector<uint8_t>().swap(bytes);  // the file is no longer needed while the texture is built
  const UINT fileLevels = static_cast<UINT>(picture.levels.size());
  const UINT w = picture.levels[0].width, h = picture.levels[0].height;
  if ((!IsDefault(width) && width != w) || (!IsDefault(height) && height != h)) return D3DERR_INVALIDCALL;

  UINT fullChain = 1;
  for (UINT x = w, y = h; x > 1 || y > 1; x = std::max(1u, x / 2), y = std::max(1u, y / 2)) ++fullChain;
  const UINT levels = IsDefault(mipLevels) ? fullChain : std::min(mipLevels, fullChain);
  if (picture.levels.size() > levels) picture.levels.resize(levels);

  if (format == D3DFMT_UNKNOWN) format = picture.hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  IDirect3DTexture8* created = nullptr;
  HRESULT hr = device->CreateTexture(w, h, levels, usage, format, pool, &created);
  if (FAILED(hr) || !created) return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
  // The file's own levels are copied in; each further level is made from the
  // one above it straight into its locked texels, the level above staying
  // locked until then.
  D3DLOCKED_RECT above{};
  for (UINT i = 0; i < levels; ++i) {
    D3DLOCKED_RECT locked{};
    hr = created->LockRect(i, &locked, nullptr, 0);
    if (FAILED(hr)) {
      if (i > 0) created->UnlockRect(i - 1);
      created->Release();
      return hr;
    }
    uint8_t* bits = static_cast<uint8_t*>(locked.pBits);
    if (i < picture.levels.size()) {
      const DecodedLevel& level = picture.levels[i];
      const size_t row = static_cast<size_t>(level.width) * 4;
      for (UINT y = 0; y < level.height; ++y)
        std::memcpy(bits + static_cast<size_t>(y) * locked.Pitch, &level.bgra[y * row], row);
    } else {
      HalveInto(static_cast<const uint8_t*>(above.pBits), static_cast<size_t>(above.Pitch), std::max(1u, w >> (i - 1)),
                std::max(1u, h >> (i - 1)), bits, static_cast<size_t>(locked.Pitch));
    }
    if (i > 0) created->UnlockRect(i - 1);
    above = locked;
  }
  created->UnlockRect(levels - 1);
  if (info) {
    *info = {w, h, 1, fileLevels, picture.fileFormat, D3DRTYPE_TEXTURE, picture.fileType};
  }
  *texture = created;
  return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice8* device, const char* path, IDirect3DTexture8** texture) {
  return D3DXCreateTextureFromFileExA(device, path, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                      D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE | D3DX_FILTER_MIRROR,
                                      D3DX_FILTER_TRIANGLE | D3DX_FILTER_MIRROR, 0, nullptr, nullptr, texture);
}

// Builds the contact sheet from the textures the game's loader makes.
#include "tools/datalook/contact_sheet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/d3dx/texture_loader.h"
#include "tools/datalook/png_writer.h"

namespace datalook {
namespace {

// Each picture gets a 160-pixel square, so the sheet is 1920 pixels wide.
constexpr int kCell = 160;
constexpr int kColumns = 12;

// Lists .tga and .bmp files directly inside the two folders, relative to the working directory.
// The extension match is case-sensitive and a missing folder yields no entries. Sorting gives a
// stable layout from run to run.
std::vector<std::string> Pictures() {
  std::vector<std::string> names;
  for (const char* folder : {"Textures", "Textures/sprite"}) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      const std::string ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".tga" || ext == ".bmp"))
        names.push_back(std::string(folder) + "/" + entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The picture's top level as 0xAARRGGBB texels, top row first; empty when it does not load.
std::vector<DWORD> LoadTexels(IDirect3DDevice8* device, const std::string& path, int* width, int* height) {
  std::vector<DWORD> texels;
  IDirect3DTexture8* texture = nullptr;
  // On failure the empty vector is returned and width and height are left untouched.
  if (FAILED(D3DXCreateTextureFromFileA(device, path.c_str(), &texture)) || !texture) return texels;
  D3DSURFACE_DESC desc{};
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(texture->GetLevelDesc(0, &desc)) &&
      SUCCEEDED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
    *width = static_cast<int>(desc.Width);
    *height = static_cast<int>(desc.Height);
    // The top byte of X8R8G8B8 is not alpha, so it is forced to 255 below to make those pictures
    // opaque.
    const bool opaqueFormat = desc.Format == D3DFMT_X8R8G8B8;
    texels.resize(static_cast<size_t>(*width) * *height);
    // Rows are copied one at a time because the lock's pitch may be wider than the texel row.
    for (int y = 0; y < *height; ++y)
      std::memcpy(&texels[static_cast<size_t>(y) * *width],
                  static_cast<const BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                  static_cast<size_t>(*width) * 4);
    if (opaqueFormat)
      for (DWORD& t : texels) t |= 0xFF000000u;
    texture->UnlockRect(0);
  }
  // The texture is released whether or not the lock succeeded.
  texture->Release();
  return texels;
}

}  // namespace

// Returns -1 when either the index file or the PNG could not be written; otherwise it returns the
// number of pictures that did not load. rows is at least 1, so with no pictures the sheet is still
// 1920 x 160. With 25 pictures it has 3 rows.
int WriteContactSheet(IDirect3DDevice8* device, const std::string& png, const std::string& index) {
  const std::vector<std::string> names = Pictures();
  const int rows = std::max<int>(1, static_cast<int>((names.size() + kColumns - 1) / kColumns));
  const int width = kColumns * kCell, height = rows * kCell;
  std::vector<uint8_t> sheet(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Draws an 8-pixel checkerboard in two greys, which shows through transparent texels.
      const uint8_t v = ((x / 8 + y / 8) % 2) ? 90 : 130;
      std::fill_n(&sheet[(static_cast<size_t>(y) * width + x) * 3], 3, v);
    }
  // The index lists each picture's 1-based row and column with its size, or a note that it did not
  // load.
  std::ofstream list(index);
  int failed = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    const int column = static_cast<int>(i % kColumns), row = static_cast<int>(i / kColumns);
    int w = 0, h = 0;
    const std::vector<DWORD> texels = LoadTexels(device, names[i], &w, &h);
    list << "row " << row + 1 << " column " << column + 1 << ": " << names[i];
    if (texels.empty()) {
      list << " (did not load)\n";
      std::fprintf(stderr, "datalook: %s did not load\n", names[i].c_str());
      ++failed;
      continue;
    }
    list << " " << w << " x " << h << "\n";
    // Scaled to fit the cell (never enlarged), nearest texel, blended over the checkerboard by its alpha.
    const float scale = std::min({1.0f, float(kCell - 6) / float(w), float(kCell - 6) / float(h)});
    const int dw = std::max(1, int(float(w) * scale)), dh = std::max(1, int(float(h) * scale));
    const int ox = column * kCell + (kCell - dw) / 2, oy = row * kCell + (kCell - dh) / 2;
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x) {
        // Nearest sampling: source row y*h/dh and source column x*w/dw.
        const DWORD t = texels[static_cast<size_t>(y * h / dh) * w + x * w / dw];
        const unsigned a = t >> 24;
        uint8_t* d = &sheet[(static_cast<size_t>(oy + y) * width + ox + x) * 3];
        const unsigned rgb[3] = {(t >> 16) & 0xff, (t >> 8) & 0xff, t & 0xff};
        // Integer blend by alpha: 255 keeps the texel and 0 keeps the checkerboard.
        for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>((rgb[k] * a + d[k] * (255 - a)) / 255);
      }
  }
  // The stream state is checked after all writes, so any failed write to the index also yields -1.
  if (!list || !WritePng(png, width, height, sheet)) return -1;
  return failed;
}

// Writes a single picture at full size. The texels are 0xAARRGGBB, so they are unpacked into R, G,
// B, A byte order for the PNG.
bool WritePicture(IDirect3DDevice8* device, const std::string& picture, const std::string& png) {
  int w = 0, h = 0;
  const std::vector<DWORD> texels = LoadTexels(device, picture, &w, &h);
  if (texels.empty()) {
    std::fprintf(stderr, "datalook: %s did not load\n", picture.c_str());
    return false;
  }
  std::vector<uint8_t> rgba(texels.size() * 4);
  for (size_t i = 0; i < texels.size(); ++i) {
    const DWORD t = texels[i];
    rgba[i * 4] = static_cast<uint8_t>(t >> 16);
    rgba[i * 4 + 1] = static_cast<uint8_t>(t >> 8);
    rgba[i * 4 + 2] = static_cast<uint8_t>(t);
    rgba[i * 4 + 3] = static_cast<uint8_t>(t >> 24);
  }
  if (!WritePngWithAlpha(png, w, h, rgba)) {
    std::fprintf(stderr, "datalook: cannot write %s\n", png.c_str());
    return false;
  }
  return true;
}

}  // namespace datalook

// Textures from picture files: formats recognised by content, texels, mip chains, and refused files.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "platform/d3dx/texture_loader.h"
#include "tests/platform/d3d8/device_fixture.h"
#include "tests/support/temp_folder.h"

namespace d3d8_test {
namespace {

using Bytes = std::vector<uint8_t>;

// Stores the low 16 bits of v little-endian; b must already hold at + 2 bytes.
void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = v & 0xff;
  b[at + 1] = (v >> 8) & 0xff;
}
// Same for 32 bits: Put32(b, 0, 0x12345678) stores 78 56 34 12.
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xff;
}

// Uncompressed TGA, top row first; texels as 0xAARRGGBB.
Bytes Tga(uint32_t width, uint32_t height, int bits, const std::vector<DWORD>& texels) {
  // An 18-byte header, then each texel as B, G, R, plus A for 32 bits; the texel count is not
  // checked against width x height, which the refusal test relies on.
  Bytes b(18, 0);
  // Image type 2: uncompressed true colour.
  b[2] = 2;
  Put16(b, 12, width);
  Put16(b, 14, height);
  b[16] = static_cast<uint8_t>(bits);
  // Bit 0x20 marks a top-left origin; the low bits give 8 alpha bits only for 32-bit files.
  b[17] = static_cast<uint8_t>(0x20 | (bits == 32 ? 8 : 0));
  for (DWORD t : texels) {
    b.push_back(t & 0xff);
    b.push_back((t >> 8) & 0xff);
    b.push_back((t >> 16) & 0xff);
    if (bits == 32) b.push_back(t >> 24);
  }
  return b;
}

// 24-bit BMP, bottom-up rows padded to 4 bytes.
Bytes Bmp(int width, int height, const std::vector<DWORD>& texels) {
  // Rows are padded to a multiple of 4: width 3 gives 9 texel bytes and a 12-byte row.
  const int row = (width * 3 + 3) / 4 * 4;
  // A 14-byte file header plus a 40-byte info header, so pixel data starts at offset 54.
  Bytes b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, 54 + row * height);
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, width);
  Put32(b, 22, height);
  Put16(b, 26, 1);
  Put16(b, 28, 24);
  // Rows are written last to first, so the file's first row is the picture's bottom row.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      DWORD t = texels[y * width + x];
      b.push_back(t & 0xff);
      b.push_back((t >> 8) & 0xff);
      b.push_back((t >> 16) & 0xff);
    }
    for (int p = width * 3; p < row; ++p) b.push_back(0);
  }
  return b;
}

Bytes DdsHeader(uint32_t width, uint32_t height, uint32_t mips, uint32_t pfFlags, uint32_t fourCC, uint32_t bits,
                std::array<uint32_t, 4> masks, uint32_t caps2 = 0) {
  // The 4-byte magic, then the 124-byte DDS header; any field not set stays 0.
  Bytes b(128, 0);
  std::memcpy(b.data(), "DDS ", 4);
  Put32(b, 4, 124);
  // 0x20000 is added to the header flags only when more than one mip level is stated.
  Put32(b, 8, 0x1007 | (mips > 1 ? 0x20000 : 0));
  Put32(b, 12, height);
  Put32(b, 16, width);
  Put32(b, 28, mips);
  Put32(b, 76, 32);
  Put32(b, 80, pfFlags);
  Put32(b, 84, fourCC);
  Put32(b, 88, bits);
  for (int i = 0; i < 4; ++i) Put32(b, 92 + 4 * i, masks[i]);
  // The caps field gets 0x1000; caps2 lets a caller add surface flags, as the cube-map case does.
  Put32(b, 108, 0x1000);
  Put32(b, 112, caps2);
  return b;
}

Bytes Dxt(uint32_t fourCC, const Bytes& block) {
  // One 4 x 4 compressed image: pixel-format flag 0x4 means the fourCC field names the format, and
  // the block bytes follow the header.
  Bytes b = DdsHeader(4, 4, 1, 0x4, fourCC, 0, {0, 0, 0, 0});
  b.insert(b.end(), block.begin(), block.end());
  return b;
}

Bytes Argb32Dds(uint32_t width, uint32_t height, uint32_t mips, bool alpha, const std::vector<DWORD>& texels) {
  // 0x40 means RGB masks are used; alpha adds 0x1 and an alpha mask. Texels follow level by level,
  // and their count is not checked.
  Bytes b = DdsHeader(width, height, mips, alpha ? 0x41 : 0x40, 0, 32,
                      {0x00ff0000, 0x0000ff00, 0x000000ff, alpha ? 0xff000000u : 0u});
  for (DWORD t : texels) {
    size_t at = b.size();
    b.resize(at + 4);
    Put32(b, at, t);
  }
  return b;
}

// Fixture with a device, a temporary folder for the picture files, and a reader for a level's
// texels.
class TextureLoading : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(CreateDevice(16, 16), D3D_OK);
    scratch_ = std::make_unique<test_support::TempFolder>("d3d8-textures");
    dir_ = scratch_->str();
  }
  void TearDown() override {
    scratch_.reset();
    DeviceTest::TearDown();
  }
  // Writes the bytes into the scratch folder; an empty vector makes an empty file, and the path is
  // returned even if the open failed.
  std::string Write(const std::string& name, const Bytes& bytes) {
    std::string path = dir_ + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
      if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    // files_ grows by one with each write, which the refusal test uses to give each file its own
    // name.
    files_.push_back(path);
    return path;
  }
  // Reads one level as 32-bit texels, row by row through Pitch; a failed lock returns an empty
  // vector, which the callers' size checks then report.
  std::vector<DWORD> Texels(IDirect3DTexture8* texture, UINT level) {
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(level, &desc);
    D3DLOCKED_RECT locked{};
    std::vector<DWORD> out;
    if (FAILED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY))) return out;
    for (UINT y = 0; y < desc.Height; ++y)
      for (UINT x = 0; x < desc.Width; ++x)
        out.push_back(reinterpret_cast<const DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x]);
    texture->UnlockRect(level);
    return out;
  }
  std::string dir_;
  std::unique_ptr<test_support::TempFolder> scratch_;
  std::vector<std::string> files_;
};

TEST_F(TextureLoading, RecognisesEachFormatByContent) {
  const std::vector<DWORD> four = {0xffff0000, 0x800000ff, 0x4000ff00, 0xffffffff};
  std::vector<uint8_t> rgba;
  // stb takes R, G, B, A bytes, so each 0xAARRGGBB texel is split in that order.
  for (DWORD t : four) {
    rgba.push_back((t >> 16) & 0xff);
    rgba.push_back((t >> 8) & 0xff);
    rgba.push_back(t & 0xff);
    rgba.push_back(t >> 24);
  }
  const std::string png = dir_ + "/picture.tga";  // the name does not matter, the content does
  files_.push_back(png);
  // 2 texels of 4 bytes each per row gives a row stride of 8.
  ASSERT_NE(stbi_write_png(png.c_str(), 2, 2, 4, rgba.data(), 8), 0);
  struct Case {
    const char* name;
    std::string path;
    D3DFORMAT format;
    std::vector<DWORD> level0;
  };
  const Bytes dxt1 = {0x00, 0xf8, 0x1f, 0x00, 0xe4, 0, 0, 0};
  const Bytes dxt1Transparent = {0x1f, 0x00, 0x00, 0xf8, 0xe4, 0, 0, 0};
  Bytes dxt3 = {0xf0, 0x08, 0, 0, 0, 0, 0, 0, 0x00, 0xf8, 0x1f, 0x00, 0, 0, 0, 0};
  Bytes dxt5 = {255, 0, 0x88, 0x0e, 0, 0, 0, 0, 0x00, 0xf8, 0x1f, 0x00, 0, 0, 0, 0};
  // A 4 x 4 block as 16 texels: the first row as given, and the other 12 all equal to rest.
  auto firstRow = [](DWORD a, DWORD b, DWORD c, DWORD d, DWORD rest) {
    std::vector<DWORD> v(16, rest);
    v[0] = a;
    v[1] = b;
    v[2] = c;
    v[3] = d;
    return v;
  };
  const Case cases[] = {
      {"TGA 32", Write("a.tga", Tga(2, 2, 32, four)), D3DFMT_A8R8G8B8, four},
      {"TGA 24",
       Write("b.tga", Tga(2, 2, 24, four)),
       D3DFMT_X8R8G8B8,
       {0xffff0000, 0xff0000ff, 0xff00ff00, 0xffffffff}},
      {"BMP 24",
       Write("c.bmp", Bmp(3, 2, {1, 2, 3, 0x102030, 0x405060, 0x708090})),
       D3DFMT_X8R8G8B8,
       {0xff000001, 0xff000002, 0xff000003, 0xff102030, 0xff405060, 0xff708090}},
      {"PNG", png, D3DFMT_A8R8G8B8, four},
      {"DXT1", Write("d.dds", Dxt(D3DFMT_DXT1, dxt1)), D3DFMT_A8R8G8B8,
       firstRow(0xffff0000, 0xff0000ff, 0xffaa0055, 0xff5500aa, 0xffff0000)},
      {"DXT1 transparent", Write("e.dds", Dxt(D3DFMT_DXT1, dxt1Transparent)), D3DFMT_A8R8G8B8,
       firstRow(0xff0000ff, 0xffff0000, 0xff7f007f, 0x00000000, 0xff0000ff)},
      {"DXT3", Write("f.dds", Dxt(D3DFMT_DXT3, dxt3)), D3DFMT_A8R8G8B8,
       firstRow(0x00ff0000, 0xffff0000, 0x88ff0000, 0x00ff0000, 0x00ff0000)},
      {"DXT5", Write("g.dds", Dxt(D3DFMT_DXT5, dxt5)), D3DFMT_A8R8G8B8,
       firstRow(0xffff0000, 0x00ff0000, 0xdaff0000, 0x24ff0000, 0xffff0000)},
      {"DDS ARGB",
       Write("h.dds", Argb32Dds(2, 1, 1, true, {0x12345678, 0x9abcdef0})),
       D3DFMT_A8R8G8B8,
       {0x12345678, 0x9abcdef0}},
  };
  // Each file must load as a managed texture of the expected format whose level 0 matches; 24-bit
  // sources gain alpha 0xff, and compressed files come back as A8R8G8B8.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(device_, c.path.c_str(), &texture), D3D_OK);
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, c.format);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    std::vector<DWORD> texels = Texels(texture, 0);
    ASSERT_EQ(texels.size(), c.level0.size());
    for (size_t i = 0; i < texels.size(); ++i) EXPECT_TRUE(ColorNear(texels[i], c.level0[i], 1)) << "texel " << i;
    EXPECT_EQ(texture->Release(), 0u);
  }
}

TEST_F(TextureLoading, BuildsAFullMipChainAndKeepsTheFilesOwnLevels) {
  IDirect3DTexture8* texture = nullptr;
  const std::string tga = Write("m.tga", Tga(2, 2, 32, {0xffff0000, 0xff0000ff, 0xff00ff00, 0xffffffff}));
  ASSERT_EQ(D3DXCreateTextureFromFileA(device_, tga.c_str(), &texture), D3D_OK);
  // A 2 x 2 picture gets a second, 1 x 1 level.
  EXPECT_EQ(texture->GetLevelCount(), 2u);
  // That texel is the rounded mean of the four: red is (255 + 0 + 0 + 255) / 4 = 127.5, which
  // rounds to 0x80, and green and blue work out the same.
  EXPECT_TRUE(ColorNear(Texels(texture, 1).at(0), 0xff808080, 1));
  texture->Release();

  // A 2 x 2 file with its own second level: that level is used as stored.
  const std::string dds =
      Write("n.dds", Argb32Dds(2, 2, 2, false, {0xff000000, 0xff000000, 0xff000000, 0xff000000, 0xff00ff00}));
  D3DXIMAGE_INFO info{};
  // D3DX_DEFAULT for the size and level count keeps what the file states.
  ASSERT_EQ(D3DXCreateTextureFromFileExA(device_, dds.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                         D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE | D3DX_FILTER_MIRROR,
                                         D3DX_FILTER_TRIANGLE | D3DX_FILTER_MIRROR, 0, &info, nullptr, &texture),
            D3D_OK);
  EXPECT_EQ(info.Width, 2u);
  EXPECT_EQ(info.MipLevels, 2u);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  // The file has no alpha mask, so the format is X8R8G8B8.
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  // The stored level 1 is green, while an average of the black level 0 would be black, so this
  // tells the two apart.
  EXPECT_EQ(Texels(texture, 1).at(0), 0xff00ff00u);
  texture->Release();

  // A non-power-of-two picture keeps its size: 3 x 2, 1 x 1.
  const std::string odd = Write("o.bmp", Bmp(3, 2, {0, 0, 0, 0, 0, 0}));
  ASSERT_EQ(D3DXCreateTextureFromFileA(device_, odd.c_str(), &texture), D3D_OK);
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 3u);
  EXPECT_EQ(desc.Height, 2u);
  // Halving 3 x 2 gives 1 x 1, hence two levels.
  EXPECT_EQ(texture->GetLevelCount(), 2u);
  texture->Release();
}

TEST_F(TextureLoading, MipLevelsAverageTwoByTwoRoundedAndRepeatOddEdges) {
  // Each channel of a texel from one value v: B = v, G = 255 - v, R = v / 2, A = 255 - v / 2, so that a
  // channel mixed up or rounded the other way shows.
  auto texel = [](unsigned v) {
    // For v = 61: B 61, G 194, R 30, A 225.
    return static_cast<DWORD>(((255 - v / 2) << 24) | ((v / 2) << 16) | ((255 - v) << 8) | v);
  };
  auto picture = [&](uint32_t width, uint32_t height, unsigned perX, unsigned perY) {
    std::vector<DWORD> texels;
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) texels.push_back(texel(perX * x + perY * y));
    return texels;
  };
  struct Case {
    const char* name;
    uint32_t width, height;
    unsigned perX, perY;
    std::vector<std::vector<DWORD>> levels;  // from level 1 on
  };
  const Case cases[] = {
      // 5 x 3: the last column and row are dropped at 2 x 1; 2 x 1 repeats its only row.
      {"5 x 3", 5, 3, 10, 61, {{0xee12dc24, 0xe41cc838}, {0xe917d22e}}},
      // 1 x 5: the only column repeats, the fifth row is dropped.
      {"1 x 5", 1, 5, 0, 50, {{0xf30de619, 0xc13f827d}, {0xda26b44b}}},
      // 3 x 3 to one texel: the top-left 2 x 2.
      {"3 x 3", 3, 3, 20, 40, {{0xf00fe11e}}},
  };
  // 5 x 3, level 1, first texel: the top-left values are 0, 10, 61 and 71. Blue sums to 142, and
  // 35.5 rounds to 0x24; alpha (255 + 250 + 225 + 220) / 4 = 237.5 gives 0xee. So halves round up.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<DWORD> level0 = picture(c.width, c.height, c.perX, c.perY);
    const std::string path =
        Write(std::to_string(c.width) + "x" + std::to_string(c.height) + ".tga", Tga(c.width, c.height, 32, level0));
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(device_, path.c_str(), &texture), D3D_OK);
    // Levels halve down to 1 x 1, which gives two, two and one levels below level 0 for the three
    // cases.
    ASSERT_EQ(texture->GetLevelCount(), c.levels.size() + 1);
    // Level 0 must come back exactly as written.
    EXPECT_EQ(Texels(texture, 0), level0);
    for (size_t i = 0; i < c.levels.size(); ++i)
      EXPECT_EQ(Texels(texture, static_cast<UINT>(i + 1)), c.levels[i]) << "level " << i + 1;
    texture->Release();
  }
}

TEST_F(TextureLoading, RefusesBadFilesAndLeavesNoTexture) {
  Bytes huge = Tga(2, 2, 32, {1, 2, 3, 4});
  // The header now claims 65535 x 65535, while only four texels follow.
  Put16(huge, 12, 65535);
  Put16(huge, 14, 65535);
  // A 4 x 4 image needs 16 texels; only 8 are given.
  Bytes shortTga = Tga(4, 4, 32, std::vector<DWORD>(8, 0xffffffff));
  Bytes shortBmp = Bmp(4, 4, std::vector<DWORD>(16, 0));
  // Cuts the last 10 bytes off the pixel data.
  shortBmp.resize(shortBmp.size() - 10);
  Bytes shortDxt = DdsHeader(8, 8, 1, 0x4, D3DFMT_DXT1, 0, {0, 0, 0, 0});
  // An 8 x 8 DXT1 image needs four 8-byte blocks; only one follows.
  shortDxt.resize(shortDxt.size() + 8);
  Bytes cube = Dxt(D3DFMT_DXT1, Bytes(8, 0));
  // caps2 0x200 marks a cube map.
  Put32(cube, 112, 0x200);
  Bytes wideDds = Dxt(D3DFMT_DXT1, Bytes(8, 0));
  // Stated width 60000.
  Put32(wideDds, 16, 60000);
  // A fourCC that is not one of the DXT formats the other cases use.
  Bytes oddFourCC = Dxt(MAKEFOURCC('A', 'T', 'I', '2'), Bytes(16, 0));
  // Two levels of 2 x 2 need five texels; only four are given.
  Bytes missingMip = Argb32Dds(2, 2, 2, true, {1, 2, 3, 4});
  const std::pair<const char*, Bytes> cases[] = {
      {"TGA claiming 65535 x 65535", huge},
      {"truncated TGA", shortTga},
      {"truncated BMP", shortBmp},
      {"truncated DXT1", shortDxt},
      {"cube map", cube},
      {"DDS wider than allowed", wideDds},
      {"unknown compression", oddFourCC},
      {"missing mip level", missingMip},
      {"not a picture", Bytes{'h', 'e', 'l', 'l', 'o'}},
      {"empty", Bytes{}},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    // "bad" plus files_.size() makes a new name on each pass, since each pass adds one path.
    const std::string path = Write(std::string("bad") + std::to_string(files_.size()), bytes);
    // Starts non-null, so the check below shows that the loader itself stores nullptr on failure.
    IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(0x10);
    EXPECT_LT(D3DXCreateTextureFromFileA(device_, path.c_str(), &texture), 0);
    EXPECT_EQ(texture, nullptr);
  }
  IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(0x10);
  EXPECT_LT(D3DXCreateTextureFromFileA(device_, (dir_ + "/missing.tga").c_str(), &texture), 0);
  EXPECT_EQ(texture, nullptr);
  // AddRef returning 2 means exactly one reference was held before it; the Release below undoes
  // this AddRef.
  EXPECT_EQ(device_->AddRef(), 2u) << "no texture was left behind";
  device_->Release();
}

TEST_F(TextureLoading, LoadedTextureDrawsItsTexels) {
  // A 2 x 1 picture, one texel per pixel of the rectangle's top row.
  const std::string tga = Write("p.tga", Tga(2, 1, 32, {0xff102030, 0xffa0b0c0}));
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileA(device_, tga.c_str(), &texture), D3D_OK);
  device_->SetTexture(0, texture);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
  // White vertex colour under the stage's default modulation leaves each texel as stored, so
  // pixels 4 and 5 of row 4 show the two texels.
  DrawRect(4, 4, 6, 5, 0xffffffff);
  EXPECT_TRUE(ColorNear(Pixel(4, 4), 0xff102030));
  EXPECT_TRUE(ColorNear(Pixel(5, 4), 0xffa0b0c0));
  device_->SetTexture(0, nullptr);
  texture->Release();
}

}  // namespace
}  // namespace d3d8_test

// Picture files for the texture loader: each reader on good files, and damaged or hostile files refused cleanly.
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature and GCC through __SANITIZE_ADDRESS__;
// either one sets the flag.
#define PICTURES_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PICTURES_UNDER_ASAN 1
#endif
#if defined(PICTURES_UNDER_ASAN)
// AddressSanitizer's public hook for watching allocations.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif

#include "platform/d3dx/texture_loader.h"
#include "tests/support/memory_device.h"
#include "tests/support/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Append(Bytes& b, const std::string& text) { b.insert(b.end(), text.begin(), text.end()); }
// Little-endian 16 bits, as TGA and BMP store their fields; bits above 0xffff are dropped.
void Append16(Bytes& b, uint32_t v) {
  b.push_back(v & 0xff);
  b.push_back((v >> 8) & 0xff);
}
// Big-endian 32 bits, as PNG stores chunk lengths, sizes and CRCs.
void AppendBig32(Bytes& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back((v >> (8 * i)) & 0xff);
}

// A PNM header followed by dataBytes copies of fill; passing 0 lets a test append its own samples.
Bytes Pnm(const std::string& header, size_t dataBytes, uint8_t fill = 0x40) {
  Bytes b(header.begin(), header.end());
  b.insert(b.end(), dataBytes, fill);
  return b;
}

// TGA header: type 2 (true colour), 3 (grey), 10 (RLE true colour) and so on; rows top first.
Bytes TgaHeader(uint8_t type, uint32_t width, uint32_t height, uint8_t bits, uint8_t mapType = 0,
                uint32_t mapLength = 0, uint8_t mapBits = 0) {
  // Field order: id length (always 0), map type, image type, first map entry, map length, map
  // entry bits, x and y origin, width, height, bits per texel, then the descriptor byte.
  Bytes b = {0, mapType, type};
  Append16(b, 0);
  Append16(b, mapLength);
  b.push_back(mapBits);
  Append16(b, 0);
  Append16(b, 0);
  Append16(b, width);
  Append16(b, height);
  b.push_back(bits);
  b.push_back(0x20);
  return b;
}

// A PNG chunk with its CRC.
void AppendChunk(Bytes& b, const char* type, const Bytes& payload) {
  // The CRC covers the type and the payload but not the length, as PNG requires, so start marks
  // where the type begins.
  AppendBig32(b, static_cast<uint32_t>(payload.size()));
  const size_t start = b.size();
  Append(b, type);
  b.insert(b.end(), payload.begin(), payload.end());
  AppendBig32(b, static_cast<uint32_t>(crc32(0, b.data() + start, static_cast<uInt>(b.size() - start))));
}

// The eight-byte PNG signature, then a 13-byte IHDR; no IDAT or IEND follows, so callers append
// the rest.
Bytes PngStart(uint32_t width, uint32_t height) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes ihdr;
  AppendBig32(ihdr, width);
  AppendBig32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
  AppendChunk(b, "IHDR", ihdr);
  return b;
}

// Callback for the stb writers: each piece handed over is appended to the vector passed as
// context.
void WriteToBytes(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// The largest single allocation while recording (under AddressSanitizer,
// whose allocator reports every allocation; elsewhere nothing is recorded).
std::atomic<bool> recording{false};
std::atomic<size_t> largestAllocation{0};

#if defined(PICTURES_UNDER_ASAN)
// Keeps the largest size seen: on failure compare_exchange_weak reloads seen, so the loop ends
// once the stored value is at least size; with 100 stored and 500 requested, 500 is stored.
void OnMalloc(const volatile void*, size_t size) {
  if (!recording) return;
  size_t seen = largestAllocation;
  while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
  }
}
void OnFree(const volatile void*) {}
// A namespace-scope initializer, so the hooks are in place before any test runs.
const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
#endif

class PictureFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<test_support::TempFolder>("picture-files");
    dir_ = scratch_->str();
  }
  void TearDown() override {
    scratch_.reset();
    // Release returning 0 shows the test held the last reference, and no live resources shows that
    // every texture made by Load was released.
    EXPECT_EQ(device_->Release(), 0u);
    EXPECT_EQ(test_support::MemoryDevice::LiveResources(), 0);
  }
  std::string Write(const Bytes& bytes) {
    // Naming by the count of files so far gives every call its own file; the path is recorded even
    // if the file could not be opened.
    const std::string path = dir_ + "/picture" + std::to_string(files_.size());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
      if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    files_.push_back(path);
    return path;
  }
  // Loads the bytes as a picture: the result code, and level 0 as 0xAARRGGBB texels.
  HRESULT Load(const Bytes& bytes, std::vector<DWORD>* texels = nullptr, D3DFORMAT* format = nullptr) {
    // A non-null starting value, so the check below proves that a failed load sets the out-pointer
    // to null.
    IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(0x10);
    const HRESULT hr = D3DXCreateTextureFromFileA(device_, Write(bytes).c_str(), &texture);
    if (FAILED(hr)) {
      EXPECT_EQ(texture, nullptr);
      return hr;
    }
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    if (format) *format = desc.Format;
    D3DLOCKED_RECT locked{};
    if (texels && SUCCEEDED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
      texels->clear();
      // Texels are read row by row through Pitch, because a locked row may be longer than Width
      // texels.
      for (UINT y = 0; y < desc.Height; ++y)
        for (UINT x = 0; x < desc.Width; ++x)
          texels->push_back(reinterpret_cast<const DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x]);
      texture->UnlockRect(0);
    }
    texture->Release();
    return hr;
  }
  test_support::MemoryDevice* device_ = new test_support::MemoryDevice();
  std::string dir_;
  std::unique_ptr<test_support::TempFolder> scratch_;
  std::vector<std::string> files_;
};

TEST_F(PictureFiles, EachReaderDecodesItsFormat) {
  // Samples are two bytes, high byte first; 0xffff and 0x8000 come out as 0xff and 0x80.
  Bytes grey16 = Pnm("P5 2 1 65535\n", 0);
  grey16.insert(grey16.end(), {0xff, 0xff, 0x80, 0x00});
  Bytes ppm = Pnm("P6\n# a comment\n2 1\n255\n", 0);
  ppm.insert(ppm.end(), {1, 2, 3, 4, 5, 6});
  // With a maximum of 15, samples are scaled to 255: 15 becomes 0xff and 5 becomes 5 * 17 = 0x55.
  Bytes ppm15 = Pnm("P6 1 1 15\n", 0);
  ppm15.insert(ppm15.end(), {15, 0, 5});
  // RLE: a run of three, then one raw texel.
  Bytes rle = TgaHeader(10, 2, 2, 32);
  // Texel bytes are stored blue, green, red, alpha, so 0x10 0x20 0x30 0x40 gives 0x40302010.
  rle.insert(rle.end(), {0x82, 0x10, 0x20, 0x30, 0x40, 0x00, 0xaa, 0xbb, 0xcc, 0xdd});
  // Colour-mapped: a 24-bit map of two entries; index 7 lies past the map and reads entry 0.
  Bytes mapped = TgaHeader(1, 3, 1, 8, 1, 2, 24);
  // The map is six bytes, two entries in blue, green, red order, followed by the indices 1, 0 and
  // 7.
  mapped.insert(mapped.end(), {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 1, 0, 7});
  Bytes grey = TgaHeader(3, 1, 1, 8);
  grey.push_back(0x7f);
  // 8-bit BMP with a two-entry palette; index 200 lies past it and reads black.
  Bytes bmp = {'B', 'M'};
  // Six 32-bit fields, each written as two 16-bit halves: file size and reserved left at 0, data
  // at offset 62 (54 bytes of headers plus an eight-byte palette), a 40-byte info header, width 3
  // and height 1.
  for (uint32_t v : {0u, 0u, 62u, 40u, 3u, 1u}) {
    Append16(bmp, v & 0xffff);
    Append16(bmp, v >> 16);
  }
  Append16(bmp, 1);
  Append16(bmp, 8);
  bmp.resize(54, 0);
  // Two palette entries of blue, green, red and a spare byte, then one row of three indices padded
  // to four bytes.
  bmp.insert(bmp.end(), {0x01, 0x02, 0x03, 0, 0x0a, 0x0b, 0x0c, 0, 1, 0, 200, 0});
  Bytes jpeg;
  std::vector<uint8_t> red(16 * 16 * 3);
  for (size_t i = 0; i < red.size(); i += 3) red[i] = 255;
  // JPEG is lossy even at quality 95, so the check after the table uses bounds rather than exact
  // texels.
  ASSERT_NE(stbi_write_jpg_to_func(WriteToBytes, &jpeg, 16, 16, 3, red.data(), 95), 0);

  struct Case {
    const char* name;
    Bytes file;
    D3DFORMAT format;
    std::vector<DWORD> texels;
  };
  // The PNM, palette and grey cases expect X8R8G8B8 with alpha 0xff; the RLE case, which carries
  // its own alpha, expects A8R8G8B8.
  const Case cases[] = {
      {"16-bit PGM", grey16, D3DFMT_X8R8G8B8, {0xffffffff, 0xff808080}},
      {"PPM with a comment", ppm, D3DFMT_X8R8G8B8, {0xff010203, 0xff040506}},
      {"PPM with a maximum of 15", ppm15, D3DFMT_X8R8G8B8, {0xffff0055}},
      {"RLE TGA", rle, D3DFMT_A8R8G8B8, {0x40302010, 0x40302010, 0x40302010, 0xddccbbaa}},
      {"colour-mapped TGA", mapped, D3DFMT_X8R8G8B8, {0xff665544, 0xff332211, 0xff332211}},
      {"grey TGA", grey, D3DFMT_X8R8G8B8, {0xff7f7f7f}},
      {"8-bit BMP", bmp, D3DFMT_X8R8G8B8, {0xff0c0b0a, 0xff030201, 0xff000000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DWORD> texels;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    ASSERT_EQ(Load(c.file, &texels, &format), D3D_OK);
    EXPECT_EQ(format, c.format);
    ASSERT_EQ(texels.size(), c.texels.size());
    for (size_t i = 0; i < texels.size(); ++i) EXPECT_EQ(texels[i], c.texels[i]) << "texel " << i;
  }
  std::vector<DWORD> texels;
  ASSERT_EQ(Load(jpeg, &texels), D3D_OK);
  ASSERT_EQ(texels.size(), 256u);
  for (DWORD t : texels) {
    // Red must be at least 0xf0, and green and blue together, as the low 16 bits, at most 0x1010.
    EXPECT_GE((t >> 16) & 0xff, 0xf0u);
    EXPECT_LE(t & 0xffff, 0x1010u);
  }
}

TEST_F(PictureFiles, RefusesHostileAndDamagedFilesWithoutReadingOrAllocatingPastThem) {
  // The PNG: a real IHDR, then a chunk claiming 2 GiB in an 87-byte file.
  Bytes lyingPng = PngStart(1, 1);
  // 0x7ffffff0 as the next chunk's length; the resize then pads the file to 87 bytes with filler.
  AppendBig32(lyingPng, 0x7ffffff0);
  Append(lyingPng, "IDAT");
  lyingPng.resize(87, 0x55);
  Bytes hugeLengthPng = PngStart(1, 1);
  // A length of 0xffffffff, beyond the largest length PNG allows, 2^31 - 1.
  AppendBig32(hugeLengthPng, 0xffffffff);
  Append(hugeLengthPng, "tEXt");
  hugeLengthPng.resize(60, 0);
  Bytes goodPng;
  const uint8_t rgba[4 * 4 * 4] = {};
  // A valid 4 x 4 PNG, loaded first so that its cut copy below can fail only for being cut.
  ASSERT_NE(stbi_write_png_to_func(WriteToBytes, &goodPng, 4, 4, 4, rgba, 16), 0);
  ASSERT_EQ(Load(goodPng), D3D_OK);
  Bytes cutPng(goodPng.begin(), goodPng.begin() + static_cast<long>(goodPng.size()) - 20);  // inside IDAT or IEND
  Bytes jpeg;
  std::vector<uint8_t> noise(32 * 32 * 3);
  // A fixed byte pattern, the same on every run, so the JPEG has varied data to code.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 7919 % 251);
  ASSERT_NE(stbi_write_jpg_to_func(WriteToBytes, &jpeg, 32, 32, 3, noise.data(), 90), 0);
  ASSERT_EQ(Load(jpeg), D3D_OK);
  Bytes cutJpeg(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size()) / 2);

  // RLE TGA whose last raw packet promises two texels and holds one.
  Bytes cutRle = TgaHeader(10, 2, 2, 32);
  cutRle.insert(cutRle.end(), {0x81, 1, 2, 3, 4, 0x01, 5, 6, 7, 8});
  // RLE TGA that ends after its first packet.
  Bytes shortRle = TgaHeader(10, 4, 4, 24);
  shortRle.insert(shortRle.end(), {0x83, 1, 2, 3});
  // Type 9 with a declared map of 200 three-byte entries, 600 bytes, while only two bytes follow
  // the header.
  Bytes mappedNoMap = TgaHeader(9, 1, 1, 8, 1, 200, 24);
  mappedNoMap.insert(mappedNoMap.end(), {0x80, 0});
  // A data offset of 54 and a 40-byte info header leave no room for the palette that an 8-bit
  // image needs; four bytes of data follow.
  Bytes bmpNoPalette = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 8, 0};
  bmpNoPalette.resize(54 + 4, 0);

  // The first case gives 48 data bytes where 16-bit 4 x 4 RGB needs 96; the second stops one byte
  // short of 32.
  const std::pair<const char*, Bytes> cases[] = {
      {"16-bit PPM holding 8-bit data", Pnm("P6\n4 4\n65535\n", 4 * 4 * 3)},
      {"16-bit PGM cut short", Pnm("P5 4 4 65535\n", 4 * 4 * 2 - 1)},
      {"PPM cut short", Pnm("P6\n4 4\n255\n", 20)},
      {"PGM without data", Pnm("P5 1 1 255\n", 0)},
      {"PNM width past every integer", Pnm("P6\n99999999999999999999999 1\n255\n", 3)},
      {"PNM width of 2^32 + 1", Pnm("P6 4294967297 1 255\n", 3)},
      {"PNM maximum past 16 bits", Pnm("P5 1 1 65536\n", 4)},
      {"PNM maximum of 0", Pnm("P5 1 1 0\n", 1)},
      {"PNM side past the device limit", Pnm("P5 5000 1 255\n", 5000)},
      {"PNG with a lying chunk length", lyingPng},
      {"PNG with a chunk length past 2^31", hugeLengthPng},
      {"PNG cut short", cutPng},
      {"JPEG cut short", cutJpeg},
      {"RLE TGA cut inside a packet", cutRle},
      {"RLE TGA cut after a packet", shortRle},
      {"colour-mapped TGA without its map", mappedNoMap},
      {"BMP without a palette", bmpNoPalette},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    // Reset for each case, so each case is judged by its own largest allocation; outside
    // AddressSanitizer nothing records it and it stays 0.
    largestAllocation = 0;
    recording = true;
    const HRESULT hr = Load(bytes);
    recording = false;
    EXPECT_LT(hr, 0);
    // Far below what the headers claim: nothing is sized from them before the file's length is checked.
    EXPECT_LT(largestAllocation.load(), 1u << 20);
#if defined(PICTURES_UNDER_ASAN)
    EXPECT_GT(largestAllocation.load(), 0u) << "the file itself is read into memory";
#endif
  }
  EXPECT_EQ(device_->texturesCreated, 2) << "only the two good pictures made textures";
}

}  // namespace

// Helpers of the assets tests.
#include "tests/assets/assets_test_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace assets_test {

void DataFolderTest::SetUp() {
  // Enter makes the new folder the working directory, and folder_ keeps its path for WriteFile.
  scratch_ = std::make_unique<test_support::TempFolder>("korvash-assets");
  scratch_->Enter();
  folder_ = scratch_->str();
}

void DataFolderTest::TearDown() { scratch_.reset(); }

void DataFolderTest::WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path path = std::filesystem::path(folder_) / relative;
  // Creates intermediate folders such as "Textures" or "Meshes" on first use.
  std::filesystem::create_directories(path.parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  // In a void helper, ASSERT_NE returns from WriteFile only, and the calling test carries on.
  ASSERT_NE(f, nullptr);
  // An empty vector still leaves an empty file behind.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void DataFolderTest::WriteText(const std::string& relative, const std::string& text) {
  WriteFile(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> Tga(int width, int height, const std::vector<uint32_t>& texels) {
  // The zeroed header means no image ID, no colour map and origin 0,0.
  std::vector<uint8_t> out(18, 0);
  out[2] = 2;  // uncompressed true colour
  // Width and height are stored little-endian in 16 bits, so values above 65535 are cut.
  out[12] = uint8_t(width);
  out[13] = uint8_t(width >> 8);
  out[14] = uint8_t(height);
  out[15] = uint8_t(height >> 8);
  out[16] = 32;
  out[17] = 0x28;  // top row first, 8 alpha bits
  // Each texel is written as blue, green, red, alpha, so 0xff00ff00 gives the bytes 00 ff 00 ff.
  // The texel count is not checked against width times height.
  for (uint32_t t : texels) {
    out.push_back(uint8_t(t));
    out.push_back(uint8_t(t >> 8));
    out.push_back(uint8_t(t >> 16));
    out.push_back(uint8_t(t >> 24));
  }
  return out;
}

}  // namespace assets_test

// The look-at-the-data tool on the generated data: every picture on the sheet, one picture alone, every model view.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <string>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "assets/texture_cache.h"
#include "platform/d3dx/texture_loader.h"
#include "tests/support/data_folder.h"
#include "tests/support/temp_folder.h"
#include "tests/platform/d3d8/device_fixture.h"
#include "tools/datalook/contact_sheet.h"
#include "tools/datalook/model_shots.h"

namespace {

// How many different colours the picture holds (a blank or single-colour view has one or two).
size_t DistinctColours(const std::string& path, int* width) {
  int w = 0, h = 0, n = 0;
  unsigned char* rgb = stbi_load(path.c_str(), &w, &h, &n, 3);
  if (!rgb) return 0;
  std::set<uint32_t> colours;
  for (int i = 0; i < w * h; ++i) colours.insert(rgb[i * 3] | (rgb[i * 3 + 1] << 8) | (rgb[i * 3 + 2] << 16));
  stbi_image_free(rgb);
  *width = w;
  return colours.size();
}

class DataLook : public d3d8_test::DeviceTest {
 protected:
  void SetUp() override {
    const std::string data = test_support::DataFolder();
    if (data.empty()) GTEST_SKIP() << test_support::kNoDataMessage;
    outFolder_ = std::make_unique<test_support::TempFolder>("korvash-datalook");
    out_ = outFolder_->str();
    folder_ = std::make_unique<test_support::WorkingDirectory>(data);
    ASSERT_TRUE(folder_->ok());
    DeviceTest::SetUp();
    ASSERT_EQ(CreateDevice(480, 384), D3D_OK);
  }
  void TearDown() override {
    TextureCache::Instance().ReleaseAll();
    DeviceTest::TearDown();
    folder_.reset();
    outFolder_.reset();
  }

  std::unique_ptr<test_support::WorkingDirectory> folder_;
  std::unique_ptr<test_support::TempFolder> outFolder_;
  std::string out_;
};

TEST_F(DataLook, WritesTheContactSheetAndEveryModelView) {
  EXPECT_EQ(datalook::WriteContactSheet(device_, out_ + "/sheet.png", out_ + "/sheet.txt"), 0);
  int width = 0;
  EXPECT_GT(DistinctColours(out_ + "/sheet.png", &width), 1000u);
  EXPECT_EQ(width, 12 * 160);
  EXPECT_EQ(datalook::WriteModelShots(device_, 480, 384, out_), 0);
  for (const char* view : {"route_1_meadow", "route_4_cutting", "locomotive", "locomotive_front", "train_on_bridge",
                           "valley_from_above", "waterfall_a", "aircraft", "targets"}) {
    SCOPED_TRACE(view);
    EXPECT_GT(DistinctColours(out_ + "/" + view + ".png", &width), 200u) << "a blank view";
    EXPECT_EQ(width, 480);
  }
}

// One picture alone keeps its size and its alpha as the loader reads it; one that does not load writes nothing.
TEST_F(DataLook, WritesOnePictureWithItsAlpha) {
  struct Case {
    const char* picture;
    bool loads;
    bool transparentTexels;  // some texels fully transparent, as a digit's background
  };
  const Case cases[] = {
      {"Textures/0.tga", true, true},
      {"Textures/smoke.bmp", true, false},
      {"Textures/no such picture.tga", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    const std::string png = out_ + "/one.png";
    std::error_code ignored;
    std::filesystem::remove(png, ignored);
    ASSERT_EQ(datalook::WritePicture(device_, c.picture, png), c.loads);
    if (!c.loads) {
      EXPECT_FALSE(std::filesystem::exists(png));
      continue;
    }
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(device_, c.picture, &texture), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    texture->Release();
    int w = 0, h = 0, n = 0;
    unsigned char* rgba = stbi_load(png.c_str(), &w, &h, &n, 4);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(w, static_cast<int>(desc.Width));
    EXPECT_EQ(h, static_cast<int>(desc.Height));
    int transparent = 0, opaque = 0;
    for (int i = 0; i < w * h; ++i) {
      transparent += rgba[i * 4 + 3] == 0;
      opaque += rgba[i * 4 + 3] == 255;
    }
    stbi_image_free(rgba);
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(transparent > 0, c.transparentTexels);
  }
}

}  // namespace

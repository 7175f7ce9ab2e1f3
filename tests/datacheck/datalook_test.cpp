// The look-at-the-data tool on the generated data: every picture on the sheet and every model view written.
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
#include "tests/support/data_folder.h"
#include "tests/platform_d3d8/device_fixture.h"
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
    char pattern[] = "/tmp/korvash-datalook-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    out_ = pattern;
    folder_ = std::make_unique<test_support::WorkingDirectory>(data);
    ASSERT_TRUE(folder_->ok());
    DeviceTest::SetUp();
    ASSERT_EQ(CreateDevice(480, 384), D3D_OK);
  }
  void TearDown() override {
    TextureCache::Instance().ReleaseAll();
    DeviceTest::TearDown();
    folder_.reset();
    if (!out_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(out_, ignored);
    }
  }

  std::unique_ptr<test_support::WorkingDirectory> folder_;
  std::string out_;
};

TEST_F(DataLook, WritesTheContactSheetAndEveryModelView) {
  EXPECT_EQ(datalook::WriteContactSheet(device_, out_ + "/sheet.png", out_ + "/sheet.txt"), 0);
  int width = 0;
  EXPECT_GT(DistinctColours(out_ + "/sheet.png", &width), 1000u);
  EXPECT_EQ(width, 12 * 160);
  EXPECT_EQ(datalook::WriteModelShots(device_, 480, 384, out_), 0);
  for (const char* view : {"route_1_meadow", "route_4_cutting", "locomotive", "train_on_bridge", "waterfall_a", "aircraft", "targets"}) {
    SCOPED_TRACE(view);
    EXPECT_GT(DistinctColours(out_ + "/" + view + ".png", &width), 200u) << "a blank view";
    EXPECT_EQ(width, 480);
  }
}

}  // namespace

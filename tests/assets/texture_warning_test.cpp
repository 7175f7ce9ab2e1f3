// Pictures that do not load: one warning per file, whichever loader meets it (cache, mesh list, sprites) and how often.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/mesh_container_list.h"
#include "assets/screen_sprite.h"
#include "assets/texture_cache.h"
#include "assets/texture_file.h"
#include "tests/assets/assets_test_support.h"
#include "tests/support/memory_device.h"
#include "tests/support/text_lines.h"

namespace {

using test_support::LinesOf;
using test_support::MemoryDevice;

std::string Warning(const std::string& text) { return "korvash: assets: warning: texture " + text; }

// Each test has a folder of its own, so the files it names have not been
// reported yet in this process.
class TextureWarningTest : public assets_test::DataFolderTest {
 protected:
  void TearDown() override {
    TextureCache::Instance().ReleaseAll();
    EXPECT_EQ(MemoryDevice::LiveResources(), 0);
    device->Release();
    DataFolderTest::TearDown();
  }

  MemoryDevice* device = new MemoryDevice();
};

TEST_F(TextureWarningTest, EachPictureThatDoesNotLoadIsReportedOnce) {
  WriteFile("Textures/good.tga", assets_test::Tga(1, 1, {0xff00ff00}));
  WriteText("Textures/bad.tga", "not a picture at all");
  testing::internal::CaptureStderr();
  // Through the cache, under several names of the same file.
  EXPECT_EQ(LoadCachedTexture(device, "gone.tga"), nullptr);
  EXPECT_EQ(LoadCachedTexture(device, "GONE.TGA"), nullptr);
  EXPECT_EQ(LoadCachedTexture(device, "elsewhere\\gone.tga"), nullptr);
  EXPECT_NE(LoadCachedTexture(device, "good.tga"), nullptr);
  EXPECT_EQ(LoadCachedTexture(device, "bad.tga"), nullptr);
  // Sprites load their own texture: two of one missing picture, created twice.
  {
    ScreenSprite first("menu_pic.tga", 10, 10, 0, 0), second("Menu_Pic.tga", 10, 10, 0, 0);
    for (int creation = 0; creation < 2; ++creation) {
      first.CreateDeviceResources(device);
      second.CreateDeviceResources(device);
    }
    EXPECT_EQ(first.texture, nullptr);
    // The cache and a sprite meeting the same file: still one line.
    ScreenSprite bad("bad.tga", 10, 10, 0, 0), good("good.tga", 10, 10, 0, 0);
    bad.CreateDeviceResources(device);
    good.CreateDeviceResources(device);
    EXPECT_NE(good.texture, nullptr);
  }
  // The mesh list loads its own textures too: two materials naming one picture.
  WriteText(
      "Meshes/skinned.x",
      "xof 0303txt 0032\n"
      "Mesh M { 3; 0.0; 0.0; 1.0;, 1.0; 0.0; 1.0;, 0.0; 1.0; 1.0;; 1; 3; 0, 1, 2;;\n"
      "MeshMaterialList { 2; 1; 1;;\n"
      "  Material { 1.0; 1.0; 1.0; 1.0;; 5.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; TextureFilename { \"skin.bmp\"; } }\n"
      "  Material { 1.0; 1.0; 1.0; 1.0;; 5.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; TextureFilename { \"Skin.BMP\"; } }\n"
      "} }\n");
  MeshContainerList list;
  ASSERT_EQ(list.Load(device, "skinned.x"), D3D_OK);
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.Container(0)->textures[0], nullptr);
  list.DestroyDeviceResources();

  EXPECT_EQ(LinesOf(testing::internal::GetCapturedStderr()),
            (std::vector<std::string>{
                Warning(".\\Textures\\gone.tga is missing (and no .dds of that name); drawn without it"),
                Warning(".\\Textures\\bad.tga cannot be read as a picture; drawn without it"),
                Warning(".\\Textures\\menu_pic.tga is missing (and no .dds of that name); drawn without it"),
                Warning(".\\Textures\\skin.bmp is missing; drawn without it"),
            }));
}

TEST_F(TextureWarningTest, NothingIsReportedWithoutADevice) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadTextureFile(nullptr, ".\\Textures\\none.tga"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace

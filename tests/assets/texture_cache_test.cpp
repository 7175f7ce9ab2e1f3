// The texture cache: one load per resolved path, failed paths remembered and never tried again, each reported once.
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

class TextureCacheTest : public assets_test::DataFolderTest {
 protected:
  void TearDown() override {
    TextureCache::Instance().ReleaseAll();
    EXPECT_EQ(MemoryDevice::LiveResources(), 0);
    device->Release();
    DataFolderTest::TearDown();
  }

  MemoryDevice* device = new MemoryDevice();
};

TEST_F(TextureCacheTest, EntriesMayHoldNull) {
  TextureCache& cache = TextureCache::Instance();
  EXPECT_EQ(&cache, &TextureCache::Instance());
  EXPECT_FALSE(cache.Contains("a"));
  EXPECT_EQ(cache.Get("a"), nullptr);
  cache.Set("a", nullptr);
  EXPECT_TRUE(cache.Contains("a"));
  EXPECT_EQ(cache.Get("a"), nullptr);
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  cache.Set("a", texture);
  EXPECT_EQ(cache.Get("a"), texture);
  EXPECT_FALSE(cache.Contains("A"));  // keys compare byte by byte
}

TEST_F(TextureCacheTest, OneLoadPerResolvedPath) {
  WriteFile("Textures/red.tga", assets_test::Tga(2, 1, {0xffff0000, 0xffff0000}));
  IDirect3DTexture8* first = LoadCachedTexture(device, "Red.TGA");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(LoadCachedTexture(device, "red.tga"), first);
  EXPECT_EQ(LoadCachedTexture(device, "textures\\RED.tga"), first);
  EXPECT_EQ(device->texturesCreated, 1);
  EXPECT_TRUE(TextureCache::Instance().Contains(".\\Textures\\red.tga"));
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(first->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 2u);
}

TEST_F(TextureCacheTest, AFailedPathIsNeverTriedAgain) {
  EXPECT_EQ(LoadCachedTexture(device, "late.tga"), nullptr);
  // Stored under the path that was tried: the .dds stand-in.
  EXPECT_TRUE(TextureCache::Instance().Contains(".\\Textures\\late.dds"));
  // The file appears later: the cached failure stands.
  WriteFile("Textures/late.dds", assets_test::Tga(1, 1, {0xffffffff}));
  EXPECT_EQ(LoadCachedTexture(device, "late.tga"), nullptr);
  EXPECT_EQ(device->texturesCreated, 0);

  // A picture claiming an absurd size fails and is remembered the same way.
  std::vector<uint8_t> huge = assets_test::Tga(1, 1, {0xffffffff});
  huge[12] = huge[13] = huge[14] = huge[15] = 0xff;
  WriteFile("Textures/huge.tga", huge);
  EXPECT_EQ(LoadCachedTexture(device, "huge.tga"), nullptr);
  EXPECT_TRUE(TextureCache::Instance().Contains(".\\Textures\\huge.tga"));
  EXPECT_EQ(LoadCachedTexture(device, "huge.tga"), nullptr);
  EXPECT_EQ(device->texturesCreated, 0);
}

// A picture that does not load is reported once per file, whichever loader
// meets it (the cache, sprites, the mesh list) and how often. Each test has
// a folder of its own, so the files it names have not been reported yet.
TEST_F(TextureCacheTest, EachPictureThatDoesNotLoadIsReportedOnce) {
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

TEST_F(TextureCacheTest, NothingIsReportedWithoutADevice) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadTextureFile(nullptr, ".\\Textures\\none.tga"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace

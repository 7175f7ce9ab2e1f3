// The texture cache: one load per resolved path, failed paths remembered and never tried again.
#include <gtest/gtest.h>

#include "assets/texture_cache.h"
#include "tests/assets/assets_test_support.h"
#include "tests/support/memory_device.h"

namespace {

using test_support::MemoryDevice;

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

}  // namespace

// ScreenSprite on the real device: a 1:1 sprite reproduces its texels; texels of alpha below 8 are not drawn.
#include <unistd.h>

#include <filesystem>

#include "assets/screen_sprite.h"
#include "tests/assets/assets_test_support.h"
#include "tests/platform/d3d8/device_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

class ScreenSpritePixels : public d3d8_test::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    scratch_ = std::make_unique<test_support::TempFolder>("korvash-sprite");
    folder_ = scratch_->str();
    std::filesystem::create_directories(folder_ + "/Textures");
    scratch_->Enter();
    ASSERT_EQ(CreateDevice(640, 480), D3D_OK);
  }
  void TearDown() override {
    scratch_.reset();
    DeviceTest::TearDown();
  }

  void WritePicture(const std::string& name, int width, int height, const std::vector<uint32_t>& texels) {
    const std::vector<uint8_t> bytes = assets_test::Tga(width, height, texels);
    FILE* f = std::fopen((folder_ + "/Textures/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  // Clears to the colour, draws the sprite at (x, y) and ends the frame.
  void DrawOnce(ScreenSprite& sprite, float x, float y, DWORD clear) {
    device_->BeginScene();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
    sprite.SetPosition(x, y);
    sprite.Render();
    device_->EndScene();
  }

  std::unique_ptr<test_support::TempFolder> scratch_;
  std::string folder_;
};

TEST_F(ScreenSpritePixels, OneToOneSpriteReproducesItsTexels) {
  std::vector<uint32_t> texels;
  for (int i = 0; i < 16; ++i)
    texels.push_back(0xff000000u | uint32_t(i * 16) << 16 | uint32_t(255 - i * 16) << 8 | uint32_t(i * 8 + 40));
  WritePicture("tiles.tga", 4, 4, texels);
  ScreenSprite sprite("tiles.tga", 0, 0, 0, 0);
  sprite.CreateDeviceResources(device_);
  ASSERT_EQ(sprite.RestoreDeviceResources(), D3D_OK);
  DrawOnce(sprite, 100, 60, 0xff000000);
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      EXPECT_TRUE(d3d8_test::ColorNear(Pixel(100 + column, 60 + row) | 0xff000000u, texels[row * 4 + column]))
          << column << ", " << row;
  // Nothing outside the rectangle.
  EXPECT_TRUE(d3d8_test::ColorNear(Pixel(99, 60) | 0xff000000u, 0xff000000u));
  EXPECT_TRUE(d3d8_test::ColorNear(Pixel(104, 63) | 0xff000000u, 0xff000000u));
  EXPECT_TRUE(d3d8_test::ColorNear(Pixel(100, 64) | 0xff000000u, 0xff000000u));
  sprite.ReleaseVolatileResources();
  sprite.DestroyDeviceResources();
}

TEST_F(ScreenSpritePixels, AlphaBelowEightIsNotDrawnTheRestIsBlended) {
  // White texels of alpha 7, 8 and 128 over a blue background.
  WritePicture("alpha.tga", 3, 1, {0x07ffffffu, 0x08ffffffu, 0x80ffffffu});
  ScreenSprite sprite("alpha.tga", 0, 0, 0, 0);
  sprite.CreateDeviceResources(device_);
  ASSERT_EQ(sprite.RestoreDeviceResources(), D3D_OK);
  DrawOnce(sprite, 200, 100, 0xff0000ff);
  EXPECT_TRUE(d3d8_test::ColorNear(Pixel(200, 100) | 0xff000000u, 0xff0000ff));
  EXPECT_TRUE(d3d8_test::ColorNear(Pixel(201, 100) | 0xff000000u, 0xff0808ff));
  EXPECT_TRUE(d3d8_test::ColorNear(Pixel(202, 100) | 0xff000000u, 0xff8080ff));
  sprite.ReleaseVolatileResources();
  sprite.DestroyDeviceResources();
}

// The menu's pointer picture (33 x 33, its outline down the left edge and
// along the top) at the sizes the menu gives it: 33 pixels scaled by the
// screen's width over 1280. Filtered between texels, the right and bottom
// edges must not take in the left and top ones.
TEST_F(ScreenSpritePixels, AScaledPictureShowsNothingOfItsOppositeEdges) {
  constexpr int kSide = 33;
  constexpr uint32_t kOutline = 0xff101010u;
  std::vector<uint32_t> texels(kSide * kSide, 0x00000000u);
  for (int i = 0; i < kSide; ++i) texels[i * kSide] = texels[i] = kOutline;
  WritePicture("pointer.tga", kSide, kSide, texels);
  constexpr DWORD kBackground = 0xff40a040u;
  for (float screenWidth : {640.0f, 800.0f, 1024.0f, 1152.0f, 1280.0f}) {
    SCOPED_TRACE(testing::Message() << "screen width " << screenWidth);
    const float side = kSide * screenWidth / 1280.0f;
    ScreenSprite sprite("pointer.tga", side, side, 0, 0);
    sprite.CreateDeviceResources(device_);
    ASSERT_EQ(sprite.RestoreDeviceResources(), D3D_OK);
    DrawOnce(sprite, 100, 60, kBackground);
    // The outline itself is drawn...
    EXPECT_FALSE(d3d8_test::ColorNear(Pixel(100, 70) | 0xff000000u, kBackground, 8));
    EXPECT_FALSE(d3d8_test::ColorNear(Pixel(110, 60) | 0xff000000u, kBackground, 8));
    // ...and nothing beside the inner part, up to and past the far edges.
    const int beyond = static_cast<int>(side) + 2;
    for (int y = 60 + 4; y < 60 + beyond; ++y)
      for (int x = 100 + 4; x < 100 + beyond; ++x)
        ASSERT_TRUE(d3d8_test::ColorNear(Pixel(x, y) | 0xff000000u, kBackground)) << x << ", " << y;
    sprite.ReleaseVolatileResources();
    sprite.DestroyDeviceResources();
  }
}

TEST_F(ScreenSpritePixels, DrawsAgainAfterADeviceReset) {
  WritePicture("red.tga", 2, 2, std::vector<uint32_t>(4, 0xffff0000u));
  ScreenSprite sprite("red.tga", 8, 8, 0, 0);
  sprite.CreateDeviceResources(device_);
  sprite.RestoreDeviceResources();
  sprite.ReleaseVolatileResources();
  D3DPRESENT_PARAMETERS params = Params(640, 480);
  ASSERT_EQ(device_->Reset(&params), D3D_OK);
  ASSERT_EQ(sprite.RestoreDeviceResources(), D3D_OK);
  DrawOnce(sprite, 20, 20, 0xff000000);
  EXPECT_TRUE(d3d8_test::ColorNear(Pixel(24, 24) | 0xff000000u, 0xffff0000u));
  sprite.ReleaseVolatileResources();
  sprite.DestroyDeviceResources();
}

}  // namespace

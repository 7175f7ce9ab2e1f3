// Texture levels keep no CPU copy once uploaded: a later lock reads GL's copy back, exactly, in every format.
#include <cstring>
#include <vector>

#include "tests/platform/d3d8/device_fixture.h"

namespace d3d8_test {
namespace {

// Fixture with a 16 x 16 device; TearDown sets the lock pitch padding back to 0 so one case's
// padding never carries into another test.
class TextureCopy : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(CreateDevice(16, 16), D3D_OK);
  }
  void TearDown() override {
    platform::test::SetLockPitchPadding(0);
    DeviceTest::TearDown();
  }
};

TEST_F(TextureCopy, ALaterLockSeesWhatWasWrittenInEveryFormat) {
  struct Case {
    D3DFORMAT format;
    UINT bytesPerPixel;
    UINT padding;
  };
  // The last two cases repeat formats with 12 and 6 extra bytes per locked row, so a copy that
  // ignored Pitch would shift rows.
  const Case cases[] = {{D3DFMT_A8R8G8B8, 4, 0},  {D3DFMT_X8R8G8B8, 4, 0}, {D3DFMT_A4R4G4B4, 2, 0},
                        {D3DFMT_R5G6B5, 2, 0},    {D3DFMT_A1R5G5B5, 2, 0}, {D3DFMT_X1R5G5B5, 2, 0},
                        {D3DFMT_A8R8G8B8, 4, 12}, {D3DFMT_R5G6B5, 2, 6}};
  for (const Case& c : cases) {
    platform::test::SetLockPitchPadding(c.padding);
    IDirect3DTexture8* texture = nullptr;
    // 8 x 4 with two levels, so level 1 is 4 x 2.
    ASSERT_EQ(device_->CreateTexture(8, 4, 2, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK);
    std::vector<std::vector<uint8_t>> written(2);
    for (UINT level = 0; level < 2; ++level) {
      D3DSURFACE_DESC desc;
      texture->GetLevelDesc(level, &desc);
      D3DLOCKED_RECT locked{};
      ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
      // Texel bytes per row, such as 8 x 4 = 32 at level 0 of A8R8G8B8; the padding past it is
      // never written or compared.
      const UINT row = desc.Width * c.bytesPerPixel;
      for (UINT y = 0; y < desc.Height; ++y)
        for (UINT x = 0; x < row; ++x) {
          // A byte that depends on position, level and format, wrapped to 8 bits; 37 is odd, so
          // neighbouring bytes in a row always differ.
          const uint8_t value = static_cast<uint8_t>((y * row + x) * 37 + level * 11 + c.format);
          // Writes step by Pitch, which is larger than row when padding is set.
          static_cast<uint8_t*>(locked.pBits)[y * locked.Pitch + x] = value;
          written[level].push_back(value);
        }
      ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
    }
    for (UINT level = 0; level < 2; ++level) {
      D3DSURFACE_DESC desc;
      texture->GetLevelDesc(level, &desc);
      const UINT row = desc.Width * c.bytesPerPixel;
      // A read and then a partial write, which must keep the rest.
      for (DWORD flags : {DWORD{D3DLOCK_READONLY}, DWORD{0}}) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, flags), D3D_OK);
        std::vector<uint8_t> read;
        for (UINT y = 0; y < desc.Height; ++y) {
          const auto* bits = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
          read.insert(read.end(), bits, bits + row);
        }
        EXPECT_EQ(read, written[level]) << "format " << c.format << " level " << level << " flags " << flags;
        // Only the writable lock flips byte 0, and the expected copy flips with it.
        if (flags == 0) {
          static_cast<uint8_t*>(locked.pBits)[0] ^= 0x5a;
          written[level][0] ^= 0x5a;
        }
        ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
      }
    }
    // The changed byte came through the kept copy.
    D3DLOCKED_RECT locked{};
    // Level 1 was locked twice after level 0 changed, so this read shows the change survived locks
    // of another level.
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const uint8_t*>(locked.pBits)[0], written[0][0]) << "format " << c.format;
    texture->UnlockRect(0);
    texture->Release();
  }
}

}  // namespace
}  // namespace d3d8_test

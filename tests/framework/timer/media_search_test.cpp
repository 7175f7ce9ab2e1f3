// The media file search: candidates in order, buffer sizes and the empty media folder.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>

#include "framework/d3d_utilities.h"
#include "framework/media_search.h"
#include "platform/win32/registry.h"
#include "tests/support/memory_device.h"
#include "tests/support/temp_folder.h"

namespace {

class MediaSearchTest : public test_support::TempFolderTest {
 protected:
  // Every test gets a registry of its own, empty until it writes a value.
  void SetUp() override {
    test_support::TempFolderTest::SetUp();
    setenv("XDG_CONFIG_HOME", (Cwd() + "/config").c_str(), 1);
  }

  std::string Cwd() {
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? cwd : "";
  }

  // Stores text (with its terminator) as a string value of
  // HKEY_LOCAL_MACHINE\subKey, as an installer would.
  void WriteRegistryString(const char* subKey, const char* valueName, const std::string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, subKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
};

TEST_F(MediaSearchTest, SdkMediaDirectoryIsEmptyWithoutTheRegistry) {
  EXPECT_STREQ(SdkMediaDirectory(), "");
  EXPECT_EQ(SdkMediaDirectory(), SdkMediaDirectory());  // one process-wide text
}

TEST_F(MediaSearchTest, CandidatesAreTriedInOrder) {
  Write("Textures/Smoke.bmp", "smoke");
  Write("bare.bmp", "bare");
  Write("Textures/bare.bmp", "deep");
  struct Case {
    const char* name;
    HRESULT result;
    std::string path;
  };
  const Case cases[] = {
      {"Textures\\Smoke.bmp", S_OK, Cwd() + "/Textures/Smoke.bmp"},     // the full path
      {".\\textures\\smoke.BMP", S_OK, Cwd() + "/textures/smoke.BMP"},  // opened through the path mapping
      {"nowhere\\bare.bmp", S_OK, "bare.bmp"},  // the directory part does not exist: the bare name
      {"Textures\\bare.bmp", S_OK, Cwd() + "/Textures/bare.bmp"},
      {"nowhere\\missing.bmp", E_FAIL, "nowhere\\missing.bmp"},  // the name passed in
      {"Textures", E_FAIL, "Textures"},                          // a directory is not a file
  };
  for (const Case& c : cases) {
    char path[MAX_PATH];
    std::memset(path, '#', sizeof path);
    EXPECT_EQ(LocateMediaFile(path, sizeof path, c.name), c.result) << c.name;
    EXPECT_EQ(std::string(path), c.path) << c.name;
  }
}

TEST_F(MediaSearchTest, ResultsThatDoNotFitAreNotFound) {
  // A 300-character name whose file exists: its full path does not fit.
  const std::string dirs = std::string(120, 'a') + "/" + std::string(120, 'b') + "/";
  const std::string name = dirs + std::string(300 - dirs.size() - 4, 'c') + ".bmp";
  ASSERT_EQ(name.size(), 300u);
  Write(name, "x");

  struct Buffer {
    char path[MAX_PATH];
    char canary[16];
  } buffer;
  std::memset(&buffer, '#', sizeof buffer);
  EXPECT_EQ(LocateMediaFile(buffer.path, sizeof buffer.path, name.c_str()), E_FAIL);
  EXPECT_STREQ(buffer.path, "");  // the name does not fit either
  EXPECT_EQ(std::string(buffer.canary, sizeof buffer.canary), std::string(16, '#'));

  // When the bare name exists and fits, it is found instead.
  Write(name.substr(dirs.size()), "y");
  EXPECT_EQ(LocateMediaFile(buffer.path, sizeof buffer.path, name.c_str()), S_OK);
  EXPECT_EQ(std::string(buffer.path), name.substr(dirs.size()));
  EXPECT_EQ(std::string(buffer.canary, sizeof buffer.canary), std::string(16, '#'));

  // A small buffer: the name fits, the found path does not.
  Write("s.bmp", "s");
  char small[8];
  std::memset(small, '#', sizeof small);
  EXPECT_EQ(LocateMediaFile(small, 6, "s.bmp"), S_OK);
  EXPECT_STREQ(small, "s.bmp");
  EXPECT_EQ(small[6], '#');
  EXPECT_EQ(LocateMediaFile(small, 5, "s.bmp"), E_FAIL);
  EXPECT_STREQ(small, "");
}

TEST_F(MediaSearchTest, OverlongNamesAndBadArguments) {
  const std::string name(1100, 'n');
  char path[MAX_PATH];
  std::memset(path, '#', sizeof path);
  EXPECT_EQ(LocateMediaFile(path, sizeof path, name.c_str()), E_FAIL);  // full path of 1024 or more
  EXPECT_STREQ(path, "");

  std::memset(path, '#', sizeof path);
  EXPECT_EQ(LocateMediaFile(path, sizeof path, ""), E_FAIL);
  EXPECT_STREQ(path, "");

  EXPECT_EQ(LocateMediaFile(nullptr, 260, "x.bmp"), E_INVALIDARG);
  std::memset(path, '#', sizeof path);
  EXPECT_EQ(LocateMediaFile(path, sizeof path, nullptr), E_INVALIDARG);
  EXPECT_EQ(LocateMediaFile(path, 0, "x.bmp"), E_INVALIDARG);
  EXPECT_EQ(path[0], '#');
}

// The SDK's folder from the registry: a value that leaves room for
// "\\Media\\" and the terminator is used, a longer one counts as absent.
TEST_F(MediaSearchTest, TheRegistryMediaFolderAndAValueTooLongForIt) {
  const char* key = "Software\\Microsoft\\DirectX SDK";
  const char* value = "DX81SDK Samples Path";
  Write("sdk/Media/only.bmp", "only");
  WriteRegistryString(key, value, Cwd() + "/sdk");
  EXPECT_EQ(std::string(SdkMediaDirectory()), Cwd() + "/sdk\\Media\\");
  char path[MAX_PATH];
  EXPECT_EQ(LocateMediaFile(path, sizeof path, "nowhere\\only.bmp"), S_OK);
  EXPECT_EQ(std::string(path), Cwd() + "/sdk\\Media\\only.bmp");

  const std::string longest(MAX_PATH - 8, 'd');  // 252 characters
  WriteRegistryString(key, value, longest);
  EXPECT_EQ(std::string(SdkMediaDirectory()), longest + "\\Media\\");
  WriteRegistryString(key, value, longest + "d");  // 253: no room left
  EXPECT_STREQ(SdkMediaDirectory(), "");
  WriteRegistryString(key, value, std::string(4000, 'd'));
  EXPECT_STREQ(SdkMediaDirectory(), "");
  setenv("XDG_CONFIG_HOME", (Cwd() + "/empty-config").c_str(), 1);  // a registry without the value
  EXPECT_STREQ(SdkMediaDirectory(), "");
}

// A 1 x 1 32-bit TGA.
std::string OneTexelTga() {
  std::string tga(18, '\0');
  tga[2] = 2;  // uncompressed true colour
  tga[12] = 1;
  tga[14] = 1;
  tga[16] = 32;
  tga[17] = 0x28;  // top-left origin, 8 alpha bits
  return tga + std::string("\x40\x30\x20\xff", 4);
}

TEST_F(MediaSearchTest, TexturesFromMediaLoadWhatTheSearchFound) {
  Write("grass.tga", OneTexelTga());
  auto* device = new test_support::MemoryDevice();
  IDirect3DTexture8* texture = nullptr;
  // The directory part does not exist: the bare name in the working folder is loaded.
  EXPECT_EQ(LoadTextureFromMedia(device, "levels\\grass.tga", &texture, D3DFMT_A8R8G8B8), D3D_OK);
  ASSERT_NE(texture, nullptr);
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 1u);
  texture->Release();

  texture = reinterpret_cast<IDirect3DTexture8*>(uintptr_t{1});
  const HRESULT missing = LoadTextureFromMedia(device, "levels\\missing.tga", &texture, D3DFMT_A8R8G8B8);
  EXPECT_LT(missing, 0);
  EXPECT_EQ(texture, nullptr);
  EXPECT_EQ(test_support::MemoryDevice::LiveResources(), 0);
  device->Release();
}

}  // namespace

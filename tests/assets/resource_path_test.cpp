// ResolveResourcePath: folders by extension and prefix, directory parts dropped, the .dds stand-in.
#include <gtest/gtest.h>

#include <filesystem>

#include "assets/resource_path.h"
#include "platform/win32/files.h"
#include "tests/assets/assets_test_support.h"

namespace {

class ResolveResourcePathTest : public assets_test::DataFolderTest {};

TEST_F(ResolveResourcePathTest, ChoosesTheDataFolderAndDropsDirectories) {
  WriteText("Textures/sprite/a00_5.tga", "x");
  WriteText("Textures/x.y.tga", "x");
  WriteText("Textures/x.tga", "x");
  struct Case {
    const char* name;
    const char* path;
  };
  const Case cases[] = {
      {"Stay.X", ".\\Meshes\\stay.x"},
      {"score.top", ".\\score.top"},
      {"a00_5.tga", ".\\Textures\\sprite\\a00_5.tga"},
      {"sky.tga", ".\\Textures\\sky.dds"},  // missing: the .dds stands in
      {"intro", ".\\intro"},
      {"Data\\Parovoz.X", ".\\Meshes\\parovoz.x"},
      {"A00Logo.BMP", ".\\Textures\\sprite\\a00logo.bmp"},  // the prefix test runs after lower-casing
      {"a00.bmp", ".\\Textures\\sprite\\a00.bmp"},
      {"a00", ".\\Textures\\sprite\\a00"},
      {"a0.bmp", ".\\Textures\\a0.bmp"},
      {"x.y.tga", ".\\Textures\\x.y.tga"},
      {"", ".\\"},
      {"shot.WAV", ".\\Sound\\shot.wav"},
      {"pic.dds", ".\\pic.dds"},
      {"music.ogg", ".\\music.ogg"},
      {"\xC3\x9C"
       "BER.X",
       ".\\Meshes\\\xC3\x9C"
       "ber.x"},  // bytes above 127 stay as they are
      // Names from data files cannot leave the data folders.
      {"../../x.tga", ".\\Textures\\x.tga"},
      {"a/b\\C.X", ".\\Meshes\\c.x"},
      {"..\\..\\evil.wav", ".\\Sound\\evil.wav"},
      {"/etc/passwd", ".\\passwd"},
      {"models/", ".\\"},
      {"..", ".\\.."},  // no folder: a directory, which no open accepts
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveResourcePath(c.name), c.path) << c.name;
}

TEST_F(ResolveResourcePathTest, DdsStandsInForAMissingTga) {
  WriteText("Textures/both.tga", "x");
  WriteText("Textures/both.dds", "x");
  WriteText("Textures/ddsonly.dds", "x");
  std::filesystem::create_directories(folder_ + "/Textures/folder.tga");
  EXPECT_EQ(ResolveResourcePath("both.tga"), ".\\Textures\\both.tga");
  EXPECT_EQ(ResolveResourcePath("DdsOnly.tga"), ".\\Textures\\ddsonly.dds");
  EXPECT_EQ(ResolveResourcePath("neither.tga"), ".\\Textures\\neither.dds");
  // A folder is no picture.
  EXPECT_EQ(ResolveResourcePath("folder.tga"), ".\\Textures\\folder.dds");
  // Only .tga has a stand-in.
  EXPECT_EQ(ResolveResourcePath("missing.bmp"), ".\\Textures\\missing.bmp");
}

TEST_F(ResolveResourcePathTest, ReturnedPathsOpenThroughThePlatform) {
  WriteText("score.top", "1 someone\n");
  WriteText("Meshes/stay.x", "x");
  for (const char* name : {"score.top", "STAY.X"}) {
    HANDLE file = CreateFileA(ResolveResourcePath(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
    CloseHandle(file);
  }
}

}  // namespace

// The resource script: parsing, and the icon and the Alt+X table built into the program.
#include "platform/win32/internal/resources.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win32/accelerator.h"
#include "platform/win32/module_resources.h"
#include "platform/win32/window.h"

namespace {

TEST(ResourceScriptTest, ReadsIconsAndAcceleratorTables) {
  // Covers full-line and trailing // comments, a blank line, an icon, and accelerator keys written
  // as a quoted letter, a VK_ name and a plain number, plus one empty table.
  const std::string text =
      "// comment\n"
      "101 ICON \"game.bmp\"  // trailing comment\n"
      "\n"
      "113 ACCELERATORS\n"
      "BEGIN\n"
      "  \"x\", 40006, VIRTKEY, ALT\n"
      "  VK_F5, 40003, VIRTKEY\n"
      "  65, 7, VIRTKEY, CONTROL, SHIFT\n"
      "END\n"
      "114 ACCELERATORS\n"
      "BEGIN\n"
      "END\n";
  platform::ResourceScript script;
  std::string error;
  ASSERT_TRUE(platform::ParseResourceScript(text, &script, &error)) << error;
  ASSERT_EQ(script.icons.size(), 1u);
  // The icon keeps its file name as written, quotes removed.
  EXPECT_EQ(script.icons[101], "game.bmp");
  ASSERT_EQ(script.accelerators.size(), 2u);
  EXPECT_TRUE(script.accelerators[114].empty());
  const auto& table = script.accelerators[113];
  ASSERT_EQ(table.size(), 3u);
  // The quoted lowercase "x" is stored as uppercase 'X'.
  EXPECT_EQ(table[0].key, 'X');
  EXPECT_EQ(table[0].command, 40006);
  EXPECT_TRUE(table[0].alt);
  EXPECT_FALSE(table[0].control || table[0].shift);
  // VK_F5 maps to 0x74, its Win32 virtual-key value.
  EXPECT_EQ(table[1].key, 0x74);  // VK_F5
  EXPECT_FALSE(table[1].alt);
  EXPECT_EQ(table[2].key, 65);
  EXPECT_TRUE(table[2].control && table[2].shift);
}

TEST(ResourceScriptTest, RefusesWhatItCannotReadAndSaysWhere) {
  struct Case {
    const char* text;
    const char* line;
  };
  const Case cases[] = {
      {"101 ICON \"../../etc/passwd\"\n", "line 1"},
      {"101 ICON \"sub/x.bmp\"\n", "line 1"},
      {"101 ICON \"unterminated\n", "line 1"},
      {"\n101 BITMAP \"x.bmp\"\n", "line 2"},
      {"113 ACCELERATORS\n\"X\", 40006, VIRTKEY\n", "line 2"},          // no BEGIN
      {"113 ACCELERATORS\nBEGIN\n\"X\", 40006, ALT\nEND\n", "line 3"},  // not VIRTKEY
      {"113 ACCELERATORS\nBEGIN\n\"X\", 40006, VIRTKEY, META\nEND\n", "line 3"},
      {"113 ACCELERATORS\nBEGIN\n\"X\", 40006, VIRTKEY,\nEND\n", "line 3"},
      {"113 ACCELERATORS\nBEGIN\n\"XY\", 40006, VIRTKEY\nEND\n", "line 3"},
      {"113 ACCELERATORS\nBEGIN\nVK_F13, 1, VIRTKEY\nEND\n", "line 3"},
      {"113 ACCELERATORS\nBEGIN\n\"X\", 99999999, VIRTKEY\nEND\n", "line 3"},
      {"113 ACCELERATORS\nBEGIN\n\"X\", 40006, VIRTKEY\n", "line 3"},  // no END
      {"101 ICON \"a.bmp\" @\n", "line 1"},
  };
  for (const Case& c : cases) {
    platform::ResourceScript script;
    std::string error;
    EXPECT_FALSE(platform::ParseResourceScript(c.text, &script, &error)) << c.text;
    // rfind with position 0 matches only at the start, so this checks the error's prefix.
    EXPECT_EQ(error.rfind(c.line, 0), 0u) << c.text << " -> " << error;
  }
}

// The test program holds the game's resources as the game does, built in
// from the repository's folder "resources", wherever the program lies.
TEST(ProgramResourcesTest, TheProgramHoldsTheScriptWithTheIconAndTheAltXTable) {
  // The script itself is held as an RT_RCDATA resource named korvash.rc.
  const HRSRC found = FindResourceA(nullptr, "korvash.rc", RT_RCDATA);
  ASSERT_NE(found, nullptr);
  const char* text = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
  // The resource carries its size, so the text is built from that count and needs no terminator.
  const std::string scriptText(text, SizeofResource(nullptr, found));
  EXPECT_NE(scriptText.find("113 ACCELERATORS"), std::string::npos) << scriptText;

  const platform::ResourceScript& script = platform::ProgramResources();
  ASSERT_EQ(script.icons.count(101), 1u);
  EXPECT_EQ(script.icons.at(101), "korvash.bmp");
  ASSERT_EQ(script.accelerators.count(113), 1u);
  const auto& table = script.accelerators.at(113);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].key, 'X');
  EXPECT_EQ(table[0].command, 40006);
  EXPECT_TRUE(table[0].alt);
  EXPECT_FALSE(table[0].control || table[0].shift);

  // Table 113 is in the program's script and loads; 114 is not, so it gives null.
  EXPECT_NE(LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(113)), nullptr);
  EXPECT_EQ(LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(114)), nullptr);
}

TEST(ProgramResourcesTest, TheIconIsAPictureWithTransparentCorners) {
  // The picture's file is held whole: as long as its header says.
  const HRSRC file = FindResourceA(nullptr, "korvash.bmp", RT_RCDATA);
  ASSERT_NE(file, nullptr);
  const DWORD size = SizeofResource(nullptr, file);
  // 54 bytes is the 14-byte BMP file header plus the 40-byte BITMAPINFOHEADER.
  ASSERT_GE(size, 54u);
  const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, file)));
  uint32_t declared = 0;
  // Bytes 2 to 5 of a BMP header hold the file's total size; memcpy reads them whatever their
  // alignment.
  std::memcpy(&declared, bytes + 2, 4);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_EQ(declared, size);

  const HICON icon = LoadIconA(nullptr, MAKEINTRESOURCEA(101));
  ASSERT_NE(icon, nullptr);
  // A second load returns the same handle.
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(101)), icon);  // loaded once
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(102)), nullptr);
  // The string "101" does not find icon 101, which exists only by number.
  EXPECT_EQ(LoadIconA(nullptr, "101"), nullptr);
  SDL_Surface* surface = platform::IconSurface(icon);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->w, 48);
  EXPECT_EQ(surface->h, 48);
  ASSERT_EQ(surface->format->BytesPerPixel, 4);
  // A non-zero alpha mask means the surface has per-pixel transparency.
  ASSERT_NE(surface->format->Amask, 0u);
  const Uint32* pixels = static_cast<const Uint32*>(surface->pixels);
  Uint8 r, g, b, a;
  SDL_GetRGBA(pixels[0], surface->format, &r, &g, &b, &a);
  // pixels[0] is the top-left corner, and it must be fully transparent.
  EXPECT_EQ(a, 0);
  // The wheel's hub at (22, 22) is opaque dark red.
  SDL_GetRGBA(pixels[22 * surface->pitch / 4 + 22], surface->format, &r, &g, &b, &a);
  EXPECT_EQ(a, 255);
  EXPECT_GT(r, g + 60);
  // A handle not returned by LoadIconA gives no surface.
  EXPECT_EQ(platform::IconSurface(reinterpret_cast<HICON>(&surface)), nullptr);
}

}  // namespace

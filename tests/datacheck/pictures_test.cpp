// Every generated picture through the game's texture loader on a real device: its size, format and alpha as drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/d3dx/texture_loader.h"
#include "tests/support/data_folder.h"
#include "tests/platform/d3d8/device_fixture.h"

namespace {

// How a picture's alpha is used: sprites drawn opaque, sprites cut out of a clear surround, the cursor (cut out,
// its tip on the top-left texel), the top-scores row band (nearly opaque inside a clear surround, so that text
// drawn over it reads whatever lies behind), billboards (clear border, visible core), the smoke puff blended by its
// colour, and model textures.
enum class Kind { kOpaque, kCut, kCursor, kBand, kBillboard, kSmoke, kModelTexture };

struct Expected {
  int width = 0, height = 0;  // 0: any power of two
  Kind kind = Kind::kModelTexture;
};

// Every sprite picture the game draws, at the size it is drawn.
std::map<std::string, Expected> SpritePictures() {
  std::map<std::string, Expected> p = {
      {"loading.tga", {640, 499, Kind::kOpaque}},
      {"menu1.tga", {1280, 1024, Kind::kOpaque}},
      {"logo.tga", {64, 64, Kind::kCut}},
      {"copyright_1.tga", {442, 54, Kind::kCut}},
      {"left_up.tga", {411, 193, Kind::kCut}},
      {"right_up.tga", {411, 193, Kind::kCut}},
      {"pause.tga", {247, 79, Kind::kCut}},
      {"game over.tga", {447, 79, Kind::kCut}},
      {"kursor.tga", {33, 33, Kind::kCursor}},
      {"help1.tga", {100, 40, Kind::kCut}},
      {"credits1.tga", {166, 40, Kind::kCut}},
      {"options1.tga", {169, 40, Kind::kCut}},
      {"help_h.tga", {390, 440, Kind::kCut}},
      {"credits_h.tga", {390, 440, Kind::kCut}},
      {"top_scores1.tga", {233, 40, Kind::kCut}},
      {"top_scores_up.tga", {1200, 64, Kind::kCut}},
      {"top_scores_.tga", {1200, 45, Kind::kBand}},
  };
  for (int i = 0; i < 5; ++i) p["load_" + std::to_string(i) + ".tga"] = {640, 499, Kind::kOpaque};
  for (int d = 0; d <= 9; ++d) p[std::to_string(d) + ".tga"] = {42, 61, Kind::kCut};
  // Buttons: the idle look ("#") and the hover look.
  const struct {
    const char* name;
    int idleWidth, idleHeight, hoverWidth, hoverHeight;
  } buttons[] = {
      {"start game", 477, 77, 487, 79},     {"top scores", 449, 77, 459, 79},
      {"options", 323, 77, 333, 79},        {"help", 185, 77, 195, 79},
      {"credits", 315, 77, 325, 79},        {"exit", 179, 77, 189, 79},
      {"main_menu", 220, 39, 230, 40},      {"restart_game", 295, 39, 305, 40},
      {"resume_game", 270, 39, 280, 40},    {"resolution_hi", 316, 39, 326, 40},
      {"resolution_low", 360, 39, 370, 40}, {"color_depth_16", 335, 39, 345, 40},
      {"color_depth_32", 337, 39, 347, 40}, {"fullscreen_off", 340, 39, 350, 40},
      {"fullscreen_on", 322, 39, 332, 40},  {"sound_off", 227, 39, 237, 40},
      {"sound_on", 209, 39, 219, 40},       {"music_off", 219, 39, 229, 40},
      {"music_on", 201, 39, 211, 40},       {"invert_mouse_off", 392, 39, 402, 40},
      {"invert_mouse", 373, 39, 383, 40},   {"crosshair_off", 316, 39, 326, 40},
      {"crosshair_on", 298, 39, 308, 40},
  };
  for (const auto& b : buttons) {
    p[std::string(b.name) + "#.tga"] = {b.idleWidth, b.idleHeight, Kind::kCut};
    p[std::string(b.name) + ".tga"] = {b.hoverWidth, b.hoverHeight, Kind::kCut};
  }
  return p;
}

// Every picture the game loads from Textures/ and Textures/sprite/, by path inside the data folder.
std::map<std::string, Expected> GamePictures() {
  std::map<std::string, Expected> all;
  for (const auto& [name, expected] : SpritePictures()) all["Textures/" + name] = expected;
  char name[64];
  for (int i = 0; i <= 22; ++i) {
    std::snprintf(name, sizeof name, "Textures/p%04d.tga", i);
    all[name] = {0, 0, Kind::kBillboard};
  }
  for (int i = 0; i <= 12; ++i) {
    std::snprintf(name, sizeof name, "Textures/f%04d.tga", i);
    all[name] = {0, 0, Kind::kBillboard};
  }
  for (int i = 1; i <= 45; ++i) {
    std::snprintf(name, sizeof name, "Textures/sprite/a%04d.tga", i);
    all[name] = {0, 0, Kind::kBillboard};
  }
  all["Textures/pulia.tga"] = {0, 0, Kind::kBillboard};
  all["Textures/pricel.tga"] = {0, 0, Kind::kBillboard};
  all["Textures/smoke.bmp"] = {0, 0, Kind::kSmoke};
  return all;
}

// A loaded picture's top level, read back through the texture's lock.
struct Texels {
  int width = 0, height = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  std::vector<DWORD> argb;  // top row first
  int Alpha(int x, int y) const { return static_cast<int>(argb[static_cast<size_t>(y) * width + x] >> 24); }
  int Brightness(int x, int y) const {
    const DWORD c = argb[static_cast<size_t>(y) * width + x];
    return static_cast<int>(((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff));
  }
  template <typename Visit>
  void ForBorder(Visit visit) const {
    for (int x = 0; x < width; ++x) visit(x, 0), visit(x, height - 1);
    for (int y = 1; y + 1 < height; ++y) visit(0, y), visit(width - 1, y);
  }
};

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// WCAG 2 relative luminance of an sRGB colour, components from 0 to 1.
double Luminance(double r, double g, double b) {
  auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double ContrastRatio(double l1, double l2) { return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05); }

double Channel(DWORD argb, int shift) { return static_cast<double>((argb >> shift) & 0xff) / 255.0; }

// The lowest contrast of a text colour against the texels of [x0, x1) x [y0, y1), each blended as sprites are
// (source alpha over what lies behind) over white and over black, the brightest and the darkest backgrounds.
double LowestContrast(const Texels& t, int x0, int y0, int x1, int y1, DWORD text) {
  const double textLuminance = Luminance(Channel(text, 16), Channel(text, 8), Channel(text, 0));
  double lowest = 1e9;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const DWORD c = t.argb[static_cast<size_t>(y) * t.width + x];
      const double a = Channel(c, 24);
      for (double behind : {0.0, 1.0}) {
        auto blend = [&](int shift) { return Channel(c, shift) * a + behind * (1.0 - a); };
        lowest = std::min(lowest, ContrastRatio(textLuminance, Luminance(blend(16), blend(8), blend(0))));
      }
    }
  return lowest;
}

class GamePictureFiles : public d3d8_test::DeviceTest {
 protected:
  void SetUp() override {
    data_ = test_support::DataFolder();
    if (data_.empty()) GTEST_SKIP() << test_support::kNoDataMessage;
    DeviceTest::SetUp();
    ASSERT_EQ(CreateDevice(640, 480), D3D_OK);
  }

  // Loads the picture as the game does; false (with a failure) when it does not load.
  bool Load(const std::string& relativePath, Texels* out) {
    IDirect3DTexture8* texture = nullptr;
    const HRESULT hr = D3DXCreateTextureFromFileA(device_, (data_ + "/" + relativePath).c_str(), &texture);
    EXPECT_EQ(hr, D3D_OK) << "D3DXCreateTextureFromFileA";
    if (hr != D3D_OK || !texture) return false;
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    out->width = static_cast<int>(desc.Width);
    out->height = static_cast<int>(desc.Height);
    out->format = desc.Format;
    D3DLOCKED_RECT locked{};
    const bool locks = texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) == D3D_OK;
    EXPECT_TRUE(locks) << "LockRect";
    if (locks) {
      out->argb.resize(static_cast<size_t>(out->width) * out->height);
      for (int y = 0; y < out->height; ++y)
        std::memcpy(&out->argb[static_cast<size_t>(y) * out->width],
                    static_cast<const BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                    static_cast<size_t>(out->width) * 4);
      texture->UnlockRect(0);
    }
    texture->Release();
    return locks;
  }

  std::string data_;
};

TEST_F(GamePictureFiles, EveryPictureLoadsWithItsSizeFormatAndAlpha) {
  const std::map<std::string, Expected> game = GamePictures();
  // Every file on disk is checked: those the game names by their role, the rest as model textures.
  std::map<std::string, Expected> files;
  for (const char* folder : {"Textures", "Textures/sprite"})
    for (const auto& entry : std::filesystem::directory_iterator(data_ + "/" + folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string relative = std::string(folder) + "/" + entry.path().filename().string();
      const auto known = game.find(relative);
      files[relative] = known != game.end() ? known->second : Expected{};
    }
  for (const auto& [path, expected] : game) EXPECT_EQ(files.count(path), 1u) << path << " is missing";

  for (const auto& [path, expected] : files) {
    SCOPED_TRACE(path);
    Texels t;
    if (!Load(path, &t)) continue;
    if (expected.width) {
      EXPECT_EQ(t.width, expected.width);
      EXPECT_EQ(t.height, expected.height);
    }
    // Only the smoke has no alpha; every other picture is blended or tested by its alpha.
    EXPECT_EQ(t.format, expected.kind == Kind::kSmoke ? D3DFMT_X8R8G8B8 : D3DFMT_A8R8G8B8);
    int clearBorder = 0, border = 0;
    t.ForBorder([&](int x, int y) {
      ++border;
      clearBorder += t.Alpha(x, y) == 0;
    });
    int opaque = 0, shown = 0;
    for (DWORD c : t.argb) {
      opaque += (c >> 24) == 255;
      shown += (c >> 24) >= 8;
    }
    const int all = t.width * t.height;
    switch (expected.kind) {
      case Kind::kOpaque: EXPECT_EQ(opaque, all) << "an opaque picture with see-through texels"; break;
      case Kind::kCut:
        EXPECT_EQ(clearBorder, border) << "a cut-out picture without a clear surround";
        EXPECT_GT(opaque, 0) << "nothing drawn solid";
        break;
      case Kind::kCursor: {
        int clearFarEdges = 0;
        for (int i = 0; i < t.width; ++i)
          clearFarEdges += t.Alpha(t.width - 1, i) == 0 && t.Alpha(i, t.height - 1) == 0;
        EXPECT_EQ(clearFarEdges, t.width) << "the arrow touches the right or bottom edge";
        EXPECT_GT(opaque, 0) << "nothing drawn solid";
        break;
      }
      case Kind::kBand:
        EXPECT_EQ(clearBorder, border);
        EXPECT_GE(t.Alpha(t.width / 2, t.height / 2), 230) << "a see-through band";
        break;
      case Kind::kBillboard:
        EXPECT_EQ(t.width, t.height);
        EXPECT_TRUE(t.width == 64 || t.width == 128) << t.width;
        EXPECT_EQ(clearBorder, border) << "a billboard whose quad edge shows";
        EXPECT_GT(shown, 0) << "nothing drawn";
        break;
      case Kind::kSmoke: {
        EXPECT_EQ(t.width, t.height);
        EXPECT_TRUE(t.width == 64 || t.width == 128) << t.width;
        int lit = 0;
        t.ForBorder([&](int x, int y) { lit += t.Brightness(x, y) > 0; });
        EXPECT_EQ(lit, 0) << "the puff's square edge would show";
        EXPECT_GT(t.Brightness(t.width / 2, t.height / 2), 300) << "no bright puff in the middle";
        break;
      }
      case Kind::kModelTexture:
        EXPECT_TRUE(IsPowerOfTwo(t.width) && IsPowerOfTwo(t.height)) << t.width << " x " << t.height;
        EXPECT_GT(shown, all / 4) << "a model texture that is mostly see-through";
        break;
    }
  }
}

// The top-scores page draws each entry's rank and name in grey (0x9B9B9B) and its score in white over a row picture,
// all over the bright menu painting. Where that text runs (from x 120 to about 952 of the 1200-wide row, over the
// whole text cell but the band's anti-aliased edge), the row must give both colours WCAG's contrast for normal
// text (4.5:1) whatever lies behind it; the header's plate hides what lies behind it between its words.
TEST_F(GamePictureFiles, TheTopScoresTextReadsOverItsRowsOnAnyBackground) {
  Texels row;
  ASSERT_TRUE(Load("Textures/top_scores_.tga", &row));
  ASSERT_EQ(row.width, 1200);
  ASSERT_EQ(row.height, 45);
  EXPECT_GE(LowestContrast(row, 110, 3, 960, 42, 0xFF9B9B9B), 4.5) << "rank and name";
  EXPECT_GE(LowestContrast(row, 110, 3, 960, 42, 0xFFFFFFFF), 4.5) << "score";

  Texels header;
  ASSERT_TRUE(Load("Textures/top_scores_up.tga", &header));
  ASSERT_EQ(header.width, 1200);
  int seeThrough = 0;
  for (int y = 14; y < 52; ++y)
    for (int x = 420; x < 780; ++x) seeThrough += header.Alpha(x, y) < 230;
  EXPECT_EQ(seeThrough, 0) << "the header's plate lets the background show through";
}

TEST_F(GamePictureFiles, TopRowsComeFirstAsTheGameDrawsThem) {
  // The cursor's tip is its top-left texel and the digits stand upright: a picture read bottom-up would put
  // the tip at the bottom-left and the clear rows the other way round.
  Texels cursor;
  ASSERT_TRUE(Load("Textures/kursor.tga", &cursor));
  EXPECT_GE(cursor.Alpha(0, 0), 8);
  EXPECT_EQ(cursor.Alpha(0, cursor.height - 1), 0);
  EXPECT_EQ(cursor.Alpha(cursor.width - 1, 0), 0);
  // The copyright line sits in the lower 30 rows, since the button above overlaps the top.
  Texels line;
  ASSERT_TRUE(Load("Textures/copyright_1.tga", &line));
  int top = 0, bottom = 0;
  for (int y = 0; y < line.height; ++y)
    for (int x = 0; x < line.width; ++x) (y < line.height - 30 ? top : bottom) += line.Alpha(x, y) >= 8;
  EXPECT_EQ(top, 0) << "lettering above the lower 30 rows";
  EXPECT_GT(bottom, 0);
}

}  // namespace

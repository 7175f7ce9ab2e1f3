// Font faces over FreeType, chosen through fontconfig: metrics, hinted advances and glyph coverage.
#pragma once

#include "platform/internal_only.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

namespace platform::gdi {

// What CreateFontA asked for.
struct FontRequest {
  std::string face;  // empty: the default sans-serif face
  int height = 0;    // < 0: em size in pixels; > 0: cell height; 0: default
  int weight = 400;  // FW_* (0 counts as normal)
  bool italic = false;
};

// One glyph's 8-bit coverage, rows top-down, placed relative to the pen on
// the baseline.
struct GlyphCoverage {
  int left = 0;  // from the pen to the first column
  int top = 0;   // from the baseline up to the first row
  int width = 0;
  int rows = 0;
  int pitch = 0;
  const uint8_t* pixels = nullptr;  // valid until the next glyph of the face
  bool mono = false;                // 1 bit per pixel, most significant bit leftmost
};

class FontFace {
 public:
  FontFace(FT_Face face, std::string family, bool embolden, bool oblique);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // Sizes the face for the request; false when it cannot be.
  bool SetHeight(int height);

  int Ascent() const { return ascent_; }
  int Descent() const { return descent_; }
  int CellHeight() const { return ascent_ + descent_; }
  const std::string& Family() const { return family_; }

  // The hinted advance of one character in whole pixels.
  int Advance(unsigned char c);
  // Renders one character; false when the face cannot.
  bool Render(unsigned char c, GlyphCoverage& out);

 private:
  bool Load(unsigned char c);

  FT_Face face_;
  std::string family_;
  bool embolden_;
  bool oblique_;
  int ascent_ = 0;
  int descent_ = 0;
  std::array<int, 256> advances_;  // -1 until measured
};

// FreeType and fontconfig, started on first use and closed when the process ends.
class FontLibrary {
 public:
  FontLibrary() = default;
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // The installed face closest to the request (a face that is not installed
  // gets its stand-in or the best match, as GDI does); null only when no
  // usable font exists.
  std::unique_ptr<FontFace> Open(const FontRequest& request);

 private:
  bool Start();
  bool IsInstalled(const std::string& family);
  std::unique_ptr<FontFace> OpenMatch(const std::string& family, const FontRequest& request);

  bool started_ = false;
  bool failed_ = false;
  FT_Library library_ = nullptr;
  FcConfig* config_ = nullptr;
};

}  // namespace platform::gdi

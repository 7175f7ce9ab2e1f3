// Lettering for the pictures: FreeType rendering of an installed DejaVu face with fill, outline, glow and shadow.
#pragma once

#include <string>

#include "tools/datagen/image.h"

namespace datagen {

enum class Face { Bold, Condensed, SerifBold, Regular };

struct TextStyle {
  Face face = Face::Bold;
  float size = 32;  // pixel height of the em
  Color top = Hex(0xFFFFFF);
  Color bottom = Hex(0xFFFFFF);
  float outline = 0;  // outline radius in pixels
  Color outlineColor = Hex(0x000000);
  float glow = 0;  // glow radius in pixels
  Color glowColor = Hex(0xFFFFFF, 0.8f);
  float shadow = 0;  // drop shadow offset in pixels
  Color shadowColor = Hex(0x000000, 0.6f);
  float tracking = 0;  // extra pixels between letters
};

// Advance width of the text in pixels.
float TextWidth(const std::string& utf8, const TextStyle& style);
// The largest size not above style.size whose width fits maxWidth.
float FitSize(const std::string& utf8, TextStyle style, float maxWidth);
// Cap height in pixels at the style's size (for vertical centring).
float CapHeight(const TextStyle& style);

// Draws with the left end of the baseline at (x, baseline).
void DrawText(Image& img, const std::string& utf8, float x, float baseline, const TextStyle& style);
// Draws centred on cx, with the capitals centred on cy.
void DrawTextCentered(Image& img, const std::string& utf8, float cx, float cy, const TextStyle& style);

// Fails with an exception when no DejaVu face can be found.
void RequireFonts();

}  // namespace datagen

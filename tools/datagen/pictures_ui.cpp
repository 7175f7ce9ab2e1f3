// Interface pictures: buttons in one enamel-and-brass style, options rows, pages, HUD plaques and digits.
#include <cmath>
#include <string>

#include "tools/datagen/pictures.h"
#include "tools/datagen/text.h"

namespace datagen {
namespace {

const Color kEnamelTop = Hex(0x2A4F3A), kEnamelBottom = Hex(0x10261A);
const Color kBrass = Hex(0xD2A64E), kBrassDark = Hex(0x6E4E1C);
const Color kCream = Hex(0xFFF3D2), kGold = Hex(0xE9B44C);

void Add(FileSet& out, const std::string& name, const Image& img) { out.Add("Textures/" + name, EncodeTga(img)); }

// An enamel plaque with a brass rim inside [x0,x1]×[y0,y1].
void Plaque(Image& img, float x0, float y0, float x1, float y1, float radius, bool bright, float rim = 3) {
  Color top = bright ? Hex(0x3F7656) : kEnamelTop, bottom = bright ? Hex(0x1B3E2B) : kEnamelBottom;
  Color rimColor = bright ? Hex(0xFFD47A) : kBrass;
  img.FillShape(
      x0, y0, x1, y1, [=](float x, float y) { return SdRoundRect(x, y, x0, y0, x1, y1, radius); },
      [=](float, float y) { return Mix(kBrassDark, rimColor, Clamp01(1.2f - (y - y0) / (y1 - y0))); });
  float ix0 = x0 + rim, iy0 = y0 + rim, ix1 = x1 - rim, iy1 = y1 - rim;
  img.FillShape(
      ix0, iy0, ix1, iy1,
      [=](float x, float y) { return SdRoundRect(x, y, ix0, iy0, ix1, iy1, std::max(1.0f, radius - rim)); },
      [=](float x, float y) {
        float t = (y - iy0) / (iy1 - iy0);
        Color c = Mix(top, bottom, t);
        float grain = Fbm(x * 0.05f, y * 0.3f, 77, 3) - 0.5f;
        c = Scale(c, 1.0f + grain * 0.25f);
        // A soft sheen across the top third.
        float sheen = Smooth(0.45f, 0.0f, t) * 0.18f;
        return Mix(c, Hex(0xFFFFFF), sheen);
      });
}

TextStyle ButtonText(bool bright, float size) {
  TextStyle st;
  st.size = size;
  st.top = bright ? Hex(0xFFFFFF) : kCream;
  st.bottom = bright ? Hex(0xFFE07A) : kGold;
  st.outline = 2;
  st.outlineColor = Hex(0x1A1005);
  if (bright) {
    st.glow = 6;
    st.glowColor = Hex(0xFFE9A0, 0.75f);
  }
  st.shadow = 2;
  st.tracking = 1;
  return st;
}

// A button picture. textLeft/textRight bound the lettering; textCy is the lettering's centre row.
Image Button(int w, int h, const std::string& text, bool hover, float plaqueBottom, float textCy,
             float textRight = -1) {
  Image img(w, h);
  float m = 2;
  if (hover) {
    // The glowing halo around the brighter plaque.
    img.FillShape(
        0, 0, w, h, [=](float x, float y) { return SdRoundRect(x, y, 1, 1, w - 1, plaqueBottom + 1, 12) - 0.0f; },
        [](float, float) { return Hex(0xFFD77A, 0.35f); });
  }
  Plaque(img, m, m, w - m, plaqueBottom - (hover ? 0 : 1), std::min(14.0f, plaqueBottom / 3), hover);
  float right = textRight > 0 ? textRight : w - 14;
  float avail = right - 14;
  TextStyle st = ButtonText(hover, (plaqueBottom - 4) * 0.56f);
  st.size = FitSize(text, st, avail - 10);
  float cx = textRight > 0 ? 14 + avail / 2 : w / 2.0f;
  DrawTextCentered(img, text, cx, textCy, st);
  img.ClearBorder();
  return img;
}

void AddButtonPair(FileSet& out, const std::string& name, int w, int h, int hw, int hh, const std::string& text,
                   float textRightIdle = -1) {
  bool small = h < 60;
  float bottomIdle = small ? 35 : h - 2.0f, bottomHover = small ? 36 : hh - 2.0f;
  float cyIdle = small ? 18 : h / 2.0f, cyHover = small ? 18.5f : hh / 2.0f;
  Add(out, name + "#.tga", Button(w, h, text, false, bottomIdle, cyIdle, textRightIdle));
  Add(out, name + ".tga",
      Button(hw, hh, text, true, bottomHover, cyHover, textRightIdle > 0 ? textRightIdle + (hw - w) / 2.0f : -1));
}

// Lettering alone (titles, PAUSE, GAME OVER), centred, cut.
Image Title(int w, int h, const std::string& text, float size, bool big) {
  Image img(w, h);
  TextStyle st;
  st.face = big ? Face::SerifBold : Face::Bold;
  st.size = size;
  st.top = kCream;
  st.bottom = kGold;
  st.outline = big ? 3 : 2;
  st.outlineColor = Hex(0x1A1005);
  st.shadow = big ? 3 : 2;
  st.tracking = big ? 3 : 1;
  if (big) {
    st.glow = 5;
    st.glowColor = Hex(0x000000, 0.5f);
  }
  st.size = FitSize(text, st, w - 12 - 2 * st.glow);
  DrawTextCentered(img, text, w / 2.0f, h / 2.0f, st);
  img.ClearBorder(2);
  return img;
}

Image TextPage(const std::vector<std::pair<std::string, bool>>& lines) {
  Image img(390, 440);
  img.FillShape(
      0, 0, 390, 440, [](float x, float y) { return SdRoundRect(x, y, 3, 3, 387, 437, 16); },
      [](float, float y) { return Mix(Hex(0x10261A, 0.82f), Hex(0x07140D, 0.9f), y / 440); });
  img.FillShape(
      0, 0, 390, 440, [](float x, float y) { return std::fabs(SdRoundRect(x, y, 6, 6, 384, 434, 13)) - 1.2f; },
      Hex(0xD2A64E, 0.9f));
  float y = 34;
  for (auto& [text, heading] : lines) {
    if (text.empty()) {
      y += 12;
      continue;
    }
    TextStyle st;
    st.face = heading ? Face::Bold : Face::Condensed;
    st.size = heading ? 22 : 17;
    st.top = heading ? kGold : kCream;
    st.bottom = heading ? Hex(0xC08A30) : Hex(0xE8DDBF);
    st.outline = 1;
    st.outlineColor = Hex(0x000000, 0.8f);
    st.size = FitSize(text, st, 350);
    if (heading)
      DrawTextCentered(img, text, 195, y, st);
    else
      DrawText(img, text, 24, y + CapHeight(st) / 2, st);
    y += heading ? 32 : 25;
  }
  img.ClearBorder();
  return img;
}

void AddPages(FileSet& out) {
  Add(out, "help1.tga", Title(100, 40, "HELP", 30, false));
  Add(out, "credits1.tga", Title(166, 40, "CREDITS", 30, false));
  Add(out, "options1.tga", Title(169, 40, "OPTIONS", 30, false));
  Add(out, "top_scores1.tga", Title(233, 40, "TOP SCORES", 30, false));
  Add(out, "pause.tga", Title(247, 79, "PAUSE", 60, true));
  Add(out, "game over.tga", Title(447, 79, "GAME OVER", 60, true));
  Add(out, "help_h.tga",
      TextPage({{"CONTROLS", true},
                {"MOUSE: AIM THE GUN, UP TO 30° EACH WAY", false},
                {"LEFT BUTTON: FIRE", false},
                {"RIGHT BUTTON OR ESC: PAUSE, RESUME, BACK", false},
                {"F5: SWITCH FULL SCREEN", false},
                {"ALT+X: LEAVE THE GAME", false},
                {"", false},
                {"RULES", true},
                {"THE LEMON GANG HAS TAKEN THE LINE.", false},
                {"SHOOT EVERY LEMON THAT POPS UP:", false},
                {"EACH ONE SCORES +1.", false},
                {"THEY THROW PIPS AT THE TRAIN:", false},
                {"EACH PIP THAT LANDS COSTS 1 OF 100 LIFE.", false},
                {"HIT THEM BEFORE THEY THROW!", false},
                {"", false},
                {"THE RIDE GETS FASTER AS YOU GO.", false}}));
  Add(out, "credits_h.tga",
      TextPage({{"KORVASH", true},
                {"A STEAM TRAIN SHOOTING RIDE", false},
                {"", false},
                {"MADE BY", true},
                {"THE KORVASH PROJECT TEAM", false},
                {"", false},
                {"ART, MODELS AND SOUND", true},
                {"GENERATED BY THE PROJECT'S OWN TOOLS:", false},
                {"PAINTED PICTURES, BUILT MODELS,", false},
                {"SYNTHESISED SOUND AND MUSIC", false},
                {"", false},
                {"THANKS", true},
                {"TO EVERYONE WHO RIDES THE LINE", false},
                {"AND KEEPS THE LEMONS AWAY", false}}));
}

void AddMenuButtons(FileSet& out) {
  AddButtonPair(out, "start game", 477, 77, 487, 79, "START GAME");
  AddButtonPair(out, "top scores", 449, 77, 459, 79, "TOP SCORES");
  AddButtonPair(out, "options", 323, 77, 333, 79, "OPTIONS");
  AddButtonPair(out, "help", 185, 77, 195, 79, "HELP");
  AddButtonPair(out, "credits", 315, 77, 325, 79, "CREDITS");
  AddButtonPair(out, "exit", 179, 77, 189, 79, "EXIT");
  AddButtonPair(out, "main_menu", 220, 39, 230, 40, "MAIN MENU", 170);
  AddButtonPair(out, "restart_game", 295, 39, 305, 40, "RESTART GAME");
  AddButtonPair(out, "resume_game", 270, 39, 280, 40, "RESUME GAME");
}

void AddOptionRows(FileSet& out) {
  struct Row {
    const char* idle0;
    int w0;
    const char* text0;
    const char* idle1;
    int w1;
    const char* text1;
  };
  const Row rows[] = {
      {"resolution_hi", 316, "RESOLUTION: HIGH", "resolution_low", 360, "RESOLUTION: 800×600"},
      {"color_depth_16", 335, "COLOR DEPTH: 16 BIT", "color_depth_32", 337, "COLOR DEPTH: 32 BIT"},
      {"fullscreen_off", 340, "FULLSCREEN: OFF", "fullscreen_on", 322, "FULLSCREEN: ON"},
      {"sound_off", 227, "SOUND: OFF", "sound_on", 209, "SOUND: ON"},
      {"music_off", 219, "MUSIC: OFF", "music_on", 201, "MUSIC: ON"},
      {"invert_mouse_off", 392, "INVERT MOUSE: OFF", "invert_mouse", 373, "INVERT MOUSE: ON"},
      {"crosshair_off", 316, "CROSSHAIR: OFF", "crosshair_on", 298, "CROSSHAIR: ON"},
  };
  for (const Row& r : rows) {
    AddButtonPair(out, r.idle0, r.w0, 39, r.w0 + 10, 40, r.text0);
    AddButtonPair(out, r.idle1, r.w1, 39, r.w1 + 10, 40, r.text1);
  }
}

// The table is read over the bright menu painting: the header and every row are dark enamel, nearly opaque, so
// that the game's grey (0x9B9B9B) rank and name and its white score stand out whatever lies behind them.
const Color kRowEnamelTop = Hex(0x10241A, 0.95f), kRowEnamelBottom = Hex(0x08160E, 0.95f);

void AddTopScores(FileSet& out) {
  Image up(1200, 64);
  up.FillShape(
      0, 0, 1200, 64, [](float x, float y) { return SdRoundRect(x, y, 60, 8, 1140, 58, 10); },
      [](float, float y) { return Mix(Hex(0x2A4F3A, 0.95f), Hex(0x10261A, 0.95f), y / 64); });
  up.FillShape(
      0, 0, 1200, 64, [](float x, float y) { return std::fabs(SdRoundRect(x, y, 62, 10, 1138, 56, 9)) - 1; }, kBrass);
  TextStyle st = ButtonText(false, 30);
  DrawTextCentered(up, "#", 120, 33, st);
  DrawText(up, "NAME", 248, 33 + CapHeight(st) / 2, st);
  DrawText(up, "SCORE", 950 - TextWidth("SCORE", st), 33 + CapHeight(st) / 2, st);
  up.ClearBorder();
  Add(out, "top_scores_up.tga", up);

  // The row band: the text runs from x 120 to about 950 over its full 45 rows, so the band is one even dark
  // enamel there; brass caps mark its ends, clear of the lettering.
  Image band(1200, 45);
  band.FillShape(
      0, 0, 1200, 45, [](float x, float y) { return SdRoundRect(x, y, 60, 2, 1140, 43, 8); },
      [](float, float y) { return Mix(kRowEnamelTop, kRowEnamelBottom, y / 45); });
  for (float x0 : {66.0f, 1128.0f})
    band.FillShape(
        x0 - 2, 0, x0 + 8, 45, [=](float x, float y) { return SdRoundRect(x, y, x0, 8, x0 + 6, 37, 3); },
        [](float, float y) { return Mix(kBrass, kBrassDark, y / 45); });
  band.ClearBorder();
  Add(out, "top_scores_.tga", band);
}

// A HUD plaque with a recessed digit window and its label.
Image HudPlaque(float windowCx, const std::string& label, bool labelLeft) {
  Image img(411, 193);
  Plaque(img, 6, 6, 405, 108, 20, false, 4);
  // Rivets.
  for (float x : {18.0f, 393.0f})
    for (float y : {18.0f, 96.0f}) {
      img.FillCircle(x, y, 4, kBrassDark);
      img.FillCircle(x - 0.8f, y - 0.8f, 2.6f, kBrass);
    }
  // Hanging brass scroll under the plaque.
  img.FillShape(
      0, 0, 411, 193, [](float x, float y) { return SdRoundRect(x, y, 120, 104, 291, 126, 10); },
      [](float, float y) { return Mix(kBrass, kBrassDark, (y - 104) / 22); });
  // The digit window for three 42 × 61 digits.
  float x0 = windowCx - 72, x1 = windowCx + 72, y0 = 56 - 38, y1 = 56 + 38;
  img.FillRoundRect(x0 - 3, y0 - 3, x1 + 3, y1 + 3, 9, kBrassDark);
  img.FillShape(
      x0, y0, x1, y1, [=](float x, float y) { return SdRoundRect(x, y, x0, y0, x1, y1, 7); },
      [=](float, float y) { return Mix(Hex(0x050805), Hex(0x1C2A20), (y - y0) / (y1 - y0)); });
  TextStyle st = ButtonText(false, 34);
  float lx = labelLeft ? (x0 + 10) / 2 : (x1 + 405) / 2;
  st.size = FitSize(label, st, labelLeft ? x0 - 30 : 405 - x1 - 30);
  DrawTextCentered(img, label, lx, 56, st);
  img.ClearBorder();
  return img;
}

Image Digit(char d) {
  Image img(42, 61);
  TextStyle st;
  st.face = Face::Bold;
  st.size = 56;
  st.top = Hex(0xFFFFFF);
  st.bottom = Hex(0xFFD880);
  st.outline = 3;
  st.outlineColor = Hex(0x140C02);
  std::string s(1, d);
  st.size = FitSize(s, st, 36);
  DrawTextCentered(img, s, 21, 30.5f, st);
  img.ClearBorder();
  return img;
}

Image Logo() {
  Image img(64, 64);
  const float c = 32;
  img.FillCircle(c, c, 30, kBrassDark);
  img.FillCircle(c, c, 28, kBrass);
  img.FillCircle(c, c, 23, Hex(0x173325));
  // Wheel spokes.
  for (int i = 0; i < 8; ++i) {
    float a = i * 3.14159265f / 4;
    img.DrawLine(c, c, c + 22 * std::cos(a), c + 22 * std::sin(a), 2.2f, Hex(0xB08A40));
  }
  img.FillShape(
      0, 0, 64, 64, [=](float x, float y) { return std::fabs(std::hypot(x - c, y - c) - 20) - 1.6f; }, Hex(0xB08A40));
  // The lemon at the hub.
  img.FillShape(
      14, 20, 50, 44, [=](float x, float y) { return (std::hypot((x - c) / 15, (y - c) / 10.5f) - 1) * 10; },
      [=](float x, float y) {
        float l = Clamp01(1.2f - std::hypot(x - 27, y - 27) / 16);
        return Mix(Hex(0xC9A000), Hex(0xFFF27A), l);
      });
  img.FillCircle(c + 15, c - 1, 2.2f, Hex(0xC9A000));
  img.FillCircle(c - 15, c + 1, 2.2f, Hex(0xC9A000));
  img.FillCircle(c - 4, c - 2, 1.6f, Hex(0x201000));
  img.FillCircle(c + 4, c - 2, 1.6f, Hex(0x201000));
  img.ClearBorder();
  return img;
}

Image Copyright() {
  Image img(442, 54);
  TextStyle st;
  st.face = Face::Bold;
  st.size = 20;
  st.top = kCream;
  st.bottom = Hex(0xD8C8A0);
  st.outline = 1.5f;
  st.outlineColor = Hex(0x000000, 0.85f);
  st.tracking = 1;
  std::string text = "© 2026 THE KORVASH PROJECT";
  st.size = FitSize(text, st, 430);
  DrawText(img, text, 6, 39 + CapHeight(st) / 2, st);
  img.ClearBorder();
  return img;
}

Image Cursor() {
  Image img(33, 33);
  std::vector<float> arrow = {0.2f, 0.2f, 0.2f, 25, 6.5f, 19.5f, 11, 29.5f, 15.5f, 27.5f, 11.2f, 18.2f, 19.5f, 18.2f};
  img.FillPolygon(arrow, Hex(0x101010));
  std::vector<float> inner = {2, 4.5f, 2, 21, 7, 16.5f, 11.8f, 26.8f, 13.4f, 26, 8.6f, 16.2f, 15.2f, 16.2f};
  img.FillShape(
      0, 0, 33, 33, [&](float x, float y) { return SdPolygon(x, y, inner); },
      [](float, float y) { return Mix(Hex(0xFFFFFF), Hex(0xF0D890), y / 30); });
  // The tip pixel itself is part of the arrow.
  img.At(0, 0) = Hex(0x101010);
  return img;
}

}  // namespace

void AddInterfacePictures(FileSet& out) {
  AddMenuButtons(out);
  AddOptionRows(out);
  AddPages(out);
  AddTopScores(out);
  Add(out, "left_up.tga", HudPlaque(279, "LIFE", true));
  Add(out, "right_up.tga", HudPlaque(134, "SCORE", false));
  for (char d = '0'; d <= '9'; ++d) Add(out, std::string(1, d) + ".tga", Digit(d));
  Add(out, "logo.tga", Logo());
  Add(out, "copyright_1.tga", Copyright());
  Add(out, "kursor.tga", Cursor());
}

}  // namespace datagen

// Painted scenes: the main menu valley, the loading picture and the intro slides.
#include <cmath>
#include <string>
#include <vector>

#include "tools/datagen/pictures.h"
#include "tools/datagen/text.h"

namespace datagen {
namespace {

void Add(FileSet& out, const std::string& name, const Image& img) { out.Add("Textures/" + name, EncodeTga(img)); }

// A ridge line: height above the horizon at column x, in pixels.
float Ridge(float x, float scale, uint32_t seed, float amp) {
  return amp * (0.55f * Fbm(x / (220 * scale), 0.5f, seed, 5) + 0.45f * Fbm(x / (90 * scale), 3.5f, seed + 7, 3));
}

// A valley under a warm sky: mountains, hills, a cliff with a waterfall, a river and a bridge with a train.
// s = width / 1280.
void PaintValley(Image& img, bool train, float dusk) {
  const int W = img.Width(), H = img.Height();
  const float s = W / 1280.0f;
  const float horizon = H * 0.52f;
  Color skyTop = Mix(Hex(0x3C78C8), Hex(0x2A3570), dusk), skyLow = Mix(Hex(0xBFE4F6), Hex(0xF5B56A), dusk);
  img.Fill([&](float x, float y) {
    float t = Clamp01(y / horizon);
    Color c = Mix(skyTop, skyLow, std::pow(t, 1.4f));
    // Soft clouds.
    float cl = Fbm(x / (260 * s), y / (70 * s), 11, 5);
    float cloud = Smooth(0.55f, 0.75f, cl) * Smooth(horizon, horizon * 0.3f, y);
    c = Mix(c, Mix(Hex(0xFFFFFF), Hex(0xFFD8B0), dusk), cloud * 0.75f);
    // Sun glow on the right.
    float d = std::hypot(x - W * 0.78f, y - H * 0.2f) / (W * 0.25f);
    c = Mix(c, Hex(0xFFF2C0), Clamp01(1 - d) * 0.6f);
    return c;
  });
  // Far mountains, blue in the haze.
  for (int x = 0; x < W; ++x) {
    float top = horizon - 40 * s - Ridge(x, s, 21, 230 * s);
    float snowLine = horizon - 190 * s;
    for (int y = std::max(0, static_cast<int>(top)); y < H; ++y) {
      float cov = Clamp01(y + 1 - top);
      float shade = Fbm(x / (60 * s), y / (60 * s), 23, 4);
      Color c = Mix(Hex(0x7F9DBF), Hex(0x5A7598), shade);
      if (y < snowLine + Fbm(x / (30 * s), 1, 25, 3) * 30 * s) c = Mix(c, Hex(0xEEF3FA), 0.75f);
      c = Mix(c, skyLow, 0.35f);
      img.Blend(x, y, c, cov);
    }
  }
  // Green hills.
  for (int x = 0; x < W; ++x) {
    float top = horizon + 20 * s - Ridge(x + 500, s, 31, 120 * s);
    for (int y = std::max(0, static_cast<int>(top)); y < H; ++y) {
      float cov = Clamp01(y + 1 - top);
      float n = Fbm(x / (40 * s), y / (40 * s), 33, 5);
      Color c = Mix(Hex(0x4E8A3A), Hex(0x2E5E2A), n);
      c = Mix(c, Hex(0x8FB0C0), Clamp01(0.35f - (y - top) / (300 * s)));
      img.Blend(x, y, c, cov);
    }
  }
  // Dark pine edge along the hills.
  for (int i = 0; i < 90; ++i) {
    float x = Hash2(i, 1, 41) * W;
    float base = horizon + 20 * s - Ridge(x + 500, s, 31, 120 * s) + 8 * s;
    float h = (18 + 22 * Hash2(i, 2, 41)) * s;
    img.FillPolygon({x - h * 0.3f, base, x, base - h, x + h * 0.3f, base}, Hex(0x1F3F22));
  }
  // Meadow foreground.
  const float meadow = H * 0.72f;
  for (int x = 0; x < W; ++x) {
    float top = meadow - 30 * s * Fbm(x / (300 * s), 9, 51, 3);
    for (int y = std::max(0, static_cast<int>(top)); y < H; ++y) {
      float cov = Clamp01(y + 1 - top);
      float n = Fbm(x / (25 * s), y / (12 * s), 53, 5);
      Color c = Mix(Hex(0x6FA745), Hex(0x3D7A2C), n);
      c = Scale(c, 0.85f + 0.3f * (y - top) / (H - top + 1));
      img.Blend(x, y, c, cov);
    }
  }
  // The cliff with the waterfall on the right.
  const float cliffX = W * 0.80f, cliffTop = H * 0.46f, poolY = H * 0.74f;
  std::vector<float> cliff = {cliffX - 40 * s,           poolY,         cliffX - 10 * s,           cliffTop + 10 * s,
                              cliffX + 30 * s,           cliffTop,      static_cast<float>(W) + 2, cliffTop - 30 * s,
                              static_cast<float>(W) + 2, poolY + 20 * s};
  img.FillShape(
      cliffX - 40 * s, cliffTop - 40 * s, W, poolY + 20 * s, [&](float x, float y) { return SdPolygon(x, y, cliff); },
      [&](float x, float y) {
        float n = Fbm(x / (18 * s), y / (40 * s), 61, 5);
        return Mix(Hex(0x8A8378), Hex(0x4A4640), n);
      });
  img.FillShape(
      cliffX - 6 * s, cliffTop, cliffX + 26 * s, poolY,
      [&](float x, float y) {
        return SdRoundRect(x, y, cliffX - 4 * s, cliffTop + 4 * s, cliffX + 24 * s, poolY, 4 * s);
      },
      [&](float x, float y) {
        float streak = ValueNoise(x / (3 * s), y / (40 * s), 63);
        return Mix(Hex(0xCFEAF5, 0.9f), Hex(0xFFFFFF, 0.95f), streak);
      });
  for (int i = 0; i < 14; ++i)
    img.FillCircle(cliffX + 10 * s + (Hash2(i, 0, 65) - 0.5f) * 60 * s, poolY - Hash2(i, 1, 65) * 10 * s,
                   (8 + 10 * Hash2(i, 2, 65)) * s, Hex(0xFFFFFF, 0.55f));
  // The river winding from the pool to the left.
  for (int y = static_cast<int>(poolY - 6 * s); y < H; ++y) {
    float t = (y - poolY) / (H - poolY);
    float cx = cliffX - 30 * s - t * W * 0.45f + std::sin(t * 5) * 40 * s;
    float hw = (20 + 110 * t) * s;
    for (int x = static_cast<int>(cx - hw - 2); x <= cx + hw + 2; ++x) {
      float cov = Clamp01(hw - std::fabs(x - cx));
      float n = ValueNoise(x / (30 * s), y / (4 * s), 71);
      Color c = Mix(Hex(0x3F8FC0), Hex(0xA8DAF0), n * 0.6f + 0.2f * (1 - t));
      img.Blend(x, y, c, cov);
    }
  }
  // A girder bridge across the middle ground with the train on it.
  const float deck = H * 0.70f;
  for (float x = -10; x < W + 10; x += 64 * s) {
    img.FillRect(x, deck + 4 * s, x + 16 * s, H * 0.80f, Hex(0x6E6256));
    img.FillRect(x + 2 * s, deck + 4 * s, x + 6 * s, H * 0.80f, Hex(0x8C7F70));
  }
  img.FillRect(0, deck - 2 * s, W, deck + 6 * s, Hex(0x3A3530));
  for (float x = 0; x < W; x += 24 * s) {
    img.DrawLine(x, deck - 2 * s, x + 12 * s, deck - 18 * s, 2.5f * s, Hex(0x4A4038));
    img.DrawLine(x + 12 * s, deck - 18 * s, x + 24 * s, deck - 2 * s, 2.5f * s, Hex(0x4A4038));
  }
  img.FillRect(0, deck - 20 * s, W, deck - 16 * s, Hex(0x4A4038));
  if (train) DrawTrainSilhouette(img, W * 0.06f, deck - 2 * s, 1.05f * s, Hex(0x1D2A22), true);
}

void Vignette(Image& img, float strength) {
  const float W = img.Width(), H = img.Height();
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) {
      float dx = (x - W / 2) / (W / 2), dy = (y - H / 2) / (H / 2);
      float v = Clamp01((dx * dx + dy * dy - 0.5f) * strength);
      Color& c = img.At(x, y);
      c = Scale(c, 1 - v * 0.6f);
    }
}

void MakeOpaque(Image& img) {
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) img.At(x, y).a = 1;
}

TextStyle TitleStyle(float size) {
  TextStyle st;
  st.face = Face::SerifBold;
  st.size = size;
  st.top = Hex(0xFFF6D8);
  st.bottom = Hex(0xE0A63A);
  st.outline = size / 22;
  st.outlineColor = Hex(0x24140A);
  st.shadow = size / 18;
  st.tracking = size / 14;
  st.glow = size / 10;
  st.glowColor = Hex(0x000000, 0.45f);
  return st;
}

TextStyle BodyStyle(float size) {
  TextStyle st;
  st.face = Face::Bold;
  st.size = size;
  st.top = Hex(0xFFF3D2);
  st.bottom = Hex(0xEBC878);
  st.outline = 2;
  st.outlineColor = Hex(0x120A04);
  st.shadow = 2;
  return st;
}

// A darkened panel across the picture for lines of text.
void Panel(Image& img, float x0, float y0, float x1, float y1) {
  img.FillShape(
      x0, y0, x1, y1, [=](float x, float y) { return SdRoundRect(x, y, x0, y0, x1, y1, 14); }, Hex(0x0A140E, 0.72f));
  img.FillShape(
      x0, y0, x1, y1,
      [=](float x, float y) { return std::fabs(SdRoundRect(x, y, x0 + 4, y0 + 4, x1 - 4, y1 - 4, 11)) - 1.2f; },
      Hex(0xD2A64E, 0.9f));
}

Image Menu() {
  Image img(1280, 1024);
  PaintValley(img, true, 0.15f);
  // A calm, darker column where the buttons sit.
  for (int y = 120; y < 900; ++y)
    for (int x = 330; x < 950; ++x) {
      float fx = Smooth(330, 420, x) * Smooth(950, 860, x);
      float fy = Smooth(120, 180, y) * Smooth(900, 840, y);
      Color& c = img.At(x, y);
      c = Mix(c, Hex(0x0C1A12), fx * fy * 0.4f);
    }
  Vignette(img, 1.2f);
  PaintMenuTitle(img);
  MakeOpaque(img);
  return img;
}

Image Slide(int which) {
  Image img(640, 499);
  if (which == 0) {
    img.Fill([](float x, float y) {
      float d = std::hypot(x - 320, y - 230) / 420;
      return Mix(Hex(0x1F3A2A), Hex(0x050A07), Clamp01(d));
    });
    for (int i = 0; i < 8; ++i) {
      float a = i * 3.14159265f / 4;
      img.DrawLine(320, 200, 320 + 80 * std::cos(a), 200 + 80 * std::sin(a), 6, Hex(0xB08A40));
    }
    img.FillShape(
        200, 80, 440, 320, [](float x, float y) { return std::fabs(std::hypot(x - 320, y - 200) - 86) - 8; },
        Hex(0xD2A64E));
    img.FillShape(
        260, 160, 380, 240, [](float x, float y) { return (std::hypot((x - 320) / 50, (y - 200) / 34) - 1) * 34; },
        [](float x, float y) {
          return Mix(Hex(0xC9A000), Hex(0xFFF27A), Clamp01(1.1f - std::hypot(x - 300, y - 185) / 50));
        });
    TextStyle st = BodyStyle(30);
    st.tracking = 4;
    DrawTextCentered(img, "THE KORVASH PROJECT", 320, 350, st);
    TextStyle small = BodyStyle(18);
    small.tracking = 6;
    DrawTextCentered(img, "PRESENTS", 320, 400, small);
  } else if (which == 1) {
    PaintValley(img, true, 0.55f);
    Vignette(img, 1.4f);
    DrawTextCentered(img, "KORVASH", 320, 90, TitleStyle(84));
    TextStyle st = BodyStyle(22);
    st.tracking = 3;
    DrawTextCentered(img, "THE LEMON LINE", 320, 160, st);
  } else if (which == 2) {
    PaintValley(img, true, 0.8f);
    Vignette(img, 1.6f);
    Panel(img, 40, 40, 600, 300);
    TextStyle h = BodyStyle(28);
    DrawTextCentered(img, "THE STORY", 320, 78, h);
    const char* lines[] = {"THE LEMON GANG HAS SEIZED THE RAILWAY.", "THEY HIDE BY THE TRACK AND IN THE TUNNELS",
                           "AND PELT EVERY TRAIN WITH PIPS.", "MAN THE GUN ON THE LAST CAR", "AND CLEAR THE LINE!"};
    float y = 128;
    for (const char* l : lines) {
      TextStyle st = BodyStyle(21);
      st.face = Face::Condensed;
      st.size = FitSize(l, st, 520);
      DrawTextCentered(img, l, 320, y, st);
      y += 36;
    }
  } else if (which == 3) {
    img.Fill([](float x, float y) {
      float n = Fbm(x / 80, y / 80, 91, 4);
      return Mix(Hex(0x1A3224), Hex(0x0B1710), n + y / 1200);
    });
    Panel(img, 40, 30, 600, 470);
    DrawTextCentered(img, "CONTROLS", 320, 72, BodyStyle(30));
    const char* lines[][2] = {{"AIM", "MOVE THE MOUSE"},
                              {"FIRE", "LEFT BUTTON"},
                              {"PAUSE", "RIGHT BUTTON OR ESC"},
                              {"FULL SCREEN", "F5"},
                              {"QUIT", "ALT+X"}};
    float y = 140;
    for (auto& l : lines) {
      TextStyle a = BodyStyle(22);
      a.top = Hex(0xFFD060);
      a.bottom = Hex(0xD09030);
      DrawText(img, l[0], 80, y + CapHeight(a) / 2, a);
      TextStyle b = BodyStyle(22);
      b.face = Face::Condensed;
      DrawText(img, l[1], 300, y + CapHeight(b) / 2, b);
      y += 50;
    }
    TextStyle n = BodyStyle(18);
    n.face = Face::Condensed;
    DrawTextCentered(img, "+1 FOR EVERY LEMON  ·  A PIP COSTS 1 LIFE", 320, 420, n);
  } else {
    PaintValley(img, true, 0.3f);
    Vignette(img, 1.4f);
    TextStyle st = TitleStyle(76);
    st.face = Face::Bold;
    st.tracking = 4;
    DrawTextCentered(img, "GET READY!", 320, 200, st);
  }
  MakeOpaque(img);
  return img;
}

Image Loading() {
  Image img(640, 499);
  img.Fill([](float x, float y) {
    float t = y / 499;
    Color c = Mix(Hex(0xF6C27A), Hex(0x7A3A2A), std::pow(t, 0.8f));
    float d = std::hypot(x - 470, y - 250) / 260;
    return Mix(c, Hex(0xFFF0C0), Clamp01(1 - d) * 0.7f);
  });
  // Dark hills and a bridge silhouette against the evening sky.
  for (int x = 0; x < 640; ++x) {
    float top = 330 - Ridge(x, 0.5f, 101, 90);
    for (int y = static_cast<int>(top); y < 499; ++y) img.Blend(x, y, Hex(0x3A2420), Clamp01(y + 1 - top));
  }
  img.FillRect(0, 360, 640, 499, Hex(0x1A0F0C));
  for (float x = 10; x < 640; x += 70) img.FillRect(x, 372, x + 14, 499, Hex(0x1A0F0C));
  DrawTrainSilhouette(img, 60, 362, 0.9f, Hex(0x1A0F0C), false);
  DrawTextCentered(img, "KORVASH", 320, 90, TitleStyle(86));
  TextStyle st = BodyStyle(26);
  st.tracking = 4;
  DrawTextCentered(img, "LOADING…", 320, 440, st);
  MakeOpaque(img);
  return img;
}

}  // namespace

void DrawTrainSilhouette(Image& img, float x, float baseline, float s, const Color& body, bool detailed) {
  Color dark = Scale(body, 0.6f);
  Color red = Hex(0x8A2A1E);
  auto wheel = [&](float cx, float r) {
    img.FillCircle(cx, baseline - r, r, dark);
    if (detailed) {
      img.FillCircle(cx, baseline - r, r * 0.75f, Scale(red, 0.8f));
      img.FillCircle(cx, baseline - r, r * 0.25f, dark);
    }
  };
  // Cars behind the locomotive (to the left).
  for (int i = 0; i < 3; ++i) {
    float cx = x + i * 92 * s;
    img.FillRoundRect(cx, baseline - 52 * s, cx + 84 * s, baseline - 14 * s, 3 * s,
                      detailed ? Mix(Hex(0x6B3B22), body, 0.3f) : body);
    if (detailed)
      for (int k = 0; k < 5; ++k)
        img.FillRect(cx + (8 + k * 15) * s, baseline - 46 * s, cx + (14 + k * 15) * s, baseline - 22 * s,
                     Hex(0x4A2614));
    img.FillRoundRect(cx - 2 * s, baseline - 56 * s, cx + 86 * s, baseline - 50 * s, 2 * s, dark);
    wheel(cx + 16 * s, 9 * s);
    wheel(cx + 68 * s, 9 * s);
  }
  // Tender.
  float tx = x + 3 * 92 * s;
  img.FillRoundRect(tx, baseline - 48 * s, tx + 60 * s, baseline - 14 * s, 3 * s, body);
  wheel(tx + 14 * s, 9 * s);
  wheel(tx + 46 * s, 9 * s);
  // Locomotive: cab, boiler, smokebox, chimney, dome, cowcatcher.
  float lx = tx + 66 * s;
  img.FillRoundRect(lx, baseline - 84 * s, lx + 40 * s, baseline - 20 * s, 3 * s, body);
  img.FillRoundRect(lx - 4 * s, baseline - 90 * s, lx + 44 * s, baseline - 82 * s, 3 * s, dark);
  if (detailed) img.FillRoundRect(lx + 10 * s, baseline - 76 * s, lx + 30 * s, baseline - 58 * s, 2 * s, Hex(0xFFD880));
  img.FillRoundRect(lx + 38 * s, baseline - 66 * s, lx + 130 * s, baseline - 26 * s, 18 * s,
                    detailed ? Hex(0x23402E) : body);
  if (detailed)
    for (int k = 0; k < 4; ++k)
      img.FillRect(lx + (52 + k * 20) * s, baseline - 66 * s, lx + (55 + k * 20) * s, baseline - 26 * s, Hex(0xB08A40));
  img.FillRoundRect(lx + 122 * s, baseline - 70 * s, lx + 142 * s, baseline - 24 * s, 5 * s, dark);
  img.FillPolygon({lx + 112 * s, baseline - 66 * s, lx + 108 * s, baseline - 96 * s, lx + 130 * s, baseline - 96 * s,
                   lx + 126 * s, baseline - 66 * s},
                  dark);
  img.FillRoundRect(lx + 72 * s, baseline - 78 * s, lx + 90 * s, baseline - 62 * s, 8 * s,
                    detailed ? Hex(0xB08A40) : body);
  img.FillPolygon({lx + 140 * s, baseline - 24 * s, lx + 156 * s, baseline - 2 * s, lx + 130 * s, baseline - 2 * s},
                  dark);
  wheel(lx + 20 * s, 10 * s);
  wheel(lx + 56 * s, 15 * s);
  wheel(lx + 92 * s, 15 * s);
  wheel(lx + 126 * s, 9 * s);
  img.DrawLine(lx + 56 * s, baseline - 15 * s, lx + 92 * s, baseline - 15 * s, 3 * s,
               Hex(0xB0B0B0, detailed ? 1.0f : 0.0f));
  // Steam trail drifting back over the train.
  for (int i = 0; i < 9; ++i) {
    float px = lx + 118 * s - i * 34 * s, py = baseline - 106 * s - i * 9 * s - 10 * s * Hash2(i, 3, 5);
    float r = (12 + i * 4.5f) * s;
    img.FillCircle(px, py, r, Hex(0xF4F4F0, 0.75f - i * 0.07f));
  }
}

void PaintMenuTitle(Image& img) {
  // The pages draw their own titles over this picture in rows 80 to 120, so the lettering, glow and shadow
  // included, stays above row 76.
  DrawTextCentered(img, "KORVASH", 640, 40, TitleStyle(58));
}

void AddScenePictures(FileSet& out) {
  Add(out, "menu1.tga", Menu());
  Add(out, "loading.tga", Loading());
  for (int i = 0; i < 5; ++i) Add(out, "load_" + std::to_string(i) + ".tga", Slide(i));
}

}  // namespace datagen

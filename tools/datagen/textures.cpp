// Painted textures the models name: terrain, water, stone, wood, trees, the train atlases, targets, gun, aircraft.
#include <cmath>
#include <functional>
#include <string>

#include "tools/datagen/pictures.h"

namespace datagen {
namespace {

constexpr float kPi = 3.14159265f;

void Add(FileSet& out, const std::string& name, const Image& img) { out.Add("Textures/" + name, EncodeTga(img)); }

// A tiling texture: f gets coordinates in [0,1) and the tiling period helpers wrap.
Image Tile(int n, const std::function<Color(float u, float v)>& f) {
  Image img(n, n);
  img.Fill([&](float x, float y) { return f(x / n, y / n); });
  return img;
}

Image Grass() {
  return Tile(256, [](float u, float v) {
    float n = TileFbm(u * 8, v * 8, 8, 401, 5);
    float blades = TileNoise(u * 128, v * 32, 128, 403);
    Color c = Mix(Hex(0x3F7A2A), Hex(0x7DB24A), n);
    c = Mix(c, Hex(0xA8C860), Smooth(0.75f, 0.95f, blades) * 0.4f);
    float flowers = TileNoise(u * 64, v * 64, 64, 405);
    if (flowers > 0.93f) c = Mix(c, Hex(0xF0E8A0), 0.6f);
    return c;
  });
}

Image Rock() {
  return Tile(256, [](float u, float v) {
    float n = TileFbm(u * 6, v * 6, 6, 411, 6);
    float cracks = std::fabs(TileFbm(u * 4, v * 4, 4, 413, 4) - 0.5f);
    Color c = Mix(Hex(0x6E6960), Hex(0xA8A296), n);
    c = Mix(c, Hex(0x3A3632), Smooth(0.04f, 0.0f, cracks) * 0.8f);
    float moss = Smooth(0.6f, 0.75f, TileFbm(u * 3, v * 3, 3, 415, 4));
    return Mix(c, Hex(0x5A7A3A), moss * 0.5f);
  });
}

Image Sand() {
  return Tile(128, [](float u, float v) {
    float n = TileFbm(u * 8, v * 8, 8, 421, 5);
    float pebbles = TileNoise(u * 48, v * 48, 48, 423);
    Color c = Mix(Hex(0x8A7A5A), Hex(0xC8B488), n);
    return Mix(c, Hex(0x6A6050), Smooth(0.8f, 0.95f, pebbles) * 0.6f);
  });
}

// Ballast with sleepers across v: the track runs along v, one sleeper per 1/4 of the tile.
Image Track() {
  return Tile(128, [](float u, float v) {
    float n = TileFbm(u * 16, v * 16, 16, 431, 4);
    Color c = Mix(Hex(0x5A554E), Hex(0x8E877C), n);
    float sv = std::fmod(v * 4, 1.0f);
    bool sleeper = sv > 0.2f && sv < 0.5f && u > 0.12f && u < 0.88f;
    if (sleeper) {
      float grain = TileNoise(u * 64, v * 8, 64, 433);
      c = Mix(Hex(0x3E2A1C), Hex(0x5E4430), grain);
    }
    return c;
  });
}

Image Water() {
  Image img = Tile(128, [](float u, float v) {
    float n = TileFbm(u * 4, v * 8, 4, 441, 5);
    float ripple = 0.5f + 0.5f * std::sin((v * 8 + n * 2) * 2 * kPi);
    Color c = Mix(Hex(0x1F5F7A), Hex(0x5FA8C0), n);
    c = Mix(c, Hex(0xD8F0F8), Smooth(0.85f, 1.0f, ripple) * 0.5f);
    c.a = 190 / 255.0f;
    return c;
  });
  return img;
}

Image Waterfall() {
  Image img(128, 512);
  img.Fill([](float x, float y) {
    float u = x / 128, v = y / 512;
    // Both noises repeat once across and once down the picture, so the sheet shows no seam
    // where the texture repeats along the fall.
    float streak = TileFbm2(u * 16, v * 2, 16, 2, 451, 4);
    float fine = TileNoise2(u * 64, v * 16, 64, 16, 453);
    Color c = Mix(Hex(0x9CCDE0), Hex(0xFFFFFF), Smooth(0.35f, 0.75f, streak * 0.7f + fine * 0.3f));
    c.a = 0.55f + 0.4f * streak;
    return c;
  });
  return img;
}

Image Foam() {
  return Tile(128, [](float u, float v) {
    float n = TileFbm(u * 8, v * 8, 8, 461, 5);
    Color c = Mix(Hex(0xB8DCE8), Hex(0xFFFFFF), n);
    c.a = Smooth(0.3f, 0.7f, n);
    return c;
  });
}

Image BridgeSteel() {
  return Tile(128, [](float u, float v) {
    float n = TileFbm(u * 8, v * 8, 8, 471, 4);
    Color c = Mix(Hex(0x4A4F55), Hex(0x6E747A), n);
    float rust = Smooth(0.6f, 0.8f, TileFbm(u * 4, v * 4, 4, 473, 4));
    c = Mix(c, Hex(0x7A4A2A), rust * 0.5f);
    // Rivet rows along both edges of the tile.
    float rv = std::fmod(u * 16, 1.0f);
    for (float edge : {0.06f, 0.94f}) {
      float d = std::hypot((rv - 0.5f) / 16, v - edge);
      if (d < 0.018f) c = Mix(c, Hex(0x9AA0A6), 0.8f);
    }
    return c;
  });
}

// Dressed stone blocks: used for piers, arch, portals and tunnel walls (tonnel is darker).
Image Masonry(uint32_t seed, const Color& light, const Color& dark) {
  return Tile(256, [=](float u, float v) {
    float rows = 8;
    float ry = v * rows;
    int row = static_cast<int>(ry);
    float off = (row % 2) ? 0.5f : 0.0f;
    float rx = u * 4 + off;
    int col = static_cast<int>(std::floor(rx));
    float fx = rx - col, fy = ry - row;
    float block = Hash2(col & 3, row, seed);
    float n = TileFbm(u * 16, v * 16, 16, seed + 1, 4);
    Color c = Mix(dark, light, 0.35f + 0.4f * block + 0.3f * (n - 0.5f));
    float mortar = std::min(std::min(fx, 1 - fx) * 4, std::min(fy, 1 - fy));
    c = Mix(Scale(dark, 0.55f), c, Smooth(0.02f, 0.06f, mortar));
    return c;
  });
}

Image Planks(uint32_t seed, const Color& light, const Color& dark, int boards) {
  return Tile(256, [=](float u, float v) {
    float bv = v * boards;
    int b = static_cast<int>(bv);
    float fy = bv - b;
    float grain = TileNoise(u * 4, v * 64, 4, seed + b);
    Color c = Mix(dark, light, 0.3f + 0.5f * grain + 0.2f * Hash2(b, 0, seed));
    return Mix(Scale(dark, 0.5f), c, Smooth(0.0f, 0.08f, std::min(fy, 1 - fy)));
  });
}

Image Roof() {
  return Tile(128, [](float u, float v) {
    float rv = v * 8;
    int row = static_cast<int>(rv);
    float rx = u * 8 + (row % 2) * 0.5f;
    float fy = rv - row, fx = rx - std::floor(rx);
    float n = TileFbm(u * 8, v * 8, 8, 491, 3);
    Color c = Mix(Hex(0x7A2A20), Hex(0xB0483A), n * 0.7f + Hash2(static_cast<int>(rx) & 7, row, 493) * 0.3f);
    float edge = std::min(fy, std::min(fx, 1 - fx) * 2);
    return Mix(Hex(0x3A1410), c, Smooth(0.0f, 0.12f, edge));
  });
}

Image HouseWall() {
  Image img = Tile(128, [](float u, float v) {
    float n = TileFbm(u * 8, v * 8, 8, 501, 4);
    Color c = Mix(Hex(0xD8CCB0), Hex(0xF0E6D0), n);
    // A window with shutters in the middle of the tile.
    if (u > 0.35f && u < 0.65f && v > 0.3f && v < 0.65f) {
      bool frame = u < 0.38f || u > 0.62f || v < 0.33f || v > 0.62f || std::fabs(u - 0.5f) < 0.015f;
      c = frame ? Hex(0xF4F0E8) : Mix(Hex(0x203040), Hex(0x6080A0), (0.65f - v) * 2);
    } else if ((u > 0.22f && u < 0.34f) || (u > 0.66f && u < 0.78f)) {
      if (v > 0.3f && v < 0.65f) c = Mix(Hex(0x2E5A3A), Hex(0x3E7A4A), TileNoise(u * 32, v * 4, 32, 503));
    }
    if (v > 0.92f) c = Hex(0x7A7060);
    return c;
  });
  return img;
}

// Alpha-cut tree cards: a broad birch-like tree (derevo) and a pine (el). Trunk at the bottom centre.
Image TreeCard(bool pine) {
  Image img(128, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 128; ++x) {
      float fx = (x + 0.5f - 64) / 64, fy = (y + 0.5f) / 256;
      Color c{0, 0, 0, 0};
      float trunkW = pine ? 0.07f : 0.06f;
      if (std::fabs(fx) < trunkW && fy > 0.55f) {
        float bark = ValueNoise(x / 2.0f, y / 6.0f, pine ? 511 : 513);
        c = pine ? Mix(Hex(0x3A2618), Hex(0x5A4028), bark)
                 : Mix(Hex(0xE8E4DA), Hex(0x303028), Smooth(0.7f, 0.8f, bark));
        c.a = 1;
      }
      float n = Fbm(x / 9.0f, y / 9.0f, pine ? 515 : 517, 4);
      if (pine) {
        // Tiers of drooping branches narrowing to the top.
        float width = (fy - 0.04f) * 0.95f * (0.85f + 0.15f * std::sin(fy * 40));
        if (fy > 0.04f && fy < 0.9f && std::fabs(fx) < width * (0.75f + 0.4f * n)) {
          c = Mix(Hex(0x173A20), Hex(0x3A6A34), n * 0.8f + (1 - fy) * 0.2f);
          c.a = 1;
        }
      } else {
        float d = std::hypot(fx / 0.85f, (fy - 0.36f) / 0.34f);
        if (d < 0.8f + 0.45f * (n - 0.5f) * 2) {
          c = Mix(Hex(0x3F7A2C), Hex(0x9CC85A), n * 0.8f + (0.4f - fy) * 0.4f);
          c.a = 1;
        }
      }
      img.At(x, y) = c;
    }
  img.ClearBorder();
  return img;
}

// The locomotive atlas: a 4 × 4 grid of 128-pixel cells, see the cell list in the train model.
Image LocoAtlas() {
  Image img(512, 512);
  img.Fill([](float x, float y) {
    int cx = static_cast<int>(x) / 128, cy = static_cast<int>(y) / 128;
    float u = std::fmod(x, 128.0f) / 128, v = std::fmod(y, 128.0f) / 128;
    float n = Fbm(x / 16, y / 16, 521, 4);
    int cell = cy * 4 + cx;
    Color c;
    switch (cell) {
      case 0: {  // boiler green with brass bands
        c = Mix(Hex(0x1E4A30), Hex(0x2E6A46), n);
        c = Mix(c, Hex(0x9AD0A8), Smooth(0.3f, 0.0f, std::fabs(v - 0.3f)) * 0.25f);
        float band = std::fmod(u * 4, 1.0f);
        if (band < 0.08f) c = Mix(Hex(0xB08A40), Hex(0xF0D080), Smooth(0.3f, 0.0f, std::fabs(v - 0.3f)));
        break;
      }
      case 1: c = Mix(Hex(0x18181A), Hex(0x34343A), n); break;  // black iron
      case 2: c = Mix(Hex(0x7A1A14), Hex(0xA82A20), n); break;  // red frame paint
      case 3: c = Mix(Hex(0xA07A30), Hex(0xF0D080), Clamp01(0.6f - std::fabs(v - 0.35f) + n * 0.4f)); break;
      case 4: {  // cab side: green with a lit window
        c = Mix(Hex(0x1E4A30), Hex(0x2E6A46), n);
        if (u > 0.2f && u < 0.8f && v > 0.12f && v < 0.5f)
          c = (u < 0.25f || u > 0.75f || v < 0.17f || v > 0.45f) ? Hex(0xB08A40)
                                                                 : Mix(Hex(0x302A20), Hex(0xE8C070), v * 1.5f);
        if (v > 0.9f) c = Hex(0xB08A40);
        break;
      }
      case 5: {  // wheel face: red spokes, steel tyre
        float r = std::hypot(u - 0.5f, v - 0.5f) * 2;
        float a = std::atan2(v - 0.5f, u - 0.5f);
        c = Hex(0x202022);
        if (r > 0.85f)
          c = Mix(Hex(0x8A8A90), Hex(0xC8C8D0), n);
        else if (r < 0.18f || std::pow(std::fabs(std::cos(a * 5)), 20.0f) > 0.3f || (r > 0.72f && r < 0.85f))
          c = Mix(Hex(0x8A1A14), Hex(0xB02A20), n);
        break;
      }
      case 6: {  // smokebox door with rivets
        float r = std::hypot(u - 0.5f, v - 0.5f) * 2;
        c = Mix(Hex(0x202024), Hex(0x3A3A40), n);
        if (std::fabs(r - 0.8f) < 0.03f) c = Hex(0x9A9AA0);
        if (r < 0.1f) c = Hex(0xC8A050);
        break;
      }
      case 7: c = Mix(Hex(0x5A3A20), Hex(0x8A6040), ValueNoise(x / 40, y / 3, 523)); break;  // wood
      default: c = Mix(Hex(0x2A2A2E), Hex(0x4A4A50), n); break;
    }
    return c;
  });
  return img;
}

Image CarAtlas() {
  Image img(512, 512);
  img.Fill([](float x, float y) {
    int cx = static_cast<int>(x) / 128, cy = static_cast<int>(y) / 128;
    float u = std::fmod(x, 128.0f) / 128, v = std::fmod(y, 128.0f) / 128;
    float n = Fbm(x / 16, y / 16, 531, 4);
    int cell = cy * 4 + cx;
    Color c;
    switch (cell) {
      case 0: {  // van side: vertical red-brown boards with a frame
        float board = std::fmod(u * 10, 1.0f);
        c = Mix(Hex(0x6A2A1A), Hex(0x9A4A2A), ValueNoise(x / 3, y / 50, 533) * 0.6f + n * 0.4f);
        c = Mix(Scale(c, 0.5f), c, Smooth(0.0f, 0.1f, std::min(board, 1 - board)));
        if (u < 0.04f || u > 0.96f || v < 0.05f || v > 0.95f || std::fabs(u - v) < 0.02f) c = Hex(0x2A2A2E);
        break;
      }
      case 1: c = Mix(Hex(0x6A6A6E), Hex(0x8E8E94), n); break;  // roof
      case 2: c = Mix(Hex(0x1C1C20), Hex(0x3A3A40), n); break;  // iron
      case 3: {                                                 // crate
        c = Mix(Hex(0x9A7A48), Hex(0xC8A468), ValueNoise(x / 30, y / 3, 535));
        float e = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
        if (e < 0.08f || std::fabs(u - v) < 0.05f) c = Hex(0x6A4E2A);
        break;
      }
      case 4: {  // wheel face
        float r = std::hypot(u - 0.5f, v - 0.5f) * 2;
        c = r > 0.82f ? Mix(Hex(0x8A8A90), Hex(0xC0C0C8), n) : Mix(Hex(0x202022), Hex(0x3A3A3E), n);
        if (r < 0.2f) c = Hex(0x5A5A60);
        break;
      }
      case 5: c = Mix(Hex(0x7A1A14), Hex(0xA82A20), n); break;  // red
      case 6: {                                                 // deck planks
        float board = std::fmod(v * 8, 1.0f);
        c = Mix(Hex(0x5A4028), Hex(0x8A6A44), ValueNoise(x / 40, y / 3, 537));
        c = Mix(Scale(c, 0.6f), c, Smooth(0.0f, 0.1f, std::min(board, 1 - board)));
        break;
      }
      case 7: c = Mix(Hex(0x3A5A2A), Hex(0x5A7A3A), n); break;  // tarpaulin
      default: c = Mix(Hex(0x2A2A2E), Hex(0x4A4A50), n); break;
    }
    return c;
  });
  return img;
}

// Target skin: u around the body, v from top (0) to bottom (1); the face looks along u = 0.5.
Image LemonSkin(const Color& light, const Color& dark) {
  Image img(256, 256);
  img.Fill([=](float x, float y) {
    float u = x / 256, v = y / 256;
    float pores = TileNoise(u * 64, v * 64, 64, 541);
    float n = TileFbm(u * 4, v * 4, 4, 543, 4);
    Color c = Mix(dark, light, 0.55f + 0.35f * n - 0.15f * Smooth(0.8f, 0.1f, pores));
    // Cheeks.
    for (float cu : {0.42f, 0.58f}) {
      float d = std::hypot((u - cu) * 2.2f, v - 0.52f);
      c = Mix(c, Hex(0xFF8060), Smooth(0.06f, 0.0f, d) * 0.5f);
    }
    // Angry brows above the eyes.
    float bl = SdSegment(u, v, 0.42f, 0.27f, 0.48f, 0.31f), br = SdSegment(u, v, 0.52f, 0.31f, 0.58f, 0.27f);
    c = Mix(c, Hex(0x2A1A08), Smooth(0.012f, 0.004f, std::min(bl, br)));
    return c;
  });
  return img;
}

Image GunMetal() {
  return Tile(128, [](float u, float v) {
    float n = TileFbm(u * 8, v * 16, 8, 551, 4);
    float brushed = TileNoise(u * 2, v * 128, 2, 553);
    return Mix(Hex(0x26282C), Hex(0x50545C), n * 0.6f + brushed * 0.4f);
  });
}

Image PlaneSkin() {
  return Tile(128, [](float u, float v) {
    float n = TileFbm(u * 4, v * 4, 4, 561, 4);
    Color c = Mix(Hex(0xB8B048), Hex(0xD8D070), n);
    if (std::fabs(v - 0.5f) < 0.06f) c = Hex(0x8A1A14);
    return c;
  });
}

Image Propeller() {
  Image img(64, 64);
  img.Fill([](float x, float y) {
    float r = std::hypot(x - 32, y - 32) / 30;
    Color c = Hex(0x303030);
    c.a = r < 1 ? 0.35f * (0.5f + 0.5f * std::cos(std::atan2(y - 32, x - 32) * 2)) + 0.15f : 0;
    if (r > 0.9f && r < 1) c = Mix(Hex(0xE8D040), c, 0.3f), c.a = 0.5f;
    if (r < 0.12f) c = Hex(0x202020), c.a = 1;
    return c;
  });
  img.ClearBorder();
  return img;
}

Image Fish() {
  return Tile(64, [](float u, float v) {
    float n = TileFbm(u * 4, v * 4, 4, 571, 3);
    Color c = Mix(Hex(0x405A6A), Hex(0xC8D8E0), Clamp01(v * 1.4f - 0.1f));
    float scales = std::sin(u * 40) * std::sin(v * 40);
    c = Scale(c, 0.9f + 0.15f * scales + 0.1f * n);
    if (std::fabs(v - 0.55f) < 0.04f) c = Mix(c, Hex(0xE07060), 0.5f);
    return c;
  });
}

}  // namespace

void AddModelTextures(FileSet& out) {
  Add(out, "trava.tga", Grass());
  Add(out, "kamen.tga", Rock());
  Add(out, "pesok.tga", Sand());
  Add(out, "put.tga", Track());
  Add(out, "voda.tga", Water());
  Add(out, "vodopad.tga", Waterfall());
  Add(out, "pena.tga", Foam());
  Add(out, "most.tga", BridgeSteel());
  Add(out, "stena.tga", Masonry(481, Hex(0xB8AE98), Hex(0x7A7260)));
  Add(out, "tonnel.tga", Masonry(483, Hex(0x5A5650), Hex(0x2A2824)));
  Add(out, "doski.tga", Planks(485, Hex(0x9A7A50), Hex(0x5A4028), 8));
  Add(out, "dom.tga", HouseWall());
  Add(out, "krysha.tga", Roof());
  Add(out, "derevo.tga", TreeCard(false));
  Add(out, "el.tga", TreeCard(true));
  Add(out, "parovoz.tga", LocoAtlas());
  Add(out, "vagon.tga", CarAtlas());
  Add(out, "limon.tga", LemonSkin(Hex(0xFFE640), Hex(0xC8A000)));
  Add(out, "limon2.tga", LemonSkin(Hex(0xB8E048), Hex(0x5A9A20)));
  Add(out, "limon3.tga", LemonSkin(Hex(0xFFB040), Hex(0xD06A10)));
  Add(out, "limon4.tga", LemonSkin(Hex(0xFFF090), Hex(0xD8B830)));
  Add(out, "limon5.tga", LemonSkin(Hex(0xFF9070), Hex(0xC04A30)));
  Add(out, "pulemet.tga", GunMetal());
  Add(out, "samolet.tga", PlaneSkin());
  Add(out, "vint.tga", Propeller());
  Add(out, "ryba.tga", Fish());
}

}  // namespace datagen

// FreeType text rendering: glyph coverage masks composited with outline, glow and shadow.
#include "tools/datagen/text.h"

#include <algorithm>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <memory>
#include <stdexcept>
#include <vector>

namespace datagen {
namespace {

struct FaceFile {
  const char* pattern;
  const char* fallback;
};

const FaceFile kFaces[] = {
    {"DejaVu Sans:style=Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
    {"DejaVu Sans Condensed:style=Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"},
    {"DejaVu Serif:style=Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"},
    {"DejaVu Sans:style=Book", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
};

std::string FindFontFile(const FaceFile& f) {
  std::string result;
  if (FcInit()) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(f.pattern));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        std::string(reinterpret_cast<char*>(family)).rfind("DejaVu", 0) == 0)
      result = reinterpret_cast<char*>(file);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pat);
  }
  if (result.empty()) {
    if (FILE* fp = fopen(f.fallback, "rb")) {
      fclose(fp);
      result = f.fallback;
    }
  }
  return result;
}

class Fonts {
 public:
  Fonts() {
    if (FT_Init_FreeType(&lib_)) throw std::runtime_error("FreeType could not start");
    for (int i = 0; i < 4; ++i) {
      std::string path = FindFontFile(kFaces[i]);
      if (path.empty() || FT_New_Face(lib_, path.c_str(), 0, &faces_[i]))
        throw std::runtime_error(std::string("font not found: ") + kFaces[i].pattern + " (install fonts-dejavu-core)");
    }
  }
  ~Fonts() {
    for (FT_Face f : faces_)
      if (f) FT_Done_Face(f);
    FT_Done_FreeType(lib_);
  }
  FT_Face Get(Face f, float size) {
    FT_Face face = faces_[static_cast<int>(f)];
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(size)));
    return face;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face faces_[4] = {};
};

Fonts& TheFonts() {
  static Fonts fonts;
  return fonts;
}

std::vector<uint32_t> Decode(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    uint8_t c = static_cast<uint8_t>(s[i]);
    uint32_t cp;
    int extra;
    if (c < 0x80) {
      cp = c;
      extra = 0;
    } else if ((c >> 5) == 6) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c >> 4) == 14) {
      cp = c & 0x0F;
      extra = 2;
    } else {
      cp = c & 0x07;
      extra = 3;
    }
    ++i;
    for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<uint8_t>(s[i]) & 0x3F);
    out.push_back(cp);
  }
  return out;
}

struct Mask {
  int w = 0, h = 0;
  std::vector<float> v;
  float& At(int x, int y) { return v[static_cast<size_t>(y) * w + x]; }
  float Get(int x, int y) const {
    return (x < 0 || y < 0 || x >= w || y >= h) ? 0.0f : v[static_cast<size_t>(y) * w + x];
  }
};

// Renders the text's coverage; (originX, originY) is the baseline start inside the mask.
Mask RenderMask(const std::string& utf8, const TextStyle& st, int pad, int& originX, int& originY) {
  FT_Face face = TheFonts().Get(st.face, st.size);
  int ascent = static_cast<int>(std::ceil(face->size->metrics.ascender / 64.0));
  int descent = static_cast<int>(std::ceil(-face->size->metrics.descender / 64.0));
  int width = static_cast<int>(std::ceil(TextWidth(utf8, st))) + 4;
  Mask m;
  m.w = width + 2 * pad;
  m.h = ascent + descent + 2 * pad;
  m.v.assign(static_cast<size_t>(m.w) * m.h, 0.0f);
  originX = pad + 1;
  originY = pad + ascent;
  float pen = originX;
  FT_UInt prev = 0;
  for (uint32_t cp : Decode(utf8)) {
    FT_UInt gi = FT_Get_Char_Index(face, cp);
    if (prev && gi && FT_HAS_KERNING(face)) {
      FT_Vector k;
      FT_Get_Kerning(face, prev, gi, FT_KERNING_DEFAULT, &k);
      pen += k.x / 64.0f;
    }
    if (FT_Load_Glyph(face, gi, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) continue;
    FT_GlyphSlot g = face->glyph;
    int gx = static_cast<int>(std::lround(pen)) + g->bitmap_left;
    int gy = originY - g->bitmap_top;
    for (unsigned r = 0; r < g->bitmap.rows; ++r)
      for (unsigned c = 0; c < g->bitmap.width; ++c) {
        int x = gx + static_cast<int>(c), y = gy + static_cast<int>(r);
        if (x < 0 || y < 0 || x >= m.w || y >= m.h) continue;
        float a = g->bitmap.buffer[r * g->bitmap.pitch + c] / 255.0f;
        m.At(x, y) = std::max(m.At(x, y), a);
      }
    pen += g->advance.x / 64.0f + st.tracking;
    prev = gi;
  }
  return m;
}

Mask Dilate(const Mask& m, float radius) {
  Mask out = m;
  int r = static_cast<int>(std::ceil(radius));
  std::vector<std::pair<std::pair<int, int>, float>> offs;
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx) {
      float w = Clamp01(radius + 0.5f - std::hypot(static_cast<float>(dx), static_cast<float>(dy)));
      if (w > 0) offs.push_back({{dx, dy}, w});
    }
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      float best = 0;
      for (auto& o : offs) best = std::max(best, m.Get(x + o.first.first, y + o.first.second) * o.second);
      out.At(x, y) = best;
    }
  return out;
}

Mask Blur(const Mask& m, int radius) {
  Mask a = m, b = m;
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < m.h; ++y)
      for (int x = 0; x < m.w; ++x) {
        float s = 0;
        for (int k = -radius; k <= radius; ++k) s += a.Get(x + k, y);
        b.At(x, y) = s / (2 * radius + 1);
      }
    for (int y = 0; y < m.h; ++y)
      for (int x = 0; x < m.w; ++x) {
        float s = 0;
        for (int k = -radius; k <= radius; ++k) s += b.Get(x, y + k);
        a.At(x, y) = s / (2 * radius + 1);
      }
  }
  return a;
}

}  // namespace

void RequireFonts() { TheFonts(); }

float TextWidth(const std::string& utf8, const TextStyle& st) {
  FT_Face face = TheFonts().Get(st.face, st.size);
  float pen = 0;
  FT_UInt prev = 0;
  auto cps = Decode(utf8);
  for (uint32_t cp : cps) {
    FT_UInt gi = FT_Get_Char_Index(face, cp);
    if (prev && gi && FT_HAS_KERNING(face)) {
      FT_Vector k;
      FT_Get_Kerning(face, prev, gi, FT_KERNING_DEFAULT, &k);
      pen += k.x / 64.0f;
    }
    if (FT_Load_Glyph(face, gi, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT)) continue;
    pen += face->glyph->advance.x / 64.0f + st.tracking;
    prev = gi;
  }
  return cps.empty() ? 0 : pen - st.tracking;
}

float FitSize(const std::string& utf8, TextStyle style, float maxWidth) {
  while (style.size > 6 && TextWidth(utf8, style) + 2 * style.outline > maxWidth) style.size -= 1;
  return style.size;
}

float CapHeight(const TextStyle& st) {
  FT_Face face = TheFonts().Get(st.face, st.size);
  if (FT_Load_Char(face, 'H', FT_LOAD_DEFAULT)) return st.size * 0.73f;
  return face->glyph->metrics.height / 64.0f;
}

void DrawText(Image& img, const std::string& utf8, float x, float baseline, const TextStyle& st) {
  int pad = static_cast<int>(std::ceil(st.outline + st.glow * 2 + std::fabs(st.shadow))) + 2;
  int ox, oy;
  Mask fill = RenderMask(utf8, st, pad, ox, oy);
  int left = static_cast<int>(std::lround(x)) - ox;
  int top = static_cast<int>(std::lround(baseline)) - oy;
  Mask outer = st.outline > 0 ? Dilate(fill, st.outline) : fill;
  // Where the fill gradient runs: from the cap top to the baseline.
  float capTop = oy - CapHeight(st);
  auto paintMask = [&](const Mask& m, int dx, int dy, const std::function<Color(int)>& colorAt) {
    for (int y = 0; y < m.h; ++y)
      for (int xx = 0; xx < m.w; ++xx) {
        float a = m.v[static_cast<size_t>(y) * m.w + xx];
        if (a > 0) img.Blend(left + xx + dx, top + y + dy, colorAt(y), a);
      }
  };
  if (st.glow > 0) {
    Mask g = Blur(Dilate(outer, st.glow * 0.5f), static_cast<int>(std::ceil(st.glow / 2)));
    paintMask(g, 0, 0, [&](int) { return st.glowColor; });
  }
  if (st.shadow != 0) {
    int s = static_cast<int>(std::lround(st.shadow));
    paintMask(outer, s, s, [&](int) { return st.shadowColor; });
  }
  if (st.outline > 0) paintMask(outer, 0, 0, [&](int) { return st.outlineColor; });
  paintMask(fill, 0, 0, [&](int y) { return Mix(st.top, st.bottom, Clamp01((y - capTop) / (oy - capTop))); });
}

void DrawTextCentered(Image& img, const std::string& utf8, float cx, float cy, const TextStyle& st) {
  float w = TextWidth(utf8, st);
  DrawText(img, utf8, cx - w / 2, cy + CapHeight(st) / 2, st);
}

}  // namespace datagen

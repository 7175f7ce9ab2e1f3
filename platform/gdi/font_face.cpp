// Font faces over FreeType, chosen through fontconfig: metrics, hinted advances and glyph coverage.
#include "platform/gdi/internal/font_face.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include FT_TRUETYPE_TABLES_H
#include FT_SYNTHESIS_H

namespace platform::gdi {
namespace {

// Faces the game names that no Debian package installs, with the installed
// face that stands in for each.
struct StandIn {
  const char* face;
  const char* standIn;
};
constexpr StandIn kStandIns[] = {
    {"Pointedly Mad", "DejaVu Sans"},  // the decorative face of the top-scores page
};

// Always present where the game runs (fonts-dejavu-core); also what tests measure.
constexpr const char* kFallbackFamily = "DejaVu Sans";

constexpr int kDefaultEmPixels = 16;  // a height of 0: 12 points at 96 dots per inch
// The upper bound of the em size, in whole pixels.
constexpr int64_t kMaxEmPixels = 16384;

// Rounds a positive quotient up; a zero or negative numerator gives 0.
int64_t CeilDiv(int64_t a, int64_t b) { return a <= 0 ? 0 : (a + b - 1) / b; }

}  // namespace

// --- FontFace -------------------------------------------------------------

FontFace::FontFace(FT_Face face, std::string family, bool embolden, bool oblique)
    : face_(face), family_(std::move(family)), embolden_(embolden), oblique_(oblique) {
  // Marks every cached advance as not yet measured.
  advances_.fill(-1);
}

// Frees the FreeType face that this object took ownership of.
FontFace::~FontFace() { FT_Done_Face(face_); }

bool FontFace::SetHeight(int height) {
  // Only a scalable face with a known em can be sized to an arbitrary height.
  if (!FT_IS_SCALABLE(face_) || face_->units_per_EM == 0) return false;
  const int64_t upem = face_->units_per_EM;

  // The cell: the Windows ascent and descent when the face has them.
  int64_t asc = 0;
  int64_t desc = 0;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
  // The OS/2 Windows ascent and descent are used only when the table exists, its version is not
  // 0xFFFF and it gives a non-empty cell. Otherwise FreeType's ascender is used, along with its
  // descender with the sign flipped.
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    asc = os2->usWinAscent;
    desc = os2->usWinDescent;
  } else {
    asc = face_->ascender;
    desc = -static_cast<int64_t>(face_->descender);
  }
  // A face with no usable metrics gets a cell one em high, all of it ascent.
  if (asc + desc <= 0) {
    asc = upem;
    desc = 0;
  }

  // The em size in 26.6 pixels.
  int64_t em = 0;
  if (height < 0) {
    em = -static_cast<int64_t>(height) * 64;
  } else if (height > 0) {
    // A positive height is a cell height, scaled to an em with rounding. A height of 20, 2048
    // units per em and a 2400-unit cell give (20 × 64 × 2048 + 1200) / 2400 = 1092, about 17.06
    // pixels.
    em = (static_cast<int64_t>(height) * 64 * upem + (asc + desc) / 2) / (asc + desc);
  } else {
    em = kDefaultEmPixels * 64;
  }
  // Keeps the em between one pixel and kMaxEmPixels.
  em = std::clamp<int64_t>(em, 64, kMaxEmPixels * 64);
  // At 72 dots per inch, a 26.6 point size equals the same number of pixels.
  if (FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(em), 72, 72) != 0) return false;

  // Continuing the example, an ascent of 1900 gives ceil(1900 × 1092 / 131072) = 16 and a descent
  // of 500 gives 5, a cell of 21.
  ascent_ = static_cast<int>(CeilDiv(asc * em, upem * 64));
  descent_ = static_cast<int>(CeilDiv(desc * em, upem * 64));
  // A positive height asks for exactly that cell.
  if (height > 0 && em < kMaxEmPixels * 64) {
    ascent_ = std::min(ascent_, height);
    descent_ = height - ascent_;
  }
  // Keeps the cell at least one pixel high.
  if (ascent_ + descent_ <= 0) ascent_ = 1;
  // Advances depend on the size, so the cache is cleared.
  advances_.fill(-1);
  return true;
}

bool FontFace::Load(unsigned char c) {
  // Single-byte text is read as Latin-1.
  const FT_UInt index = FT_Get_Char_Index(face_, c);
  if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT) != 0) return false;
  // The synthetic slant and weight are applied to the loaded slot, so both advances and renders
  // include them.
  if (oblique_) FT_GlyphSlot_Oblique(face_->glyph);
  if (embolden_) FT_GlyphSlot_Embolden(face_->glyph);
  return true;
}

int FontFace::Advance(unsigned char c) {
  if (advances_[c] < 0) {
    int advance = 0;
    // A 26.6 advance is rounded to the nearest pixel: 600 units give (600 + 32) / 64 = 9. A failed
    // load or a negative advance caches 0.
    if (Load(c)) advance = static_cast<int>(std::max<FT_Pos>(0, (face_->glyph->advance.x + 32) / 64));
    advances_[c] = advance;
  }
  return advances_[c];
}

bool FontFace::Render(unsigned char c, GlyphCoverage& out) {
  out = GlyphCoverage{};
  if (!Load(c)) return false;
  FT_GlyphSlot slot = face_->glyph;
  // A glyph loaded as a bitmap is used as it is; an outline is rendered to 8-bit gray.
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bm = slot->bitmap;
  // Any pixel mode other than gray or mono is refused.
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) return false;
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.width = static_cast<int>(bm.width);
  out.rows = static_cast<int>(bm.rows);
  out.pitch = bm.pitch;
  out.mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
  // A negative pitch means the buffer starts with the bottom row.
  out.pixels =
      bm.pitch >= 0 || bm.buffer == nullptr ? bm.buffer : bm.buffer + static_cast<ptrdiff_t>(out.rows - 1) * -bm.pitch;
  return true;
}

// --- FontLibrary ----------------------------------------------------------

FontLibrary::~FontLibrary() {
  if (library_ != nullptr) FT_Done_FreeType(library_);
  if (config_ != nullptr) FcConfigDestroy(config_);
}

bool FontLibrary::Start() {
  if (started_) return true;
  // A failed start is remembered, so later calls fail without retrying.
  if (failed_) return false;
  config_ = FcInitLoadConfigAndFonts();
  // config_ is kept even when FreeType fails, and the destructor frees it.
  if (config_ == nullptr || FT_Init_FreeType(&library_) != 0) {
    library_ = nullptr;
    failed_ = true;
    return false;
  }
  started_ = true;
  return true;
}

bool FontLibrary::IsInstalled(const std::string& family) {
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  bool installed = false;
  // Lists the installed fonts whose family equals the name exactly. Each object created here is
  // freed on every path.
  if (pattern != nullptr && objects != nullptr &&
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()))) {
    FcFontSet* set = FcFontList(config_, pattern, objects);
    installed = set != nullptr && set->nfont > 0;
    if (set != nullptr) FcFontSetDestroy(set);
  }
  if (objects != nullptr) FcObjectSetDestroy(objects);
  if (pattern != nullptr) FcPatternDestroy(pattern);
  return installed;
}

std::unique_ptr<FontFace> FontLibrary::OpenMatch(const std::string& family, const FontRequest& request) {
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return nullptr;
  // A weight of 0 or below means normal (400), and anything above 1000 is capped.
  const int weight = request.weight <= 0 ? 400 : std::min(request.weight, 1000);
  // An empty family leaves the choice to fontconfig's defaults.
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Substitution must run before matching so that aliases and default values are filled in.
  FcConfigSubstitute(config_, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config_, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return nullptr;

  std::unique_ptr<FontFace> face;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
    // The index selects the face within a collection file.
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcChar8* matchedFamily = nullptr;
    FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily);
    FT_Face ftFace = nullptr;
    if (FT_New_Face(library_, reinterpret_cast<const char*>(file), index, &ftFace) == 0) {
      // GDI thickens and slants a face that has no bold or italic of its
      // own; the face file says what it is.
      const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_OS2));
      const bool faceIsBold = (ftFace->style_flags & FT_STYLE_FLAG_BOLD) != 0 ||
                              (os2 != nullptr && os2->version != 0xFFFF && os2->usWeightClass >= 600);
      const bool faceIsItalic = (ftFace->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
      // Emboldening is synthesized only when a weight of 600 or more is asked of a face that is
      // not already bold. Slanting is synthesized only when italic is asked of an upright face.
      const bool embolden = weight >= 600 && !faceIsBold;
      const bool oblique = request.italic && !faceIsItalic;
      face = std::make_unique<FontFace>(
          ftFace, matchedFamily != nullptr ? reinterpret_cast<const char*>(matchedFamily) : "", embolden, oblique);
      // A face that cannot be sized is dropped, and its destructor closes the FreeType face.
      if (!face->SetHeight(request.height)) face.reset();
    }
  }
  FcPatternDestroy(match);
  return face;
}

std::unique_ptr<FontFace> FontLibrary::Open(const FontRequest& request) {
  if (!Start()) return nullptr;
  std::string family = request.face;
  // A requested name listed in kStandIns that is not installed is replaced by its listed
  // replacement. The comparison ignores case.
  for (const StandIn& s : kStandIns) {
    if (strcasecmp(family.c_str(), s.face) == 0 && !IsInstalled(family)) {
      family = s.standIn;
      break;
    }
  }
  std::unique_ptr<FontFace> face = OpenMatch(family, request);
  // If the requested family gives nothing, one more match is tried with the fallback family.
  if (face == nullptr) face = OpenMatch(kFallbackFamily, request);
  return face;
}

}  // namespace platform::gdi

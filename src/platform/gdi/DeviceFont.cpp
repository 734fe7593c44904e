/*
 * Turns a LOGFONTW into a sized FreeType face and works out which face draws each character and
 * how wide it is. Create picks an em from lfHeight, asks the library for a match and a face, then
 * fills the text metrics. Locate tries the primary face first, then fallback fonts that are sorted
 * on first need, and caches each answer per character. Learn loads the glyph with the font's load
 * flags and stores its rounded advance in the AdvanceCache that Advance and Measure read.
 */
#include "DeviceFont.h"

#include <unicode/uchar.h>

#include FT_SYNTHESIS_H

#include "Shaping.h"

#include <algorithm>
#include <climits>

namespace {

// The em used when lfHeight is zero, scaled by resolution and rounded: 96 dpi gives 12 pixels, 144
// dpi gives 18.
constexpr int kDefaultEmAt96Dpi = 12;
constexpr LONG kLargestPixelSize = 1000;

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Rounds a 26.6 fixed-point value up to whole pixels.
int Pixels(FT_Pos value) { return static_cast<int>((value + 63) >> 6); }

}  // namespace

void AdvanceCache::Store(char32_t c, int advance) {
  if (c >= 0x10000) {
    beyond_[c] = advance;
    return;
  }
  // A Basic Multilingual Plane page is allocated on its first store and filled with -1, which Find
  // reads as unknown, so a stored advance of 0 still counts as known.
  auto& page = bmp_[c >> 8];
  if (!page) {
    page = std::make_unique<Page>();
    page->fill(-1);
  }
  (*page)[c & 0xFF] = advance;
}

std::shared_ptr<DeviceFont> DeviceFont::Create(FontLibrary& library, const LOGFONTW& request, int pixelsPerInch) {
  const LONG height = std::clamp(request.lfHeight, -kLargestPixelSize, kLargestPixelSize);
  const int defaultEm = std::max(1, (kDefaultEmAt96Dpi * pixelsPerInch + 48) / 96);
  // A cell height holds the em plus some leading; the match only needs an approximate size.
  const int em = height < 0 ? -height : height > 0 ? std::max(1, height * 6 / 7) : defaultEm;

  std::optional<FontMatch> match = library.Match(request, em);
  if (!match) return nullptr;
  std::shared_ptr<FontFace> face =
      height > 0 ? library.FaceForCell(match->font.get(), height) : library.FaceAtEm(match->font.get(), em);
  if (!face) return nullptr;

  std::shared_ptr<DeviceFont> font(new DeviceFont(library, request, std::move(*match), std::move(face)));
  font->ComputeMetrics(pixelsPerInch);
  return font;
}

DeviceFont::DeviceFont(FontLibrary& library, const LOGFONTW& request, FontMatch match, std::shared_ptr<FontFace> face)
    : library_(library),
      request_(request),
      match_(std::move(match)),
      primary_(Styled(std::move(face), match_.font.get())),
      loadFlags_(request.lfQuality == CLEARTYPE_COMPAT_QUALITY ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO),
      antiAliased_(request.lfQuality == CLEARTYPE_COMPAT_QUALITY) {}

std::u16string DeviceFont::Family() const {
  FcChar8* name = nullptr;
  if (FcPatternGetString(match_.font.get(), FC_FAMILY, 0, &name) != FcResultMatch) return {};
  return ToUtf16(reinterpret_cast<const char*>(name));
}

DeviceFont::FaceUse DeviceFont::Styled(std::shared_ptr<FontFace> face, const FcPattern* font) const {
  // A matched font carries fontconfig's own verdict (embolden, a shearing matrix, with weight and
  // slant set to what they make); a fallback font only its real weight and slant.
  FcBool embolden = FcFalse;
  FcMatrix* matrix = nullptr;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
  FcPatternGetBool(font, FC_EMBOLDEN, 0, &embolden);
  FcPatternGetMatrix(font, FC_MATRIX, 0, &matrix);
  FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(font, FC_SLANT, 0, &slant);
  const LONG wanted = request_.lfWeight == FW_DONTCARE ? FW_NORMAL : request_.lfWeight;
  const bool wantsItalic = request_.lfItalic != 0;
  // Bold is synthesised when fontconfig asks for it, or when a semibold or heavier request got a
  // face lighter than demibold (FW_BOLD with a regular face, for example). Oblique is applied when
  // italic is wanted and the face either shears or is upright.
  return {std::move(face), embolden == FcTrue || (wanted >= FW_SEMIBOLD && weight < FC_WEIGHT_DEMIBOLD),
          wantsItalic && ((matrix != nullptr && matrix->xy != 0) || slant == FC_SLANT_ROMAN)};
}

std::optional<char32_t> DeviceFont::Shown(char32_t c) {
  if (c == U'\t') return U' ';
  const auto type = u_charType(static_cast<UChar32>(c));
  if (type == U_CONTROL_CHAR) return std::nullopt;
  // Prepended concatenation marks are format characters with a visible glyph.
  if (type == U_FORMAT_CHAR && !u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_PREPENDED_CONCATENATION_MARK)) {
    return std::nullopt;
  }
  return c;
}

GlyphSource DeviceFont::Locate(char32_t c) {
  if (FT_UInt glyph = FT_Get_Char_Index(primary_.face->Get(), c); glyph != 0) {
    return {primary_.face.get(), glyph, primary_.embolden, primary_.oblique};
  }
  // A character the primary face lacks is searched in the fallbacks only once; the answer is kept
  // even when it is the primary face's .notdef glyph.
  if (auto found = fallbackGlyphs_.find(c); found != fallbackGlyphs_.end()) return found->second;
  const GlyphSource source =
      FromFallback(c).value_or(GlyphSource{primary_.face.get(), 0, primary_.embolden, primary_.oblique});
  fallbackGlyphs_.emplace(c, source);
  return source;
}

std::optional<GlyphSource> DeviceFont::FromFallback(char32_t c) {
  // The sort runs once; the flag is set even when it fails, so a missing fallback set is not
  // requested again.
  if (!fallbacksSorted_) {
    fallbackFonts_ = library_.Fallbacks(match_);
    fallbacksSorted_ = true;
  }
  if (!fallbackFonts_) return std::nullopt;
  for (int i = 0; i < fallbackFonts_->nfont; ++i) {
    const FcPattern* font = fallbackFonts_->fonts[i];
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch || !FcCharSetHasChar(charset, c)) {
      continue;
    }
    auto use = fallbackFaces_.find(i);
    if (use == fallbackFaces_.end()) {
      // Fallback faces are sized to the primary face's pixel size and kept by their index in the
      // sorted set; a face that fails to load is skipped.
      std::shared_ptr<FontFace> face = library_.FaceAtEm(font, primary_.face->PixelSize());
      if (!face) continue;
      use = fallbackFaces_.emplace(i, Styled(std::move(face), font)).first;
    }
    if (FT_UInt glyph = FT_Get_Char_Index(use->second.face->Get(), c); glyph != 0) {
      return GlyphSource{use->second.face.get(), glyph, use->second.embolden, use->second.oblique};
    }
  }
  return std::nullopt;
}

int DeviceFont::Learn(char32_t c) {
  int advance = 0;
  if (std::optional<char32_t> shown = Shown(c)) {
    const GlyphSource source = Locate(*shown);
    FT_Face face = source.face->Get();
    if (FT_Load_Glyph(face, source.glyph, loadFlags_) == 0) {
      if (source.embolden) FT_GlyphSlot_Embolden(face->glyph);
      // Emboldening widens the glyph before its advance is read, and the 26.6 advance is rounded
      // to the nearest pixel. A character that is not shown, or whose glyph fails to load, stores
      // 0 so it is not tried again.
      advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    }
  }
  advances_.Store(c, advance);
  return advance;
}

DeviceFont::Extent DeviceFont::Measure(std::u16string_view text, std::optional<std::int64_t> maxExtent, int* dx) {
  if (Needs(text).shaping) return MeasureShaped(*this, text, maxExtent, dx);
  std::int64_t width = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = text[i];
    std::size_t units = 1;
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An
      // unpaired surrogate is measured as itself.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      units = 2;
    }
    const std::int64_t next = width + Advance(c);
    if (maxExtent && next > *maxExtent) break;
    width = next;
    if (dx != nullptr) std::fill_n(dx + i, units, static_cast<int>(std::min<std::int64_t>(width, INT_MAX)));
    i += units;
  }
  return {i, width};
}

void DeviceFont::ComputeMetrics(int pixelsPerInch) {
  FT_Face face = primary_.face->Get();
  const FT_Size_Metrics& size = face->size->metrics;
  const int ascent = AscenderPixels(face);
  const int descent = DescenderPixels(face);
  // FT_GlyphSlot_Embolden widens every glyph by this much.
  const int emboldening =
      primary_.embolden ? static_cast<int>((FT_MulFix(face->units_per_EM, size.y_scale) / 24 + 32) >> 6) : 0;

  metrics_.tmHeight = ascent + descent;
  metrics_.tmAscent = ascent;
  metrics_.tmDescent = descent;
  // Internal leading is the cell minus the em; external leading is the line gap beyond the cell.
  // Both are floored at 0.
  metrics_.tmInternalLeading = std::max(0, metrics_.tmHeight - primary_.face->PixelSize());
  metrics_.tmExternalLeading = std::max(0, Pixels(size.height) - metrics_.tmHeight);
  metrics_.tmAveCharWidth = Advance(U'x');
  metrics_.tmMaxCharWidth = Pixels(size.max_advance) + emboldening;
  metrics_.tmWeight = request_.lfWeight == FW_DONTCARE ? FW_NORMAL : request_.lfWeight;
  metrics_.tmDigitizedAspectX = pixelsPerInch;
  metrics_.tmDigitizedAspectY = pixelsPerInch;
  metrics_.tmFirstChar = u' ';
  metrics_.tmLastChar = u'\xFFFC';
  metrics_.tmDefaultChar = u'?';
  metrics_.tmBreakChar = u' ';
  metrics_.tmItalic = request_.lfItalic != 0 ? 1 : 0;
  metrics_.tmUnderlined = request_.lfUnderline != 0 ? 1 : 0;
  metrics_.tmStruckOut = request_.lfStrikeOut != 0 ? 1 : 0;
  // In GDI, TMPF_FIXED_PITCH set means a variable-pitch font, so the bit is set when the face is
  // not fixed width.
  metrics_.tmPitchAndFamily = TMPF_VECTOR | TMPF_TRUETYPE | (FT_IS_FIXED_WIDTH(face) ? 0 : TMPF_FIXED_PITCH);
}

/*
 * Wraps FreeType and fontconfig. It converts text between UTF-8 and UTF-16 with ICU, matches a
 * LOGFONTW to a font pattern, sorts fallback fonts for that request, and loads sized faces. Faces
 * are keyed by file, index and pixel size and held through weak pointers, so fonts asking for the
 * same face at the same size share one FT_Face while any of them lives. FaceForCell searches for
 * the em whose cell fits a height; Families and Styles list scalable fonts.
 */
#include "FontLibrary.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <climits>
#include <set>
#include <tuple>

namespace {

using FcObjectSetPtr = std::unique_ptr<FcObjectSet, CDeleter<FcObjectSetDestroy>>;

const FcChar8* FcText(const std::string& text) { return reinterpret_cast<const FcChar8*>(text.c_str()); }

std::u16string FcName(const FcPattern* pattern, const char* object) {
  FcChar8* name = nullptr;
  if (FcPatternGetString(pattern, object, 0, &name) != FcResultMatch) return {};
  return ToUtf16(reinterpret_cast<const char*>(name));
}

// Lists the scalable fonts that match `pattern` with the given objects.
FcFontSetPtr List(FcConfig* config, FcPattern* pattern, FcObjectSet* objects) {
  // Adds the scalable requirement to the caller's pattern, so only outline fonts are listed.
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  return FcFontSetPtr(FcFontList(config, pattern, objects));
}

}  // namespace

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  icu::UnicodeString(text.data(), static_cast<int32_t>(text.size())).toUTF8String(out);
  return out;
}

std::u16string ToUtf16(std::string_view text) {
  icu::UnicodeString wide =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  return std::u16string(wide.getBuffer(), static_cast<std::size_t>(wide.length()));
}

hb_font_t* FontFace::Shaper(FT_Int32 loadFlags) {
  // Each set of load flags gets its own HarfBuzz font, made on first use and kept with the face,
  // so shaping uses the same hinting as drawing.
  HbFontPtr& shaper = shapers_[loadFlags];
  if (!shaper) {
    shaper.reset(hb_ft_font_create_referenced(face_.get()));
    hb_ft_font_set_load_flags(shaper.get(), loadFlags);
  }
  return shaper.get();
}

int AscenderPixels(FT_Face face) { return static_cast<int>((face->size->metrics.ascender + 63) >> 6); }

// The descender is negative, so it is negated before rounding up: -205 in 26.6 gives (205 + 63) >>
// 6 = 4 pixels.
int DescenderPixels(FT_Face face) { return static_cast<int>((-face->size->metrics.descender + 63) >> 6); }

std::unique_ptr<FontLibrary> FontLibrary::Open() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) {
    // FreeType is released here because no FontLibrary exists yet to own it.
    FT_Done_FreeType(library);
    return nullptr;
  }
  return std::unique_ptr<FontLibrary>(new FontLibrary(library, config));
}

FontLibrary::FontLibrary(FT_Library library, FcConfig* config) : library_(library), config_(config) {}

FontLibrary::~FontLibrary() = default;

std::optional<FontMatch> FontLibrary::Match(const LOGFONTW& request, int pixelSize) {
  // lfFaceName may fill all LF_FACESIZE units with no NUL, so the search stops at the end of the
  // array.
  const WCHAR* faceEnd = std::find(request.lfFaceName, request.lfFaceName + LF_FACESIZE, u'\0');
  std::u16string_view face(request.lfFaceName, static_cast<std::size_t>(faceEnd - request.lfFaceName));
  const std::string family = face.empty() ? "sans-serif" : ToUtf8(face);
  // FW_DONTCARE (0) becomes 400; other weights are clamped to 1..1000 before conversion to
  // fontconfig's scale.
  const int weight = request.lfWeight == 0 ? 400 : std::clamp<int>(request.lfWeight, 1, 1000);

  FcPatternPtr pattern(FcPatternCreate());
  if (!pattern) return std::nullopt;
  FcPatternAddString(pattern.get(), FC_FAMILY, FcText(family));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern.get(), FC_SLANT, request.lfItalic != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, pixelSize);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  // Configuration substitution, then default substitution, run before FcFontMatch. The substituted
  // pattern is kept in the match alongside the font, and Fallbacks sorts on it.
  FcConfigSubstitute(config_.get(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());

  FcResult result = FcResultNoMatch;
  FcPatternPtr font(FcFontMatch(config_.get(), pattern.get(), &result));
  if (!font) return std::nullopt;
  return FontMatch{std::move(pattern), std::move(font)};
}

FcFontSetPtr FontLibrary::Fallbacks(const FontMatch& match) {
  FcResult result = FcResultNoMatch;
  // Returns fonts sorted best first for the same request; trimming drops fonts that add no
  // characters beyond the earlier ones.
  return FcFontSetPtr(FcFontSort(config_.get(), match.request.get(), FcTrue, nullptr, &result));
}

std::optional<FontLibrary::FaceKey> FontLibrary::KeyOf(const FcPattern* font, int pixelSize) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  int index = 0;
  FcPatternGetInteger(font, FC_INDEX, 0, &index);
  return FaceKey{reinterpret_cast<const char*>(file), index, pixelSize};
}

std::shared_ptr<FontFace> FontLibrary::Cached(const FaceKey& key) const {
  auto found = faces_.find(key);
  // An entry whose face has been released locks to null and counts as not cached.
  return found != faces_.end() ? found->second.lock() : nullptr;
}

FtFacePtr FontLibrary::Load(const FaceKey& key) const {
  FT_Face face = nullptr;
  if (FT_New_Face(library_.get(), key.file.c_str(), key.index, &face) != 0) return nullptr;
  FtFacePtr owned(face);
  // The face is owned before the scalable check, so a rejected face is still freed.
  if (!FT_IS_SCALABLE(face)) return nullptr;
  return owned;
}

std::shared_ptr<FontFace> FontLibrary::Share(FaceKey key, FtFacePtr face) {
  // Dead entries are removed first. Share runs only after Cached found no live face for the key,
  // so emplace always inserts.
  std::erase_if(faces_, [](const auto& entry) { return entry.second.expired(); });
  auto shared = std::make_shared<FontFace>(std::move(face), key.pixelSize);
  faces_.emplace(std::move(key), shared);
  return shared;
}

std::shared_ptr<FontFace> FontLibrary::FaceAtEm(const FcPattern* font, int pixelSize) {
  std::optional<FaceKey> key = KeyOf(font, pixelSize);
  if (!key) return nullptr;
  if (auto cached = Cached(*key)) return cached;
  FtFacePtr face = Load(*key);
  // The cache is checked before the file is opened; a face that cannot take the size is dropped.
  if (!face || FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(pixelSize)) != 0) return nullptr;
  return Share(std::move(*key), std::move(face));
}

std::shared_ptr<FontFace> FontLibrary::FaceForCell(const FcPattern* font, int cellHeight) {
  std::optional<FaceKey> key = KeyOf(font, 0);
  if (!key) return nullptr;
  FtFacePtr face = Load(*key);
  if (!face) return nullptr;

  // Start from the em height the unscaled metrics give, then step to the largest that fits.
  const int span = face->ascender - face->descender;
  // Cell 16, 2048 units per em, ascender 1900 and descender -500 give a span of 2400 and em =
  // (32768 + 1200) / 2400 = 14. A non-positive span starts from the cell height.
  int em = span > 0 ? std::max(1, (cellHeight * face->units_per_EM + span / 2) / span) : cellHeight;
  auto cellAt = [&](int size) {
    // A size FreeType refuses counts as too tall, so neither loop settles on it.
    if (FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(size)) != 0) return INT_MAX;
    return AscenderPixels(face.get()) + DescenderPixels(face.get());
  };
  while (em > 1 && cellAt(em) > cellHeight) --em;
  while (em < cellHeight && cellAt(em + 1) <= cellHeight) ++em;

  key->pixelSize = em;
  if (auto cached = Cached(*key)) return cached;
  // The search leaves the face at the last size it tried, so the chosen em is set again. Note that
  // the file has been opened even when a cached face is returned above.
  if (FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(em)) != 0) return nullptr;
  return Share(std::move(*key), std::move(face));
}

std::vector<std::u16string> FontLibrary::Families() {
  FcPatternPtr pattern(FcPatternCreate());
  FcObjectSetPtr objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  if (!pattern || !objects) return {};
  FcFontSetPtr fonts = List(config_.get(), pattern.get(), objects.get());
  if (!fonts) return {};

  // A font lists its family first, then the other names it is known by (a style's own family
  // name, the name in other languages): each family is listed once, by its first name.
  std::set<std::u16string> names;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* name = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch) continue;
    std::u16string family = ToUtf16(reinterpret_cast<const char*>(name));
    // A name must fit in lfFaceName together with its NUL; the set sorts the names and drops
    // duplicates.
    if (!family.empty() && family.size() < LF_FACESIZE) names.insert(std::move(family));
  }
  return {names.begin(), names.end()};
}

std::vector<FontStyle> FontLibrary::Styles(std::u16string_view family) {
  FcPatternPtr pattern(FcPatternCreate());
  FcObjectSetPtr objects(FcObjectSetBuild(FC_STYLE, FC_WEIGHT, FC_SLANT, nullptr));
  if (!pattern || !objects) return {};
  FcPatternAddString(pattern.get(), FC_FAMILY, FcText(ToUtf8(family)));
  FcFontSetPtr fonts = List(config_.get(), pattern.get(), objects.get());
  if (!fonts) return {};

  std::vector<FontStyle> styles;
  for (int i = 0; i < fonts->nfont; ++i) {
    const FcPattern* font = fonts->fonts[i];
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    // Any slant other than roman, oblique included, counts as italic.
    styles.push_back({FcName(font, FC_STYLE), FcWeightToOpenType(weight), slant != FC_SLANT_ROMAN});
  }
  // Styles are ordered by weight, then upright before italic, then name; styles equal in all three
  // are kept once.
  auto order = [](const FontStyle& s) { return std::tie(s.weight, s.italic, s.name); };
  std::sort(styles.begin(), styles.end(), [&](const auto& a, const auto& b) { return order(a) < order(b); });
  styles.erase(
      std::unique(styles.begin(), styles.end(), [&](const auto& a, const auto& b) { return order(a) == order(b); }),
      styles.end());
  return styles;
}

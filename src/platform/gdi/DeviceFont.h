// A font of the device: the LOGFONTW it was made from, its face at the pixel size lfHeight gives,
// the fallback faces for characters the face lacks, its text metrics and a cache of advances.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "FontLibrary.h"
#include "platform/font.h"

// Where a character's glyph comes from: the face that has it (the font's own or a fallback; the
// font's own .notdef glyph when no face has it) and how the face is styled.
struct GlyphSource {
  FontFace* face;
  FT_UInt glyph;
  bool embolden;  // synthetic bold: FT_GlyphSlot_Embolden after loading
  bool oblique;   // synthetic italic: FT_GlyphSlot_Oblique after loading
};

// Glyph advances in whole pixels, looked up once per character: an array per page of 256 code
// points in the Basic Multilingual Plane, a hash map beyond it.
class AdvanceCache {
 public:
  std::optional<int> Find(char32_t c) const {
    if (c < 0x10000) {
      const auto& page = bmp_[c >> 8];
      if (page && (*page)[c & 0xFF] >= 0) return (*page)[c & 0xFF];
      return std::nullopt;
    }
    auto found = beyond_.find(c);
    return found != beyond_.end() ? std::optional<int>(found->second) : std::nullopt;
  }
  void Store(char32_t c, int advance);

 private:
  using Page = std::array<std::int32_t, 256>;
  std::array<std::unique_ptr<Page>, 256> bmp_;
  std::unordered_map<char32_t, int> beyond_;
};

class DeviceFont {
 public:
  // Null when no face can be matched and loaded for the request.
  static std::shared_ptr<DeviceFont> Create(FontLibrary& library, const LOGFONTW& request, int pixelsPerInch);

  const LOGFONTW& Request() const { return request_; }
  // The family of the face fontconfig matched for the request, by its first name.
  std::u16string Family() const;
  const TEXTMETRICW& Metrics() const { return metrics_; }
  // FreeType load flags for this font's rendering: light hinting for anti-aliased text, full
  // hinting for monochrome. Measuring uses them too, so measured and drawn advances agree.
  FT_Int32 LoadFlags() const { return loadFlags_; }
  bool AntiAliased() const { return antiAliased_; }

  // The character measured and drawn for `c`: a space for a tab, none for control and zero-width
  // format characters.
  static std::optional<char32_t> Shown(char32_t c);
  GlyphSource Locate(char32_t c);
  int Advance(char32_t c) {
    if (std::optional<int> known = advances_.Find(c)) return *known;
    return Learn(c);
  }

  struct Extent {
    std::size_t units;  // UTF-16 units measured
    std::int64_t width;
  };
  // A run of units of a shaped piece and its width (Shaping.h).
  struct MeasuredCluster {
    std::uint32_t units;
    int width;
  };
  // A shaped piece as measuring needs it: its clusters, each prefix a line may end with (its units
  // and its width drawn alone) and the widest of those.
  struct MeasuredPiece {
    std::vector<MeasuredCluster> clusters;
    std::vector<MeasuredCluster> ends;
    int widest = 0;
  };
  // The shaped pieces this font has measured, by their text: a document repeats its words, and
  // shaping costs far more than a look-up.
  std::unordered_map<std::u16string, MeasuredPiece>& MeasuredPieces() { return measuredPieces_; }
  // Measures `text` character by character (a surrogate pair is one character), stopping before
  // the first character that would take the width past `maxExtent`. `dx`, when given, receives the
  // width after each measured unit; both units of a pair get the same width. Text that needs
  // shaping is measured by its clusters (MeasureShaped, Shaping.h).
  Extent Measure(std::u16string_view text, std::optional<std::int64_t> maxExtent, int* dx);

 private:
  struct FaceUse {
    std::shared_ptr<FontFace> face;
    bool embolden;
    bool oblique;
  };

  DeviceFont(FontLibrary& library, const LOGFONTW& request, FontMatch match, std::shared_ptr<FontFace> face);
  FaceUse Styled(std::shared_ptr<FontFace> face, const FcPattern* font) const;
  int Learn(char32_t c);
  std::optional<GlyphSource> FromFallback(char32_t c);
  void ComputeMetrics(int pixelsPerInch);

  FontLibrary& library_;
  LOGFONTW request_;
  FontMatch match_;
  FaceUse primary_;
  FT_Int32 loadFlags_;
  bool antiAliased_;
  TEXTMETRICW metrics_{};
  AdvanceCache advances_;
  FcFontSetPtr fallbackFonts_;  // sorted on the first character the face lacks
  bool fallbacksSorted_ = false;
  std::unordered_map<int, FaceUse> fallbackFaces_;  // by index in fallbackFonts_
  std::unordered_map<char32_t, GlyphSource> fallbackGlyphs_;
  std::unordered_map<std::u16string, MeasuredPiece> measuredPieces_;
};

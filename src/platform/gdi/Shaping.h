// Text beyond one glyph per character: which characters HarfBuzz shapes with their neighbours or
// make a line read right to left, and the clusters of glyphs such text is measured and drawn as.
//
// A text is cut into pieces: a piece runs between separators (spaces, U+3000, control
// characters, each a piece of its own) and ends after a comma, hyphen-minus, full stop, colon or
// semicolon, the characters a line may break after. A piece that holds a character that needs
// shaping is shaped as a whole, on its own (nothing around it is its context); every other
// character is a cluster of its own glyph at the font's advance, as unshaped text always was.
// A line cut at a piece boundary therefore measures as the sum of its pieces, whatever follows.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "DeviceFont.h"

// The character at unit `i` of `text` (a surrogate pair's, or a lone surrogate as itself) and the
// units it takes.
char32_t CharAt(std::u16string_view text, std::size_t i);
std::size_t UnitsAt(std::u16string_view text, std::size_t i);

// True for a character that takes part in shaping: the letters of scripts that join or reorder
// (Arabic, Syriac, Thaana, N'Ko, the Indic scripts, Thai and Lao, Tibetan, Myanmar, Khmer,
// Mongolian, conjoining jamo and the like) and every combining mark.
bool NeedsShaping(char32_t c);

struct TextNeeds {
  bool shaping;     // a character needs shaping
  bool reordering;  // a character may make part of the line read right to left
};
TextNeeds Needs(std::u16string_view text);

struct ShapedGlyph {
  GlyphSource source;
  int x;  // from the cluster's left edge
  int y;  // above the baseline
};

// Units [begin, end) of the text drawn as glyphs [firstGlyph, firstGlyph + glyphCount) within a
// cell `width` across: a character, or a base with its marks, or a ligature.
struct Cluster {
  std::uint32_t begin;
  std::uint32_t end;
  std::uint32_t firstGlyph;
  std::uint32_t glyphCount;
  int width;
  bool shaped;  // by HarfBuzz; otherwise one character at its own advance
  int x;        // the cell's left edge once laid out on a line
  // The text before the cluster, shaped alone, gives the glyphs before it again.
  bool safeToBreak;
};

struct ShapedText {
  std::vector<Cluster> clusters;
  std::vector<ShapedGlyph> glyphs;
  void Clear() {
    clusters.clear();
    glyphs.clear();
  }
};

// The clusters of `text` in logical order (their x not set). Without `withGlyphs` only the widths
// are found: the glyphs of unshaped characters are not looked up.
void ShapeText(DeviceFont& font, std::u16string_view text, bool withGlyphs, ShapedText& out);

// DeviceFont::Measure for a text with characters that need shaping: the width of a prefix is that
// of its pieces, the last one measured alone up to the prefix's end, as a line ending there is
// drawn. With a limit, measuring goes on through the prefixes a line may end with (never before a
// mark that shapes with the character before it) and stops before the first wider than the limit.
// Which prefix that is depends on no character after the first prefix that is too wide.
DeviceFont::Extent MeasureShaped(DeviceFont& font, std::u16string_view text, std::optional<std::int64_t> maxExtent,
                                 int* dx);

#include "Shaping.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <climits>

namespace {

constexpr std::uint8_t kShapes = 1;
constexpr std::uint8_t kRightToLeft = 2;

struct Range {
  char32_t first;
  char32_t last;
};

// Blocks whose letters join, reorder or stack; combining marks are found by category.
constexpr Range kShapingBlocks[] = {
    {0x0591, 0x05C7},    // Hebrew points and cantillation
    {0x0600, 0x08FF},    // Arabic, Syriac, Thaana, N'Ko, Samaritan, Mandaic and their extensions
    {0x0900, 0x0DFF},    // Devanagari to Sinhala
    {0x0E00, 0x0EFF},    // Thai, Lao
    {0x0F00, 0x109F},    // Tibetan, Myanmar
    {0x1100, 0x11FF},    // conjoining Hangul jamo
    {0x1700, 0x18AF},    // Philippine scripts, Khmer, Mongolian
    {0x1900, 0x1AFF},    // Limbu, Tai Le, New Tai Lue, Buginese, Tai Tham
    {0x1B00, 0x1C4F},    // Balinese, Sundanese, Batak, Lepcha
    {0x1CD0, 0x1CFF},    // Vedic extensions
    {0xA800, 0xA82F},    // Syloti Nagri
    {0xA840, 0xA8FF},    // Phags-pa, Saurashtra, Devanagari extended
    {0xA900, 0xAAFF},    // Kayah Li to Meetei Mayek extensions, Hangul jamo extended-A
    {0xABC0, 0xABFF},    // Meetei Mayek
    {0xD7B0, 0xD7FF},    // Hangul jamo extended-B
    {0x10A00, 0x10A5F},  // Kharoshthi
    {0x10AC0, 0x10AFF},  // Manichaean
    {0x10B80, 0x10BAF},  // Psalter Pahlavi
    {0x10D00, 0x10D3F},  // Hanifi Rohingya
    {0x10F30, 0x10FFF},  // Sogdian to Elymaic
    {0x11000, 0x11DFF},  // Brahmi and the scripts that follow it
    {0x16F00, 0x16F9F},  // Miao
    {0x1E900, 0x1E95F},  // Adlam
};

std::uint8_t Classify(char32_t c) {
  std::uint8_t flags = 0;
  const auto code = static_cast<UChar32>(c);
  const auto type = u_charType(code);
  if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK ||
      std::any_of(std::begin(kShapingBlocks), std::end(kShapingBlocks),
                  [c](const Range& range) { return c >= range.first && c <= range.last; })) {
    flags |= kShapes;
  }
  switch (u_charDirection(code)) {
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_ARABIC_NUMBER:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_RIGHT_TO_LEFT_OVERRIDE:
    case U_RIGHT_TO_LEFT_ISOLATE:
    case U_FIRST_STRONG_ISOLATE:
      flags |= kRightToLeft;
      break;
    default:
      break;
  }
  return flags;
}

// The Basic Multilingual Plane classified once, so the test costs a load per character.
const std::vector<std::uint8_t>& BmpFlags() {
  static const std::vector<std::uint8_t> flags = [] {
    std::vector<std::uint8_t> table(0x10000);
    for (char32_t c = 0; c < 0x10000; ++c) table[c] = Classify(c);
    return table;
  }();
  return flags;
}

std::uint8_t Flags(char32_t c) { return c < 0x10000 ? BmpFlags()[c] : Classify(c); }

// Spaces and control characters stand between pieces, each a piece of its own.
bool IsSeparator(char32_t c) { return c <= 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x3000; }

// A line may break after these (line fitting's break characters), so a piece ends with them.
bool EndsPiece(char32_t c) { return c == U',' || c == U'-' || c == U'.' || c == U':' || c == U';'; }

// The end of the piece that starts at `begin`, and whether it needs shaping.
std::size_t PieceEnd(std::u16string_view text, std::size_t begin, bool& shaped) {
  shaped = false;
  std::size_t k = begin;
  if (IsSeparator(CharAt(text, k))) return k + UnitsAt(text, k);
  while (k < text.size()) {
    const char32_t c = CharAt(text, k);
    if (IsSeparator(c)) break;
    if (Flags(c) & kShapes) shaped = true;
    k += UnitsAt(text, k);
    if (EndsPiece(c)) break;
  }
  return k;
}

int Pixels(hb_position_t value) { return static_cast<int>((value + 32) >> 6); }

// What FT_GlyphSlot_Embolden adds to an advance, in 26.6 units.
hb_position_t Emboldening(FT_Face face) {
  return static_cast<hb_position_t>(FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24);
}

void AddCharacter(DeviceFont& font, std::u16string_view text, std::size_t i, bool withGlyphs, ShapedText& out) {
  const char32_t c = CharAt(text, i);
  Cluster cluster{static_cast<std::uint32_t>(i),
                  static_cast<std::uint32_t>(i + UnitsAt(text, i)),
                  static_cast<std::uint32_t>(out.glyphs.size()),
                  0,
                  font.Advance(c),
                  false,
                  0,
                  true};
  if (withGlyphs) {
    if (std::optional<char32_t> shown = DeviceFont::Shown(c)) {
      out.glyphs.push_back({font.Locate(*shown), 0, 0});
      cluster.glyphCount = 1;
    }
  }
  out.clusters.push_back(cluster);
}

// A run of a piece shaped in one call: one face, one direction, one script.
struct Item {
  std::size_t begin;  // units of the piece
  std::size_t end;
  GlyphSource style;  // the face and its styling; the glyph is unused
  bool rightToLeft;
  hb_script_t script;      // HB_SCRIPT_INVALID while only common characters were met
  std::size_t scriptFrom;  // the unit that set `script`
};

bool SameStyle(const GlyphSource& a, const GlyphSource& b) {
  return a.face == b.face && a.embolden == b.embolden && a.oblique == b.oblique;
}

std::vector<Item> Itemize(DeviceFont& font, std::u16string_view piece) {
  std::vector<Item> items;
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  for (std::size_t k = 0; k < piece.size(); k += UnitsAt(piece, k)) {
    const char32_t c = CharAt(piece, k);
    const auto code = static_cast<UChar32>(c);
    const auto type = u_charType(code);
    // Marks and joiners stay with the face of their base when it has them, so marks sit on it.
    const bool attaches = type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_FORMAT_CHAR;
    GlyphSource style{};
    if (attaches && !items.empty() &&
        (type == U_FORMAT_CHAR || FT_Get_Char_Index(items.back().style.face->Get(), c) != 0)) {
      style = items.back().style;
    } else {
      style = font.Locate(c);
    }
    // Letters of right-to-left scripts are shaped right to left; digits, punctuation and letters of
    // other scripts left to right (the line's order is the bidi algorithm's), marks and joiners
    // with what they follow.
    const auto direction = u_charDirection(code);
    bool rightToLeft = direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC;
    if ((direction == U_DIR_NON_SPACING_MARK || direction == U_BOUNDARY_NEUTRAL) && !items.empty()) {
      rightToLeft = items.back().rightToLeft;
    }
    const hb_script_t script = hb_unicode_script(unicode, c);
    const bool real = script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED && script != HB_SCRIPT_UNKNOWN;
    const std::size_t end = k + UnitsAt(piece, k);
    if (!items.empty()) {
      Item& last = items.back();
      if (SameStyle(last.style, style) && last.rightToLeft == rightToLeft &&
          (!real || last.script == HB_SCRIPT_INVALID || last.script == script)) {
        last.end = end;
        if (real && last.script == HB_SCRIPT_INVALID) {
          last.script = script;
          last.scriptFrom = k;
        }
        continue;
      }
    }
    items.push_back({k, end, style, rightToLeft, real ? script : HB_SCRIPT_INVALID, k});
  }
  return items;
}

// The characters HarfBuzz looks at beyond an item's ends (HB_BUFFER_CONTEXT_LENGTH).
constexpr std::size_t kContextUnits = 5;

// Shapes the piece text[begin, end) alone and appends its clusters in logical order.
void ShapePiece(DeviceFont& font, std::u16string_view text, std::size_t begin, std::size_t end, HbBufferPtr& buffer,
                ShapedText& out) {
  const std::u16string_view piece = text.substr(begin, end - begin);
  if (!buffer) buffer.reset(hb_buffer_create());
  hb_buffer_t* shaping = buffer.get();
  for (const Item& item : Itemize(font, piece)) {
    hb_buffer_clear_contents(shaping);
    hb_buffer_add_utf16(shaping, reinterpret_cast<const std::uint16_t*>(piece.data()), static_cast<int>(piece.size()),
                        static_cast<unsigned>(item.begin), static_cast<int>(item.end - item.begin));
    hb_buffer_set_direction(shaping, item.rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    if (item.script != HB_SCRIPT_INVALID) hb_buffer_set_script(shaping, item.script);
    hb_buffer_guess_segment_properties(shaping);
    FontFace& face = *item.style.face;
    hb_shape(face.Shaper(font.LoadFlags()), shaping, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(shaping, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(shaping, &count);
    const hb_position_t bold = item.style.embolden ? Emboldening(face.Get()) : 0;
    const std::size_t first = out.clusters.size();
    // The glyphs come in visual order; a cluster's glyphs are together, placed from its left edge.
    for (unsigned g = 0; g < count;) {
      const std::uint32_t value = infos[g].cluster;
      // Shaping the piece up to the cluster gives its glyphs before it again when HarfBuzz says
      // so, and when the items before it see the same text after them and this item's script was
      // known before it.
      const bool knownScript = item.script == HB_SCRIPT_INVALID || item.scriptFrom < value;
      Cluster cluster{static_cast<std::uint32_t>(begin + value),
                      0,
                      static_cast<std::uint32_t>(out.glyphs.size()),
                      0,
                      0,
                      true,
                      0,
                      value >= item.begin + kContextUnits && knownScript};
      int pen = 0;
      for (; g < count && infos[g].cluster == value; ++g) {
        const hb_glyph_position_t& position = positions[g];
        if ((hb_glyph_info_get_glyph_flags(&infos[g]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) != 0) {
          cluster.safeToBreak = false;
        }
        out.glyphs.push_back({GlyphSource{item.style.face, infos[g].codepoint, item.style.embolden, item.style.oblique},
                              pen + Pixels(position.x_offset), Pixels(position.y_offset)});
        pen += Pixels(position.x_advance != 0 ? position.x_advance + bold : 0);
        ++cluster.glyphCount;
      }
      cluster.width = pen;
      out.clusters.push_back(cluster);
    }
    const auto clusters = out.clusters.begin() + static_cast<std::ptrdiff_t>(first);
    if (clusters == out.clusters.end()) {
      // Nothing drawn (joiners alone): the units still need a cell.
      out.clusters.push_back({static_cast<std::uint32_t>(begin + item.begin), 0,
                              static_cast<std::uint32_t>(out.glyphs.size()), 0, 0, true, 0, false});
    } else {
      std::sort(clusters, out.clusters.end(), [](const Cluster& a, const Cluster& b) { return a.begin < b.begin; });
      // Characters the shaper dropped (joiners) belong to the cluster before them.
      out.clusters[first].begin = static_cast<std::uint32_t>(begin + item.begin);
    }
    for (std::size_t k = first; k < out.clusters.size(); ++k) {
      out.clusters[k].end =
          k + 1 < out.clusters.size() ? out.clusters[k + 1].begin : static_cast<std::uint32_t>(begin + item.end);
    }
  }
}

// The font forgets the pieces it measured once it holds this many.
constexpr std::size_t kMeasuredPieces = 8192;

// True for a character a line never ends before: a mark, or a vowel or final jamo, that shapes
// with what it follows.
bool Continues(char32_t c) {
  if (!NeedsShaping(c)) return false;
  switch (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_EXTEND:
    case U_GCB_SPACING_MARK:
    case U_GCB_V:
    case U_GCB_T:
      return true;
    default:
      return false;
  }
}

int Width(const std::vector<DeviceFont::MeasuredCluster>& clusters) {
  std::int64_t width = 0;
  for (const DeviceFont::MeasuredCluster& cluster : clusters) width += cluster.width;
  return static_cast<int>(std::clamp<std::int64_t>(width, INT_MIN, INT_MAX));
}

// The units and widths of shaped clusters.
std::vector<DeviceFont::MeasuredCluster> UnitsAndWidths(const ShapedText& shaped) {
  std::vector<DeviceFont::MeasuredCluster> clusters;
  clusters.reserve(shaped.clusters.size());
  for (const Cluster& cluster : shaped.clusters) clusters.push_back({cluster.end - cluster.begin, cluster.width});
  return clusters;
}

// The clusters of `text` drawn as a piece of its own: shaped when a character of it needs
// shaping, else a cluster per character at its advance.
std::vector<DeviceFont::MeasuredCluster> PieceClusters(DeviceFont& font, std::u16string_view text,
                                                       HbBufferPtr& buffer) {
  std::vector<DeviceFont::MeasuredCluster> clusters;
  if (!Needs(text).shaping) {
    for (std::size_t k = 0; k < text.size(); k += UnitsAt(text, k)) {
      clusters.push_back({static_cast<std::uint32_t>(UnitsAt(text, k)), font.Advance(CharAt(text, k))});
    }
    return clusters;
  }
  ShapedText shaped;
  ShapePiece(font, text, 0, text.size(), buffer, shaped);
  return UnitsAndWidths(shaped);
}

// A line that ends inside a piece draws the piece's first characters as a piece of their own, so
// each prefix a line may end with is measured alone: after every character but one that
// continues the character before it. A prefix's width depends on nothing after it, so a text cut
// short after a line measures that line as the whole text did. Where the piece's shaping may be
// cut (Cluster::safeToBreak) the prefix is as wide as the piece's clusters before the cut, else it
// is shaped again.
DeviceFont::MeasuredPiece MeasureNewPiece(DeviceFont& font, std::u16string_view piece, HbBufferPtr& buffer) {
  ShapedText whole;
  ShapePiece(font, piece, 0, piece.size(), buffer, whole);
  DeviceFont::MeasuredPiece measured;
  measured.clusters = UnitsAndWidths(whole);
  std::int64_t advances = 0;  // of the characters before the first that shapes
  bool shapes = false;
  std::size_t next = 0;     // the first of the piece's clusters that does not begin before k
  std::int64_t before = 0;  // the widths of the clusters before it
  for (std::size_t k = 0; k < piece.size();) {
    const char32_t c = CharAt(piece, k);
    shapes = shapes || NeedsShaping(c);
    if (!shapes) advances += font.Advance(c);
    k += UnitsAt(piece, k);
    if (k < piece.size() && Continues(CharAt(piece, k))) continue;
    for (; next < whole.clusters.size() && whole.clusters[next].begin < k; ++next) {
      before += whole.clusters[next].width;
    }
    std::int64_t width = 0;
    if (!shapes) {
      width = advances;
    } else if (k == piece.size()) {
      width = before;
    } else if (next < whole.clusters.size() && whole.clusters[next].begin == k && whole.clusters[next].safeToBreak) {
      width = before;
    } else {
      width = Width(PieceClusters(font, piece.substr(0, k), buffer));
    }
    const int clamped = static_cast<int>(std::clamp<std::int64_t>(width, INT_MIN, INT_MAX));
    measured.widest = measured.ends.empty() ? clamped : std::max(measured.widest, clamped);
    measured.ends.push_back({static_cast<std::uint32_t>(k), clamped});
  }
  return measured;
}

// A shaped piece, from the font's pieces or measured now; valid until the next call.
const DeviceFont::MeasuredPiece& MeasurePiece(DeviceFont& font, std::u16string_view piece, HbBufferPtr& buffer) {
  auto& measured = font.MeasuredPieces();
  std::u16string key(piece);
  if (auto found = measured.find(key); found != measured.end()) return found->second;
  DeviceFont::MeasuredPiece result = MeasureNewPiece(font, piece, buffer);
  if (measured.size() >= kMeasuredPieces) measured.clear();
  return measured.emplace(std::move(key), std::move(result)).first->second;
}

void SetWidths(int* dx, std::size_t begin, std::size_t end, std::int64_t width) {
  if (dx == nullptr) return;
  std::fill(dx + begin, dx + end, static_cast<int>(std::min<std::int64_t>(width, INT_MAX)));
}

}  // namespace

char32_t CharAt(std::u16string_view text, std::size_t i) {
  if (UnitsAt(text, i) == 1) return text[i];
  return 0x10000 + ((static_cast<char32_t>(text[i]) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
}

std::size_t UnitsAt(std::u16string_view text, std::size_t i) {
  const bool pair =
      text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
  return pair ? 2 : 1;
}

bool NeedsShaping(char32_t c) { return (Flags(c) & kShapes) != 0; }

TextNeeds Needs(std::u16string_view text) {
  std::uint8_t all = 0;
  // Below U+0300 no character shapes or reads right to left.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= 0x300) all |= Flags(CharAt(text, i));
  }
  return {(all & kShapes) != 0, (all & kRightToLeft) != 0};
}

void ShapeText(DeviceFont& font, std::u16string_view text, bool withGlyphs, ShapedText& out) {
  out.Clear();
  HbBufferPtr buffer;
  std::size_t i = 0;
  while (i < text.size()) {
    bool shaped = false;
    const std::size_t end = PieceEnd(text, i, shaped);
    if (shaped) {
      ShapePiece(font, text, i, end, buffer, out);
    } else {
      for (std::size_t k = i; k < end; k += UnitsAt(text, k)) AddCharacter(font, text, k, withGlyphs, out);
    }
    i = end;
  }
}

DeviceFont::Extent MeasureShaped(DeviceFont& font, std::u16string_view text, std::optional<std::int64_t> maxExtent,
                                 int* dx) {
  std::int64_t width = 0;
  HbBufferPtr buffer;
  std::size_t i = 0;
  while (i < text.size()) {
    bool shaped = false;
    const std::size_t end = PieceEnd(text, i, shaped);
    if (!shaped) {
      for (std::size_t k = i; k < end; k += UnitsAt(text, k)) {
        const std::int64_t next = width + font.Advance(CharAt(text, k));
        if (maxExtent && next > *maxExtent) return {k, width};
        width = next;
        SetWidths(dx, k, k + UnitsAt(text, k), width);
      }
      i = end;
      continue;
    }
    const DeviceFont::MeasuredPiece& piece = MeasurePiece(font, text.substr(i, end - i), buffer);
    if (!maxExtent || width + piece.widest <= *maxExtent) {
      std::size_t k = i;
      for (const DeviceFont::MeasuredCluster& cluster : piece.clusters) {
        width += cluster.width;
        SetWidths(dx, k, k + cluster.units, width);
        k += cluster.units;
      }
      i = end;
      continue;
    }
    // The line ends inside the piece, after the last of its prefixes before the first that would
    // take the width past the limit, drawn as a piece of its own.
    std::size_t fitting = 0;
    while (fitting < piece.ends.size() && width + piece.ends[fitting].width <= *maxExtent) ++fitting;
    if (fitting == 0) return {i, width};
    const DeviceFont::MeasuredCluster& last = piece.ends[fitting - 1];
    if (dx != nullptr) {
      std::int64_t sum = width;
      std::size_t k = i;
      for (const DeviceFont::MeasuredCluster& cluster : PieceClusters(font, text.substr(i, last.units), buffer)) {
        sum += cluster.width;
        SetWidths(dx, k, k + cluster.units, sum);
        k += cluster.units;
      }
    }
    return {i + last.units, width + last.width};
  }
  return {i, width};
}

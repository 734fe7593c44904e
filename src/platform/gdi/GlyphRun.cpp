#include "GlyphRun.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include FT_SYNTHESIS_H

#include <algorithm>
#include <numeric>

#include "platform/gdi.h"

namespace {

using UBiDiPtr = std::unique_ptr<UBiDi, CDeleter<ubidi_close>>;

// Renders one glyph with its origin at (penX, baseline).
void DrawGlyph(Canvas& canvas, DeviceFont& font, const GlyphSource& source, int penX, int baseline, COLORREF color) {
  FT_Face face = source.face->Get();
  if (FT_Load_Glyph(face, source.glyph, font.LoadFlags()) != 0) return;
  FT_GlyphSlot slot = face->glyph;
  if (source.oblique) FT_GlyphSlot_Oblique(slot);
  if (source.embolden) FT_GlyphSlot_Embolden(slot);
  if (FT_Render_Glyph(slot, font.AntiAliased() ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return;

  const FT_Bitmap& bitmap = slot->bitmap;
  const int left = penX + slot->bitmap_left;
  const int top = baseline - slot->bitmap_top;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const unsigned char* bits = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    for (unsigned column = 0; column < bitmap.width; ++column) {
      const int coverage = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                               ? ((bits[column >> 3] >> (7 - (column & 7))) & 1) * 255
                               : bits[column];
      canvas.Blend(left + static_cast<int>(column), top + static_cast<int>(row), color, coverage);
    }
  }
}

// A line's direction: the one most of its strong characters read in, a tie going to the first of
// them (left to right when it has none). A line is often the middle of a paragraph, so its first
// strong character alone would turn a Hebrew line that starts with a Latin name left to right.
UBiDiLevel LineLevel(std::u16string_view text) {
  int leftToRight = 0;
  int rightToLeft = 0;
  UBiDiLevel first = 0;
  for (std::size_t i = 0; i < text.size(); i += UnitsAt(text, i)) {
    const auto direction = u_charDirection(static_cast<UChar32>(CharAt(text, i)));
    if (direction == U_LEFT_TO_RIGHT) {
      if (leftToRight + rightToLeft == 0) first = 0;
      ++leftToRight;
    } else if (direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC) {
      if (leftToRight + rightToLeft == 0) first = 1;
      ++rightToLeft;
    }
  }
  if (leftToRight == rightToLeft) return first;
  return rightToLeft > leftToRight ? 1 : 0;
}

// The bidi level of each unit in a line of LineLevel's direction; all 0 when nothing in the text
// reads right to left.
std::vector<UBiDiLevel> Levels(std::u16string_view text, bool reordering) {
  std::vector<UBiDiLevel> levels(text.size(), 0);
  if (!reordering) return levels;
  UErrorCode status = U_ZERO_ERROR;
  const auto length = static_cast<int32_t>(text.size());
  UBiDiPtr bidi(ubidi_openSized(length, 0, &status));
  ubidi_setPara(bidi.get(), text.data(), length, LineLevel(text), nullptr, &status);
  const UBiDiLevel* found = ubidi_getLevels(bidi.get(), &status);
  if (U_SUCCESS(status)) std::copy_n(found, text.size(), levels.begin());
  return levels;
}

// Lays out a line that is shaped or reordered: its clusters in the order shown, each cluster's
// units at its left edge. A cluster of one character within a right-to-left run shows its mirror
// image (brackets), in its own cell: HarfBuzz shaped it left to right, unmirrored.
RunLayout LayOutClusters(DeviceFont& font, std::u16string_view text, const int* dx, bool reordering) {
  RunLayout layout;
  layout.starts.resize(text.size());
  ShapedText logical;
  ShapeText(font, text, true, logical);
  if (dx != nullptr) {
    for (Cluster& cluster : logical.clusters) cluster.width = std::accumulate(dx + cluster.begin, dx + cluster.end, 0);
  }
  const std::vector<UBiDiLevel> unitLevels = Levels(text, reordering);
  std::vector<UBiDiLevel> levels;
  levels.reserve(logical.clusters.size());
  for (const Cluster& cluster : logical.clusters) levels.push_back(unitLevels[cluster.begin]);
  std::vector<int32_t> order(logical.clusters.size());
  if (!order.empty()) ubidi_reorderVisual(levels.data(), static_cast<int32_t>(levels.size()), order.data());

  layout.shown.glyphs = std::move(logical.glyphs);
  for (const int32_t index : order) {
    Cluster cluster = logical.clusters[static_cast<std::size_t>(index)];
    cluster.x = layout.width;
    const auto c = static_cast<UChar32>(CharAt(text, cluster.begin));
    if ((levels[static_cast<std::size_t>(index)] & 1) != 0 && cluster.glyphCount == 1 &&
        cluster.end - cluster.begin == static_cast<std::uint32_t>(U16_LENGTH(c))) {
      if (const UChar32 mirror = u_charMirror(c); mirror != c) {
        layout.shown.glyphs[cluster.firstGlyph].source = font.Locate(static_cast<char32_t>(mirror));
      }
    }
    std::fill(layout.starts.begin() + cluster.begin, layout.starts.begin() + cluster.end, layout.width);
    layout.width += cluster.width;
    layout.shown.clusters.push_back(cluster);
  }
  return layout;
}

}  // namespace

RunLayout LayOutRun(DeviceFont& font, std::u16string_view text, const int* dx) {
  if (const TextNeeds needs = Needs(text); needs.shaping || needs.reordering) {
    return LayOutClusters(font, text, dx, needs.reordering);
  }
  RunLayout layout;
  layout.starts.resize(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t units = UnitsAt(text, i);
    std::fill_n(layout.starts.begin() + static_cast<std::ptrdiff_t>(i), units, layout.width);
    if (dx != nullptr) {
      for (std::size_t u = 0; u < units; ++u) layout.width += dx[i + u];
    } else {
      layout.width += font.Advance(CharAt(text, i));
    }
    i += units;
  }
  return layout;
}

void DrawRun(Canvas& canvas, DeviceFont& font, const DrawState& state, int x, int y, std::u16string_view text,
             const RunLayout& layout, const std::vector<bool>& underlined) {
  if (canvas.surface == nullptr) return;
  const TEXTMETRICW& metrics = font.Metrics();
  if (state.bkMode == OPAQUE) canvas.Fill({x, y, x + layout.width, y + metrics.tmHeight}, state.bkColor);

  const RECT clip = canvas.Clip();
  if (y >= clip.bottom || y + metrics.tmHeight <= clip.top) return;
  const int baseline = y + metrics.tmAscent;
  // Glyphs may reach beyond their cells by up to about a line's height (italics, accents).
  const int margin = metrics.tmHeight;
  const int thickness = std::max(1, (metrics.tmHeight + 12) / 25);
  const int underline = std::min(baseline + std::max(1, metrics.tmDescent / 3), y + metrics.tmHeight - thickness);
  const int strikeout = baseline - metrics.tmAscent / 3;

  for (const Cluster& cluster : layout.shown.clusters) {
    const int left = x + cluster.x;
    const int right = left + cluster.width;
    if (left - margin >= clip.right || right + margin <= clip.left) continue;
    for (std::uint32_t g = cluster.firstGlyph; g < cluster.firstGlyph + cluster.glyphCount; ++g) {
      const ShapedGlyph& glyph = layout.shown.glyphs[g];
      DrawGlyph(canvas, font, glyph.source, left + glyph.x, baseline - glyph.y, state.textColor);
    }
    const auto first = underlined.begin() + std::min<std::ptrdiff_t>(cluster.begin, std::ssize(underlined));
    const auto last = underlined.begin() + std::min<std::ptrdiff_t>(cluster.end, std::ssize(underlined));
    if (metrics.tmUnderlined || std::find(first, last, true) != last) {
      canvas.Fill({left, underline, right, underline + thickness}, state.textColor);
    }
    if (metrics.tmStruckOut) canvas.Fill({left, strikeout, right, strikeout + thickness}, state.textColor);
  }
  if (!layout.shown.clusters.empty()) return;

  for (std::size_t i = 0; i < text.size(); i += UnitsAt(text, i)) {
    const std::size_t after = i + UnitsAt(text, i);
    const int penX = x + layout.starts[i];
    const int end = x + (after < text.size() ? layout.starts[after] : layout.width);
    if (penX - margin >= clip.right || end + margin <= clip.left) continue;
    if (std::optional<char32_t> shown = DeviceFont::Shown(CharAt(text, i))) {
      DrawGlyph(canvas, font, font.Locate(*shown), penX, baseline, state.textColor);
    }
    if (metrics.tmUnderlined || (i < underlined.size() && underlined[i])) {
      canvas.Fill({penX, underline, end, underline + thickness}, state.textColor);
    }
    if (metrics.tmStruckOut) canvas.Fill({penX, strikeout, end, strikeout + thickness}, state.textColor);
  }
}

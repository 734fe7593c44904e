#include "GlyphRun.h"

#include FT_SYNTHESIS_H

#include <algorithm>

#include "platform/gdi.h"

namespace {

bool IsPair(std::u16string_view text, std::size_t i) {
  return text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
         text[i + 1] <= 0xDFFF;
}

char32_t Decode(std::u16string_view text, std::size_t i) {
  if (!IsPair(text, i)) return text[i];
  return 0x10000 + ((static_cast<char32_t>(text[i]) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
}

// Renders one glyph with its origin at (penX, baseline).
void DrawGlyph(Canvas& canvas, DeviceFont& font, char32_t c, int penX, int baseline, COLORREF color) {
  const GlyphSource source = font.Locate(c);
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

}  // namespace

RunLayout LayOutRun(DeviceFont& font, std::u16string_view text, const int* dx) {
  RunLayout layout;
  layout.starts.resize(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t units = IsPair(text, i) ? 2 : 1;
    std::fill_n(layout.starts.begin() + static_cast<std::ptrdiff_t>(i), units, layout.width);
    if (dx != nullptr) {
      for (std::size_t u = 0; u < units; ++u) layout.width += dx[i + u];
    } else {
      layout.width += font.Advance(Decode(text, i));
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

  for (std::size_t i = 0; i < text.size(); i += IsPair(text, i) ? 2 : 1) {
    const std::size_t after = i + (IsPair(text, i) ? 2 : 1);
    const int penX = x + layout.starts[i];
    const int end = x + (after < text.size() ? layout.starts[after] : layout.width);
    if (penX - margin >= clip.right || end + margin <= clip.left) continue;
    if (std::optional<char32_t> shown = DeviceFont::Shown(Decode(text, i))) {
      DrawGlyph(canvas, font, *shown, penX, baseline, state.textColor);
    }
    if (metrics.tmUnderlined || (i < underlined.size() && underlined[i])) {
      canvas.Fill({penX, underline, end, underline + thickness}, state.textColor);
    }
    if (metrics.tmStruckOut) canvas.Fill({penX, strikeout, end, strikeout + thickness}, state.textColor);
  }
}

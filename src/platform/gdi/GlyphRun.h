// One line of text drawn on a canvas with a device font: each glyph at the pen position that the
// font's advances give (the advances GetTextExtentExPointW sums), in the context's text colour,
// over the background colour in OPAQUE mode, with underlines where asked. A line with characters
// that shape or read right to left is drawn by its clusters (Shaping.h) in the order ICU's bidi
// algorithm shows them.
#pragma once

#include <string_view>
#include <vector>

#include "DeviceFont.h"
#include "DrawState.h"
#include "Shaping.h"
#include "platform/Surface.h"

// The pen positions of a line: where each UTF-16 unit's character starts (the second unit of a
// surrogate pair starts where its first does), and the line's width. For a line that is shaped or
// reordered, `shown` holds its clusters from left to right, each at its x, and a unit starts at
// its cluster's left edge; it is empty for a line drawn character by character in order.
struct RunLayout {
  std::vector<int> starts;
  int width = 0;
  ShapedText shown;
};

// `dx`, when given, holds each unit's advance in place of the font's.
RunLayout LayOutRun(DeviceFont& font, std::u16string_view text, const int* dx = nullptr);

// Draws `text` with its cells' top-left corner at (x, y). `underlined`, when not empty, marks the
// units to underline (the font's own underline covers all of them).
void DrawRun(Canvas& canvas, DeviceFont& font, const DrawState& state, int x, int y, std::u16string_view text,
             const RunLayout& layout, const std::vector<bool>& underlined = {});

// DrawTextW, ExtTextOutW and TextOutW: lines, prefixes, word wrapping and alignment over the glyph
// runs of GlyphRun.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "DcDrawing.h"
#include "GlyphRun.h"
#include "platform/gdi.h"

namespace {

// Units [begin, end) of the shown text.
struct Line {
  std::size_t begin;
  std::size_t end;
};

struct ShownText {
  std::u16string text;
  std::vector<bool> underlined;  // empty when nothing is
};

// True when unit i opens a well-formed surrogate pair, which is then treated as one cell.
bool IsPair(std::u16string_view text, std::size_t i) {
  return text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
         text[i + 1] <= 0xDFFF;
}

// "&x" shows x underlined, "&&" one '&'; a lone '&' at the end shows nothing.
ShownText StripPrefixes(std::u16string_view text) {
  ShownText shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool underline = false;
    if (text[i] == u'&') {
      // Steps past the '&' to the unit it marks; an '&' with nothing after it ends the text.
      // "&File" shows "File" with F underlined, and "a&&b" shows "a&b".
      if (++i == text.size()) break;
      underline = text[i] != u'&';
    }
    shown.text.push_back(text[i]);
    shown.underlined.push_back(underline);
  }
  return shown;
}

// Paragraphs end at CR, LF or CR LF; a break at the very end opens no further line.
std::vector<Line> SplitLines(std::u16string_view text) {
  std::vector<Line> lines;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.push_back({begin, i});
    // CR LF counts as one break: "a\r\nb\n" gives lines [0,1) and [3,4), and no empty line follows
    // the final LF.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    begin = i + 1;
  }
  // Empty text still gives one empty line, so it takes up one line height.
  if (begin < text.size() || lines.empty()) lines.push_back({begin, text.size()});
  return lines;
}

// Breaks a paragraph at spaces into lines no wider than `width`; a word wider than that stays
// whole on its own line, and the spaces at a break are dropped. `at` gives a unit's pen position.
template <class Position>
void Wrap(std::u16string_view text, Line paragraph, int width, const Position& at, std::vector<Line>& out) {
  std::size_t begin = paragraph.begin;
  for (;;) {
    std::size_t end = paragraph.end;
    std::size_t fits = std::u16string_view::npos;
    for (std::size_t i = begin + 1; i <= paragraph.end; ++i) {
      const bool wordEnds = text[i - 1] != u' ' && (i == paragraph.end || text[i] == u' ');
      if (!wordEnds) continue;
      // at(i) - at(begin) is the width of units [begin, i); fits keeps the last word end that
      // still fits.
      if (at(i) - at(begin) <= width) {
        fits = i;
      } else {
        // The line ends at the last word that fits, or at this word's end when even the first word
        // overflows. For "ab cd" with room only for "ab", the line ends at 2 and the next one
        // starts at 3.
        end = fits != std::u16string_view::npos ? fits : i;
        break;
      }
    }
    // Each pass pushes one line, so an empty or all-space paragraph still yields one line.
    out.push_back({begin, end});
    begin = end;
    while (begin < paragraph.end && text[begin] == u' ') ++begin;
    if (begin >= paragraph.end) return;
  }
}

}  // namespace

int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format) {
  // A negative count reads the text up to its NUL; null text is allowed only with a zero count.
  if (rect == nullptr || (text == nullptr && count != 0)) return 0;
  std::u16string_view source;
  if (text != nullptr)
    source = count < 0 ? std::u16string_view(text) : std::u16string_view(text, static_cast<std::size_t>(count));
  int result = 0;
  DrawTextOn(dc, [&](DrawState& state, Canvas& canvas, DeviceFont& font) {
    const ShownText shown = (format & DT_NOPREFIX) ? ShownText{std::u16string(source), {}} : StripPrefixes(source);
    const std::u16string_view view = shown.text;
    // Where each unit starts in reading order, for wrapping and the widest line: the widths of
    // the units before it, as measuring sums them (the same as the pen positions of a line drawn
    // in order).
    std::vector<int> after(view.size());
    font.Measure(view, std::nullopt, after.data());
    auto at = [&](std::size_t i) { return i == 0 ? 0 : after[i - 1]; };

    std::vector<Line> lines;
    // A single line ignores CR, LF and DT_WORDBREAK.
    if (format & DT_SINGLELINE) {
      lines.push_back({0, view.size()});
    } else {
      for (const Line& paragraph : SplitLines(view)) {
        if (format & DT_WORDBREAK) {
          Wrap(view, paragraph, rect->right - rect->left, at, lines);
        } else {
          lines.push_back(paragraph);
        }
      }
    }
    const int lineHeight = font.Metrics().tmHeight;
    const int height = lineHeight * static_cast<int>(lines.size());
    if (format & DT_CALCRECT) {
      int widest = 0;
      for (const Line& line : lines) widest = std::max(widest, at(line.end) - at(line.begin));
      rect->right = rect->left + widest;
      rect->bottom = rect->top + height;
      result = height;
      return;
    }

    int top = rect->top;
    // DT_BOTTOM takes precedence over DT_VCENTER. Centring 48 pixels of text in a 100-pixel
    // rectangle starts it at top + 26.
    if (format & DT_BOTTOM) {
      top = rect->bottom - height;
    } else if (format & DT_VCENTER) {
      top = rect->top + (rect->bottom - rect->top - height) / 2;
    }
    Canvas target = (format & DT_NOCLIP) ? canvas : canvas.Clipped(*rect);
    for (const Line& line : lines) {
      const std::u16string_view part = view.substr(line.begin, line.end - line.begin);
      // Each line is laid out again for drawing, and alignment uses that layout's width rather
      // than the measured positions.
      const RunLayout layout = LayOutRun(font, part);
      int left = rect->left;
      if (format & DT_CENTER) {
        left += (rect->right - rect->left - layout.width) / 2;
      } else if (format & DT_RIGHT) {
        left = rect->right - layout.width;
      }
      std::vector<bool> underlined;
      if (!shown.underlined.empty()) {
        // The prefix underlines are sliced to this line so that DrawRun gets one flag for each
        // unit of part.
        underlined.assign(shown.underlined.begin() + static_cast<std::ptrdiff_t>(line.begin),
                          shown.underlined.begin() + static_cast<std::ptrdiff_t>(line.end));
      }
      DrawRun(target, font, state, left, top, part, layout, underlined);
      top += lineHeight;
    }
    // With bottom or centred placement, the result is the bottom of the text relative to
    // rect->top: 48 pixels placed at the bottom of a 100-pixel rectangle return 100. Otherwise the
    // result is the text height.
    result = (format & (DT_BOTTOM | DT_VCENTER)) ? top - rect->top : height;
  });
  return result;
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int* dx) {
  if (text == nullptr && count > 0) return FALSE;
  return DrawTextOn(dc,
                    [&](DrawState& state, Canvas& canvas, DeviceFont& font) {
                      const std::u16string_view view(text, count);
                      // The opaque fill is painted before ETO_CLIPPED narrows the canvas, and
                      // before the text, so the glyphs draw over it.
                      if ((options & ETO_OPAQUE) && rect != nullptr) canvas.Fill(*rect, state.bkColor);
                      Canvas target = (options & ETO_CLIPPED) && rect != nullptr ? canvas.Clipped(*rect) : canvas;
                      // Without ETO_CLIPPED, rect only bounds the fill; dx, when given, is passed
                      // on to LayOutRun.
                      DrawRun(target, font, state, x, y, view, LayOutRun(font, view, dx));
                    })
             ? TRUE
             : FALSE;
}

BOOL GetTextCellsW(HDC dc, LPCWSTR text, int count, int* lefts, int* rights, BOOL* inOrder) {
  if (count < 0 || (count > 0 && (text == nullptr || lefts == nullptr || rights == nullptr))) return FALSE;
  return DrawTextOn(dc,
                    [&](DrawState&, Canvas&, DeviceFont& font) {
                      const std::u16string_view view(text, static_cast<std::size_t>(count));
                      const RunLayout layout = LayOutRun(font, view);
                      // With no clusters, the layout gives a start for each unit, and the cells
                      // are reported as in order; shaped text reports its clusters instead.
                      if (inOrder != nullptr) *inOrder = layout.shown.clusters.empty() ? TRUE : FALSE;
                      if (layout.shown.clusters.empty()) {
                        for (std::size_t i = 0; i < view.size();) {
                          const std::size_t next = i + (IsPair(view, i) ? 2 : 1);
                          std::fill(lefts + i, lefts + next, layout.starts[i]);
                          // A cell runs from the character's start to the next character's start,
                          // or to the run width for the last character; both units of a pair share
                          // one cell.
                          std::fill(rights + i, rights + next, next < view.size() ? layout.starts[next] : layout.width);
                          i = next;
                        }
                        return;
                      }
                      for (const Cluster& cluster : layout.shown.clusters) {
                        // Every unit a cluster covers gets the span of the whole cluster.
                        std::fill(lefts + cluster.begin, lefts + cluster.end, cluster.x);
                        std::fill(rights + cluster.begin, rights + cluster.end, cluster.x + cluster.width);
                      }
                    })
             ? TRUE
             : FALSE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  // Negative counts are rejected here, unlike DrawTextW, which reads up to the NUL.
  if (count < 0) return FALSE;
  return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

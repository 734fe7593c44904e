// Drawing a display line segment by segment.
#include <algorithm>

#include "layout/FormatedLine.h"
#include "platform/gdi.h"

namespace {

SIZE Extent(HDC dc, const WCHAR* text, int count) {
  SIZE size{0, 0};
  GetTextExtentExPointW(dc, text, count, 0, nullptr, nullptr, &size);
  return size;
}

// Draws `count` characters into the cells from (left, top), `size` across.
void DrawCells(HDC dc, const WCHAR* text, int count, int left, int top, SIZE size) {
  if (count <= 0) return;
  RECT cells{left, top, left + size.cx, top + size.cy};
  // Single line: a carriage return kept at the end of a line measures and draws as nothing.
  DrawTextW(dc, text, count, &cells, DT_NOPREFIX | DT_SINGLELINE);
}

}  // namespace

int CFormatedLine::Draw(HDC dc, int top, int left) {
  int height = 0;
  for (int i = 0; i < segmentCount_; ++i) {
    CSegmentsFormat& segment = segments_[i];
    segment.Select(dc);
    const WCHAR* start = text_ + bounds_[i];
    const int count = bounds_[i + 1] - bounds_[i];
    // A mark ends on the delimiter after its word; that last character keeps the colours the
    // context had, so the highlight stops at the word itself.
    const bool highlighted = segment.BackColor() != segment.SavedBackColor();
    const int marked = highlighted ? std::max(count - 1, 0) : count;

    const SIZE size = Extent(dc, start, marked);
    DrawCells(dc, start, marked, left, top, size);
    height = std::max(height, size.cy);
    segment.Restore(dc);
    if (marked == count) {
      left += size.cx;
      continue;
    }
    // Drawn in the normal colours rather than left alone, so a repaint that erased the line
    // still shows the character.
    const SIZE all = Extent(dc, start, count);
    DrawCells(dc, start + marked, count - marked, left + size.cx, top, SIZE{all.cx - size.cx, all.cy});
    left += all.cx;
  }
  return height;
}

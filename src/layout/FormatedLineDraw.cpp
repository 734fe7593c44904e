// Drawing a display line segment by segment.
#include <algorithm>
#include <utility>
#include <vector>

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

// Draws the whole line in the context's colours, clipped to the cells of units [from, to): the
// parts of a shaped or reordered line keep the glyphs and places they have in the whole line.
// Cells that touch are drawn as one.
void DrawUnitCells(HDC dc, const WCHAR* text, int length, const int* lefts, const int* rights, int from, int to,
                   int left, int top, int height) {
  std::vector<std::pair<int, int>> cells;
  for (int i = from; i < to; ++i) {
    if (rights[i] > lefts[i]) cells.emplace_back(lefts[i], rights[i]);
  }
  std::sort(cells.begin(), cells.end());
  for (std::size_t i = 0; i < cells.size();) {
    int right = cells[i].second;
    std::size_t next = i + 1;
    while (next < cells.size() && cells[next].first <= right) right = std::max(right, cells[next++].second);
    const RECT rect{left + cells[i].first, top, left + right, top + height};
    ExtTextOutW(dc, left, top, ETO_CLIPPED, &rect, text, static_cast<UINT>(length), nullptr);
    i = next;
  }
}

}  // namespace

int CFormatedLine::Draw(HDC dc, int top, int left) {
  int lefts[MaxLineCharacters];
  int rights[MaxLineCharacters];
  BOOL inOrder = TRUE;
  if (length_ > 0 && GetTextCellsW(dc, text_, length_, lefts, rights, &inOrder) && !inOrder) {
    return DrawReordered(dc, top, left, lefts, rights);
  }
  int height = 0;
  for (int i = 0; i < segmentCount_; ++i) {
    CSegmentsFormat& segment = segments_[i];
    segment.Select(dc);
    const WCHAR* start = text_ + bounds_[i];
    const int count = bounds_[i + 1] - bounds_[i];
    const int marked = ColouredCount(i);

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

int CFormatedLine::DrawReordered(HDC dc, int top, int left, const int* lefts, const int* rights) {
  const int height = Extent(dc, text_, length_).cy;
  for (int i = 0; i < segmentCount_; ++i) {
    CSegmentsFormat& segment = segments_[i];
    segment.Select(dc);
    const int marked = bounds_[i] + ColouredCount(i);
    DrawUnitCells(dc, text_, length_, lefts, rights, bounds_[i], marked, left, top, height);
    segment.Restore(dc);
    DrawUnitCells(dc, text_, length_, lefts, rights, marked, bounds_[i + 1], left, top, height);
  }
  return height;
}

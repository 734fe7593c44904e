// Pens, brushes, rectangles, lines and single pixels.
#include <algorithm>
#include <cstdlib>

#include "DcDrawing.h"
#include "GdiTable.h"
#include "platform/gdi.h"

namespace {

GdiTable& Gdi() { return Device::Current().Gdi(); }

}  // namespace

HPEN CreatePen(int style, int width, COLORREF color) {
  // Only PS_NULL gives an invisible pen; every other style draws solid. A width below 1 is raised
  // to 1, so 0 gives 1.
  return Gdi().CreatePen(PenStyle{style != PS_NULL, std::max(width, 1), color});
}

HBRUSH CreateSolidBrush(COLORREF color) { return Gdi().CreateBrush(color); }

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  return DrawOn(
             dc,
             [&](DrawState& state, Canvas& canvas) {
               // Corners are sorted, so swapped coordinates give the same frame.
               RECT frame{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
               if (!state.penStyle.visible) {
                 // Without a pen the brush fill is one pixel short on the right and bottom edges.
                 const RECT fill{frame.left, frame.top, frame.right - 1, frame.bottom - 1};
                 if (state.brushStyle.visible) canvas.Fill(fill, state.brushStyle.color);
                 return;
               }
               const int w = state.penStyle.width;
               RECT inside = frame;
               // The brush fills the frame shrunk by the pen width on every side, e.g. frame
               // 0,0,10,10 with width 2 gives 2,2,8,8. The four pen bands are then drawn over the
               // edges, clamped by min and max so a pen wider than half the frame stays inside it.
               InflateRect(&inside, -w, -w);
               if (state.brushStyle.visible) canvas.Fill(inside, state.brushStyle.color);
               const COLORREF pen = state.penStyle.color;
               canvas.Fill({frame.left, frame.top, frame.right, std::min(frame.top + w, frame.bottom)}, pen);
               canvas.Fill({frame.left, std::max(frame.bottom - w, frame.top), frame.right, frame.bottom}, pen);
               canvas.Fill({frame.left, frame.top, std::min(frame.left + w, frame.right), frame.bottom}, pen);
               canvas.Fill({std::max(frame.right - w, frame.left), frame.top, frame.right, frame.bottom}, pen);
             })
             ? TRUE
             : FALSE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (rect == nullptr) return 0;
  // FillRect uses the brush it is given, not the context's brush; an unknown brush answers 0
  // before anything is drawn.
  const std::optional<BrushStyle> style = Gdi().Brush(brush);
  if (!style) return 0;
  return DrawOn(dc,
                [&](DrawState&, Canvas& canvas) {
                  if (style->visible) canvas.Fill(*rect, style->color);
                })
             ? 1
             : 0;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
  return DrawOn(dc,
                [&](DrawState& state, Canvas&) {
                  // The old position is copied out before it is replaced.
                  if (previous != nullptr) *previous = state.position;
                  state.position = POINT{x, y};
                })
             ? TRUE
             : FALSE;
}

BOOL LineTo(HDC dc, int x, int y) {
  return DrawOn(dc,
                [&](DrawState& state, Canvas& canvas) {
                  // Bresenham from the current position, leaving out the end point.
                  int cx = state.position.x;
                  int cy = state.position.y;
                  const int dx = std::abs(x - cx);
                  // dy is kept negative so one error term serves both axes. From (0,0) to (3,1):
                  // dx 3, dy -1, error 2; the pixels put are (0,0), (1,0) and (2,1), and the loop
                  // stops on reaching (3,1).
                  const int dy = -std::abs(y - cy);
                  const int sx = cx < x ? 1 : -1;
                  const int sy = cy < y ? 1 : -1;
                  int error = dx + dy;
                  // When the start and end are the same, nothing is drawn, but the position still
                  // moves. It also moves with an invisible pen.
                  while (cx != x || cy != y) {
                    if (state.penStyle.visible) canvas.Put(cx, cy, state.penStyle.color);
                    const int twice = 2 * error;
                    if (twice >= dy) {
                      error += dy;
                      cx += sx;
                    }
                    if (twice <= dx) {
                      error += dx;
                      cy += sy;
                    }
                  }
                  state.position = POINT{x, y};
                })
             ? TRUE
             : FALSE;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  COLORREF color = CLR_INVALID;
  // CLR_INVALID when DrawOn fails or the point is off the canvas.
  DrawOn(dc, [&](DrawState&, Canvas& canvas) { color = canvas.Get(x, y).value_or(CLR_INVALID); });
  return color;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  COLORREF set = CLR_INVALID;
  DrawOn(dc, [&](DrawState&, Canvas& canvas) {
    // Off the canvas nothing is drawn and CLR_INVALID is answered; otherwise the colour answered
    // is the one passed in.
    if (!canvas.Contains(x, y)) return;
    canvas.Put(x, y, color);
    set = color;
  });
  return set;
}

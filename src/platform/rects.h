// Rectangle arithmetic. Rectangles include their left and top edges and exclude their right and
// bottom edges; a rectangle is empty when it has no width or no height.
#pragma once

#include "platform/types.h"

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rect);
BOOL IsRectEmpty(const RECT* rect);
// FALSE, with an empty result, when the two do not meet.
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
// The bounding box; an empty rectangle adds nothing.
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL InflateRect(RECT* rect, int dx, int dy);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL EqualRect(const RECT* a, const RECT* b);

// Rectangle arithmetic. A rectangle is empty when it has no width or no height.
#include <algorithm>

#include "platform/rects.h"

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
  if (rect == nullptr) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(RECT* rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL IsRectEmpty(const RECT* rect) {
  // A null rectangle counts as empty, and so does one like {5,0,5,10} whose right edge equals its
  // left.
  return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top ? TRUE : FALSE;
}

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
  if (out == nullptr || a == nullptr || b == nullptr) return FALSE;
  // The overlap takes the larger lefts and tops and the smaller rights and bottoms: {0,0,10,10}
  // and {5,5,20,20} give {5,5,10,10}.
  const RECT meet{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                  std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&meet)) {
    SetRectEmpty(out);
    return FALSE;
  }
  *out = meet;
  return TRUE;
}

BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
  if (out == nullptr || a == nullptr || b == nullptr) return FALSE;
  // An empty rectangle adds nothing: the union is the other one, or empty with FALSE when both are
  // empty.
  if (IsRectEmpty(a) || IsRectEmpty(b)) {
    const RECT* other = IsRectEmpty(a) ? b : a;
    if (IsRectEmpty(other)) {
      SetRectEmpty(out);
      return FALSE;
    }
    *out = *other;
    return TRUE;
  }
  *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
  return TRUE;
}

BOOL OffsetRect(RECT* rect, int dx, int dy) {
  if (rect == nullptr) return FALSE;
  *rect = RECT{rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy};
  return TRUE;
}

// Positive amounts grow every side: {10,10,20,20} inflated by 2 and 3 becomes {8,7,22,23}.
BOOL InflateRect(RECT* rect, int dx, int dy) {
  if (rect == nullptr) return FALSE;
  *rect = RECT{rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy};
  return TRUE;
}

// The right and bottom edges are outside: in {0,0,10,10}, the point (10,5) is not inside.
BOOL PtInRect(const RECT* rect, POINT point) {
  return rect != nullptr && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
                 point.y < rect->bottom
             ? TRUE
             : FALSE;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
  return a != nullptr && b != nullptr && a->left == b->left && a->top == b->top && a->right == b->right &&
                 a->bottom == b->bottom
             ? TRUE
             : FALSE;
}

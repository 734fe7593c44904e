// Update rectangles of windows: invalidating, validating, and WM_PAINT sent at once.
#include <vector>

#include "WindowRecords.h"
#include "platform/DeviceCore.h"
#include "platform/rects.h"

namespace {

DeviceCore& Core() { return Device::Current().Core(); }

RECT ClientOf(const Window& window) {
  // The client area starts at the origin with the window's size: a rect of {20,30,120,80} gives
  // {0,0,100,50}.
  return RECT{0, 0, window.rect.right - window.rect.left, window.rect.bottom - window.rect.top};
}

// Adds `area` (client coordinates of `window`) to the update, and to the windows under it.
void Invalidate(Window& window, const RECT& area, bool erase, bool children) {
  const RECT client = ClientOf(window);
  RECT part;
  // Only the part inside the client area is added; nothing changes, including the children, when
  // the area misses it.
  if (!IntersectRect(&part, &area, &client)) return;
  UnionRect(&window.update, &window.update, &part);
  // An erase request stays set until the update is validated.
  window.updateErase = window.updateErase || erase;
  if (!children) return;
  for (HWND handle : window.children) {
    Window* child = Core().Find(handle);
    if (child == nullptr) continue;
    RECT inChild = part;
    // Moves the clipped part into the child's client coordinates: with the parent's left at 20 and
    // the child's at 50, a part starting at x 40 starts at x 10.
    OffsetRect(&inChild, window.rect.left - child->rect.left, window.rect.top - child->rect.top);
    Invalidate(*child, inChild, erase, true);
  }
}

void Validate(Window& window, const RECT* area, bool children) {
  RECT covered;
  // The update clears only when area covers all of it, that is, when its union with the update
  // equals area; a partial cover leaves the whole update in place.
  if (area == nullptr || (UnionRect(&covered, area, &window.update) && EqualRect(&covered, area))) {
    SetRectEmpty(&window.update);
    window.updateErase = false;
  }
  if (!children) return;
  for (HWND handle : window.children) {
    Window* child = Core().Find(handle);
    if (child == nullptr) continue;
    RECT inChild{};
    // A null area stays null for the children, clearing their whole updates too.
    if (area != nullptr) {
      inChild = *area;
      OffsetRect(&inChild, window.rect.left - child->rect.left, window.rect.top - child->rect.top);
    }
    Validate(*child, area != nullptr ? &inChild : nullptr, true);
  }
}

// Sends WM_PAINT to the window, and to its children with `children`, when they have an update.
void PaintNow(HWND hwnd, bool children) {
  Window* window = Core().Find(hwnd);
  if (window == nullptr) return;
  if (!IsRectEmpty(&window->update)) Core().Send(hwnd, WM_PAINT, 0, 0);
  if (!children) return;
  // The window is looked up again, and its children list copied, because the WM_PAINT handler may
  // have destroyed it or changed its children.
  window = Core().Find(hwnd);
  if (window == nullptr) return;
  const std::vector<HWND> list = window->children;
  for (HWND child : list) PaintNow(child, true);
}

}  // namespace

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  // ValidateRect never touches the children.
  return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL UpdateWindow(HWND hwnd) {
  if (Core().Find(hwnd) == nullptr) return FALSE;
  PaintNow(hwnd, false);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, void* region, UINT flags) {
  Window* window = Core().Find(hwnd);
  // A region is not supported: passing one makes the call fail.
  if (window == nullptr || region != nullptr) return FALSE;
  const bool children = (flags & RDW_NOCHILDREN) == 0;
  if (flags & RDW_INVALIDATE) {
    Invalidate(*window, rect != nullptr ? *rect : ClientOf(*window), (flags & RDW_ERASE) != 0, children);
  } else if (flags & RDW_VALIDATE) {
    Validate(*window, rect, children);
  }
  // Painting follows the update change, so a single call can invalidate and paint at once;
  // children are painted only with RDW_ALLCHILDREN.
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) PaintNow(hwnd, (flags & RDW_ALLCHILDREN) != 0);
  return TRUE;
}

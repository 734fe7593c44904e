// Showing, enabling, placing and naming windows, their long values and the walk over siblings.
#include <algorithm>

#include "WindowRecords.h"
#include "platform/DeviceCore.h"
#include "platform/rects.h"

namespace {

DeviceCore& Core() { return Device::Current().Core(); }

// Repaints what lies under `area` (screen coordinates) once a window no longer covers it: the
// parent of a child, every shown top-level window otherwise.
void Uncover(const Window& window, RECT area) {
  // A child's freed area is moved into the parent's client coordinates and repainted there: area
  // left 60 with the parent at left 20 gives left 40.
  if ((window.style & WS_CHILD) && window.parent != nullptr) {
    if (Window* parent = Core().Find(window.parent)) {
      OffsetRect(&area, -parent->rect.left, -parent->rect.top);
      InvalidateRect(parent->handle, &area, TRUE);
    }
    return;
  }
  // For a top-level window, each other shown top-level window repaints its overlap with the area,
  // in its own client coordinates.
  for (HWND handle : Core().TopLevelWindows()) {
    Window* below = Core().Find(handle);
    if (below == nullptr || below == &window || !(below->style & WS_VISIBLE)) continue;
    RECT part;
    if (!IntersectRect(&part, &area, &below->rect)) continue;
    OffsetRect(&part, -below->rect.left, -below->rect.top);
    InvalidateRect(handle, &part, TRUE);
  }
}

// Every rect is in screen coordinates, so moving a window moves all its descendants by the same
// offset.
void Shift(Window& window, int dx, int dy) {
  OffsetRect(&window.rect, dx, dy);
  for (HWND child : window.children) {
    if (Window* w = Core().Find(child)) Shift(*w, dx, dy);
  }
}

}  // namespace

BOOL ShowWindow(HWND hwnd, int command) {
  Window* window = Core().Find(hwnd);
  if (window == nullptr) return FALSE;
  const bool wasVisible = (window->style & WS_VISIBLE) != 0;
  const bool show = command != SW_HIDE;
  // Showing a top-level window activates it, as on the device, unless SW_SHOWNA says not to.
  if (show && command != SW_SHOWNA && !(window->style & WS_CHILD)) SetForegroundWindow(hwnd);
  // The result is the earlier visibility, not success.
  if (show == wasVisible) return wasVisible ? TRUE : FALSE;
  if (show) {
    window->style |= WS_VISIBLE;
    InvalidateRect(hwnd, nullptr, TRUE);
  } else {
    window->style &= ~WS_VISIBLE;
    // Hiding a window takes the focus from it and from any window inside it.
    if (Core().FocusWindow() != nullptr && Core().IsSelfOrDescendant(Core().FocusWindow(), hwnd)) SetFocus(nullptr);
    // The screen area it covered is repainted in the windows below it.
    Uncover(*window, window->rect);
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  Window* window = Core().Find(hwnd);
  if (window == nullptr) return FALSE;
  // A window is visible only when it and each ancestor up to the first top-level one carry
  // WS_VISIBLE; a parent the core cannot find ends the walk with TRUE.
  for (; window != nullptr; window = Core().Find(window->parent)) {
    if (!(window->style & WS_VISIBLE)) return FALSE;
    if (!(window->style & WS_CHILD)) break;
  }
  return TRUE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* window = Core().Find(hwnd);
  if (window == nullptr) return FALSE;
  const bool wasDisabled = (window->style & WS_DISABLED) != 0;
  // Nothing is sent when the state does not change; the result is the earlier disabled state, so
  // TRUE means it was disabled.
  if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
  if (enable) {
    window->style &= ~WS_DISABLED;
  } else {
    window->style |= WS_DISABLED;
    // A disabled window cannot keep the focus.
    if (Core().FocusWindow() == hwnd) SetFocus(nullptr);
  }
  Core().Send(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  InvalidateRect(hwnd, nullptr, TRUE);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* window = Core().Find(hwnd);
  return window != nullptr && !(window->style & WS_DISABLED) ? TRUE : FALSE;
}

// The second argument is ignored, so the stacking order never changes.
BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int width, int height, UINT flags) {
  Window* window = Core().Find(hwnd);
  if (window == nullptr) return FALSE;
  const RECT before = window->rect;
  if (flags & SWP_NOMOVE) {
    x = before.left;
    y = before.top;
  } else if (Window* parent = Core().Find(window->parent); parent != nullptr && (window->style & WS_CHILD)) {
    x += parent->rect.left;
    y += parent->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    width = before.right - before.left;
    height = before.bottom - before.top;
  }
  // Shift moves the children and the window's rect by the same offset; the window's rect is then
  // replaced to take the new size.
  Shift(*window, x - before.left, y - before.top);
  window->rect = RECT{x, y, x + width, y + height};
  if (window->style & WS_VISIBLE) {
    // The old area is repainted in what lies below, then the whole window is repainted.
    Uncover(*window, before);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  if (!(flags & SWP_NOSIZE)) {
    // Width goes in the low word and height in the high word; WM_SIZE is sent whenever a size is
    // given, even an unchanged one.
    Core().Send(hwnd, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
  }
  // Showing or hiding comes after the move, so it works on the new rect.
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  Window* window = Core().Find(hwnd);
  if (window == nullptr) return 0;
  switch (index) {
    case GWL_STYLE:
      return static_cast<LONG>(window->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(window->exStyle);
    case GWL_ID:
      return static_cast<LONG_PTR>(window->id);
    case GWL_USERDATA:
      return window->userData;
    case GWL_WNDPROC:
      return reinterpret_cast<LONG_PTR>(window->proc);
    default:
      // Other indexes go to the class's extra record, and answer 0 when the window has none.
      return window->extra != nullptr ? window->extra->GetLong(index) : 0;
  }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  Window* window = Core().Find(hwnd);
  if (window == nullptr) return 0;
  // The previous value is read through the getter so the return matches GetWindowLongPtrW; for
  // indexes of the extra record, SetLong's own result is returned instead.
  LONG_PTR previous = GetWindowLongPtrW(hwnd, index);
  switch (index) {
    case GWL_STYLE:
      window->style = static_cast<DWORD>(value);
      break;
    case GWL_EXSTYLE:
      window->exStyle = static_cast<DWORD>(value);
      break;
    case GWL_ID:
      window->id = static_cast<UINT_PTR>(value);
      break;
    case GWL_USERDATA:
      window->userData = value;
      break;
    case GWL_WNDPROC:
      // Only this window's procedure changes, not its class's.
      window->proc = reinterpret_cast<WNDPROC>(value);
      break;
    default:
      return window->extra != nullptr ? window->extra->SetLong(index, value) : 0;
  }
  return previous;
}

// The pointer-sized value is cut down to LONG.
LONG GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrW(hwnd, index)); }

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}

int GetDlgCtrlID(HWND hwnd) {
  Window* window = Core().Find(hwnd);
  return window == nullptr ? 0 : static_cast<int>(window->id);
}

HWND GetWindow(HWND hwnd, UINT command) {
  Window* window = Core().Find(hwnd);
  if (window == nullptr) return nullptr;
  // The first child is the front of the children list, in the order it keeps.
  if (command == GW_CHILD) return window->children.empty() ? nullptr : window->children.front();
  // A top-level window's parent serves as its owner; a child has none.
  if (command == GW_OWNER) return (window->style & WS_CHILD) ? nullptr : window->parent;
  Window* parent = Core().Find(window->parent);
  // Sibling queries answer null for a top-level window.
  if (parent == nullptr || !(window->style & WS_CHILD)) return nullptr;
  const std::vector<HWND>& siblings = parent->children;
  auto it = std::find(siblings.begin(), siblings.end(), hwnd);
  switch (command) {
    case GW_HWNDFIRST:
      return siblings.front();
    case GW_HWNDLAST:
      return siblings.back();
    case GW_HWNDNEXT:
      return it + 1 == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return it == siblings.begin() ? nullptr : *(it - 1);
    default:
      return nullptr;
  }
}

int GetClassNameW(HWND hwnd, LPWSTR name, int maxCount) {
  Window* window = Core().Find(hwnd);
  if (window == nullptr || name == nullptr || maxCount <= 0) return 0;
  const std::u16string& cls = window->windowClass->name;
  // At most maxCount - 1 units are copied, leaving room for the terminator: a name of 6 units with
  // maxCount 4 copies 3 and returns 3.
  const std::size_t count = std::min<std::size_t>(cls.size(), static_cast<std::size_t>(maxCount - 1));
  cls.copy(name, count);
  name[count] = u'\0';
  return static_cast<int>(count);
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (Core().Find(hwnd) == nullptr) return FALSE;
  // The window's own WM_SETTEXT handler stores the text, and a nonzero result from it means
  // success.
  return Core().Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount) {
  if (text == nullptr || maxCount <= 0) return 0;
  // The buffer starts empty so that a handler which writes nothing leaves an empty string.
  text[0] = u'\0';
  // The count returned is whatever the WM_GETTEXT handler reports.
  return static_cast<int>(Core().Send(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

// The length comes from the window's WM_GETTEXTLENGTH handler.
int GetWindowTextLengthW(HWND hwnd) { return static_cast<int>(Core().Send(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  Window* window = Core().Find(hwnd);
  if (window == nullptr || point == nullptr) return FALSE;
  // Only the window's own top-left corner is subtracted, since its rect is already in screen
  // coordinates.
  point->x -= window->rect.left;
  point->y -= window->rect.top;
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  Window* window = Core().Find(hwnd);
  if (window == nullptr || point == nullptr) return FALSE;
  point->x += window->rect.left;
  point->y += window->rect.top;
  return TRUE;
}

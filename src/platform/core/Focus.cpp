// Keyboard focus and the active top-level window.
#include "WindowRecords.h"
#include "platform/DeviceCore.h"

namespace {

DeviceCore& Core() { return Device::Current().Core(); }

// Climbs the parent chain to the first window that lacks WS_CHILD or has no parent, and returns
// that handle; it returns null when the start handle or a parent along the way is not found by the
// core.
HWND TopLevelOf(HWND hwnd) {
  for (Window* window = Core().Find(hwnd); window != nullptr; window = Core().Find(window->parent)) {
    if (!(window->style & WS_CHILD) || window->parent == nullptr) return window->handle;
  }
  return nullptr;
}

// The new active window is recorded before any WM_ACTIVATE is sent, so both handlers already see
// it; the losing window hears WA_INACTIVE first, then the winner gets WA_ACTIVE and a full repaint
// with erase.
void Activate(HWND hwnd) {
  HWND previous = Core().ActiveWindow();
  if (previous == hwnd) return;
  Core().SetActiveWindow(hwnd);
  if (previous != nullptr) Core().Send(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
  if (hwnd != nullptr) {
    Core().Send(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
    InvalidateRect(hwnd, nullptr, TRUE);
  }
}

}  // namespace

HWND SetFocus(HWND hwnd) {
  if (hwnd != nullptr && Core().Find(hwnd) == nullptr) return nullptr;
  HWND previous = Core().FocusWindow();
  if (previous == hwnd) return previous;
  // The top-level window is activated before focus moves, so its WM_ACTIVATE runs first.
  if (hwnd != nullptr) Activate(TopLevelOf(hwnd));
  Core().SetFocusWindow(hwnd);
  if (previous != nullptr) Core().Send(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The window that lost the focus may have moved it on already.
  if (hwnd != nullptr && Core().FocusWindow() == hwnd) {
    Core().Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  }
  return previous;
}

HWND GetFocus() { return Core().FocusWindow(); }

BOOL SetForegroundWindow(HWND hwnd) {
  // The lowest bit of the handle is cleared before any lookup, so a handle with that bit set names
  // the same window.
  HWND target = reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(hwnd) & ~std::uintptr_t{1});
  if (PeerWindows& peers = Device::Current().Peers(); peers.IsRemote(target)) {
    return peers.BringToFront(target) ? TRUE : FALSE;
  }
  target = TopLevelOf(target);
  if (target == nullptr) return FALSE;
  Activate(target);
  HWND focus = Core().FocusWindow();
  // Focus moves to the target only when no window has it or the focus lies under another top-level
  // window.
  if (focus == nullptr || TopLevelOf(focus) != target) SetFocus(target);
  return TRUE;
}

HWND GetForegroundWindow() { return Core().ActiveWindow(); }

HWND GetActiveWindow() { return Core().ActiveWindow(); }

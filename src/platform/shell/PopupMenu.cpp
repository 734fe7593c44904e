/*
 * Runs the on-screen pop-up menu as a stack of levels, each holding a menu handle, its window and
 * its selected row. Open stores the chosen callback and opens the first level. Keys and clicks go
 * through Activate, which opens a submenu level on top or ends the menu with a command. Close
 * destroys every level's window and then calls the callback once with the command. PopupMenuProc
 * paints each level and maps clicks to rows through the shared layout.
 */
#include "PopupMenu.h"

#include <algorithm>

#include "PopupMenuLayout.h"
#include "ShellState.h"
#include "ShellWindows.h"
#include "platform/DeviceCore.h"
#include "platform/device.h"
#include "platform/gdi.h"

namespace {

ShellState& Shell() { return Device::Current().Shell(); }

const std::vector<MenuEntry>* EntriesOf(HMENU menu) { return Shell().Menus().Entries(menu); }

int FirstSelectable(const std::vector<MenuEntry>& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].IsSeparator()) return static_cast<int>(i);
  }
  return -1;
}

// The entry numbered `digit` (1 to 9): separators have no number.
int EntryOfNumber(const std::vector<MenuEntry>& entries, int digit) {
  int number = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].IsSeparator() && ++number == digit) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

bool PopupMenu::Open(HMENU menu, HWND owner, Placement placement, std::function<void(UINT)> chosen) {
  // A menu that is already open is closed first, which calls its callback with 0.
  if (IsOpen()) Close();
  if (EntriesOf(menu) == nullptr) return false;
  chosen_ = std::move(chosen);
  // Sent before OpenLevel measures the entries, so changes the owner makes to the menu show in
  // this opening.
  if (owner != nullptr) SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  // Close here calls the new callback with 0.
  if (!OpenLevel(menu, placement)) {
    Close();
    return false;
  }
  return true;
}

bool PopupMenu::OpenLevel(HMENU menu, Placement placement) {
  const std::vector<MenuEntry>* entries = EntriesOf(menu);
  // An unknown or empty menu opens no level.
  if (entries == nullptr || entries->empty()) return false;
  const MenuLayout layout = LayOutMenu(*entries);
  const RECT desktop = Device::Current().Core().VisibleDesktop();
  int x = placement.alignRight ? placement.corner.x - layout.size.cx : placement.corner.x;
  int y = placement.alignBottom ? placement.corner.y - layout.size.cy : placement.corner.y;
  // Keeps the menu inside the visible desktop. With a desktop of 0..240, a width of 100 and x =
  // 200, x becomes 140. A menu wider than the desktop sticks to its left edge.
  x = std::clamp<int>(x, desktop.left, std::max<int>(desktop.left, desktop.right - layout.size.cx));
  y = std::clamp<int>(y, desktop.top, std::max<int>(desktop.top, desktop.bottom - layout.size.cy));
  // The level is pushed before its window exists and the window is filled in afterwards. A failed
  // creation pops the level again.
  levels_.push_back(Level{menu, nullptr, FirstSelectable(*entries)});
  HWND window = CreateWindowExW(0, kPopupMenuClass, u"", WS_POPUP | WS_VISIBLE, x, y, layout.size.cx, layout.size.cy,
                                nullptr, nullptr, nullptr, nullptr);
  if (window == nullptr) {
    levels_.pop_back();
    return false;
  }
  levels_.back().window = window;
  InvalidateRect(window, nullptr, FALSE);
  return true;
}

void PopupMenu::CloseLevel() {
  // Closing the only remaining level closes the whole menu and reports no choice.
  if (levels_.size() <= 1) {
    Close();
    return;
  }
  HWND window = levels_.back().window;
  levels_.pop_back();
  // The level is popped before its window is destroyed, so LevelOf no longer finds that window.
  ShowWindow(window, SW_HIDE);
  DestroyWindow(window);
}

void PopupMenu::Close(UINT command) {
  while (!levels_.empty()) {
    HWND window = levels_.back().window;
    levels_.pop_back();
    ShowWindow(window, SW_HIDE);
    DestroyWindow(window);
  }
  // The callback is moved out and cleared before it runs. A callback that opens a new menu
  // installs its own callback without this one being called again.
  auto chosen = std::move(chosen_);
  chosen_ = nullptr;
  if (chosen) chosen(command);
}

const PopupMenu::Level* PopupMenu::LevelOf(HWND window) const {
  auto it =
      std::find_if(levels_.begin(), levels_.end(), [window](const Level& level) { return level.window == window; });
  return it == levels_.end() ? nullptr : &*it;
}

void PopupMenu::Redraw(const Level& level) { InvalidateRect(level.window, nullptr, FALSE); }

void PopupMenu::Move(int step) {
  Level& level = levels_.back();
  const std::vector<MenuEntry>* entries = EntriesOf(level.menu);
  // Does nothing when the level has no selectable entry (selected is -1).
  if (entries == nullptr || level.selected < 0) return;
  const int count = static_cast<int>(entries->size());
  int index = level.selected;
  for (int tried = 0; tried < count; ++tried) {
    // Wraps around and skips separators: with 4 entries, selected 3 and step 1 give 0.
    index = (index + step + count) % count;
    if (!(*entries)[static_cast<std::size_t>(index)].IsSeparator()) break;
  }
  level.selected = index;
  Redraw(level);
}

void PopupMenu::Activate(std::size_t levelIndex, int index) {
  while (levels_.size() > levelIndex + 1) CloseLevel();
  Level& level = levels_[levelIndex];
  const std::vector<MenuEntry>* entries = EntriesOf(level.menu);
  if (entries == nullptr || index < 0 || index >= static_cast<int>(entries->size())) return;
  // A copy, so entry.id is still usable when Close runs below.
  const MenuEntry entry = (*entries)[static_cast<std::size_t>(index)];
  // Disabled entries and separators do nothing.
  if (!entry.IsEnabled()) return;
  level.selected = index;
  Redraw(level);
  if (entry.submenu != nullptr) {
    // A submenu hangs from its entry, a little to the right.
    const RECT row = LayOutMenu(*entries).rows[static_cast<std::size_t>(index)];
    RECT frame{};
    GetWindowRect(level.window, &frame);
    // The submenu's top lines up with the entry's row, 12 scaled pixels right of the parent's left
    // edge.
    OpenLevel(entry.submenu, Placement{POINT{frame.left + Scaled(12), frame.top + row.top}, false, false});
    return;
  }
  // A command entry ends the whole menu and passes its id to the callback.
  Close(entry.id);
}

bool PopupMenu::OnKey(UINT vk) {
  if (!IsOpen()) return false;
  // Keys always act on the topmost level.
  const std::size_t top = levels_.size() - 1;
  const std::vector<MenuEntry>* entries = EntriesOf(levels_[top].menu);
  switch (vk) {
    case VK_UP:
      Move(-1);
      break;
    case VK_DOWN:
      Move(1);
      break;
    case VK_RIGHT:
      // Right opens a submenu only. On a command entry it does nothing, whereas Return would
      // choose it.
      if (entries != nullptr && levels_[top].selected >= 0 &&
          (*entries)[static_cast<std::size_t>(levels_[top].selected)].submenu != nullptr) {
        Activate(top, levels_[top].selected);
      }
      break;
    case VK_RETURN:
      // With selected at -1, Activate rejects the index and only closes deeper levels.
      Activate(top, levels_[top].selected);
      break;
    // Left and Back close only the top level; on the first level this closes the menu.
    case VK_LEFT:
    case VK_TBACK:
      CloseLevel();
      break;
    case VK_TSOFT1:
    case VK_TSOFT2:
      Close();
      break;
    default:
      // A digit picks the nth non-separator entry, matching the number drawn beside it.
      if (vk >= '1' && vk <= '9' && entries != nullptr)
        Activate(top, EntryOfNumber(*entries, static_cast<int>(vk - '0')));
      break;
  }
  // Every key is taken while the menu is open.
  return true;
}

void PopupMenu::Click(HWND window, int index) {
  for (std::size_t i = 0; i < levels_.size(); ++i) {
    if (levels_[i].window == window) {
      Activate(i, index);
      return;
    }
  }
}

LRESULT PopupMenuProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  PopupMenu& popup = Shell().Popup();
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      const PopupMenu::Level* level = popup.LevelOf(hwnd);
      if (level != nullptr) {
        if (const std::vector<MenuEntry>* entries = EntriesOf(level->menu))
          DrawMenuLevel(dc, *entries, level->selected);
      }
      EndPaint(hwnd, &paint);
      return 0;
    }
    // Returns nonzero without erasing, because WM_PAINT fills the whole window.
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN: {
      const PopupMenu::Level* level = popup.LevelOf(hwnd);
      const std::vector<MenuEntry>* entries = level != nullptr ? EntriesOf(level->menu) : nullptr;
      if (entries == nullptr) return 0;
      // y is read as signed from lParam. A click outside every row gives -1, which Activate
      // ignores.
      const int y = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)));
      popup.Click(hwnd, MenuRowAt(LayOutMenu(*entries), y));
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

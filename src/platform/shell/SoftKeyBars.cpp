/*
 * Keeps the soft-key bars in creation order and turns key presses and bar messages into commands
 * for their owners. Create records a bar before making its window. Current picks the newest bar
 * whose owner's top-level window is active. Press either posts the key's WM_COMMAND to the owner
 * or opens its pop-up menu through the shell's PopupMenu. SoftKeyBarProc answers button queries
 * and key overrides, sends clicks to Press, and drops a bar through Forget when its window is
 * destroyed, leaving the painting to DeviceChrome.
 */
#include "SoftKeyBars.h"

#include <algorithm>

#include "ShellState.h"
#include "ShellWindows.h"
#include "WindowRecords.h"
#include "platform/DeviceCore.h"
#include "platform/device.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/shell.h"

namespace {

ShellState& Shell() { return Device::Current().Shell(); }
DeviceCore& Core() { return Device::Current().Core(); }

// Climbs parents until a window that is not WS_CHILD or has no parent; null when a handle on the
// way is unknown.
HWND TopLevelOf(HWND hwnd) {
  for (Window* window = Core().Find(hwnd); window != nullptr; window = Core().Find(window->parent)) {
    if (!(window->style & WS_CHILD) || window->parent == nullptr) return window->handle;
  }
  return nullptr;
}

// The first key with the command wins and its position goes to *index, which stays unchanged when
// none matches.
SoftKey* KeyByCommand(SoftKeyBar& bar, UINT command, int* index) {
  for (std::size_t i = 0; i < bar.keys.size(); ++i) {
    if (bar.keys[i].command == command) {
      *index = static_cast<int>(i);
      return &bar.keys[i];
    }
  }
  return nullptr;
}

// Fills only the fields the mask asks for and returns the key's index, or -1 when the command or
// info is missing.
LRESULT GetButtonInfo(SoftKeyBar& bar, UINT command, TBBUTTONINFOW* info) {
  int index = -1;
  SoftKey* key = KeyByCommand(bar, command, &index);
  if (key == nullptr || info == nullptr) return -1;
  if (info->dwMask & TBIF_COMMAND) info->idCommand = static_cast<int>(key->command);
  if (info->dwMask & TBIF_STATE) info->fsState = key->state;
  if (info->dwMask & TBIF_LPARAM) info->lParam = reinterpret_cast<UINT_PTR>(key->popup);
  if ((info->dwMask & TBIF_TEXT) && info->pszText != nullptr && info->cchText > 0) {
    // Cut to cchText - 1 characters plus the terminator: caption "Menu" with cchText 3 gives "Me".
    const std::size_t n = std::min<std::size_t>(key->caption.size(), static_cast<std::size_t>(info->cchText - 1));
    key->caption.copy(info->pszText, n);
    info->pszText[n] = u'\0';
  }
  return index;
}

// Returns 1 after setting the masked fields, 0 when no key has that command; after a TBIF_COMMAND
// change, later lookups must use the new command.
LRESULT SetButtonInfo(SoftKeyBar& bar, UINT command, const TBBUTTONINFOW* info) {
  int index = -1;
  SoftKey* key = KeyByCommand(bar, command, &index);
  if (key == nullptr || info == nullptr) return 0;
  if (info->dwMask & TBIF_TEXT) key->caption = info->pszText != nullptr ? info->pszText : u"";
  if (info->dwMask & TBIF_COMMAND) key->command = static_cast<UINT>(info->idCommand);
  if (info->dwMask & TBIF_STATE) key->state = info->fsState;
  if (info->dwMask & TBIF_LPARAM) key->popup = reinterpret_cast<HMENU>(info->lParam);
  return 1;
}

}  // namespace

// Both heights come from the visible desktop: the strip above it and the bar below it.
int TitleStripHeight() { return Core().VisibleDesktop().top; }

// Screen height 320 with a visible desktop ending at 294 gives a bar of 26.
int SoftKeyBarHeight() { return Device::Current().Profile().screenHeight - Core().VisibleDesktop().bottom; }

HWND SoftKeyBars::Create(HWND owner, std::vector<SoftKey> keys, HMENU menu) {
  const DeviceProfile& profile = Device::Current().Profile();
  const int height = SoftKeyBarHeight();
  // Registered before the window exists: creating it may already ask for the bar.
  bars_.push_back(SoftKeyBar{nullptr, owner, menu, std::move(keys), {}});
  HWND window = CreateWindowExW(0, kSoftKeyBarClass, u"", WS_POPUP | WS_VISIBLE, 0, profile.screenHeight - height,
                                profile.screenWidth, height, owner, nullptr, nullptr, nullptr);
  // The bar's menu is destroyed here, as Forget does for a bar whose window existed.
  if (window == nullptr) {
    if (menu != nullptr) DestroyMenu(menu);
    bars_.pop_back();
    return nullptr;
  }
  bars_.back().window = window;
  return window;
}

SoftKeyBar* SoftKeyBars::Of(HWND window) {
  auto it = std::find_if(bars_.begin(), bars_.end(), [window](const SoftKeyBar& bar) { return bar.window == window; });
  return it == bars_.end() ? nullptr : &*it;
}

SoftKeyBar* SoftKeyBars::ForOwner(HWND owner) {
  // Searches from the newest bar, so an owner with several bars gets its latest.
  auto it = std::find_if(bars_.rbegin(), bars_.rend(), [owner](const SoftKeyBar& bar) { return bar.owner == owner; });
  return it == bars_.rend() ? nullptr : &*it;
}

SoftKeyBar* SoftKeyBars::Current() {
  HWND active = Core().ActiveWindow();
  if (active == nullptr) return nullptr;
  for (auto it = bars_.rbegin(); it != bars_.rend(); ++it) {
    // Bars whose window is not made yet are skipped.
    if (it->window != nullptr && TopLevelOf(it->owner) == active) return &*it;
  }
  return nullptr;
}

void SoftKeyBars::Forget(HWND window) {
  auto it = std::find_if(bars_.begin(), bars_.end(), [window](const SoftKeyBar& bar) { return bar.window == window; });
  if (it == bars_.end()) return;
  if (it->menu != nullptr) DestroyMenu(it->menu);
  bars_.erase(it);
}

bool SoftKeyBars::Press(int index) {
  SoftKeyBar* bar = Current();
  if (bar == nullptr || index < 0 || static_cast<std::size_t>(index) >= bar->keys.size()) return false;
  const SoftKey& key = bar->keys[static_cast<std::size_t>(index)];
  // A disabled key, or one with neither command nor menu, does nothing.
  if (!(key.state & TBSTATE_ENABLED) || (key.command == 0 && key.popup == nullptr)) return false;
  const HWND owner = bar->owner;
  if (key.popup != nullptr) {
    const RECT desktop = Core().VisibleDesktop();
    // Only key 0 anchors at the visible desktop's left edge, any other at its right, both on its
    // bottom edge.
    const bool right = index > 0;
    // The menu stands on the bar, on the side of its key.
    const PopupMenu::Placement placement{POINT{right ? desktop.right : desktop.left, desktop.bottom}, right, true};
    return Shell().Popup().Open(key.popup, owner, placement, [owner](UINT command) {
      // A chosen command is posted to the owner; command 0 posts nothing.
      if (command != 0) PostMessageW(owner, WM_COMMAND, command, 0);
    });
  }
  return PostMessageW(owner, WM_COMMAND, key.command, 0) != 0;
}

bool SoftKeyBars::OnKey(UINT vk) {
  if (vk == VK_TSOFT1 || vk == VK_TSOFT2) {
    // The soft keys are consumed even when no bar or key takes the press.
    Press(vk == VK_TSOFT1 ? 0 : 1);
    return true;
  }
  SoftKeyBar* bar = Current();
  if (bar == nullptr) return false;
  auto it = bar->overrides.find(vk);
  if (it == bar->overrides.end()) return false;
  // The owner gets a WM_HOTKEY press and release pair, with the key in the high word and MOD_KEYUP
  // in the low word of the second.
  if (it->second & SHMBOF_NOTIFY) {
    PostMessageW(bar->owner, WM_HOTKEY, 0, MAKELPARAM(0, static_cast<WORD>(vk)));
    PostMessageW(bar->owner, WM_HOTKEY, 0, MAKELPARAM(MOD_KEYUP, static_cast<WORD>(vk)));
  }
  // The key is consumed only with SHMBOF_NODEFAULT; a notify-only override lets it go on.
  return (it->second & SHMBOF_NODEFAULT) != 0;
}

LRESULT SoftKeyBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  SoftKeyBars& bars = Shell().Bars();
  SoftKeyBar* bar = bars.Of(hwnd);
  switch (message) {
    case TB_GETBUTTONINFO:
      return bar == nullptr ? -1
                            : GetButtonInfo(*bar, static_cast<UINT>(wParam), reinterpret_cast<TBBUTTONINFOW*>(lParam));
    case TB_SETBUTTONINFO:
      return bar == nullptr
                 ? 0
                 : SetButtonInfo(*bar, static_cast<UINT>(wParam), reinterpret_cast<const TBBUTTONINFOW*>(lParam));
    case SHCMBM_OVERRIDEKEY: {
      if (bar == nullptr) return FALSE;
      const WORD mask = LOWORD(static_cast<std::uintptr_t>(lParam));
      const WORD flags = HIWORD(static_cast<std::uintptr_t>(lParam));
      WORD& current = bar->overrides[static_cast<UINT>(wParam)];
      // Only the bits in the mask change: current 0b11, mask 0b01 and flags 0b00 give 0b10.
      current = static_cast<WORD>((current & ~mask) | (flags & mask));
      return TRUE;
    }
    case WM_LBUTTONDOWN: {
      // Bars lie on each other: a click on any of them presses the shown bar's keys, the left
      // half the left soft key and the right half the right one.
      RECT client{};
      GetClientRect(hwnd, &client);
      // Cast through short so positions left of the window come out negative.
      const int x = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
      // With a width of 240, x 119 presses key 0 and x 120 presses key 1.
      bars.Press(x < client.right / 2 ? 0 : 1);
      return 0;
    }
    case WM_DESTROY:
      // Forget also destroys the bar's menu.
      bars.Forget(hwnd);
      return 0;
    case WM_ERASEBKGND:
      // Nonzero reports the background handled, so it is not cleared under the device's drawing.
      return 1;
    case WM_PAINT: {
      // The device draws the bar itself (DeviceChrome), over whatever covered it.
      PAINTSTRUCT paint;
      // Begin and end paint with nothing drawn, which validates the area so WM_PAINT is not sent
      // again for it.
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      Shell().Chrome().Invalidate();
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// Full-screen dialogs, the Back key and the input panel that the device does not have.
#include <string_view>

#include "WindowRecords.h"
#include "platform/DeviceCore.h"
#include "platform/controls.h"
#include "platform/device.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

DeviceCore& Core() { return Device::Current().Core(); }

// An edit that Back erases in: writable and holding text. From an empty one Back leaves the
// dialog, as from any other control.
bool IsErasableEdit(HWND hwnd) {
  const Window* window = Core().Find(hwnd);
  if (window == nullptr || (window->style & ES_READONLY) || window->text.empty()) return false;
  // Only the window's class name is folded to lower case (A to Z) before it is compared with
  // ClassEdit.
  const std::u16string_view name = window->windowClass->name;
  return name.size() == ClassEdit.size() &&
         std::equal(name.begin(), name.end(), ClassEdit.begin(),
                    [](char16_t a, char16_t b) { return (a >= u'A' && a <= u'Z' ? a + 32 : a) == b; });
}

// Climbs parents until a window that is not WS_CHILD or has no parent; null when a handle on the
// way is unknown.
HWND TopLevelOf(HWND hwnd) {
  for (Window* window = Core().Find(hwnd); window != nullptr; window = Core().Find(window->parent)) {
    if (!(window->style & WS_CHILD) || window->parent == nullptr) return window->handle;
  }
  return nullptr;
}

}  // namespace

BOOL SHInitDialog(SHINITDLGINFO* info) {
  if (info == nullptr || !IsWindow(info->hDlg)) return FALSE;
  // Without SHIDIM_FLAGS, or with none of the size flags below, the dialog keeps its place and
  // size.
  if (!(info->dwMask & SHIDIM_FLAGS)) return TRUE;
  RECT area = Core().VisibleDesktop();
  if (info->dwFlags & SHIDIF_FULLSCREENNOMENUBAR) {
    // Reaches down to the screen's bottom, over the soft-key bar's strip.
    area.bottom = Device::Current().Profile().screenHeight;
  } else if (!(info->dwFlags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN))) {
    return TRUE;
  }
  return MoveWindow(info->hDlg, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

void SHSendBackToFocusWindow(UINT message, WPARAM, LPARAM lParam) {
  const auto value = static_cast<std::uintptr_t>(lParam);
  // Back arrives as WM_HOTKEY with the key in lParam's high word and its modifiers, MOD_KEYUP
  // among them, in the low word.
  if (message != WM_HOTKEY || HIWORD(value) != VK_TBACK) return;
  const bool released = (LOWORD(value) & MOD_KEYUP) != 0;
  HWND focus = GetFocus();
  if (IsErasableEdit(focus)) {
    // The edit gets both press and release, so it erases as for a typed Back.
    PostMessageW(focus, released ? WM_KEYUP : WM_KEYDOWN, VK_TBACK, released ? static_cast<LPARAM>(0xC0000001u) : 1);
    return;
  }
  // Only the press cancels, so one Back gives one IDCANCEL.
  if (released) return;
  HWND dialog = TopLevelOf(focus != nullptr ? focus : GetActiveWindow());
  if (dialog != nullptr) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

// Nothing to do here; it only reports success, as does the handler below.
BOOL SHHandleWMActivate(HWND, WPARAM, LPARAM, SHACTIVATEINFO*, DWORD) { return TRUE; }

BOOL SHHandleWMSettingChange(HWND, WPARAM, LPARAM, SHACTIVATEINFO*) { return TRUE; }

BOOL SHSipInfo(UINT action, UINT, void* info, UINT) {
  if (action != SPI_GETSIPINFO || info == nullptr) return FALSE;
  auto* sip = static_cast<SIPINFO*>(info);
  const DeviceProfile& profile = Device::Current().Profile();
  sip->fdwFlags = 0;
  // With no input panel its rect is empty at the screen's bottom, and the visible desktop runs
  // from the title strip's bottom to the screen's.
  sip->rcVisibleDesktop = RECT{0, Core().VisibleDesktop().top, profile.screenWidth, profile.screenHeight};
  sip->rcSipRect = RECT{0, profile.screenHeight, profile.screenWidth, profile.screenHeight};
  sip->dwImDataSize = 0;
  sip->pvImData = nullptr;
  return TRUE;
}

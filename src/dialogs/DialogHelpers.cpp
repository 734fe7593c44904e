/*
 * Helpers shared by the soft-key dialogs. They create the menu bar and optionally take over the
 * back key, relabel a soft key, add a Help item to a bar pop-up, fit controls to the dialog width,
 * and size or centre windows around the input panel and menu bar. They also count menu items and
 * forward back-key notices. Each works on a dialog handle, and the menu-bar helpers look up the
 * bar with SHFindMenuBar.
 */
#include "dialogs/DialogHelpers.h"

#include <algorithm>

#include "dialogs/RecordSizes.h"
#include "platform/controls.h"
#include "platform/font.h"
#include "platform/menu.h"
#include "platform/resource.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/window.h"
#include "settings/PlatformFacts.h"

namespace {

constexpr UINT kLabelId = 65535;
constexpr UINT kSipChanged = 224;
constexpr UINT kHelpCommand = 45006;
constexpr UINT kHelpCaption = 1005;
constexpr int kCaptionLength = 260;

int Height(const RECT& rect) { return rect.bottom - rect.top; }
int Width(const RECT& rect) { return rect.right - rect.left; }

int BarHeight(HWND hwnd) {
  RECT bar{};
  HWND window = SHFindMenuBar(hwnd);
  // The height is 0 when the window has no menu bar or its rectangle cannot be read.
  return window != nullptr && GetWindowRect(window, &bar) ? Height(bar) : 0;
}

bool SipDocked(const SIPINFO& sip) { return (sip.fdwFlags & SIPF_ON) && (sip.fdwFlags & SIPF_DOCKED); }

}  // namespace

HFONT CreateBoldUiFont() {
  LOGFONTW font{};
  GetObjectW(GetStockObject(SYSTEM_FONT), sizeof(font), &font);
  // Only the weight differs from the stock system font.
  font.lfWeight = 600;
  return CreateFontIndirectW(&font);
}

void StretchDialogControls(HWND dialog, HFONT labelFont) {
  RECT client{};
  if (!GetClientRect(dialog, &client)) return;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    // Only children with id kLabelId get the label font; every child is resized.
    if (labelFont != nullptr && static_cast<UINT>(GetDlgCtrlID(child)) == kLabelId) {
      SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(labelFont), TRUE);
    }
    RECT rect{};
    GetWindowRect(child, &rect);
    POINT topLeft{rect.left, rect.top};
    ScreenToClient(dialog, &topLeft);
    // A control near the left edge gets equal margins on both sides, for example x 6 in a 240-wide
    // client gives 228. Otherwise it runs to 3 pixels short of the right edge, for example x 80
    // gives 157.
    const int width = topLeft.x <= 10 ? client.right - 2 * topLeft.x : client.right - topLeft.x - 3;
    MoveWindow(child, topLeft.x, topLeft.y, width, Height(rect), TRUE);
    // A spin control re-aligns itself to its resized list box; other controls ignore this.
    SendMessageW(child, UDM_SETBUDDY, 0, 0);
  }
}

BOOL InitSoftKeyDialog(HWND dialog, HINSTANCE module, UINT barId, DWORD flags, BOOL overrideBack) {
  SHINITDLGINFO init{SHIDIM_FLAGS, dialog, flags};
  SHInitDialog(&init);
  SHMENUBARINFO bar{};
  bar.cbSize = kMenuBarInfoSize;
  bar.hwndParent = dialog;
  bar.nToolBarId = barId;
  bar.hInstRes = module;
  // SHInitDialog has already been applied even when this fails.
  if (!SHCreateMenuBar(&bar)) return FALSE;
  if (overrideBack) {
    const WORD both = SHMBOF_NODEFAULT | SHMBOF_NOTIFY;
    // Setting both flags in mask and value stops the back key's default action and sends the
    // dialog a notice instead.
    SendMessageW(bar.hwndMB, SHCMBM_OVERRIDEKEY, VK_TBACK, MAKELPARAM(both, both));
  }
  return TRUE;
}

void SetSoftKey(HWND hwnd, UINT newCommand, UINT currentCommand, UINT captionId) {
  HWND bar = SHFindMenuBar(hwnd);
  WCHAR caption[kCaptionLength] = {};
  // The caption is loaded from the process's own module, not from a caller's. Text longer than the
  // buffer is cut off.
  LoadStringW(nullptr, captionId, caption, kCaptionLength);
  TBBUTTONINFOW info{};
  info.cbSize = kButtonInfoSize;
  info.dwMask = TBIF_TEXT | TBIF_COMMAND;
  info.idCommand = static_cast<int>(newCommand);
  info.pszText = caption;
  // The button is found by its current command, which is then replaced.
  SendMessageW(bar, TB_SETBUTTONINFO, currentCommand, reinterpret_cast<LPARAM>(&info));
}

BOOL AddHelpMenuItem(HWND hwnd, UINT command) {
  DetectPlatform();
  // On Pocket PC no item is added and the result is FALSE.
  if (IsPocketPC) return FALSE;
  TBBUTTONINFOW info{};
  info.cbSize = kButtonInfoSize;
  info.dwMask = TBIF_LPARAM;
  SendMessageW(SHFindMenuBar(hwnd), TB_GETBUTTONINFO, command, reinterpret_cast<LPARAM>(&info));
  HMENU popup = reinterpret_cast<HMENU>(info.lParam);
  if (popup == nullptr) return FALSE;
  WCHAR caption[kCaptionLength] = {};
  // The buffer is zeroed, so the four copied characters stay null-terminated.
  if (LoadStringW(nullptr, kHelpCaption, caption, kCaptionLength) == 0) std::u16string_view(u"Help").copy(caption, 4);
  return AppendMenuW(popup, MF_STRING, kHelpCommand, caption);
}

BOOL ResizeForInputPanel(HWND hwnd, UINT setting, LPARAM param) {
  if (setting != kSipChanged) return FALSE;
  SIPINFO sip{};
  sip.cbSize = kSipInfoSize;
  if (!SHSipInfo(SPI_GETSIPINFO, static_cast<UINT>(param), &sip, 0)) return FALSE;
  const int width = Width(sip.rcVisibleDesktop);
  // The menu bar's height is taken off unless the panel is both on and docked. Example: a visible
  // desktop of 268 with a 26-pixel bar gives 242.
  const int height = Height(sip.rcVisibleDesktop) - (SipDocked(sip) ? 0 : BarHeight(hwnd));
  return SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

void CenterInWorkArea(HWND dialog) {
  RECT rect{};
  if (!GetWindowRect(dialog, &rect)) return;
  // The full screen is used when the input panel cannot be queried.
  int workWidth = GetSystemMetrics(SM_CXSCREEN);
  int workHeight = GetSystemMetrics(SM_CYSCREEN);
  int top = 0;
  SIPINFO sip{};
  sip.cbSize = kSipInfoSize;
  if (SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0)) {
    workWidth = Width(sip.rcVisibleDesktop);
    workHeight = Height(sip.rcVisibleDesktop) - (SipDocked(sip) ? 0 : BarHeight(dialog));
    top = sip.rcVisibleDesktop.top;
  }
  // Raising the area to the dialog's size keeps the offsets from going negative, so an oversized
  // dialog is placed at the area's top-left.
  workWidth = std::max(workWidth, Width(rect));
  workHeight = std::max(workHeight, Height(rect));
  // Example: an area of 240x294 starting at 26 with a 200x100 dialog places it at 20, 26+97=123.
  MoveWindow(dialog, (workWidth - Width(rect)) / 2, top + (workHeight - Height(rect)) / 2, Width(rect), Height(rect),
             TRUE);
}

int CountMenuItems(HMENU menu) {
  constexpr int kMost = 256;
  for (int position = 0; position < kMost; ++position) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID;
    // The first position that cannot be read gives the count, which is capped at 256.
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) return position;
  }
  return kMost;
}

BOOL PassBackToFocus(UINT message, WPARAM wParam, LPARAM lParam) {
  // Only back-key notices are forwarded to the focus window. The FALSE result leaves every other
  // notice to the caller.
  if (HIWORD(static_cast<std::uintptr_t>(lParam)) != VK_TBACK) return FALSE;
  SHSendBackToFocusWindow(message, wParam, lParam);
  return TRUE;
}

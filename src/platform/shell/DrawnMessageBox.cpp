/*
 * Shows a message box as a popup filling the visible desktop, with a soft-key bar in place of
 * buttons, and waits in a modal loop for a choice. RunDrawnMessageBox keeps the BoxState on its
 * stack and passes its address as the creation parameter; MessageBoxProc stores it in GWL_USERDATA
 * on WM_CREATE and reads it back for every later message. A WM_COMMAND, Enter or a pressed Back
 * writes a button id into the state's result, which ends the loop; the window is then destroyed
 * and focus goes back.
 */
#include "platform/DrawnMessageBox.h"

#include <optional>
#include <string>
#include <vector>

#include "ModalLoop.h"
#include "PopupMenuLayout.h"
#include "ShellState.h"
#include "ShellWindows.h"
#include "platform/DeviceCore.h"
#include "platform/colors.h"
#include "platform/device.h"
#include "platform/gdi.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

struct BoxState {
  std::u16string text;
  UINT type;
  // The first entry is the left key and Enter's choice, the last the right key and Back's; with a
  // lone OK both are IDOK.
  std::vector<int> buttons;  // in soft-key order
  // Empty until a choice is made; setting it ends the modal loop.
  std::optional<int> result;
};

BoxState* StateOf(HWND hwnd) { return reinterpret_cast<BoxState*>(GetWindowLongPtrW(hwnd, GWL_USERDATA)); }

struct Button {
  int id;
  std::u16string_view caption;
};

std::vector<Button> ButtonsOf(UINT type) {
  // Only the low four bits (the button set) count; any set other than OK/Cancel and Yes/No falls
  // back to a lone OK.
  switch (type & 0xF) {
    case MB_OKCANCEL:
      return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO:
      return {{IDYES, u"Yes"}, {IDNO, u"No"}};
    default:
      return {{IDOK, u"OK"}};
  }
}

// The icon's letter and colour.
std::optional<std::pair<char16_t, COLORREF>> GlyphOf(UINT type) {
  // The next four bits choose the icon; without one no glyph is drawn and the text starts at the
  // top margin.
  switch (type & 0xF0) {
    case MB_ICONERROR:
      return std::pair{u'X', RGB(200, 0, 0)};
    case MB_ICONQUESTION:
      return std::pair{u'?', RGB(0, 84, 166)};
    case MB_ICONWARNING:
      return std::pair{u'!', RGB(230, 140, 0)};
    case MB_ICONINFORMATION:
      return std::pair{u'i', RGB(0, 84, 166)};
    default:
      return std::nullopt;
  }
}

void Paint(HWND hwnd, const BoxState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  RECT client{};
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ oldFont = SelectObject(dc, Device::Current().Shell().UiFont(false));
  SetBkMode(dc, TRANSPARENT);
  int top = Scaled(8);
  // The icon is a coloured square centred at the top; the text starts 8 scaled pixels below it, so
  // with Scaled as identity a 20-pixel icon at 8 puts the text at 36.
  if (auto glyph = GlyphOf(state.type)) {
    const int size = Scaled(20);
    RECT box{(client.right - size) / 2, top, (client.right + size) / 2, top + size};
    HBRUSH brush = CreateSolidBrush(glyph->second);
    FillRect(dc, &box, brush);
    DeleteObject(brush);
    SelectObject(dc, Device::Current().Shell().UiFont(true));
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextW(dc, &glyph->first, 1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, Device::Current().Shell().UiFont(false));
    top = box.bottom + Scaled(8);
  }
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  RECT text{Scaled(6), top, client.right - Scaled(6), client.bottom};
  // The text is centred, wrapped at word breaks and cut at the client's bottom.
  DrawTextW(dc, state.text.c_str(), static_cast<int>(state.text.size()), &text, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, oldFont);
  EndPaint(hwnd, &paint);
}

}  // namespace

LRESULT MessageBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  BoxState* state = StateOf(hwnd);
  switch (message) {
    case WM_CREATE:
      // Before this message the user data is empty, which is why every other case checks state for
      // null.
      SetWindowLongPtrW(hwnd, GWL_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams));
      return 0;
    case WM_PAINT:
      if (state != nullptr) Paint(hwnd, *state);
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so erasing is skipped.
      return 1;
    case WM_COMMAND:
      if (state != nullptr) state->result = static_cast<int>(LOWORD(wParam));
      return 0;
    case WM_KEYDOWN:
      // Enter picks the first button, the left soft key.
      if (state != nullptr && wParam == VK_RETURN) state->result = state->buttons.front();
      return 0;
    case WM_HOTKEY:
      // Back arrives once on press and once with MOD_KEYUP on release; only the press counts, and
      // it picks the last button.
      if (state != nullptr && HIWORD(static_cast<std::uintptr_t>(lParam)) == VK_TBACK &&
          !(LOWORD(static_cast<std::uintptr_t>(lParam)) & MOD_KEYUP)) {
        state->result = state->buttons.back();
      }
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

int RunDrawnMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) {
  // The window holds a pointer to this local state; the window is destroyed before the function
  // returns.
  BoxState state{std::u16string(text), type, {}, std::nullopt};
  std::vector<SoftKey> keys;
  for (const Button& button : ButtonsOf(type)) {
    state.buttons.push_back(button.id);
    keys.push_back(SoftKey{static_cast<UINT>(button.id), std::u16string(button.caption), nullptr, TBSTATE_ENABLED,
                           TBSTYLE_AUTOSIZE});
  }
  const std::u16string title(caption);
  const RECT area = Device::Current().Core().VisibleDesktop();
  // The popup has no owner window; it covers the visible desktop so the soft-key bar below it
  // stays in view.
  HWND box = CreateWindowExW(0, kMessageBoxClass, title.c_str(), WS_POPUP | WS_VISIBLE, area.left, area.top,
                             area.right - area.left, area.bottom - area.top, nullptr, nullptr, nullptr, &state);
  // Returns 0 when the window cannot be made.
  if (box == nullptr) return 0;
  HWND bar = Device::Current().Shell().Bars().Create(box, std::move(keys), nullptr);
  // Back is kept from the box's default handling and sent to it as WM_HOTKEY instead, where
  // MessageBoxProc turns it into the last button.
  if (bar != nullptr)
    SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TBACK,
                 MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
  // The focus is read before the box takes the foreground, so it can be given back afterwards.
  HWND previousFocus = GetFocus();
  SetForegroundWindow(box);
  InvalidateRect(box, nullptr, TRUE);
  RunModalLoop(box, [&state] { return state.result.has_value(); });
  // If the loop ends without a choice, the last button (Cancel, No or OK) is the answer.
  const int result = state.result.value_or(state.buttons.back());
  ShowWindow(box, SW_HIDE);
  DestroyWindow(box);
  // The earlier focus window gets the focus back if it still exists; otherwise the owner, if
  // alive, is brought to the foreground.
  if (previousFocus != nullptr && IsWindow(previousFocus)) {
    SetFocus(previousFocus);
  } else if (owner != nullptr && IsWindow(owner)) {
    SetForegroundWindow(owner);
  }
  return result;
}

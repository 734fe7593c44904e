// The button class as the dialogs use it: a check box, toggled by the action key.
#include <algorithm>

#include "ControlBase.h"
#include "ControlProcs.h"
#include "DialogState.h"
#include "platform/colors.h"
#include "platform/gdi.h"

namespace {

// Per-button state. check holds BST_UNCHECKED or BST_CHECKED after Click, or whatever value
// BM_SETCHECK last stored.
struct CheckBoxState : ControlState {
  WPARAM check = BST_UNCHECKED;
};

// Only a BS_AUTOCHECKBOX flips its own state; the low four bits of the style hold the button type,
// hence the 0xF mask. Other types only notify, and their parent sets the state with BM_SETCHECK.
// BN_CLICKED goes out after the toggle, so a parent that asks BM_GETCHECK in its handler sees the
// new value.
void Click(HWND hwnd) {
  CheckBoxState* state = StateOf<CheckBoxState>(hwnd);
  if (state == nullptr) return;
  if ((StyleOf(hwnd) & 0xF) == BS_AUTOCHECKBOX) {
    state->check = state->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  NotifyCommand(hwnd, BN_CLICKED);
}

// The box is a square, centred vertically, at least 6 pixels wide. Example: client height 20 and
// line height 16 give side = max(6, min(18, 14)) = 14, top = 3 and box {1, 3, 15, 17}.
void Draw(HWND hwnd, HDC dc, const RECT& client) {
  const CheckBoxState* state = StateOf<CheckBoxState>(hwnd);
  FillStaticBackground(hwnd, dc, client);
  const int height = client.bottom - client.top;
  const int side = std::max(6, std::min(height - 2, LineHeight(hwnd) - 2));
  const int top = (height - side) / 2;
  const RECT box{client.left + 1, top, client.left + 1 + side, top + side};
  const bool disabled = (StyleOf(hwnd) & WS_DISABLED) != 0;
  const COLORREF ink = GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
  DrawFrame(dc, box, ink);
  if (state != nullptr && state->check == BST_CHECKED) {
    // A tick: down from the left third, then up to the top right.
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HGDIOBJ old = SelectObject(dc, pen);
    // With that 14-pixel box: x0 = 3, x1 = 1 + 7 - 1 = 7, x2 = 13; yMid = 10, yLow = 14, yTop = 5.
    const int x0 = box.left + 2, x1 = box.left + side / 2 - 1, x2 = box.right - 2;
    const int yMid = box.top + side / 2, yLow = box.bottom - 3, yTop = box.top + 2;
    // Two passes one pixel apart vertically draw a two-pixel-thick stroke with a one-pixel pen.
    for (int thick = 0; thick < 2; ++thick) {
      MoveToEx(dc, x0, yMid + thick - 1, nullptr);
      LineTo(dc, x1, yLow + thick - 1);
      LineTo(dc, x2 + 1, yTop + thick - 2);
    }
    // The old pen goes back into the context before the new pen is deleted, so the context never
    // holds a deleted pen.
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  // The label starts 4 pixels right of the box; while focused, this whole band is highlighted
  // instead of the box.
  RECT text{box.right + 4, client.top, client.right, client.bottom};
  if (GetFocus() == hwnd) {
    FillSolid(dc, text, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    SetTextColor(dc, ink);
  }
  SetBkMode(dc, TRANSPARENT);
  // The inset comes after the highlight fill, so the text sits 2 pixels inside the highlighted
  // band.
  text.left += 2;
  DrawTextW(dc, WindowOf(hwnd)->text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER);
}

}  // namespace

LRESULT CheckBoxControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Font messages are handled first. They only apply once WM_CREATE has attached the state; before
  // that, HandleFontMessage returns false.
  if (HandleFontMessage(hwnd, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_CREATE:
      AttachState<CheckBoxState>(hwnd);
      return 0;
    case BM_GETCHECK: {
      CheckBoxState* state = StateOf<CheckBoxState>(hwnd);
      return state == nullptr ? 0 : static_cast<LRESULT>(state->check);
    }
    case BM_SETCHECK:
      // Only a change repaints. Any wParam is stored, but Draw ticks only BST_CHECKED.
      if (CheckBoxState* state = StateOf<CheckBoxState>(hwnd); state != nullptr && state->check != wParam) {
        state->check = wParam;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case BM_CLICK:
      Click(hwnd);
      return 0;
    case WM_KEYDOWN:
      // Return acts as the action key. Other keys go to the dialog, and 1 reports that it used
      // them.
      if (wParam == VK_RETURN) {
        Click(hwnd);
        return 1;
      }
      return PassKeyToDialog(hwnd, static_cast<UINT>(wParam)) ? 1 : 0;
    case WM_SETTEXT:
      // The default handling stores the text; Draw reads it, so the control repaints.
      DefWindowProcW(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case WM_SETFOCUS:
      ScrollIntoDialogView(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    // The highlight depends on focus and the ink colour on WS_DISABLED, so both changes repaint.
    case WM_KILLFOCUS:
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      PaintControl(hwnd, [hwnd](HDC dc, const RECT& client) { Draw(hwnd, dc, client); });
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

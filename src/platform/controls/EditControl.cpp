// The edit control: one line (digits only, password, right-aligned, scrolling to keep the caret in
// view) or several lines read-only and word-wrapped. The caret stays at the end of the text;
// typed characters are appended there and Back erases the last one. A selection (EM_SETSEL, which
// the dialog sends when it gives the edit the focus) shows highlighted while the edit has the
// focus; what is typed replaces it and Back erases it.
#include <algorithm>
#include <string>

#include "ControlBase.h"
#include "ControlProcs.h"
#include "DialogState.h"
#include "platform/colors.h"
#include "platform/gdi.h"

namespace {

// Per-control state, attached at WM_CREATE. The limit counts UTF-16 units and is the most the text
// may hold once a typed character has replaced the selection.
struct EditState : ControlState {
  std::size_t limit = 0x7FFE;
  // The selection, replaced by what is typed next; empty when start == end.
  std::size_t selStart = 0;
  // Readers clamp both ends to the current text length before they use them.
  std::size_t selEnd = 0;
};

// The text is the window record's own, so typing edits the window text in place.
std::u16string& TextOf(HWND hwnd) { return WindowOf(hwnd)->text; }

// Every change repaints the control and tells the parent with EN_CHANGE.
void Changed(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyCommand(hwnd, EN_CHANGE);
}

// The text area inside the border and a one-pixel margin.
RECT TextArea(HWND hwnd, const RECT& client) {
  // The area is two pixels in on each side with a border, one pixel without.
  RECT area = client;
  InflateRect(&area, (StyleOf(hwnd) & WS_BORDER) ? -2 : -1, (StyleOf(hwnd) & WS_BORDER) ? -2 : -1);
  return area;
}

// A password edit shows one asterisk per UTF-16 unit, so a surrogate pair shows as two.
std::u16string Shown(HWND hwnd) {
  const std::u16string& text = TextOf(hwnd);
  return (StyleOf(hwnd) & ES_PASSWORD) ? std::u16string(text.size(), u'*') : text;
}

// Measures in the control's font when it has one, else in the stock system font, on a DC that is
// borrowed and released here.
int TextWidth(HWND hwnd, const std::u16string& text) {
  HDC dc = GetDC(hwnd);
  EditState* state = StateOf<EditState>(hwnd);
  HGDIOBJ previous =
      SelectObject(dc, state != nullptr && state->font != nullptr ? state->font : GetStockObject(SYSTEM_FONT));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, previous);
  ReleaseDC(hwnd, dc);
  return size.cx;
}

// For an empty selection, returns false and changes nothing. Otherwise erases the selected text
// and empties the selection, without notifying.
bool DeleteSelection(HWND hwnd, EditState& state) {
  if (state.selStart == state.selEnd) return false;
  std::u16string& text = TextOf(hwnd);
  const std::size_t from = std::min(state.selStart, text.size());
  const std::size_t to = std::min(state.selEnd, text.size());
  text.erase(from, to - from);
  state.selStart = state.selEnd = 0;
  return true;
}

// Back erases the selection when there is one, else the last character, taking both halves of a
// trailing surrogate pair. An empty text with no selection is left as it is, with no notification.
void EraseLast(HWND hwnd) {
  EditState* state = StateOf<EditState>(hwnd);
  std::u16string& text = TextOf(hwnd);
  if (state == nullptr || !DeleteSelection(hwnd, *state)) {
    if (text.empty()) return;
    // Under the 0xFC00 mask, 0xDC00 marks a low surrogate and 0xD800 a high one.
    const bool pair =
        text.size() >= 2 && (text.back() & 0xFC00) == 0xDC00 && (text[text.size() - 2] & 0xFC00) == 0xD800;
    text.erase(text.size() - (pair ? 2 : 1));
  }
  Changed(hwnd);
}

// Control characters are dropped, and ES_NUMBER accepts only ASCII digits. The limit is checked
// against what remains once the selection goes. Example: with limit 5 and all of "hello" selected,
// 0 units are kept, so the character is accepted.
void Type(HWND hwnd, WCHAR c) {
  EditState* state = StateOf<EditState>(hwnd);
  const DWORD style = StyleOf(hwnd);
  if (state == nullptr || c < 0x20) return;
  if ((style & ES_NUMBER) && (c < u'0' || c > u'9')) return;
  std::u16string& text = TextOf(hwnd);
  const std::size_t kept =
      text.size() - (std::min(state->selEnd, text.size()) - std::min(state->selStart, text.size()));
  if (kept >= state->limit) {
    NotifyCommand(hwnd, EN_MAXTEXT);
    return;
  }
  DeleteSelection(hwnd, *state);
  text.push_back(c);
  // Without horizontal scroll or multiline, a character that makes the shown text as wide as the
  // text area is taken back and reported with EN_MAXTEXT.
  if (!(style & (ES_AUTOHSCROLL | ES_MULTILINE))) {
    // Without scrolling, the text must fit the box.
    RECT client;
    GetClientRect(hwnd, &client);
    const RECT area = TextArea(hwnd, client);
    if (TextWidth(hwnd, Shown(hwnd)) >= area.right - area.left) {
      text.pop_back();
      NotifyCommand(hwnd, EN_MAXTEXT);
      return;
    }
  }
  Changed(hwnd);
}

// The selected part of `shown`, drawn at `x` over the plain text, in the highlight colours.
void DrawSelection(HWND hwnd, HDC dc, const std::u16string& shown, int x, int y, const RECT& area) {
  // Measures the prefix up to each end in the DC's current font, so the band lines up with the
  // text drawn at x. The band is clipped to the text area and the selected text is redrawn in the
  // highlight colours.
  const EditState* state = StateOf<EditState>(hwnd);
  if (state == nullptr) return;
  const std::size_t from = std::min(state->selStart, shown.size());
  const std::size_t to = std::min(state->selEnd, shown.size());
  if (from >= to) return;
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SIZE before{};
  SIZE through{};
  GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(from), &before);
  GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(to), &through);
  RECT band{x + before.cx, y, x + through.cx, y + metrics.tmHeight};
  IntersectRect(&band, &band, &area);
  FillSolid(dc, band, GetSysColor(COLOR_HIGHLIGHT));
  const COLORREF previous = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  ExtTextOutW(dc, x + before.cx, y, ETO_CLIPPED, &band, shown.c_str() + from, static_cast<UINT>(to - from), nullptr);
  SetTextColor(dc, previous);
}

// Read-only and disabled edits share the static background. The border takes the highlight colour
// while the edit has the focus. Multiline text is word-wrapped by DrawTextW and gets no caret and
// no selection.
void Draw(HWND hwnd, HDC dc, const RECT& client) {
  const DWORD style = StyleOf(hwnd);
  const bool readOnly = (style & ES_READONLY) != 0;
  if (readOnly || (style & WS_DISABLED)) {
    FillStaticBackground(hwnd, dc, client);
  } else {
    FillSolid(dc, client, GetSysColor(COLOR_WINDOW));
  }
  if (style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  if (style & WS_BORDER) DrawFrame(dc, client, GetSysColor(GetFocus() == hwnd ? COLOR_HIGHLIGHT : COLOR_WINDOWFRAME));
  SetBkMode(dc, TRANSPARENT);
  RECT area = TextArea(hwnd, client);
  const std::u16string shown = Shown(hwnd);
  if (style & ES_MULTILINE) {
    UINT format = DT_WORDBREAK | DT_NOPREFIX;
    if (style & ES_CENTER) format |= DT_CENTER;
    if (style & ES_RIGHT) format |= DT_RIGHT;
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &area, format);
    return;
  }
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SIZE size{};
  GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
  const int room = area.right - area.left - 1;  // one pixel for the caret
  int x = area.left;
  // A text wider than the room is drawn with its end at the right edge, so its start is clipped
  // away. Example: a 100-pixel area (room 99) and a 150-pixel text give x = area.left - 51.
  if (size.cx > room && (style & ES_AUTOHSCROLL)) {
    x = area.right - 1 - size.cx;  // scrolled so that the end, and the caret, stay in view
  } else if (style & ES_RIGHT) {
    x = area.right - 1 - size.cx;
  } else if (style & ES_CENTER) {
    x = area.left + (room - size.cx) / 2;
  }
  // Centres the single line of text vertically in the area.
  const int y = area.top + (area.bottom - area.top - metrics.tmHeight) / 2;
  ExtTextOutW(dc, x, y, ETO_CLIPPED, &area, shown.c_str(), static_cast<UINT>(shown.size()), nullptr);
  if (GetFocus() == hwnd) DrawSelection(hwnd, dc, shown, x, y, area);
  if (GetFocus() == hwnd && !readOnly) {
    // The caret follows the last character but never leaves the area.
    const int caret = std::min(x + static_cast<int>(size.cx), static_cast<int>(area.right) - 1);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, caret, y, nullptr);
    LineTo(dc, caret, y + metrics.tmHeight);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
}

// For EM_SETSEL, a negative start clears the selection and a negative end selects to the end of
// the text. Both ends are clamped to the text and swapped into order: (7, 2) on a 5-unit text
// gives 2..5. For EM_GETSEL, an empty selection reads as the caret at the end of the text. The
// result goes through the optional DWORD pointers and is also packed as 16-bit halves in the
// return value.
LRESULT Selection(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  EditState* state = StateOf<EditState>(hwnd);
  if (state == nullptr) return 0;
  const std::size_t size = TextOf(hwnd).size();
  if (message == EM_SETSEL) {
    // The cast to the signed LPARAM makes a wParam of -1 read as negative.
    const auto start = static_cast<LPARAM>(wParam);
    if (start < 0) {
      state->selStart = state->selEnd = 0;
    } else {
      state->selStart = std::min(static_cast<std::size_t>(start), size);
      state->selEnd = lParam < 0 ? size : std::min(static_cast<std::size_t>(lParam), size);
      if (state->selEnd < state->selStart) std::swap(state->selStart, state->selEnd);
    }
    return 0;
  }
  const std::size_t start = state->selStart == state->selEnd ? size : state->selStart;
  const std::size_t end = state->selStart == state->selEnd ? size : state->selEnd;
  if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
  if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
  return static_cast<LRESULT>(MAKELPARAM(static_cast<WORD>(start), static_cast<WORD>(end)));
}

}  // namespace

// HandleFontMessage gets the first look at every message; anything not handled here goes to
// DefWindowProcW.
LRESULT EditControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleFontMessage(hwnd, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_CREATE:
      AttachState<EditState>(hwnd);
      return 0;
    case WM_SETTEXT:
      DefWindowProcW(hwnd, message, wParam, lParam);
      // New text drops any selection before the change is announced.
      if (EditState* state = StateOf<EditState>(hwnd)) state->selStart = state->selEnd = 0;
      Changed(hwnd);
      return TRUE;
    case WM_CHAR:
      if (StyleOf(hwnd) & ES_READONLY) return 0;
      // Character 8 is backspace.
      if (wParam == 8) {
        EraseLast(hwnd);
      } else {
        Type(hwnd, static_cast<WCHAR>(wParam));
      }
      return 0;
    case WM_KEYDOWN:
      // VK_TBACK erases only while there is text. On an empty edit it goes on to the dialog like
      // any other key.
      if (wParam == VK_TBACK && !(StyleOf(hwnd) & ES_READONLY) && !TextOf(hwnd).empty()) {
        EraseLast(hwnd);
        return 1;
      }
      // Keys the edit does not use go to the dialog, and the edit answers 1 when something took
      // them.
      return PassKeyToDialog(hwnd, static_cast<UINT>(wParam)) ? 1 : 0;
    case EM_LIMITTEXT:
      // A limit of zero stands for the largest limit.
      if (EditState* state = StateOf<EditState>(hwnd)) state->limit = wParam == 0 ? 0x7FFFFFFE : wParam;
      return 0;
    case EM_GETLIMITTEXT: {
      EditState* state = StateOf<EditState>(hwnd);
      return state == nullptr ? 0 : static_cast<LRESULT>(state->limit);
    }
    case EM_SETSEL:
      Selection(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case EM_GETSEL:
      return Selection(hwnd, message, wParam, lParam);
    case WM_GETDLGCODE:
      // Asks the dialog to select the whole text whenever the dialog moves the focus here.
      return DLGC_HASSETSEL;
    case EM_SETREADONLY:
      if (Window* window = WindowOf(hwnd)) {
        window->style = wParam ? (window->style | ES_READONLY) : (window->style & ~ES_READONLY);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return TRUE;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Taking the focus scrolls a scrolling dialog to show the edit. Both focus changes repaint
      // the edit, because the caret, border and selection depend on the focus.
      if (message == WM_SETFOCUS) ScrollIntoDialogView(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyCommand(hwnd, message == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS);
      return 0;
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

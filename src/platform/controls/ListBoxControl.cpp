// The list box: strings with item data and one selection. A box one item high is the phone's
// one-line list, stepped by its up-down; a taller one scrolls its rows with Up and Down.
#include <algorithm>
#include <string>
#include <vector>

#include "ControlBase.h"
#include "ControlProcs.h"
#include "DialogState.h"
#include "platform/colors.h"
#include "platform/gdi.h"

namespace {

// One entry: its text and the value LB_SETITEMDATA stores, zero until set.
struct ListItem {
  std::u16string text;
  LPARAM data = 0;
};

// selected is -1 when nothing is selected; top is the index of the first row a taller box draws.
struct ListBoxState : ControlState {
  std::vector<ListItem> items;
  int selected = -1;
  int top = 0;
};

// A row is the font's line height plus two pixels.
int ItemHeight(HWND hwnd) { return LineHeight(hwnd) + 2; }

int RowsShown(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  // Never below 1, so a box shorter than one row still counts as one line and IsOneLine holds for
  // it.
  return std::max(1, static_cast<int>(client.bottom - client.top) / ItemHeight(hwnd));
}

bool IsOneLine(HWND hwnd) { return RowsShown(hwnd) < 2; }

// Moves top only as far as needed, e.g. 4 rows shown, top 0, selected 6 gives top 3; clearing the
// selection leaves top alone.
void ScrollToSelection(HWND hwnd, ListBoxState& state) {
  if (state.selected < 0) return;
  const int rows = RowsShown(hwnd);
  if (state.selected < state.top) state.top = state.selected;
  if (state.selected >= state.top + rows) state.top = state.selected - rows + 1;
}

void Select(HWND hwnd, ListBoxState& state, int index) {
  state.selected = index;
  ScrollToSelection(hwnd, state);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Matching ignores case: a prefix match, or the whole text when exact. start is reread as signed,
// so a start of -1 searches from item 0.
LRESULT Find(const ListBoxState& state, WPARAM start, LPARAM text, bool exact) {
  if (text == 0 || state.items.empty()) return LB_ERR;
  const std::u16string_view wanted(reinterpret_cast<LPCWSTR>(text));
  const int count = static_cast<int>(state.items.size());
  const int first = static_cast<int>(static_cast<LPARAM>(start));
  // The search starts after `start` and wraps around.
  for (int step = 1; step <= count; ++step) {
    // Example: 5 items and start 3 try 4, 0, 1, 2, 3 in turn; start -1 tries 0 to 4.
    const int index = ((first < 0 ? -1 : first) + step) % count;
    const std::u16string& item = state.items[static_cast<std::size_t>(index)].text;
    if (exact ? SameTextIgnoringCase(item, wanted) : StartsWithIgnoringCase(item, wanted)) return index;
  }
  return LB_ERR;
}

void Draw(HWND hwnd, HDC dc, const RECT& client) {
  const ListBoxState* state = StateOf<ListBoxState>(hwnd);
  const DWORD style = StyleOf(hwnd);
  FillSolid(dc, client, GetSysColor(COLOR_WINDOW));
  if (state == nullptr) return;
  RECT inner = client;
  if (style & WS_BORDER) {
    DrawFrame(dc, client, GetSysColor(COLOR_WINDOWFRAME));
    InflateRect(&inner, -1, -1);
  }
  SetBkMode(dc, TRANSPARENT);
  const bool focused = GetFocus() == hwnd;
  const COLORREF text = GetSysColor((style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
  const int height = ItemHeight(hwnd);
  const bool oneLine = IsOneLine(hwnd);
  // The one-line box draws just the selected item; with no selection first is -1 and the loop
  // draws nothing.
  const int first = oneLine ? state->selected : state->top;
  const int rows = oneLine ? 1 : RowsShown(hwnd);
  for (int row = 0; row < rows; ++row) {
    const int index = first + row;
    if (index < 0 || index >= static_cast<int>(state->items.size())) break;
    RECT cell{inner.left, inner.top + row * height, inner.right, inner.top + (row + 1) * height};
    // A one-line cell takes the whole inner height, so its text is centred vertically in the box.
    if (oneLine) cell.bottom = inner.bottom;
    // The one-line list shows its focus by highlighting; a taller list highlights its selection.
    const bool highlight = oneLine ? focused : index == state->selected;
    if (highlight) FillSolid(dc, cell, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, highlight ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
    RECT area = cell;
    area.left += 2;
    const std::u16string& item = state->items[static_cast<std::size_t>(index)].text;
    DrawTextW(dc, item.c_str(), static_cast<int>(item.size()), &area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  // A focused one-line box with nothing selected still shows its focus as a filled bar.
  if (oneLine && focused && state->selected < 0) FillSolid(dc, inner, GetSysColor(COLOR_HIGHLIGHT));
}

LRESULT Key(HWND hwnd, ListBoxState& state, UINT vk) {
  // A one-line box leaves even Up and Down to the dialog, since its up-down does the stepping; the
  // result is 1 when the key was taken.
  if (IsOneLine(hwnd) || (vk != VK_UP && vk != VK_DOWN)) return PassKeyToDialog(hwnd, vk) ? 1 : 0;
  const int count = static_cast<int>(state.items.size());
  if (count == 0) return 1;
  // Stops at both ends without wrapping; with no selection, Down goes to 0 and Up clamps from -2
  // to 0.
  const int next = std::clamp(state.selected + (vk == VK_DOWN ? 1 : -1), 0, count - 1);
  if (next != state.selected) {
    Select(hwnd, state, next);
    // LBN_SELCHANGE goes out only for a real change and only with LBS_NOTIFY.
    if (StyleOf(hwnd) & LBS_NOTIFY) NotifyCommand(hwnd, LBN_SELCHANGE);
  }
  return 1;
}

LRESULT Message(HWND hwnd, ListBoxState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  const int count = static_cast<int>(state.items.size());
  // wParam is read as signed so an index of -1 stays -1 for the cases that take it.
  const auto index = static_cast<int>(static_cast<LPARAM>(wParam));
  const bool valid = index >= 0 && index < count;
  switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      if (lParam == 0) return LB_ERR;
      // LB_ADDSTRING always appends, with no sorting; LB_INSERTSTRING appends for -1. The position
      // used is returned.
      const int at = message == LB_ADDSTRING || index < 0 || index > count ? count : index;
      if (message == LB_INSERTSTRING && index > count) return LB_ERR;
      state.items.insert(state.items.begin() + at, ListItem{reinterpret_cast<LPCWSTR>(lParam), 0});
      // Keeps the selection on the same item when one is inserted at or before it.
      if (state.selected >= at) ++state.selected;
      InvalidateRect(hwnd, nullptr, TRUE);
      return at;
    }
    case LB_DELETESTRING:
      if (!valid) return LB_ERR;
      state.items.erase(state.items.begin() + index);
      // Deleting the selected item clears the selection; a selection after it shifts down with the
      // items.
      if (state.selected == index) state.selected = -1;
      if (state.selected > index) --state.selected;
      state.top = std::clamp(state.top, 0, std::max(0, count - 1));
      InvalidateRect(hwnd, nullptr, TRUE);
      // count still holds the number before the delete, so this is the number left.
      return count - 1;
    case LB_RESETCONTENT:
      state.items.clear();
      state.selected = -1;
      state.top = 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LB_SETCURSEL:
      if (!valid) {
        // -1 clears the selection but the answer is still LB_ERR, as no item was selected.
        if (index == -1) Select(hwnd, state, -1);
        return LB_ERR;
      }
      Select(hwnd, state, index);
      return index;
    case LB_GETCURSEL:
      return state.selected;
    case LB_GETCOUNT:
      return count;
    case LB_GETTEXTLEN:
      return valid ? static_cast<LRESULT>(state.items[static_cast<std::size_t>(index)].text.size()) : LB_ERR;
    case LB_GETTEXT: {
      if (!valid || lParam == 0) return LB_ERR;
      const std::u16string& text = state.items[static_cast<std::size_t>(index)].text;
      auto out = reinterpret_cast<LPWSTR>(lParam);
      // The caller's buffer must take the text plus a terminator; LB_GETTEXTLEN gives the length
      // without it.
      text.copy(out, text.size());
      out[text.size()] = u'\0';
      return static_cast<LRESULT>(text.size());
    }
    case LB_SETITEMDATA:
      if (!valid) return LB_ERR;
      state.items[static_cast<std::size_t>(index)].data = lParam;
      return 0;
    case LB_GETITEMDATA:
      return valid ? state.items[static_cast<std::size_t>(index)].data : LB_ERR;
    case LB_FINDSTRING:
      return Find(state, wParam, lParam, false);
    case LB_FINDSTRINGEXACT:
      return Find(state, wParam, lParam, true);
    case LB_SELECTSTRING: {
      const LRESULT found = Find(state, wParam, lParam, false);
      // Selects the first prefix match after start and scrolls to it, without sending
      // LBN_SELCHANGE.
      if (found != LB_ERR) Select(hwnd, state, static_cast<int>(found));
      return found;
    }
    case LB_GETTOPINDEX:
      return state.top;
    case LB_SETTOPINDEX:
      if (!valid) return LB_ERR;
      // top is taken as given; it is not checked against the rows shown.
      state.top = index;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    default:
      return 0;
  }
}

}  // namespace

LRESULT ListBoxControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleFontMessage(hwnd, message, wParam, lParam, &result)) return result;
  if (message == WM_CREATE) {
    AttachState<ListBoxState>(hwnd);
    return 0;
  }
  ListBoxState* state = StateOf<ListBoxState>(hwnd);
  // Until WM_CREATE has attached the state, every message goes to the default procedure.
  if (state == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  // Every list box message in this range goes to Message; those it does not handle answer 0.
  if (message >= LB_ADDSTRING && message <= LB_FINDSTRINGEXACT) return Message(hwnd, *state, message, wParam, lParam);
  switch (message) {
    case WM_KEYDOWN:
      return Key(hwnd, *state, static_cast<UINT>(wParam));
    case WM_SETFOCUS:
      // Focus scrolls the dialog to bring the box into view, then repaints it so the focus
      // highlight shows.
      ScrollIntoDialogView(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SIZE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      PaintControl(hwnd, [hwnd](HDC dc, const RECT& client) { Draw(hwnd, dc, client); });
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

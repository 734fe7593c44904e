// The list view in report mode with owner data: the parent holds the rows and answers
// LVN_GETDISPINFOW for those on screen; the control keeps the row count, the columns, one
// selected and one focused row, and scrolls.
#include <algorithm>
#include <string>
#include <vector>

#include "ControlBase.h"
#include "ControlProcs.h"
#include "DialogState.h"
#include "platform/colors.h"
#include "platform/gdi.h"

namespace {

// The header text and width in pixels of one column; cells are laid out left to right by these
// widths.
struct Column {
  std::u16string title;
  int width;
};

// count is how many rows the parent holds; selected and focused are -1 for none; top is the first
// row drawn; exStyle keeps the bits LVM_SETEXTENDEDLISTVIEWSTYLE sets.
struct ListViewState : ControlState {
  std::vector<Column> columns;
  int count = 0;
  int selected = -1;
  int focused = -1;
  int top = 0;
  DWORD exStyle = 0;
};

int RowHeight(HWND hwnd) { return LineHeight(hwnd) + 2; }

// LVS_NOCOLUMNHEADER takes the header row's height down to zero.
int HeaderHeight(HWND hwnd) { return (StyleOf(hwnd) & LVS_NOCOLUMNHEADER) ? 0 : RowHeight(hwnd); }

int RowsPerPage(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  // Full rows that fit under the header, never below 1.
  return std::max(1, (static_cast<int>(client.bottom - client.top) - HeaderHeight(hwnd)) / RowHeight(hwnd));
}

// Rows outside 0 to count-1 are ignored; otherwise top moves only as far as the row needs.
void EnsureVisible(HWND hwnd, ListViewState& state, int row) {
  if (row < 0 || row >= state.count) return;
  const int rows = RowsPerPage(hwnd);
  if (row < state.top) state.top = row;
  if (row >= state.top + rows) state.top = row - rows + 1;
}

// Only one row can be selected and one focused, so the bits come from comparing indexes.
UINT StateBits(const ListViewState& state, int row) {
  return (row == state.selected ? LVIS_SELECTED : 0u) | (row == state.focused ? LVIS_FOCUSED : 0u);
}

// LVN_ITEMCHANGED goes out only when a row's bits differ.
void NotifyChanged(HWND hwnd, int row, UINT oldState, UINT newState) {
  if (oldState == newState) return;
  NMLISTVIEW change{};
  change.iItem = row;
  change.uOldState = oldState;
  change.uNewState = newState;
  change.uChanged = LVIF_STATE;
  NotifyParent(hwnd, change.hdr, LVN_ITEMCHANGED);
}

// Moves the selection and the focus; each row whose state changed is reported.
void SetRows(HWND hwnd, ListViewState& state, int selected, int focused) {
  // The old rows and their bits are taken before the fields change, as StateBits reads the fields.
  const int before[] = {state.selected, state.focused};
  const UINT oldStates[] = {StateBits(state, before[0]), StateBits(state, before[1])};
  state.selected = selected;
  state.focused = focused;
  // Sorted and made unique so each row is reported once; -1 entries are skipped. Example:
  // selection and focus both moving from 2 to 5 give rows 2 and 5, row 2 going from selected and
  // focused to none and row 5 from none to both.
  std::vector<int> rows{before[0], before[1], selected, focused};
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (int row : rows) {
    if (row < 0) continue;
    UINT old = 0;
    // A row's old bits come only from the role it had before, so a row that was just focused
    // reports LVIS_FOCUSED alone.
    if (row == before[0]) old |= oldStates[0] & LVIS_SELECTED;
    if (row == before[1]) old |= oldStates[1] & LVIS_FOCUSED;
    NotifyChanged(hwnd, row, old, StateBits(state, row));
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

std::u16string CellText(HWND hwnd, int row, int column) {
  // The parent fills this buffer of 260 characters, or sets pszText to its own text.
  WCHAR buffer[260] = {};
  NMLVDISPINFOW info{};
  info.item.mask = LVIF_TEXT;
  info.item.iItem = row;
  info.item.iSubItem = column;
  info.item.pszText = buffer;
  info.item.cchTextMax = static_cast<int>(std::size(buffer));
  NotifyParent(hwnd, info.hdr, LVN_GETDISPINFOW);
  // The parent may point pszText at text of its own.
  return info.item.pszText != nullptr ? std::u16string(info.item.pszText) : std::u16string();
}

void Draw(HWND hwnd, HDC dc, const RECT& client) {
  ListViewState* state = StateOf<ListViewState>(hwnd);
  FillSolid(dc, client, GetSysColor(COLOR_WINDOW));
  if (state == nullptr) return;
  SetBkMode(dc, TRANSPARENT);
  const int height = RowHeight(hwnd);
  int y = client.top;
  if (const int header = HeaderHeight(hwnd); header > 0) {
    int x = client.left;
    // Column titles are laid out from the left by the column widths, over the whole header height.
    for (const Column& column : state->columns) {
      RECT cell{x + 2, y, x + column.width, y + header};
      DrawTextW(dc, column.title.c_str(), -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      x += column.width;
    }
    y += header;
  }
  // Only rows from top to the end of the page are drawn, with one LVN_GETDISPINFOW per cell on
  // each paint.
  const int last = std::min(state->count, state->top + RowsPerPage(hwnd));
  for (int row = state->top; row < last; ++row, y += height) {
    const bool selected = row == state->selected;
    if (selected) FillSolid(dc, RECT{client.left, y, client.right, y + height}, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    int x = client.left;
    for (std::size_t column = 0; column < state->columns.size(); ++column) {
      const std::u16string text = CellText(hwnd, row, static_cast<int>(column));
      RECT cell{x + 2, y, x + state->columns[column].width, y + height};
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      x += state->columns[column].width;
    }
  }
}

LRESULT Key(HWND hwnd, ListViewState& state, UINT vk) {
  NMLVKEYDOWN key{};
  key.wVKey = static_cast<WORD>(vk);
  // The parent hears of every key first, whatever the control does next.
  NotifyParent(hwnd, key.hdr, LVN_KEYDOWN);
  if ((vk == VK_UP || vk == VK_DOWN) && state.count > 0) {
    // With no focused row, Down starts before row 0 and Up after the last row, so with 10 rows Up
    // lands on row 9 and Down on row 0.
    const int from = state.focused >= 0 ? state.focused : (vk == VK_DOWN ? -1 : state.count);
    const int row = std::clamp(from + (vk == VK_DOWN ? 1 : -1), 0, state.count - 1);
    EnsureVisible(hwnd, state, row);
    // An arrow moves selection and focus together to one row, reporting each row that changed.
    SetRows(hwnd, state, row, row);
    return 1;
  }
  // Enter activates the selected row; with nothing selected it goes to the dialog like other keys.
  if (vk == VK_RETURN && state.selected >= 0) {
    NMITEMACTIVATE activate{};
    activate.iItem = state.selected;
    activate.uNewState = StateBits(state, state.selected);
    NotifyParent(hwnd, activate.hdr, LVN_ITEMACTIVATE);
    return 1;
  }
  return PassKeyToDialog(hwnd, vk) ? 1 : 0;
}

// Searches forward from the row after start, so -1 starts at row 0; with neither flag it gives the
// first such row, and -1 when none is found.
LRESULT NextItem(const ListViewState& state, int start, UINT flags) {
  for (int row = std::max(start + 1, 0); row < state.count; ++row) {
    const UINT bits = StateBits(state, row);
    if ((flags & LVNI_SELECTED) && !(bits & LVIS_SELECTED)) continue;
    if ((flags & LVNI_FOCUSED) && !(bits & LVIS_FOCUSED)) continue;
    return row;
  }
  return -1;
}

void SetItemState(HWND hwnd, ListViewState& state, int row, const LVITEMW& item) {
  int selected = state.selected;
  int focused = state.focused;
  // A row of -1 stands for all rows, so clearing a state clears it wherever it is.
  const auto applies = [&](int r) { return row == -1 || r == row; };
  if (item.stateMask & LVIS_SELECTED) {
    if (item.state & LVIS_SELECTED) {
      // Setting a state for row -1 does nothing, since only one row can hold it.
      if (row >= 0) selected = row;
    } else if (applies(selected)) {
      selected = -1;
    }
  }
  if (item.stateMask & LVIS_FOCUSED) {
    if (item.state & LVIS_FOCUSED) {
      if (row >= 0) focused = row;
    } else if (applies(focused)) {
      focused = -1;
    }
  }
  // SetRows, and so every notification, is reached only when something changed.
  if (selected != state.selected || focused != state.focused) SetRows(hwnd, state, selected, focused);
}

LRESULT Message(HWND hwnd, ListViewState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto index = static_cast<int>(static_cast<LPARAM>(wParam));
  switch (message) {
    case LVM_INSERTCOLUMNW: {
      const auto* column = reinterpret_cast<const LVCOLUMNW*>(lParam);
      if (column == nullptr || index < 0) return -1;
      // An index past the last column appends.
      const int at = std::min(index, static_cast<int>(state.columns.size()));
      // Without LVCF_TEXT the title is empty; without LVCF_WIDTH the width is 50.
      Column entry{(column->mask & LVCF_TEXT) && column->pszText != nullptr ? column->pszText : u"",
                   (column->mask & LVCF_WIDTH) ? column->cx : 50};
      state.columns.insert(state.columns.begin() + at, std::move(entry));
      InvalidateRect(hwnd, nullptr, TRUE);
      return at;
    }
    case LVM_SETCOLUMNWIDTH:
      if (index < 0 || index >= static_cast<int>(state.columns.size())) return FALSE;
      state.columns[static_cast<std::size_t>(index)].width = static_cast<int>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_GETCOLUMNWIDTH:
      return index >= 0 && index < static_cast<int>(state.columns.size())
                 ? state.columns[static_cast<std::size_t>(index)].width
                 : 0;
    case LVM_SETITEMCOUNT:
    case LVM_DELETEALLITEMS:
      // A negative count becomes 0; a selection or focus past the new count is cleared, and top is
      // kept within the rows.
      state.count = message == LVM_SETITEMCOUNT ? std::max(0, index) : 0;
      if (state.selected >= state.count) state.selected = -1;
      if (state.focused >= state.count) state.focused = -1;
      state.top = std::clamp(state.top, 0, std::max(0, state.count - 1));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_GETITEMCOUNT:
      return state.count;
    case LVM_GETNEXTITEM:
      return NextItem(state, index, static_cast<UINT>(lParam));
    case LVM_SETITEMSTATE:
      // -1 is accepted as all rows.
      if (lParam == 0 || index < -1 || index >= state.count) return FALSE;
      SetItemState(hwnd, state, index, *reinterpret_cast<const LVITEMW*>(lParam));
      return TRUE;
    case LVM_GETITEMSTATE:
      // lParam masks the bits asked for; a row that is neither selected nor focused gives 0.
      return static_cast<LRESULT>(StateBits(state, index) & static_cast<UINT>(lParam));
    case LVM_ENSUREVISIBLE:
      EnsureVisible(hwnd, state, index);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_REDRAWITEMS:
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_GETTOPINDEX:
      return state.top;
    case LVM_GETCOUNTPERPAGE:
      return RowsPerPage(hwnd);
    case LVM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      // Only rows on the page have a rectangle; it spans from x 0 to the client's right edge,
      // under the header.
      if (rect == nullptr || index < state.top || index >= state.top + RowsPerPage(hwnd)) return FALSE;
      RECT client;
      GetClientRect(hwnd, &client);
      const int y = HeaderHeight(hwnd) + (index - state.top) * RowHeight(hwnd);
      *rect = RECT{0, y, client.right, y + RowHeight(hwnd)};
      return TRUE;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD previous = state.exStyle;
      // A mask of 0 lets every bit change. Example: mask 0x4 and lParam 0x4 set just that bit; the
      // old bits are returned.
      const DWORD mask = wParam == 0 ? 0xFFFFFFFF : static_cast<DWORD>(wParam);
      state.exStyle = (state.exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
      return previous;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return state.exStyle;
    default:
      return 0;
  }
}

}  // namespace

LRESULT ListViewControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleFontMessage(hwnd, message, wParam, lParam, &result)) return result;
  if (message == WM_CREATE) {
    AttachState<ListViewState>(hwnd);
    return 0;
  }
  ListViewState* state = StateOf<ListViewState>(hwnd);
  if (state == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  // Every list view message in this block of 0x100 goes to Message; those it does not handle
  // answer 0.
  if (message >= LVM_FIRST && message < LVM_FIRST + 0x100) return Message(hwnd, *state, message, wParam, lParam);
  switch (message) {
    case WM_KEYDOWN:
      return Key(hwnd, *state, static_cast<UINT>(wParam));
    case WM_SETFOCUS:
      ScrollIntoDialogView(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_KILLFOCUS:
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

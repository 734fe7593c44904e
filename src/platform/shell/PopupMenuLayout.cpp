/*
 * Measures and draws one pop-up menu level. LayOutMenu gives every entry a row rectangle and the
 * window size, using the menu font's metrics. MenuRowAt maps a y coordinate back to a row.
 * DrawMenuLevel repeats the layout and paints the frame, numbers, check marks, text and submenu
 * arrows into those rows. Layout and drawing share MenuColumns, so the column positions match.
 */
#include "PopupMenuLayout.h"

#include <algorithm>
#include <string>

#include "ShellState.h"
#include "platform/colors.h"
#include "platform/device.h"
#include "platform/gdi.h"
#include "platform/menu.h"

namespace {

HFONT MenuFont() { return Device::Current().Shell().UiFont(false); }

// Creates a pen for each line, restores the previous pen and deletes the new one, so the dc's pen
// is left unchanged.
void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF color) {
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

struct Columns {
  int number;  // left edge of the entry's number
  int check;   // left edge of the check mark box
  int text;    // left edge of the text
  int arrow;   // width of the submenu arrow box at the right
};

// From the left: a 4-pixel margin, the digit, 4 more pixels, a 14-pixel check box, then the text,
// all scaled. 14 scaled pixels stay free at the right for the arrow. At 96 ppi with a 7-pixel
// digit, that gives number 4, check 15, text 29.
Columns MenuColumns(int digitWidth) {
  const int number = Scaled(4);
  const int check = number + digitWidth + Scaled(4);
  return {number, check, check + Scaled(14), Scaled(14)};
}

}  // namespace

// Converts 96-dpi pixels to the device: at 192 ppi, 14 becomes 28, and integer division truncates.
int Scaled(int pixels) { return pixels * Device::Current().Profile().pixelsPerInch / 96; }

MenuLayout LayOutMenu(const std::vector<MenuEntry>& entries) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, MenuFont());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SIZE digit{};
  // The width of "9" sizes the number column for the digits 1 to 9.
  GetTextExtentPoint32W(dc, u"9", 1, &digit);
  const Columns columns = MenuColumns(digit.cx);
  int widest = 0;
  for (const MenuEntry& entry : entries) {
    SIZE size{};
    GetTextExtentPoint32W(dc, entry.text.data(), static_cast<int>(entry.text.size()), &size);
    widest = std::max<int>(widest, size.cx);
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);

  MenuLayout layout;
  const int rowHeight = metrics.tmHeight + Scaled(6);
  // Rows start at y = 1, inside the one-pixel frame. Separators are 7 scaled pixels high; other
  // rows are the font height plus 6 scaled pixels.
  int y = 1;
  for (const MenuEntry& entry : entries) {
    const int height = entry.IsSeparator() ? Scaled(7) : rowHeight;
    layout.rows.push_back(RECT{1, y, 0, y + height});
    y += height;
  }
  // The width is capped at the screen width.
  const int width = std::min(columns.text + widest + columns.arrow + 2, Device::Current().Profile().screenWidth);
  for (RECT& row : layout.rows) row.right = width - 1;
  // One more pixel for the bottom frame: two 20-pixel rows give 1 + 40 + 1 = 42.
  layout.size = SIZE{width, y + 1};
  return layout;
}

// Returns -1 when y lies in no row, for example on the frame.
int MenuRowAt(const MenuLayout& layout, int y) {
  for (std::size_t i = 0; i < layout.rows.size(); ++i) {
    if (y >= layout.rows[i].top && y < layout.rows[i].bottom) return static_cast<int>(i);
  }
  return -1;
}

void DrawCheckMark(HDC dc, const RECT& box, COLORREF color) {
  const int cx = (box.left + box.right) / 2;
  const int cy = (box.top + box.bottom) / 2;
  // The stroke size is a quarter of the box width, and at least 2.
  const int s = std::max(2, (box.right - box.left) / 4);
  // Each stroke is drawn twice, one pixel apart vertically, for a mark two pixels thick.
  for (int thick = 0; thick < 2; ++thick) {
    Line(dc, cx - s - 1, cy + thick - 1, cx - 1, cy + s + thick, color);
    Line(dc, cx - 1, cy + s + thick, cx + s + 2, cy - s + thick - 1, color);
  }
}

void DrawArrow(HDC dc, const RECT& box, COLORREF color) {
  const int cx = (box.left + box.right) / 2 - 1;
  const int cy = (box.top + box.bottom) / 2;
  const int s = std::max(2, (box.right - box.left) / 4);
  // A triangle pointing right: column i runs from cy - s + i to cy + s - i + 1 and narrows to a
  // point at i = s.
  for (int i = 0; i <= s; ++i) Line(dc, cx + i, cy - s + i, cx + i, cy + s - i + 1, color);
}

void DrawMenuLevel(HDC dc, const std::vector<MenuEntry>& entries, int selected) {
  const MenuLayout layout = LayOutMenu(entries);
  const RECT all{0, 0, layout.size.cx, layout.size.cy};
  // COLOR_MENU + 1 passed as a brush handle selects the system color brush, following the usual
  // Win32 convention.
  FillRect(dc, &all, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_MENU + 1)));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  Rectangle(dc, all.left, all.top, all.right, all.bottom);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);

  HGDIOBJ oldFont = SelectObject(dc, MenuFont());
  SetBkMode(dc, TRANSPARENT);
  SIZE digit{};
  GetTextExtentPoint32W(dc, u"9", 1, &digit);
  const Columns columns = MenuColumns(digit.cx);
  int number = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const MenuEntry& entry = entries[i];
    RECT row = layout.rows[i];
    if (entry.IsSeparator()) {
      const int y = (row.top + row.bottom) / 2;
      Line(dc, row.left + Scaled(2), y, row.right - Scaled(2), y, GetSysColor(COLOR_BTNSHADOW));
      continue;
    }
    ++number;
    const bool highlighted = static_cast<int>(i) == selected;
    if (highlighted) FillRect(dc, &row, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_HIGHLIGHT + 1)));
    const COLORREF color = !entry.IsEnabled() ? GetSysColor(COLOR_GRAYTEXT)
                           : highlighted      ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                              : GetSysColor(COLOR_MENUTEXT);
    SetTextColor(dc, color);
    // Only the first nine non-separator entries get digits, matching the 1 to 9 keys.
    if (number <= 9) {
      const std::u16string digitText(1, static_cast<char16_t>(u'0' + number));
      RECT box{row.left + columns.number, row.top, row.left + columns.check, row.bottom};
      DrawTextW(dc, digitText.c_str(), 1, &box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (entry.flags & MF_CHECKED) {
      DrawCheckMark(dc, RECT{row.left + columns.check, row.top, row.left + columns.text, row.bottom}, color);
    }
    RECT text{row.left + columns.text, row.top, row.right - columns.arrow, row.bottom};
    DrawTextW(dc, entry.text.c_str(), static_cast<int>(entry.text.size()), &text, DT_SINGLELINE | DT_VCENTER);
    if (entry.submenu != nullptr) DrawArrow(dc, RECT{row.right - columns.arrow, row.top, row.right, row.bottom}, color);
  }
  SelectObject(dc, oldFont);
}

/*
 * Holds the helpers the built-in controls share. Each one looks a window up by handle in the
 * current device's core. Control state lives in the window record's extra slot, and each control's
 * own state type derives from ControlState, which carries the font. Notifications go through the
 * core to the record's parent. Painting and measuring select the control's font, or the stock
 * system font, around the work. Case-insensitive comparison folds each UTF-16 unit on its own with
 * ICU simple case folding.
 */
#include "ControlBase.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "platform/colors.h"
#include "platform/gdi.h"

namespace {

DeviceCore& Core() { return Device::Current().Core(); }

// Simple folding maps one unit to one unit, so compared texts must have equal unit counts.
char16_t Fold(char16_t c) { return static_cast<char16_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT)); }

HFONT FontOf(HWND hwnd) {
  ControlState* state = StateOf<ControlState>(hwnd);
  if (state != nullptr && state->font != nullptr) return state->font;
  // With no font set, drawing and measuring use the stock system font.
  return reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

}  // namespace

Window* WindowOf(HWND hwnd) { return Core().Find(hwnd); }

DWORD StyleOf(HWND hwnd) {
  Window* window = Core().Find(hwnd);
  return window == nullptr ? 0 : window->style;
}

bool HasClass(HWND hwnd, std::u16string_view className) {
  Window* window = Core().Find(hwnd);
  return window != nullptr && SameTextIgnoringCase(window->windowClass->name, className);
}

bool SameTextIgnoringCase(std::u16string_view a, std::u16string_view b) {
  // With equal sizes, a prefix match is a whole match. Example: "Button" and "BUTTON" are both 6
  // units and fold alike.
  return a.size() == b.size() && StartsWithIgnoringCase(a, b);
}

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
  // The size guard is needed because std::equal reads prefix.size() units from text.
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(),
                                                    [](char16_t x, char16_t y) { return Fold(x) == Fold(y); });
}

void NotifyCommand(HWND control, WORD code) {
  Window* window = Core().Find(control);
  if (window == nullptr || window->parent == nullptr) return;
  // The low word holds the id and the high word the code. Example: id 0x12345 and code 1 give
  // 0x00012345 & ... → 0x2345 | 0x10000 = 0x12345.
  const WPARAM wParam = static_cast<WPARAM>((window->id & 0xFFFF) | (static_cast<DWORD>(code) << 16));
  Core().Send(window->parent, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParent(HWND control, NMHDR& header, UINT code) {
  Window* window = Core().Find(control);
  if (window == nullptr || window->parent == nullptr) return 0;
  header.hwndFrom = control;
  header.idFrom = window->id;
  header.code = code;
  // Per WM_NOTIFY, wParam carries the id and lParam the filled header, which lives only during the
  // call.
  return Core().Send(window->parent, WM_NOTIFY, window->id, reinterpret_cast<LPARAM>(&header));
}

bool HandleFontMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  ControlState* state = StateOf<ControlState>(hwnd);
  if (state == nullptr) return false;
  if (message == WM_SETFONT) {
    // Only the handle is stored, never deleted here; the dialog deletes its own font on
    // WM_DESTROY. A nonzero lParam asks for a repaint.
    state->font = reinterpret_cast<HFONT>(wParam);
    if (lParam != 0) InvalidateRect(hwnd, nullptr, TRUE);
    *result = 0;
    return true;
  }
  if (message == WM_GETFONT) {
    *result = reinterpret_cast<LRESULT>(state->font);
    return true;
  }
  return false;
}

void PaintControl(HWND hwnd, const std::function<void(HDC, const RECT&)>& draw) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  // Without a context the call returns before EndPaint.
  if (dc == nullptr) return;
  // A hidden control still goes through BeginPaint and EndPaint, which validates it without
  // drawing.
  if (IsWindowVisible(hwnd)) {
    RECT client;
    GetClientRect(hwnd, &client);
    HGDIOBJ previous = SelectObject(dc, FontOf(hwnd));
    draw(dc, client);
    SelectObject(dc, previous);
  }
  EndPaint(hwnd, &paint);
}

void FillStaticBackground(HWND hwnd, HDC dc, const RECT& area) {
  Window* window = Core().Find(hwnd);
  LRESULT brush = 0;
  // A parent that answers 0 falls through to the window colour.
  if (window != nullptr && window->parent != nullptr) {
    brush =
        Core().Send(window->parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
  }
  if (brush != 0) {
    FillRect(dc, &area, reinterpret_cast<HBRUSH>(brush));
  } else {
    FillSolid(dc, area, GetSysColor(COLOR_WINDOW));
  }
}

void FillSolid(HDC dc, const RECT& area, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &area, brush);
  DeleteObject(brush);
}

void DrawFrame(HDC dc, const RECT& area, COLORREF color) {
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // The null brush leaves the interior unpainted, so only the outline is drawn.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, area.left, area.top, area.right, area.bottom);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

int LineHeight(HWND hwnd) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ previous = SelectObject(dc, FontOf(hwnd));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(hwnd, dc);
  // At least 1 is returned, so callers never divide by or lay out with a zero or negative height.
  return std::max(1, static_cast<int>(metrics.tmHeight));
}

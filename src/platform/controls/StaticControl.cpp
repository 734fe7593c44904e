// The static control: a label drawn in its parent's colours.
#include "ControlBase.h"
#include "ControlProcs.h"
#include "platform/colors.h"
#include "platform/gdi.h"

// Repaints when its text or enabled state changes and draws the text word-wrapped over the
// background FillStaticBackground gives it.
LRESULT StaticControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleFontMessage(hwnd, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_CREATE:
      AttachState<ControlState>(hwnd);
      return 0;
    case WM_SETTEXT:
      // The default handling takes the new text first; the label reads it back from its window
      // when it paints.
      DefWindowProcW(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      PaintControl(hwnd, [hwnd](HDC dc, const RECT& client) {
        FillStaticBackground(hwnd, dc, client);
        SetBkMode(dc, TRANSPARENT);
        const DWORD style = StyleOf(hwnd);
        // Only a disabled label sets a text colour; otherwise the colour already in the DC is
        // used.
        if (style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        UINT format = DT_WORDBREAK;
        // The low two style bits choose the alignment; SS_LEFT, being neither, keeps the text at
        // the left.
        if ((style & 0x3) == SS_CENTER) format |= DT_CENTER;
        if ((style & 0x3) == SS_RIGHT) format |= DT_RIGHT;
        if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
        RECT area = client;
        DrawTextW(dc, WindowOf(hwnd)->text.c_str(), -1, &area, format);
      });
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

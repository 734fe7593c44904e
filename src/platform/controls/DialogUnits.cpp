// The dialog font and the dialog units it gives.
#include <algorithm>

#include "DialogState.h"
#include "platform/gdi.h"
#include "platform/system.h"

HFONT CreateDialogFont(std::u16string_view face, int points) {
  LOGFONTW font{};
  font.lfHeight = -MulDiv(points, Device::Current().Profile().pixelsPerInch, 72);
  font.lfWeight = 400;
  // "System" names the device's own sans-serif, which the empty face selects.
  if (face != u"System") {
    const std::size_t count = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
    face.copy(font.lfFaceName, count);
  }
  return CreateFontIndirectW(&font);
}

DialogBaseUnits MeasureDialogFont(HFONT font) {
  static constexpr std::u16string_view kLetters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  HDC dc = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  SIZE extent{};
  GetTextMetricsW(dc, &metrics);
  GetTextExtentPoint32W(dc, kLetters.data(), static_cast<int>(kLetters.size()), &extent);
  SelectObject(dc, previous);
  ReleaseDC(nullptr, dc);
  // The average over both cases, rounded to the nearest pixel.
  return DialogBaseUnits{std::max(1, (extent.cx / 26 + 1) / 2), std::max(1, static_cast<int>(metrics.tmHeight))};
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
  DialogState* state = FindDialogState(dialog);
  if (state == nullptr || rect == nullptr) return FALSE;
  rect->left = MulDiv(rect->left, state->baseX, 4);
  rect->right = MulDiv(rect->right, state->baseX, 4);
  rect->top = MulDiv(rect->top, state->baseY, 8);
  rect->bottom = MulDiv(rect->bottom, state->baseY, 8);
  return TRUE;
}

#include "layout/LineFitting.h"

#include <algorithm>

#include "platform/font.h"
#include "platform/system.h"

namespace {

constexpr WCHAR LineFeed = u'\n';

bool IsBreakCharacter(WCHAR c) {
  switch (c) {
    case u'\t':
    case u' ':
    case u',':
    case u'-':
    case u'.':
    case u':':
    case u';':
      return true;
    default:
      return false;
  }
}

}  // namespace

int AvailableLineWidth() { return GetSystemMetrics(SM_CXSCREEN) - 5 * GetSystemMetrics(SM_CXBORDER); }

LineFit FitLine(HDC dc, const WCHAR* text, int length, int width, bool ignoreLineBreaks) {
  if (length <= 0) return {false, 0, 0, false};

  int fit = 0;
  SIZE size{};
  if (!GetTextExtentExPointW(dc, text, length, width, &fit, nullptr, &size)) fit = 0;
  fit = std::clamp(fit, 0, MaxFitCharacters);

  const int window = std::min(fit + 1, length);
  const int n = static_cast<int>(std::find(text, text + window, LineFeed) - text);

  if (n < window) {
    if (ignoreLineBreaks && n < 3) return {false, 0, std::max(n, 1), false};
    return {true, n, n + 1, false};
  }

  int cut = fit;
  if (n != 1) {
    for (int i = n - 1; i >= 1; --i) {
      if (IsBreakCharacter(text[i])) {
        cut = i + 1;
        break;
      }
    }
  }
  cut = std::max(cut, 1);
  return {true, cut, cut, window < fit + 1};
}

ScreenLineCounter::ScreenLineCounter(int linesPerScreen) : linesPerScreen_(std::max(linesPerScreen, 1)) {}

bool ScreenLineCounter::CountLine() {
  ++counter_;
  return counter_ % linesPerScreen_ == 0;
}

#include "layout/LineFitting.h"

#include <algorithm>

#include "platform/font.h"
#include "platform/system.h"

namespace {

constexpr WCHAR LineFeed = u'\n';
constexpr WCHAR CarriageReturn = u'\r';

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

// Where the first line end of the window lies, if any.
struct LineEnd {
  bool found = false;
  int content = 0;  // characters before the line end, a carriage return of CR LF not counted
  int line = 0;     // characters of the line: with CR LF the carriage return belongs to it
  int size = 0;     // characters of the line end itself
  bool undecided = false;  // a carriage return that ends the text: a line feed may follow it
};

LineEnd FindLineEnd(const WCHAR* text, int length, int window) {
  const WCHAR* end = std::find_if(text, text + window, [](WCHAR c) { return c == LineFeed || c == CarriageReturn; });
  LineEnd found;
  if (end == text + window) return found;
  found.found = true;
  found.content = static_cast<int>(end - text);
  if (*end == LineFeed) {
    found.line = found.content;
    found.size = 1;
  } else if (found.content + 1 < length && end[1] == LineFeed) {
    found.line = found.content + 1;
    found.size = 1;
  } else {
    found.line = found.content;
    found.size = 1;
    found.undecided = found.content + 1 == length;
  }
  return found;
}

}  // namespace

int AvailableLineWidth() { return GetSystemMetrics(SM_CXSCREEN) - 5 * GetSystemMetrics(SM_CXBORDER); }

LineFit FitLine(HDC dc, const WCHAR* text, int length, int width, bool ignoreLineBreaks, bool atLineStart) {
  if (length <= 0) return {false, 0, 0, false, false, true};

  int fit = 0;
  SIZE size{};
  if (!GetTextExtentExPointW(dc, text, length, width, &fit, nullptr, &size)) return {false, 0, 0, false, false, false};
  fit = std::clamp(fit, 0, MaxFitCharacters);

  const int window = std::min(fit + 1, length);
  const LineEnd end = FindLineEnd(text, length, window);
  if (end.found) {
    const int consumed = end.line + end.size;
    const bool closesWrappedLine = !atLineStart && end.content == 0;
    const bool dropped = ignoreLineBreaks && (end.content == 0 || (atLineStart && end.line < 3));
    if (closesWrappedLine || dropped) return {false, 0, consumed, end.undecided, true, true};
    return {true, end.line, consumed, end.undecided, true, true};
  }

  int cut = fit;
  if (window != 1) {
    for (int i = window - 1; i >= 1; --i) {
      const bool beyondWidth = i >= fit;
      if (beyondWidth ? text[i] == u' ' || text[i] == u'\t' : IsBreakCharacter(text[i])) {
        cut = i + 1;
        break;
      }
    }
  }
  cut = std::max(cut, 1);
  return {true, cut, cut, window < fit + 1, false, true};
}

ScreenLineCounter::ScreenLineCounter(int linesPerScreen) : linesPerScreen_(std::max(linesPerScreen, 1)) {}

bool ScreenLineCounter::CountLine() {
  ++counter_;
  return counter_ % linesPerScreen_ == 0;
}

#include "layout/LineFitting.h"

#include <algorithm>

#include "platform/TextMeasurer.h"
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

// True when the first `at` characters of text[0..length) would end inside a surrogate pair.
bool SplitsPair(const WCHAR* text, int length, int at) {
  return at > 0 && at < length && text[at - 1] >= 0xD800 && text[at - 1] <= 0xDBFF && text[at] >= 0xDC00 &&
         text[at] <= 0xDFFF;
}

// Where the first line end of the window lies, if any.
struct LineEnd {
  bool found = false;
  int content = 0;         // characters before the line end, a carriage return of CR LF not counted
  int line = 0;            // characters of the line: with CR LF the carriage return belongs to it
  int size = 0;            // characters of the line end itself
  bool undecided = false;  // a carriage return that ends the text: a line feed may follow it
};

bool IsLineEnd(WCHAR c) {
  // Nearly every character is above both line-end characters: one comparison passes it.
  return c <= CarriageReturn && (c == LineFeed || c == CarriageReturn);
}

// The position of the first line-end character of text[0..window), or window when there is none.
int ScanForLineEnd(const WCHAR* text, int window) {
  return static_cast<int>(std::find_if(text, text + window, IsLineEnd) - text);
}

// The line end at `at` (a line-end character) of a text of `length` characters.
LineEnd LineEndAt(const WCHAR* text, int length, int at) {
  LineEnd found;
  found.found = true;
  found.content = at;
  found.size = 1;
  if (text[at] == LineFeed) {
    found.line = at;
  } else if (at + 1 < length && text[at + 1] == LineFeed) {
    found.line = at + 1;
  } else {
    found.line = at;
    found.undecided = at + 1 == length;
  }
  return found;
}

// Steps 2 to 4 of the rule, once step 1 has measured `fit` characters (-1: not measured).
// `firstLineEnd(window)` gives the position of the first line-end character of the text's first
// `window` characters, or `window` when there is none.
template <typename FirstLineEnd>
LineFit CutLine(const WCHAR* text, int length, int fit, bool ignoreLineBreaks, bool atLineStart,
                FirstLineEnd&& firstLineEnd) {
  if (fit < 0) return {false, 0, 0, false, false, false};
  fit = std::clamp(fit, 0, MaxFitCharacters);
  // The cap may fall between the halves of a character beyond the Basic Multilingual Plane.
  if (SplitsPair(text, length, fit)) --fit;

  const int window = std::min(fit + 1, length);
  if (const int at = firstLineEnd(window); at < window) {
    const LineEnd end = LineEndAt(text, length, at);
    const int consumed = end.line + end.size;
    const bool closesWrappedLine = !atLineStart && end.content == 0;
    const bool dropped = ignoreLineBreaks && (end.content == 0 || (atLineStart && end.line < 3));
    if (closesWrappedLine || dropped) return {false, 0, consumed, end.undecided, true, true};
    return {true, end.line, consumed, end.undecided, true, true};
  }

  // The last break character at positions window - 1 down to 1. Only the last of the window can
  // lie beyond the width (window - 1 <= fit), and only a space or tab may hang there.
  int cut = fit;
  int i = window - 1;
  if (i >= 1 && i >= fit) {
    if (text[i] == u' ' || text[i] == u'\t') cut = i + 1;
    --i;
  }
  if (cut == fit) {
    for (; i >= 1; --i) {
      if (IsBreakCharacter(text[i])) {
        cut = i + 1;
        break;
      }
    }
  }
  cut = std::max(cut, SplitsPair(text, length, 1) ? 2 : 1);
  return {true, cut, cut, window < fit + 1, false, true};
}

// Step 1 measures at most this many characters: the fit is capped at MaxFitCharacters, and the
// first MaxLineCharacters units give the same capped fit as the whole text (a surrogate pair cut
// in two there lies beyond the cap), so a long text without width (NULs, control characters)
// costs no more to measure than a line.
int MeasuredLength(int length) { return std::min(length, MaxLineCharacters); }

}  // namespace

int AvailableLineWidth() { return GetSystemMetrics(SM_CXSCREEN) - 5 * GetSystemMetrics(SM_CXBORDER); }

LineFit FitLine(HDC dc, const WCHAR* text, int length, int width, bool ignoreLineBreaks, bool atLineStart) {
  if (length <= 0) return {false, 0, 0, false, false, true};
  int fit = 0;
  SIZE size{};
  if (!GetTextExtentExPointW(dc, text, MeasuredLength(length), width, &fit, nullptr, &size)) fit = -1;
  return CutLine(text, length, fit, ignoreLineBreaks, atLineStart,
                 [text](int window) { return ScanForLineEnd(text, window); });
}

LineFit FitLine(TextMeasurer& measurer, const WCHAR* text, int length, int width, bool ignoreLineBreaks,
                bool atLineStart) {
  if (length <= 0) return {false, 0, 0, false, false, true};
  return CutLine(text, length, measurer.Fit(text, MeasuredLength(length), width), ignoreLineBreaks, atLineStart,
                 [text](int window) { return ScanForLineEnd(text, window); });
}

LineFitter::LineFitter(TextMeasurer& measurer, int width, bool ignoreLineBreaks)
    : measurer_(measurer), width_(width), ignoreLineBreaks_(ignoreLineBreaks) {}

void LineFitter::Reset(std::u16string_view text) {
  text_ = text;
  guess_ = 0;
  nextLineEnd_ = 0;
  lineEnds_.clear();
  summed_ = measurer_.Valid() && Sum();
  if (!summed_) lineEnds_.clear();
  lineEnds_.push_back(static_cast<int>(text.size()));  // none before the end
}

bool LineFitter::Sum() {
  const std::size_t n = text_.size();
  if (widths_.size() < n + 1) widths_.resize(n + 1);
  std::int32_t* widths = widths_.data();
  widths[0] = 0;
  // Widths from the start of the text, summed as GetTextExtentExPointW sums them, and the line
  // ends, in one pass. A Latin-1 advance not yet known reads as TextMeasurer::kUnknown: the sum
  // then shows it, and the pass is made again once the measurer has learnt them. A text whose
  // widths reach kUnknown all the same is fitted line by line.
  const char16_t* text = text_.data();
  for (int pass = 0; pass < 2; ++pass) {
    const std::int32_t* latin = measurer_.LatinAdvances();
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const char16_t c = text[i];
      if (c < 0x100) {
        sum += latin[c];
        if (IsLineEnd(c)) lineEnds_.push_back(static_cast<int>(i));
      } else {
        // A surrogate pair is one character of its own advance: such text is fitted line by line.
        if (c >= 0xD800 && c <= 0xDFFF) return false;
        sum += measurer_.Advance(c);
      }
      widths[i + 1] = static_cast<std::int32_t>(sum);  // exact unless the pass is made again
    }
    // The search of step 1 needs widths that never fall as the position grows.
    if (sum < TextMeasurer::kUnknown) return measurer_.AdvancesNeverNegative();
    lineEnds_.clear();
    for (std::size_t i = 0; i < n; ++i) {
      if (text[i] < 0x100) measurer_.Advance(text[i]);
    }
  }
  return false;
}

LineFit LineFitter::Fit(int position, bool atLineStart) {
  const int length = static_cast<int>(text_.size()) - position;
  const WCHAR* text = text_.data() + position;
  if (!summed_) return FitLine(measurer_, text, length, width_, ignoreLineBreaks_, atLineStart);
  if (length <= 0) return {false, 0, 0, false, false, true};

  // Step 1: the most characters from `position` whose widths sum to at most the width: the last
  // j <= measured with widths[j] <= limit, as the sums grow with the position. Lines of a text
  // differ little in their fit, so the search starts from the previous line's: when it lies within
  // a block of kBlock sums around that one, it is the count of the block's sums within the limit
  // (a loop without branches), else the sums are walked from there.
  const int measured = MeasuredLength(length);
  const std::int32_t* widths = widths_.data() + position;
  const std::int64_t limit = static_cast<std::int64_t>(widths[0]) + width_;
  constexpr int kBlock = 8;
  const int from = std::max(0, guess_ - kBlock / 2);
  int fit = 0;
  if (from + kBlock - 1 <= measured && widths[from] <= limit && widths[from + kBlock - 1] > limit) {
    int within = 0;
    for (int k = 0; k < kBlock; ++k) within += widths[from + k] <= limit ? 1 : 0;
    fit = from + within - 1;
  } else {
    fit = std::min(guess_, measured);
    if (widths[fit] <= limit) {
      while (fit < measured && widths[fit + 1] <= limit) ++fit;
    } else {
      while (fit > 0 && widths[fit] > limit) --fit;
    }
  }
  guess_ = fit;

  // The first line-end character at or after `position`: the list is walked forward as the
  // positions grow (searched again for a position before the last one).
  if (nextLineEnd_ > 0 && lineEnds_[nextLineEnd_ - 1] >= position) {
    const auto found = std::lower_bound(lineEnds_.begin(), lineEnds_.end(), position);
    nextLineEnd_ = static_cast<std::size_t>(found - lineEnds_.begin());
  }
  while (lineEnds_[nextLineEnd_] < position) ++nextLineEnd_;
  const int lineEnd = lineEnds_[nextLineEnd_] - position;
  return CutLine(text, length, fit, ignoreLineBreaks_, atLineStart,
                 [lineEnd](int window) { return std::min(lineEnd, window); });
}

ScreenLineCounter::ScreenLineCounter(int linesPerScreen)
    : linesPerScreen_(std::max(linesPerScreen, 1)), remainder_(1 % linesPerScreen_) {}

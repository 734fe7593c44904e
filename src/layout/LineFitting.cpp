#include "layout/LineFitting.h"

#include <algorithm>
#include <map>

#include <unicode/uchar.h>

#include "layout/LineBreaks.h"
#include "platform/TextMeasurer.h"
#include "platform/font.h"
#include "platform/system.h"

namespace {

constexpr WCHAR LineFeed = u'\n';
constexpr WCHAR CarriageReturn = u'\r';

bool IsBlank(WCHAR c) { return c == u' ' || c == u'\t'; }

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

// A line that starts with one of these keeps its own line: it is empty, indented (verse, code, a
// list) or begins a page.
bool KeepsItsLine(WCHAR first) { return IsLineEnd(first) || first == u' ' || first == u'\t' || first == u'\f'; }

// The character a joined line end reads as at `i` (a line-end character of a joined line end):
// a space for the line feed or lone carriage return of one joined as a space, else itself (no
// width, and no break of its own).
template <typename ReadingAt>
WCHAR JoinedCharacter(const WCHAR* text, int length, int i, ReadingAt&& readingAt) {
  if (text[i] == CarriageReturn && i + 1 < length && text[i + 1] == LineFeed) return text[i];
  const int start = text[i] == LineFeed && i > 0 && text[i - 1] == CarriageReturn ? i - 1 : i;
  return readingAt(start).kind == LineEndKind::JoinsSpace ? u' ' : text[i];
}

// The first `window` characters of text as they read, in `copy`, for finding breaks: a line end
// joined as a space reads as one, the other characters of joined line ends as combining grapheme
// joiners, which hold to the character before them as the line end does.
template <typename NextLineEnd, typename Reads>
const WCHAR* ReadWindow(const WCHAR* text, int window, NextLineEnd&& nextLineEnd, Reads&& reads,
                        WCHAR (&copy)[MaxLineCharacters]) {
  std::copy_n(text, window, copy);
  for (int at = nextLineEnd(0, window); at < window; at = nextLineEnd(at + 1, window)) {
    copy[at] = reads(at) == u' ' ? u' ' : u'\u034F';
  }
  return copy;
}

// Steps 2 to 4 of the rule, once step 1 has measured `fit` characters (-1: not measured).
// `nextLineEnd(from, limit)` gives the position of the first line-end character of the text's
// characters [from, limit), or `limit` when there is none; `readingAt(at)` how the line end at
// `at` reads with ignoreLineBreaks.
template <typename NextLineEnd, typename ReadingAt>
LineFit CutLine(const WCHAR* text, int length, int fit, bool ignoreLineBreaks, bool atLineStart,
                const RunningLines* runningLines, NextLineEnd&& nextLineEnd, ReadingAt&& readingAt) {
  if (fit < 0) return {false, 0, 0, false, false, false};

  bool undecided = false;
  // A running head or foot is passed over whole, however far its line end lies.
  if (ignoreLineBreaks && atLineStart && runningLines != nullptr && !runningLines->Empty()) {
    if (const int at = nextLineEnd(0, length); at < length) {
      const LineEnd end = LineEndAt(text, length, at);
      if (runningLines->Holds(std::u16string_view(text, static_cast<std::size_t>(end.content)))) {
        return {false, 0, end.line + end.size, end.undecided, true, true};
      }
    } else {
      undecided = true;
    }
  }

  const int window = std::min(fit + 1, length);
  bool joined = false;  // a joined line end lies before `at`
  for (int at = nextLineEnd(0, window); at < window;) {
    const LineEnd end = LineEndAt(text, length, at);
    const int consumed = end.line + end.size;
    const bool closesWrappedLine = !atLineStart && end.content == 0;
    const bool dropped = ignoreLineBreaks && !joined && (end.content == 0 || (atLineStart && end.line < 3));
    if (closesWrappedLine || dropped) return {false, 0, consumed, end.undecided || undecided, true, true};
    if (ignoreLineBreaks) {
      const LineEndReading reading = readingAt(at);
      undecided = undecided || reading.undecided;
      if (reading.kind != LineEndKind::Breaks) {
        joined = true;
        at = at + reading.size < window ? nextLineEnd(at + reading.size, window) : window;
        continue;
      }
    }
    return {true, end.line, consumed, end.undecided || undecided, true, true};
  }

  // Line ends left in the window are joined ones: they read as what they join with.
  const auto reads = [&](int i) {
    return ignoreLineBreaks && IsLineEnd(text[i]) ? JoinedCharacter(text, length, i, readingAt) : text[i];
  };
  // A text that fits whole is one line: its end is a break.
  int cut = fit;
  if (window <= fit) {
    cut = window;
  } else if (window >= 2 && IsBlank(reads(window - 1))) {
    // A space or tab that ends the window ends the line: only it may hang beyond the width.
    cut = window;
  } else {
    // The text the breaks are found in: the window as it reads, a line end joined as a space
    // read as one, the other characters of joined line ends as marks that hold to what stands
    // before them.
    WCHAR copy[MaxLineCharacters];
    const WCHAR* breakText = joined ? ReadWindow(text, window, nextLineEnd, reads, copy) : text;
    // A line of nothing but blanks would show nothing: the breaks after leading ones do not count.
    int low = 1;
    while (low < window && IsBlank(breakText[low - 1])) ++low;
    // Visible characters stay within the width.
    if (const int found = LastLineBreak(breakText, window, low, fit); found > 0) cut = found;
  }
  cut = std::max(cut, SplitsPair(text, length, 1) ? 2 : 1);
  // A joined line end that ends the line is consumed without being part of it.
  const int lineLength = ignoreLineBreaks && IsLineEnd(text[cut - 1]) && cut > 1 ? cut - 1 : cut;
  return {true, lineLength, cut, window < fit + 1 || undecided, false, true};
}

// The text as step 1 measures it: the first `measured` characters, with each line end joined as
// a space read as one, up to the first line end that breaks (what follows it never counts).
// Returns `text` itself when nothing reads otherwise, else `copy`.
const WCHAR* MeasuredText(const WCHAR* text, int length, int measured, bool ignoreLineBreaks,
                          const RunningLines* runningLines, WCHAR (&copy)[MaxLineCharacters]) {
  if (!ignoreLineBreaks) return text;
  const WCHAR* result = text;
  for (int at = 1 + ScanForLineEnd(text + 1, std::max(measured - 1, 0)); at < measured;) {
    const LineEndReading reading = ReadLineEnd(text, length, at, runningLines);
    if (reading.kind == LineEndKind::Breaks) break;
    if (reading.kind == LineEndKind::JoinsSpace) {
      if (result == text) {
        std::copy_n(text, measured, copy);
        result = copy;
      }
      const int space = at + reading.size - 1;
      if (space < measured) copy[space] = u' ';
    }
    at += reading.size;
    if (at < measured) at += ScanForLineEnd(text + at, measured - at);
  }
  return result;
}

// Step 1 measures at most MaxFitCharacters units, fewer when the last would be half a surrogate
// pair: the fit's cap, and so a long text without width (NULs, control characters) costs no more
// to measure than a line. The text measured ends where the cap does, so a shaped piece cut by the
// cap is measured as the line ending there draws it.
int MeasuredLength(const WCHAR* text, int length) {
  const int measured = std::min(length, MaxFitCharacters);
  return SplitsPair(text, length, measured) ? measured - 1 : measured;
}

}  // namespace

int AvailableLineWidth() { return GetSystemMetrics(SM_CXSCREEN) - 5 * GetSystemMetrics(SM_CXBORDER); }

std::u16string RunningLines::Shape(std::u16string_view line) {
  std::u16string shape;
  for (const char16_t c : line) {
    if (c == u'\f' || c == CarriageReturn || c == u' ' || c == u'\t') continue;
    const bool digit = c >= u'0' && c <= u'9';
    if (digit && !shape.empty() && shape.back() == u'#') continue;
    shape += digit ? u'#' : c;
  }
  return shape;
}

RunningLines RunningLines::Find(const std::vector<std::u16string>& pages) {
  // On each page the first and the last line of at least 3 characters (shorter ones are passed
  // over already); a shape counts once per page.
  std::map<std::u16string, int> pagesWith;
  int pagesWithText = 0;
  for (const std::u16string& page : pages) {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    while (start < page.size()) {
      std::size_t end = page.find_first_of(u"\r\n", start);
      if (end == std::u16string::npos) end = page.size();
      const std::u16string shape = Shape(std::u16string_view(page).substr(start, end - start));
      if (shape.size() >= 3) lines.push_back(shape);
      start = end + 1;
    }
    if (lines.empty()) continue;
    ++pagesWithText;
    ++pagesWith[lines.front()];
    if (lines.back() != lines.front()) ++pagesWith[lines.back()];
  }
  RunningLines found;
  if (pagesWithText < 2) return found;
  for (const auto& [shape, count] : pagesWith) {
    if (count >= 2 && count * 2 > pagesWithText) found.Add(shape);
  }
  return found;
}

bool RunningLines::Holds(std::u16string_view line) const {
  if (shapes_.empty()) return false;
  const std::u16string shape = Shape(line);
  return std::find(shapes_.begin(), shapes_.end(), shape) != shapes_.end();
}

LineEndReading ReadLineEnd(const WCHAR* text, int length, int at, const RunningLines* runningLines) {
  LineEndReading reading{LineEndKind::Breaks, 1, false};
  if (text[at] == CarriageReturn) {
    if (at + 1 < length && text[at + 1] == LineFeed) {
      reading.size = 2;
    } else if (at + 1 == length) {
      reading.undecided = true;
    }
  }
  if (at == 0) return reading;
  // What follows decides: the end of the text (where a screen ends, the layout cannot see on),
  // an empty or indented line, a form feed, a line passed over.
  const int next = at + reading.size;
  if (next >= length) {
    reading.undecided = true;
    return reading;
  }
  const WCHAR first = text[next];
  if (KeepsItsLine(first)) return reading;
  const bool running = runningLines != nullptr && !runningLines->Empty();
  const int limit = running ? length : std::min(length, next + 3);
  int end = next;
  while (end < limit && !IsLineEnd(text[end])) ++end;
  if (end == length) {
    reading.undecided = true;
  } else if (end < limit) {
    const LineEnd after = LineEndAt(text, length, end);
    reading.undecided = after.undecided;
    if (after.line - next < 3) return reading;
    if (running && runningLines->Holds(std::u16string_view(text + next, static_cast<std::size_t>(end - next)))) {
      return reading;
    }
  }
  const WCHAR last = text[at - 1];
  if (last == u' ' || last == u'\t') {
    reading.kind = LineEndKind::Joins;
  } else if (last == u'-' && at >= 2 && u_isalpha(text[at - 2]) && u_islower(first)) {
    reading.kind = LineEndKind::Joins;
  } else {
    reading.kind = LineEndKind::JoinsSpace;
  }
  return reading;
}

void ReadingText(std::u16string_view text, bool startsLine, const RunningLines* runningLines, std::u16string& reading,
                 std::vector<int>& sources) {
  reading.clear();
  sources.clear();
  const WCHAR* data = text.data();
  const int length = static_cast<int>(text.size());
  const bool running = runningLines != nullptr && !runningLines->Empty();
  int position = 0;
  bool atLineStart = startsLine;
  while (position < length) {
    const int at = position + ScanForLineEnd(data + position, length - position);
    if (at == length) {
      for (int i = position; i < length; ++i) {
        reading += data[i];
        sources.push_back(i);
      }
      break;
    }
    const LineEnd end = LineEndAt(data + position, length - position, at - position);
    // Whole lines passed over: empty, short, running heads and feet.
    if (atLineStart && (end.line < 3 || (running && runningLines->Holds(std::u16string_view(
                                                        data + position, static_cast<std::size_t>(end.content)))))) {
      position += end.line + end.size;
      continue;
    }
    for (int i = position; i < at; ++i) {
      reading += data[i];
      sources.push_back(i);
    }
    const LineEndReading read = at == position && !atLineStart ? LineEndReading{LineEndKind::Breaks, end.size, false}
                                                               : ReadLineEnd(data, length, at, runningLines);
    const int last = at + read.size - 1;
    if (read.kind != LineEndKind::Joins) {
      reading += read.kind == LineEndKind::Breaks ? LineFeed : u' ';
      sources.push_back(last);
    }
    position = at + read.size;
    atLineStart = read.kind == LineEndKind::Breaks;
  }
}

LineFit FitLine(HDC dc, const WCHAR* text, int length, int width, bool ignoreLineBreaks, bool atLineStart,
                const RunningLines* runningLines) {
  if (length <= 0) return {false, 0, 0, false, false, true};
  int fit = 0;
  SIZE size{};
  const int measured = MeasuredLength(text, length);
  WCHAR copy[MaxLineCharacters];
  const WCHAR* measuredText = MeasuredText(text, length, measured, ignoreLineBreaks, runningLines, copy);
  if (!GetTextExtentExPointW(dc, measuredText, measured, width, &fit, nullptr, &size)) fit = -1;
  return CutLine(
      text, length, fit, ignoreLineBreaks, atLineStart, runningLines,
      [text](int from, int limit) { return from + ScanForLineEnd(text + from, limit - from); },
      [=](int at) { return ReadLineEnd(text, length, at, runningLines); });
}

LineFit FitLine(TextMeasurer& measurer, const WCHAR* text, int length, int width, bool ignoreLineBreaks,
                bool atLineStart, const RunningLines* runningLines) {
  if (length <= 0) return {false, 0, 0, false, false, true};
  const int measured = MeasuredLength(text, length);
  WCHAR copy[MaxLineCharacters];
  const WCHAR* measuredText = MeasuredText(text, length, measured, ignoreLineBreaks, runningLines, copy);
  return CutLine(
      text, length, measurer.Fit(measuredText, measured, width), ignoreLineBreaks, atLineStart, runningLines,
      [text](int from, int limit) { return from + ScanForLineEnd(text + from, limit - from); },
      [=](int at) { return ReadLineEnd(text, length, at, runningLines); });
}

LineFitter::LineFitter(TextMeasurer& measurer, int width, bool ignoreLineBreaks)
    : measurer_(measurer), width_(width), ignoreLineBreaks_(ignoreLineBreaks) {}

void LineFitter::Reset(std::u16string_view text) {
  text_ = text;
  guess_ = 0;
  nextLineEnd_ = 0;
  lineEnds_.clear();
  readings_.clear();
  summed_ = measurer_.Valid() && Sum();
  if (!summed_) {
    lineEnds_.clear();
    readings_.clear();
  }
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
  // widths reach kUnknown all the same is fitted line by line. A line end joined as a space
  // measures as one.
  const char16_t* text = text_.data();
  const int length = static_cast<int>(n);
  if (ignoreLineBreaks_) measurer_.Advance(u' ');
  for (int pass = 0; pass < 2; ++pass) {
    const std::int32_t* latin = measurer_.LatinAdvances();
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const char16_t c = text[i];
      if (c < 0x100) {
        if (!IsLineEnd(c)) {
          sum += latin[c];
        } else {
          lineEnds_.push_back(static_cast<int>(i));
          if (!ignoreLineBreaks_) {
            sum += latin[c];
          } else {
            const int at = static_cast<int>(i);
            // The line feed of CR LF shares the reading of its carriage return, the entry before.
            const LineEndReading reading = c == LineFeed && i > 0 && text[i - 1] == CarriageReturn
                                               ? readings_.back()
                                               : ReadLineEnd(text, length, at, nullptr);
            readings_.push_back(reading);
            const bool crOfPair = c == CarriageReturn && i + 1 < n && text[i + 1] == LineFeed;
            sum += reading.kind == LineEndKind::JoinsSpace && !crOfPair ? latin[u' '] : latin[c];
          }
        }
      } else {
        // A surrogate pair is one character of its own advance, and shaped text measures by its
        // clusters: such text is fitted line by line.
        if (c >= 0xD800 && c <= 0xDFFF) return false;
        if (c >= TextMeasurer::kFirstShaped && TextMeasurer::Shapes(c)) return false;
        sum += measurer_.Advance(c);
      }
      widths[i + 1] = static_cast<std::int32_t>(sum);  // exact unless the pass is made again
    }
    // The search of step 1 needs widths that never fall as the position grows.
    if (sum < TextMeasurer::kUnknown) return measurer_.AdvancesNeverNegative();
    lineEnds_.clear();
    readings_.clear();
    for (std::size_t i = 0; i < n; ++i) {
      if (text[i] < 0x100) measurer_.Advance(text[i]);
    }
  }
  return false;
}

LineFit LineFitter::Fit(int position, bool atLineStart) {
  const int length = static_cast<int>(text_.size()) - position;
  const WCHAR* text = text_.data() + position;
  // A hyphen that starts the line, with a line end after it, reads by the letter before it in the
  // sums but not in the rule, which sees the line alone: such a line is fitted by the rule.
  const bool hyphenFirst = ignoreLineBreaks_ && position > 0 && length > 1 && text[0] == u'-' && IsLineEnd(text[1]);
  if (!summed_ || hyphenFirst) return FitLine(measurer_, text, length, width_, ignoreLineBreaks_, atLineStart);
  if (length <= 0) return {false, 0, 0, false, false, true};

  // Step 1: the most characters from `position` whose widths sum to at most the width: the last
  // j <= measured with widths[j] <= limit, as the sums grow with the position. Lines of a text
  // differ little in their fit, so the search starts from the previous line's: when it lies within
  // a block of kBlock sums around that one, it is the count of the block's sums within the limit
  // (a loop without branches), else the sums are walked from there.
  const int measured = MeasuredLength(text, length);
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
  const std::size_t first = nextLineEnd_;
  // Line ends after the first are met only with ignoreLineBreaks, past joined ones.
  const auto nextLineEnd = [this, first, position](int from, int limit) {
    std::size_t k = first;
    while (lineEnds_[k] < position + from) ++k;
    return std::min(lineEnds_[k] - position, limit);
  };
  const auto readingAt = [this, first, position](int at) {
    std::size_t k = first;
    while (lineEnds_[k] < position + at) ++k;
    return readings_[k];
  };
  return CutLine(text, length, fit, ignoreLineBreaks_, atLineStart, nullptr, nextLineEnd, readingAt);
}

ScreenLineCounter::ScreenLineCounter(int linesPerScreen)
    : linesPerScreen_(std::max(linesPerScreen, 1)), remainder_(1 % linesPerScreen_) {}

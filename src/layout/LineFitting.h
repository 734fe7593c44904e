// The one rule by which lines are formed from text: the screen layout and both paginations call
// FitLine for every line, so they form the same lines from the same text, font and screen.
//
// FitLine(dc, text, length, width, ignoreLineBreaks), with the font selected into dc:
// 1. fit = how many leading characters of text measure within width (one extent call that stops
//    at the first character beyond it), then at most MaxFitCharacters (98).
// 2. The window is the first fit + 1 characters (fewer when the text is shorter); n is the
//    position of its first line feed, or its length when it holds none.
// 3. A line feed at n: with ignoreLineBreaks and n below 3, no line is made and n characters (1
//    when n is 0) are skipped. Otherwise the line is the n characters before the line feed, and
//    n + 1 characters are consumed: the line feed goes with its line. With ignoreLineBreaks the
//    next call would skip it alone anyway; taking it here keeps it inside the screen whose last
//    line it ends, so that laying out that screen's text finds it again and cuts the same line.
// 4. No line feed: when n is 1 the cut is fit; otherwise the cut follows the last tab, space,
//    comma, hyphen-minus, full stop, colon or semicolon at positions n - 1 down to 1, or is fit
//    when there is none. A cut of 0 becomes 1. The line is the cut characters.
//
// The cap of step 1 keeps every line within MaxLineCharacters (99): at most 98 characters fit and
// one break character may hang beyond them. Because the cap acts like a narrower width, a text
// cut short after a line yields that same line again, so the layout of a screen repeats the lines
// its pagination counted.
#pragma once

#include "platform/types.h"

inline constexpr int MaxLineCharacters = 99;
inline constexpr int MaxFitCharacters = MaxLineCharacters - 1;

struct LineFit {
  bool makesLine;  // false when the characters were skipped (step 3)
  int lineLength;  // characters of the line's text, from the start of the text
  int consumed;    // characters used, skipped ones and a line's own line feed included
  // The line was cut without a line feed and its window was shortened by the end of the text:
  // more text could change the cut, so a chunk that does not end the document carries this line.
  bool windowReachedEnd;
};

// The width a line may take: the screen width less five border widths.
int AvailableLineWidth();

// Fits the first line of text[0..length) (need not be terminated). An empty text gives no line
// and consumes nothing.
LineFit FitLine(HDC dc, const WCHAR* text, int length, int width, bool ignoreLineBreaks);

// Counts the lines of a pagination: the counter starts at 1 and grows by one per line; whenever
// it becomes a multiple of the lines per screen, the position after that line starts a screen.
class ScreenLineCounter {
 public:
  explicit ScreenLineCounter(int linesPerScreen);
  // Counts one line; true when the position after it starts a new screen.
  bool CountLine();

 private:
  int linesPerScreen_;
  int counter_ = 1;
};

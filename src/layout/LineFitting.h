// The one rule by which lines are formed from text: the screen layout and both paginations call
// FitLine for every line, so they form the same lines from the same text, font and screen.
//
// A line end is a line feed, a carriage return followed by a line feed (one line end; the carriage
// return stays the last character of its line and has no width), or a carriage return alone (old
// Mac text).
//
// With "Ignore Line Breaks" a line end reads as a reader of running text reads it (ReadLineEnd):
// between two lines of a paragraph it joins them, as a space (the line feed, or the lone carriage
// return, measures and shows as one), or without one after a space or tab, or after a hyphen that
// follows a letter when the next line starts with a lower-case letter. It breaks the line before
// an empty line, an indented line (one that starts with a space or tab), a form feed, a whole line
// of fewer than three characters and a running head or foot (the lines passed over below), and at
// the end of the text. The characters stay as they are: a joined line end still counts.
//
// FitLine(dc, text, length, width, ignoreLineBreaks, atLineStart, runningLines), with the font
// selected into dc:
// 1. fit = how many leading characters of text measure within width, of its first
//    MaxFitCharacters (98) units, one fewer when the last of those is the first half of a
//    surrogate pair (one extent call that stops at the first character beyond the width, or in
//    shaped text at the first prefix a line may end with that is wider; joined line ends measured
//    as they read).
// 2. The window is the first fit + 1 characters (fewer when the text is shorter). It ends at its
//    first line end that is not joined; n is the length of the line before it (a carriage return
//    of CR LF counted).
// 3. A line end in the window: no line is made, and the characters up to and including the line
//    end are passed over, when nothing stands before the line end of a wrapped line's remainder
//    (the line end closes the line above), or, with ignoreLineBreaks, when the line is empty or
//    is a whole line (atLineStart) of fewer than 3 characters: a page number, a bullet; a whole
//    line that is a running head or foot is passed over wherever its line end lies. Otherwise
//    the line is its n characters. Either way the line end is consumed with it, so a screen
//    boundary never falls inside a line end.
// 4. No line end: when the whole text fits (n <= fit) the line is all of it, the end of the text
//    being a break; otherwise, when the window's last character (a line end joined as a space is
//    one) is a space or tab, the line is the window: only a space or tab may hang just beyond the
//    width, a visible character there would be drawn past the screen's edge. Otherwise the cut is
//    the last break opportunity of the Unicode line breaking algorithm (LineBreaks.h) at
//    positions fit down to 1 of the window, which is all the algorithm sees (joined line ends read
//    as they join: a space, or nothing that holds to the character before), or fit when there is
//    none, so a word longer than a line is cut where the line is full; a break after nothing but
//    leading spaces and tabs does not count. A cut of 0 becomes the first character (both halves
//    of a surrogate pair). A joined line end that ends the line is consumed but is not part of its
//    text, as a line end that breaks: at the end of a screen's text the layout cannot see what
//    follows it and reads it as a break, and both give the same line.
//
// The cap of step 1 keeps every line within MaxLineCharacters (99): at most 98 characters fit and
// one space or tab may hang beyond them. Because the cap acts like a narrower width, a text
// cut short after a line yields that same line again, so the layout of a screen repeats the lines
// its pagination counted.
//
// FitLine on a context measures with GetTextExtentExPointW; FitLine on a TextMeasurer and the
// LineFitter (the plain-text pagination) measure the same advances without the device's lock per
// line and run the same code for steps 2 to 4, so all of them form the same lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

class TextMeasurer;

// The version of the rule: a page map made under another forms other lines (the cache file's
// fingerprint holds it). 3: text of the scripts that join or stack is measured shaped. 4: lines
// break where the Unicode line breaking algorithm allows, not after every comma, hyphen-minus,
// full stop, colon and semicolon, and a text that fits whole is one line.
inline constexpr std::int32_t kLineRulesVersion = 4;

inline constexpr int MaxLineCharacters = 99;
inline constexpr int MaxFitCharacters = MaxLineCharacters - 1;

struct LineFit {
  bool makesLine;  // false when the characters were passed over (step 3)
  int lineLength;  // characters of the line's text, from the start of the text
  int consumed;    // characters used, passed-over ones and the line end included
  // More text could change the cut: the window was shortened by the end of the text, or the text
  // ends in a carriage return that a line feed may follow. A chunk that does not end the document
  // carries this line.
  bool windowReachedEnd;
  bool endsLine;  // the characters consumed end with a line end: the next line is a whole line
  bool measured;  // false when the text could not be measured; nothing is consumed then
};

// The width a line may take: the screen width less five border widths.
int AvailableLineWidth();

// Running heads and feet of a document (a title, a page number with words around it), as shapes:
// a line's text without form feeds, carriage returns, spaces and tabs (the engine sets "- 7 -" as
// "-7-" but "- 17 -" as it stands), each run of digits written as one '#'.
// "Ignore Line Breaks" passes over a whole line of that shape, as it passes over short lines.
class RunningLines {
 public:
  static std::u16string Shape(std::u16string_view line);
  // The lines that stand first or last (of those of at least 3 characters) on more than half of
  // the given pages' texts, at least two of them, with only their digits changing.
  static RunningLines Find(const std::vector<std::u16string>& pages);

  void Add(std::u16string shape) { shapes_.push_back(std::move(shape)); }
  bool Empty() const { return shapes_.empty(); }
  // Whether a line's text (without its line end) has one of the shapes.
  bool Holds(std::u16string_view line) const;
  const std::vector<std::u16string>& Shapes() const { return shapes_; }
  bool operator==(const RunningLines&) const = default;

 private:
  std::vector<std::u16string> shapes_;
};

enum class LineEndKind : std::uint8_t {
  Breaks,      // the line ends here
  JoinsSpace,  // the lines join with a space: the line feed (or lone carriage return) reads as one
  Joins,       // the lines join without a space
};

struct LineEndReading {
  LineEndKind kind;
  int size;        // characters of the line end: 2 for CR LF, else 1
  bool undecided;  // the reading looked at the end of the text: more text could change it
};

// How "Ignore Line Breaks" reads the line end at text[at] (a line feed or carriage return) of
// text[0..length): `at` 0 has no line before it and breaks. `runningLines` may be null.
LineEndReading ReadLineEnd(const WCHAR* text, int length, int at, const RunningLines* runningLines);

// The text as a reader reads it with "Ignore Line Breaks", for finding words in it: the lines
// passed over (empty and short whole lines, running heads and feet) left out, a line end that
// breaks as one line feed, one joined as a space as a space, one joined without a space and the
// carriage return of a joined CR LF left out. `startsLine` says that text begins a line of the
// document. `sources` receives the position in text of each character of `reading`.
void ReadingText(std::u16string_view text, bool startsLine, const RunningLines* runningLines, std::u16string& reading,
                 std::vector<int>& sources);

// Fits the first line of text[0..length) (need not be terminated; a NUL is a character like any
// other control character). `atLineStart` says that the text begins a line of the document rather
// than continuing one that was wrapped. An empty text gives no line and consumes nothing.
LineFit FitLine(HDC dc, const WCHAR* text, int length, int width, bool ignoreLineBreaks, bool atLineStart,
                const RunningLines* runningLines = nullptr);
// The same rule measured with a TextMeasurer of the context's font in place of the context: the
// same lines, without the font table's lock per line (the plain-text pagination's loop). Not
// measured when the measurer is not valid.
LineFit FitLine(TextMeasurer& measurer, const WCHAR* text, int length, int width, bool ignoreLineBreaks,
                bool atLineStart, const RunningLines* runningLines = nullptr);

// Fits the lines of one text after another with a TextMeasurer, as a pagination does: Fit(position,
// atLineStart) is FitLine(dc, text + position, size - position, width, ignoreLineBreaks,
// atLineStart) on a context with the measurer's font. Reset measures the text once, summing the
// advances of its characters from its start, so step 1 of a line is a short search among the sums
// (from the previous line's fit) rather than a measuring of its characters, and the line ends are
// found by one scan that goes on from line to line. Fast for positions that only grow; right for
// any. A text that holds a surrogate or a character that shapes is fitted with FitLine on the
// measurer, line by line.
class LineFitter {
 public:
  LineFitter(TextMeasurer& measurer, int width, bool ignoreLineBreaks);
  // The text to fit; it must stay unchanged until the next Reset. Storage is kept for reuse.
  void Reset(std::u16string_view text);
  LineFit Fit(int position, bool atLineStart);

 private:
  // Fills widths_ and lineEnds_; false when the text cannot be fitted from them.
  bool Sum();

  TextMeasurer& measurer_;
  int width_;
  bool ignoreLineBreaks_;
  std::u16string_view text_;
  std::vector<std::int32_t> widths_;  // widths_[i]: the advances of text_[0..i) summed
  std::vector<int> lineEnds_;         // positions of the line-end characters, then the text's size
  // With ignoreLineBreaks, how the line end at each line-end character reads (the two characters
  // of CR LF both hold its reading).
  std::vector<LineEndReading> readings_;
  bool summed_ = false;          // widths_ holds the text's sums, and they never fall
  int guess_ = 0;                // the previous line's fit
  std::size_t nextLineEnd_ = 0;  // where the last line's search in lineEnds_ ended
};

// Counts the lines of a pagination: the counter starts at 1 and grows by one per line; whenever
// it becomes a multiple of the lines per screen, the position after that line starts a screen.
class ScreenLineCounter {
 public:
  explicit ScreenLineCounter(int linesPerScreen);
  // Counts one line; true when the position after it starts a new screen.
  bool CountLine() {
    if (++remainder_ < linesPerScreen_) return false;
    remainder_ = 0;
    return true;
  }

 private:
  int linesPerScreen_;
  int remainder_;  // the counter modulo linesPerScreen_
};

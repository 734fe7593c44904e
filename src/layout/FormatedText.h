// CFormatedText: one laid-out screen of at most MaxScreenLines lines, and the marks that
// highlight a search hit, the current word or the current line. Its storage is fixed: laying out
// and marking allocate nothing.
#pragma once

#include <string_view>

#include "layout/FormatedLine.h"
#include "platform/types.h"

class CFormatedText {
 public:
  static constexpr int MaxScreenLines = 64;

  CFormatedText() = default;
  virtual ~CFormatedText() = default;

  // Lines per screen, kept within 0..MaxScreenLines.
  void SetMaxLines(int maxLines);
  int MaxLines() const { return maxLines_; }
  int LineCount() const { return lineCount_; }
  const CFormatedLine& Line(int index) const { return lines_[index]; }

  // Lays out the text into lines with FitLine (the document font selected into dc), up to the
  // maximum lines, and returns how many characters the lines consumed, passed-over ones included.
  // `startsLine` says that the text begins a line of the document (its screen does not begin
  // in the remainder of a wrapped line). Every line starts with one normal segment. Laying out
  // stops where the text cannot be measured. A line end that joins its lines as a space shows as
  // one; `runningLines` (may be null) are the document's running heads and feet.
  int Format(HDC dc, std::u16string_view text, bool ignoreLineBreaks, bool startsLine,
             const RunningLines* runningLines = nullptr);
  // The same for a terminated text that begins a line.
  int Format(HDC dc, const WCHAR* text, bool ignoreLineBreaks);

  // Draws the lines one below the other from the rectangle's top-left corner. With a list (line
  // indices in increasing order; leading negative ones are passed over) only the listed lines
  // reach dc; the others are drawn into a memory context, so that every line keeps its place.
  void Draw(HDC dc, const RECT& rect, const int* list, int listLength);

  // The place in the concatenated line texts of `position` in the text last laid out: a
  // character the layout skipped or used to end a line maps to the start of the next line; -1 for
  // a position past the last line.
  int LaidOutPosition(int position) const;
  // Highlights from..to of the concatenated line texts: the tail of the line holding from, the
  // lines between whole and the head of the line holding to. As for a line's segments, the
  // character before to is the mark's plain delimiter; a line the range runs past is marked to
  // its last character.
  void MarkRange(int from, int to);
  // One normal segment again on line, or on every line when line is negative; a line at or beyond
  // the line count is left alone.
  void ClearMarks(int line);
  // Highlights the word at position of line, or of the next lines when none starts there, and
  // moves line and position to the word's end. A negative line starts at line 0, position 0.
  // False when the lines ran out.
  bool MarkNextWord(int& line, int& position);
  // Moves the line highlight one line down (from any negative index: to line 0) or up (from an
  // index beyond the lines: to the last line). False, with line unchanged, when there is no such
  // line.
  bool MarkNextLine(int& line);
  bool MarkPreviousLine(int& line);
  // Whether line is one of the laid-out lines and shows a highlight.
  bool HasMark(int line) const;

 private:
  CFormatedLine lines_[MaxScreenLines];
  int lineStarts_[MaxScreenLines] = {};  // where each line starts in the text laid out
  int maxLines_ = 0;
  int lineCount_ = 0;
};

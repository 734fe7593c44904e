// CFormatedLine: one display line of at most 99 characters, divided into coloured segments.
// Segment i covers the characters from bound i up to, not including, bound i + 1; the bounds in
// use rise strictly and the segments cover the text without gaps.
#pragma once

#include "layout/LineFitting.h"
#include "layout/SegmentsFormat.h"
#include "platform/types.h"

class CFormatedLine {
 public:
  static constexpr int MaxSegments = 19;

  CFormatedLine();
  virtual ~CFormatedLine() = default;

  // Copies length characters of text (all of a terminated text when length is negative), at
  // most MaxLineCharacters, and makes one normal segment over the whole line.
  void SetText(const WCHAR* text, int length = -1);
  // Shows the character at position as c (a line end that reads as a space); the count and the
  // segments stay.
  void SetCharacter(int position, WCHAR c) {
    if (position >= 0 && position < length_) text_[position] = c;
  }

  // One segment over the whole text (also over an empty text), normal or highlighted.
  void SetSingleFormat(bool highlight);

  // Gives the characters from..to (to excluded; the two are ordered, to beyond the last character
  // means the end of the line) the colours of format, splitting the segments at from and to. A
  // highlight whose to lies beyond the line's end covers the line's last character too: there is
  // no delimiter after it to leave plain.
  // Returns 0, or -2 with the line unchanged when the range lies outside the line or would need
  // more than MaxSegments segments.
  int SetSegmentFormat(int from, int to, const CSegmentsFormat& format);

  // Draws the segments side by side from (left, top), each in its colours, and returns the line's
  // height. A highlighted segment (its background differs from the context's) is drawn without its
  // last character, whose cell keeps what was there, and the next segment starts after that cell;
  // the last segment of a line highlighted through its end is drawn whole.
  // A line that is shaped or reads partly right to left is drawn whole, once per colour, clipped
  // to the cells of the characters in that colour, so that its glyphs join and stand where they
  // stand in the whole line.
  int Draw(HDC dc, int top, int left);

  // The position after the word that starts at position: after the first tab, line feed or space
  // from there, or length + 1 when the word runs to the end of the line. A position outside the
  // line returns 0 and leaves end unchanged; otherwise end is cleared.
  int FindWordEnd(int position, bool& end) const;

  const WCHAR* Text() const { return text_; }
  int Length() const { return length_; }
  int SegmentCount() const { return segmentCount_; }
  int SegmentBound(int index) const { return bounds_[index]; }
  const CSegmentsFormat& Segment(int index) const { return segments_[index]; }

 private:
  // Splits the segment that holds position at index: the new bound goes in at index and the part
  // behind it keeps the split segment's colours.
  void InsertBound(int index, int position);
  // Draw for a line whose cells (GetTextCellsW) are not in reading order.
  int DrawReordered(HDC dc, int top, int left, const int* lefts, const int* rights);
  // How many characters of segment index are drawn in its own colours.
  int ColouredCount(int index) const;

  WCHAR text_[MaxLineCharacters + 1];
  int length_ = 0;
  int bounds_[MaxSegments + 1];
  int segmentCount_ = 0;
  CSegmentsFormat segments_[MaxSegments];
  // The last segment was marked through the line's end (a whole line, or a mark that runs on).
  bool markedThroughEnd_ = false;
};

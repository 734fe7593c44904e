/*
 * Keeps one display line's text together with a rising array of bounds that splits it into
 * coloured segments. SetText resets the line to a single segment, and SetSegmentFormat splits at
 * most two segments per call through InsertBound. ColouredCount tells drawing how many characters
 * of a segment use its own colours, leaving a highlight's trailing delimiter plain unless the mark
 * runs through the line's end.
 */
#include "layout/FormatedLine.h"

#include <algorithm>
#include <string>

CFormatedLine::CFormatedLine() : text_{}, bounds_{} {}

void CFormatedLine::SetText(const WCHAR* text, int length) {
  if (length < 0) length = static_cast<int>(std::char_traits<WCHAR>::length(text));
  // Longer text is cut; text_ holds one extra slot for the terminator.
  length_ = std::min(length, MaxLineCharacters);
  std::copy_n(text, length_, text_);
  text_[length_] = u'\0';
  SetSingleFormat(false);
}

void CFormatedLine::SetSingleFormat(bool highlight) {
  bounds_[0] = 0;
  bounds_[1] = length_;
  segmentCount_ = 1;
  segments_[0].SetColors(highlight);
  markedThroughEnd_ = highlight;
}

int CFormatedLine::SetSegmentFormat(int from, int to, const CSegmentsFormat& format) {
  if (from > to) std::swap(from, to);
  from = std::max(from, 0);
  const bool throughEnd = to > length_;
  if (to > length_ - 1) to = length_;
  if (length_ == 0 || from == to) return 0;
  if (from > to) return -2;  // both ends before the line or both beyond it

  int* const boundsEnd = bounds_ + segmentCount_ + 1;
  // s is the first bound at or after from, and e the first at or after to. Example: bounds [0,10]
  // with from 3 and to 6 give s = e = 1; both ends split, the bounds become [0,3,6,10], and
  // segment 1 takes the format.
  int s = static_cast<int>(std::lower_bound(bounds_, boundsEnd, from) - bounds_);
  int e = static_cast<int>(std::lower_bound(bounds_ + s, boundsEnd, to) - bounds_);
  const bool splitFrom = bounds_[s] != from;
  const bool splitTo = bounds_[e] != to;
  if (segmentCount_ + int{splitFrom} + int{splitTo} > MaxSegments) return -2;

  if (splitFrom) {
    InsertBound(s, from);
    ++e;
  }
  if (splitTo) InsertBound(e, to);
  std::fill(segments_ + s, segments_ + e, format);
  if (e == segmentCount_) markedThroughEnd_ = throughEnd;
  return 0;
}

int CFormatedLine::ColouredCount(int index) const {
  const int count = bounds_[index + 1] - bounds_[index];
  const CSegmentsFormat& segment = segments_[index];
  const bool highlighted = segment.BackColor() != segment.SavedBackColor();
  if (!highlighted || (index == segmentCount_ - 1 && markedThroughEnd_)) return count;
  // A mark ends on the delimiter after its word; that last character keeps the colours the
  // context had, so the highlight stops at the word itself.
  return std::max(count - 1, 0);
}

void CFormatedLine::InsertBound(int index, int position) {
  std::copy_backward(bounds_ + index, bounds_ + segmentCount_ + 1, bounds_ + segmentCount_ + 2);
  // Segments shift from index - 1, so the split segment's colours appear on both sides of the new
  // bound.
  std::copy_backward(segments_ + index - 1, segments_ + segmentCount_, segments_ + segmentCount_ + 1);
  bounds_[index] = position;
  ++segmentCount_;
}

int CFormatedLine::FindWordEnd(int position, bool& end) const {
  if (position < 0 || position > length_ - 1) return 0;
  end = false;
  int i = position;
  while (i < length_ && text_[i] != u'\t' && text_[i] != u'\n' && text_[i] != u' ') ++i;
  return i + 1;
}

/*
 * Lays a text out into at most maxLines_ screen lines with FitLine, keeping where each line began
 * in the text, and then highlights parts of those lines. Format is the entry point: each fit
 * either makes a line, copied into lines_, or only consumes characters that are passed over. The
 * loop ends when the text is used up, cannot be measured, or one more line would pass the limit.
 * Marking works on positions in the lines' concatenated texts, which LaidOutPosition derives from
 * lineStarts_, so the mark methods read what the last Format filled.
 */
#include "layout/FormatedText.h"

#include <algorithm>
#include <string>

#include "layout/LineFitting.h"

namespace {

// The line ends within a line's text that read as spaces show as spaces.
void ShowJoinedLineEnds(CFormatedLine& line, const WCHAR* text, int length, const RunningLines* runningLines) {
  // Starts at 1 because ReadLineEnd reads a line end at position 0 as a break, so it never becomes
  // a space.
  for (int i = 1; i < line.Length(); ++i) {
    if (text[i] != u'\n' && text[i] != u'\r') continue;
    const LineEndReading reading = ReadLineEnd(text, length, i, runningLines);
    // For CR LF the size is 2, so the space replaces the line feed, the last character of the line
    // end, as MeasuredText measured it.
    if (reading.kind == LineEndKind::JoinsSpace) line.SetCharacter(i + reading.size - 1, u' ');
    // Skips the line feed of a CR LF pair, so it is not read as a second line end.
    i += reading.size - 1;
  }
}

}  // namespace

void CFormatedText::SetMaxLines(int maxLines) { maxLines_ = std::clamp(maxLines, 0, MaxScreenLines); }

int CFormatedText::Format(HDC dc, std::u16string_view text, bool ignoreLineBreaks, bool startsLine,
                          const RunningLines* runningLines) {
  lineCount_ = 0;
  if (maxLines_ == 0) return 0;
  const int length = static_cast<int>(text.size());
  const int width = AvailableLineWidth();
  int position = 0;
  bool atLineStart = startsLine;
  // Characters passed over after the last line still belong to the screen: the last screen of a
  // document ends with them.
  while (position < length) {
    const WCHAR* rest = text.data() + position;
    const LineFit fit = FitLine(dc, rest, length - position, width, ignoreLineBreaks, atLineStart, runningLines);
    // A fit that would make one line too many is not consumed, so the returned position is where
    // the next screen starts.
    if (!fit.measured || (fit.makesLine && lineCount_ == maxLines_)) break;
    if (fit.makesLine) {
      lineStarts_[lineCount_] = position;
      CFormatedLine& line = lines_[lineCount_++];
      line.SetText(rest, fit.lineLength);
      if (ignoreLineBreaks) ShowJoinedLineEnds(line, rest, length - position, runningLines);
    }
    position += fit.consumed;
    // The fit tells whether the text after it begins a line of the document, which decides how its
    // first line end reads.
    atLineStart = fit.endsLine;
  }
  return position;
}

int CFormatedText::Format(HDC dc, const WCHAR* text, bool ignoreLineBreaks) {
  if (text == nullptr) {
    lineCount_ = 0;
    return 0;
  }
  return Format(dc, std::u16string_view(text), ignoreLineBreaks, true);
}

void CFormatedText::MarkRange(int from, int to) {
  CSegmentsFormat highlight;
  highlight.SetColors(true);
  bool started = false;
  int lineStart = 0;
  for (int i = 0; i < lineCount_; ++i) {
    CFormatedLine& line = lines_[i];
    const int length = line.Length();
    // Offsets of the range relative to this line in the concatenated text: with lines of 10 and 8
    // characters and from 12, to 15, the first line is skipped and the second is marked from 2 to
    // 5.
    const int lineFrom = from - lineStart;
    const int lineTo = to - lineStart;
    lineStart += length;
    if (!started) {
      if (lineFrom < 0 || lineFrom >= length) continue;
      started = true;
    } else if (lineTo <= 1) {
      // Only the plain delimiter of the mark would fall on this line.
      return;
    }
    const int markFrom = std::max(lineFrom, 0);
    if (lineTo <= length) {
      line.SetSegmentFormat(markFrom, lineTo, highlight);
      return;
    }
    // The range runs on past this line: its last character is part of the mark.
    line.SetSegmentFormat(markFrom, length + 1, highlight);
  }
}

void CFormatedText::ClearMarks(int line) {
  if (line < 0) {
    for (int i = 0; i < lineCount_; ++i) lines_[i].SetSingleFormat(false);
  } else if (line < lineCount_) {
    lines_[line].SetSingleFormat(false);
  }
}

bool CFormatedText::MarkNextWord(int& line, int& position) {
  if (line > lineCount_ - 1) return false;
  if (line < 0) {
    line = 0;
    position = 0;
  }
  CSegmentsFormat highlight;
  highlight.SetColors(true);
  bool end = true;
  while (end && line < lineCount_) {
    const int wordEnd = lines_[line].FindWordEnd(position, end);
    if (end) {
      position = 0;
      ++line;
    } else {
      lines_[line].SetSegmentFormat(position, wordEnd, highlight);
      position = wordEnd;
    }
  }
  return !end;
}

bool CFormatedText::MarkNextLine(int& line) {
  const int current = std::max(line, -1);
  // Moving down needs a line below current, so current must be at most lineCount_ - 2.
  if (current > lineCount_ - 2) return false;
  if (current >= 0) lines_[current].SetSingleFormat(false);
  line = current + 1;
  lines_[line].SetSingleFormat(true);
  return true;
}

bool CFormatedText::MarkPreviousLine(int& line) {
  // An index beyond the lines is clamped to lineCount_, so stepping up lands on the last line.
  const int current = std::min(line, lineCount_);
  if (current < 1) return false;
  if (current < lineCount_) lines_[current].SetSingleFormat(false);
  line = current - 1;
  lines_[line].SetSingleFormat(true);
  return true;
}

bool CFormatedText::HasMark(int line) const {
  if (line < 0 || line >= lineCount_) return false;
  const CFormatedLine& marked = lines_[line];
  for (int i = 0; i < marked.SegmentCount(); ++i) {
    const CSegmentsFormat& segment = marked.Segment(i);
    // A segment whose background differs from its saved one is highlighted.
    if (segment.BackColor() != segment.SavedBackColor()) return true;
  }
  return false;
}

int CFormatedText::LaidOutPosition(int position) const {
  int before = 0;
  for (int i = 0; i < lineCount_; ++i) {
    const int start = lineStarts_[i];
    const int length = lines_[i].Length();
    // A position before this line's start lies in characters that were passed over, so it maps to
    // where this line starts in the concatenation.
    if (position < start) return before;
    if (position < start + length) return before + position - start;
    before += length;
  }
  return -1;
}

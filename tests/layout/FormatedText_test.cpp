#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "LayoutFontFixture.h"
#include "layout/FormatedText.h"
#include "platform/colors.h"

namespace {

std::vector<std::u16string> Lines(const CFormatedText& screen) {
  std::vector<std::u16string> lines;
  for (int i = 0; i < screen.LineCount(); ++i) lines.emplace_back(screen.Line(i).Text());
  return lines;
}

bool IsHighlighted(const CSegmentsFormat& segment) {
  return segment.BackColor() == GetSysColor(COLOR_HIGHLIGHT) && segment.TextColor() == GetSysColor(COLOR_HIGHLIGHTTEXT);
}

// The highlighted segments of the screen as (line, from, to).
using Mark = std::tuple<int, int, int>;
std::vector<Mark> Marks(const CFormatedText& screen) {
  std::vector<Mark> marks;
  for (int i = 0; i < screen.LineCount(); ++i) {
    const CFormatedLine& line = screen.Line(i);
    for (int s = 0; s < line.SegmentCount(); ++s) {
      if (IsHighlighted(line.Segment(s))) marks.emplace_back(i, line.SegmentBound(s), line.SegmentBound(s + 1));
    }
  }
  return marks;
}

struct FormatCase {
  const char* name;
  std::u16string_view text;
  bool ignoreLineBreaks;
  int maxLines;
  std::vector<std::u16string> lines;
  int consumed;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FormatTest : public LayoutFontTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTest, LaysOutLines) {
  const FormatCase& c = GetParam();
  const std::u16string text(c.text);
  CFormatedText screen;
  screen.SetMaxLines(c.maxLines);
  EXPECT_EQ(screen.Format(dc(), text.c_str(), c.ignoreLineBreaks), c.consumed);
  EXPECT_EQ(Lines(screen), c.lines);
  EXPECT_TRUE(Marks(screen).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTest,
    ::testing::Values(
        // The lines of a paragraph join: the carriage return stays in the line, the line feed
        // shows as a space, no empty line.
        FormatCase{"ParagraphsIgnoringBreaks", u"first one.\r\nsecond", true, 10, {u"first one.\r second"}, 18},
        // A lone page number before its line feed is dropped with it.
        FormatCase{"PageNumberDropped", u"end.\r\n7\r\nNext page", true, 10, {u"end.\r", u"Next page"}, 18},
        FormatCase{"EmptyLineBetweenLineFeeds", u"one\n\ntwo", false, 10, {u"one", u"", u"two"}, 8},
        FormatCase{"LineFeedsDroppedIgnoringBreaks", u"one\n\ntwo", true, 10, {u"one", u"two"}, 8},
        FormatCase{"LastLineFitsWhole", u"two words", false, 10, {u"two words"}, 9},
        FormatCase{"LastLineEndingInABreak", u"two words.", false, 10, {u"two words."}, 10},
        FormatCase{"StopsAtMaximumLines", u"a\nb\nc\n", false, 2, {u"a", u"b"}, 4},
        // The line feed after the last line goes with it, not to the next screen.
        FormatCase{"LineFeedEndsTheScreen", u"abc\n def", true, 1, {u"abc"}, 4},
        FormatCase{"NoLines", u"abc", false, 0, {}, 0}, FormatCase{"EmptyText", u"", false, 10, {}, 0}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

using FormatedTextTest = LayoutFontTest;

TEST_F(FormatedTextTest, LongWordContinuesOnTheNextLine) {
  const std::u16string word(150, u'm');
  const int fit = Fit(word);
  CFormatedText screen;
  screen.SetMaxLines(64);
  EXPECT_EQ(screen.Format(dc(), word.c_str(), false), 150);
  ASSERT_GE(screen.LineCount(), 2);
  EXPECT_EQ(screen.Line(0).Length(), fit);
  EXPECT_EQ(screen.Line(1).Length(), fit);
}

TEST_F(FormatedTextTest, MaximumLinesStayWithinTheScreen) {
  CFormatedText screen;
  screen.SetMaxLines(500);
  EXPECT_EQ(screen.MaxLines(), CFormatedText::MaxScreenLines);
  const std::u16string text(200, u'\n');
  EXPECT_EQ(screen.Format(dc(), text.c_str(), false), CFormatedText::MaxScreenLines);
  EXPECT_EQ(screen.Format(dc(), nullptr, false), 0);
  EXPECT_EQ(screen.LineCount(), 0);
}

// A screen of known lines for the marking operations.
class MarkingTest : public LayoutFontTest {
 protected:
  void Show(std::u16string_view text) {
    const std::u16string terminated(text);
    screen.SetMaxLines(CFormatedText::MaxScreenLines);
    screen.Format(dc(), terminated.c_str(), false);
  }

  CFormatedText screen;
};

TEST_F(MarkingTest, NextWordRunsToLineEndsThenTheNextLines) {
  Show(u"one two\nthree\n\nfour ");
  ASSERT_EQ(Lines(screen), (std::vector<std::u16string>{u"one two", u"three", u"", u"four "}));
  struct Step {
    bool marked;
    int line;
    int position;
    std::vector<Mark> marks;
  };
  const Step steps[] = {
      {true, 0, 4, {{0, 0, 4}}},  // the delimiter belongs to the word
      {true, 0, 8, {{0, 4, 7}}},  // the word runs to the end of the line
      {true, 1, 6, {{1, 0, 5}}},  // then the next line
      {true, 3, 5, {{3, 0, 5}}},  // over an empty line
      {false, 4, 0, {}},          // the lines ran out
      {false, 4, 0, {}},
  };
  int line = -1;
  int position = 7;
  for (const Step& step : steps) {
    screen.ClearMarks(line);
    EXPECT_EQ(screen.MarkNextWord(line, position), step.marked);
    EXPECT_EQ(line, step.line);
    EXPECT_EQ(position, step.position);
    EXPECT_EQ(Marks(screen), step.marks);
  }
}

TEST_F(MarkingTest, LineMarksMoveWithinTheScreen) {
  Show(u"one\ntwo\nthree\nfour");
  ASSERT_EQ(screen.LineCount(), 4);
  struct Case {
    bool next;
    int start;
    bool moved;
    int line;
  };
  const Case cases[] = {
      {true, -1, true, 0}, {true, -6, true, 0}, {true, 1, true, 2},   {true, 2, true, 3},
      {true, 3, false, 3}, {true, 9, false, 9}, {false, 4, true, 3},  {false, 9, true, 3},
      {false, 3, true, 2}, {false, 1, true, 0}, {false, 0, false, 0}, {false, -1, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.next ? "next from " : "previous from ") << c.start);
    screen.ClearMarks(-1);
    int line = c.start - 1;
    if (c.start >= 0 && c.start < screen.LineCount()) {
      ASSERT_TRUE(screen.MarkNextLine(line));
    }
    line = c.start;
    EXPECT_EQ(c.next ? screen.MarkNextLine(line) : screen.MarkPreviousLine(line), c.moved);
    EXPECT_EQ(line, c.line);
    const int marked = c.moved ? c.line : c.start;
    std::vector<Mark> expected;
    if (marked >= 0 && marked < screen.LineCount()) {
      expected.emplace_back(marked, 0, screen.Line(marked).Length());
    }
    EXPECT_EQ(Marks(screen), expected);
  }
}

TEST_F(MarkingTest, ClearMarksTakesOneLineOrAll) {
  Show(u"one\ntwo\nthree");
  const std::pair<int, std::vector<Mark>> cases[] = {
      {-1, {}},
      {1, {{0, 0, 3}, {2, 0, 5}}},
      {3, {{0, 0, 3}, {1, 0, 3}, {2, 0, 5}}},
      {64, {{0, 0, 3}, {1, 0, 3}, {2, 0, 5}}},
  };
  for (const auto& [index, remaining] : cases) {
    // Each range covers one whole line of the joined text "onetwothree".
    for (const auto& [from, to] : {std::pair{0, 3}, std::pair{3, 6}, std::pair{6, 11}}) screen.MarkRange(from, to);
    ASSERT_EQ(Marks(screen).size(), 3u);
    screen.ClearMarks(index);
    EXPECT_EQ(Marks(screen), remaining) << index;
  }
}

TEST_F(MarkingTest, RangeMarksItsFirstLinesTailTheLinesBetweenAndItsLastLinesHead) {
  Show(u"one two\nthree\nfour ");
  ASSERT_EQ(Lines(screen), (std::vector<std::u16string>{u"one two", u"three", u"four "}));
  // Line starts in the joined text: 0, 7, 12.
  struct Case {
    int from;
    int to;
    std::vector<Mark> marks;
  };
  const Case cases[] = {
      {1, 3, {{0, 1, 3}}},  {4, 14, {{0, 4, 7}, {1, 0, 5}, {2, 0, 2}}},
      {8, 12, {{1, 1, 5}}},  // its delimiter is the line's last character: nothing marked after it
      {8, 13, {{1, 1, 5}}},  // the line's last character matched: the next line only holds the delimiter
      {7, 10, {{1, 0, 3}}}, {5, 40, {{0, 5, 7}, {1, 0, 5}, {2, 0, 5}}},  // runs past the screen's end
      {20, 25, {}},
  };
  for (const Case& c : cases) {
    screen.ClearMarks(-1);
    screen.MarkRange(c.from, c.to);
    EXPECT_EQ(Marks(screen), c.marks) << c.from << ".." << c.to;
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/FormatedText.h"
#include "layout/LineFitting.h"
#include "LayoutFontFixture.h"

namespace {

LineFit FitAll(HDC dc, std::u16string_view text, bool ignoreLineBreaks) {
  return FitLine(dc, text.data(), static_cast<int>(text.size()), AvailableLineWidth(), ignoreLineBreaks);
}

void ExpectFit(const LineFit& fit, bool makesLine, int lineLength, int consumed, bool windowReachedEnd) {
  EXPECT_EQ(fit.makesLine, makesLine);
  EXPECT_EQ(fit.lineLength, lineLength);
  EXPECT_EQ(fit.consumed, consumed);
  EXPECT_EQ(fit.windowReachedEnd, windowReachedEnd);
}

// Texts short enough to fit whole: the cut follows from line feeds and break characters alone.
struct ShortCase {
  std::u16string_view text;
  bool ignoreLineBreaks;
  bool makesLine;
  int lineLength;
  int consumed;
  bool windowReachedEnd;
};

class ShortTextFit : public LayoutFontTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShortTextFit, CutsAtLineFeedsAndBreakCharacters) {
  const ShortCase& c = GetParam();
  ExpectFit(FitAll(dc(), c.text, c.ignoreLineBreaks), c.makesLine, c.lineLength, c.consumed,
            c.windowReachedEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortTextFit,
    ::testing::Values(
        // Line feeds with the flag clear: the line feed belongs to its line.
        ShortCase{u"\nabc", false, true, 0, 1, false}, ShortCase{u"ab\ncd", false, true, 2, 3, false},
        ShortCase{u"ab\n", false, true, 2, 3, false},
        // With the flag set: fewer than three characters before a line feed are skipped (the line
        // feed by the next call); a line takes its line feed along.
        ShortCase{u"\nabc", true, false, 0, 1, false}, ShortCase{u"7\r\nNext", true, false, 0, 2, false},
        ShortCase{u"ab\n", true, false, 0, 2, false}, ShortCase{u"abc\ndef", true, true, 3, 4, false},
        ShortCase{u"end\r\nnext", true, true, 4, 5, false},
        // No line feed: the last break character ends even the last line of the text.
        ShortCase{u"two words", false, true, 4, 4, true}, ShortCase{u"a,b;c:d-e", true, true, 8, 8, true},
        ShortCase{u"tab\there", false, true, 4, 4, true}, ShortCase{u"word.", false, true, 5, 5, true},
        ShortCase{u"words", false, true, 5, 5, true}, ShortCase{u" lead", false, true, 5, 5, true},
        ShortCase{u"a", true, true, 1, 1, true}, ShortCase{u"", false, false, 0, 0, false}));

using LineFittingTest = LayoutFontTest;

TEST_F(LineFittingTest, LongWordIsCutAfterTheFittingCharacters) {
  const std::u16string word(200, u'm');
  const int fit = Fit(word);
  ASSERT_GT(fit, 1);
  ASSERT_LT(fit, 99);
  ExpectFit(FitAll(dc(), word, false), true, fit, fit, false);
  ExpectFit(FitAll(dc(), std::u16string_view(word).substr(fit), false), true, fit, fit, false);
}

TEST_F(LineFittingTest, SpaceJustBeyondTheWidthHangsOnTheLine) {
  const std::u16string fill = FillLine();
  const std::u16string text = fill + u" next";
  ASSERT_EQ(Fit(text), static_cast<int>(fill.size()));
  const int expected = static_cast<int>(fill.size()) + 1;
  ExpectFit(FitAll(dc(), text, false), true, expected, expected, false);
}

TEST_F(LineFittingTest, LineFeedJustBeyondTheWidthEndsTheLine) {
  const std::u16string fill = FillLine();
  const int length = static_cast<int>(fill.size());
  ExpectFit(FitAll(dc(), fill + u"\nnext", false), true, length, length + 1, false);
  ExpectFit(FitAll(dc(), fill + u"\nnext", true), true, length, length + 1, false);
}

TEST_F(LineFittingTest, WindowReachesTheEndOnlyWhenTheTextIsShorterThanIt) {
  const std::u16string fill = FillLine();
  const int length = static_cast<int>(fill.size());
  // The whole text fits: more text could move the cut.
  ExpectFit(FitAll(dc(), fill, false), true, length, length, true);
  // One character beyond the fitting ones completes the window: the cut is final.
  ExpectFit(FitAll(dc(), fill + u"x", false), true, length, length, false);
}

TEST_F(LineFittingTest, CharacterWiderThanTheWidthStillMakesALine) {
  UseFont(-400);
  ASSERT_EQ(Fit(u"WW"), 0);
  ExpectFit(FitAll(dc(), u"WW", false), true, 1, 1, false);
}

struct CapCase {
  std::u16string text;
  bool ignoreLineBreaks;
  int lineLength;
  int consumed;
};

TEST_F(LineFittingTest, LineHoldsAtMostNinetyNineCharacters) {
  UseFont(-4);
  ASSERT_GT(Fit(std::u16string(300, u'a')), 100);
  const std::u16string a97(97, u'a'), a98(98, u'a'), a99(99, u'a');
  const CapCase cases[] = {
      {std::u16string(300, u'a'), false, 98, 98},  // a word is cut after 98 characters
      {a98 + u" bbb", false, 99, 99},              // a break character may hang as the 99th
      {a99 + u" bbb", false, 98, 98},              // one beyond that lies outside the window
      {a97 + u", bbb", false, 99, 99},
      {a98 + u"\nbbb", false, 98, 99},  // a line feed just beyond the fitting characters
      {a99 + u"\nbbb", false, 98, 98},
  };
  for (const CapCase& c : cases) {
    SCOPED_TRACE(c.text.size());
    const LineFit fit = FitAll(dc(), c.text, c.ignoreLineBreaks);
    EXPECT_EQ(fit.lineLength, c.lineLength);
    EXPECT_EQ(fit.consumed, c.consumed);
  }
}

TEST(ScreenLineCounterTest, MarksTheLineAfterWhichAScreenStarts) {
  struct Case {
    int linesPerScreen;
    std::vector<bool> starts;
  };
  const Case cases[] = {
      {1, {true, true, true}},
      {3, {false, true, false, false, true, false, false, true}},  // 2 lines, then 3 per screen
      {0, {true, true}},                                           // kept at one line a screen
  };
  for (const Case& c : cases) {
    ScreenLineCounter counter(c.linesPerScreen);
    std::vector<bool> starts;
    for (size_t i = 0; i < c.starts.size(); ++i) starts.push_back(counter.CountLine());
    EXPECT_EQ(starts, c.starts) << c.linesPerScreen;
  }
}

// Paginates text with FitLine as a pagination does, then lays out every screen it found: each
// screen must give back the same lines and consume exactly the screen's text.
class ScreensAgree : public LayoutFontTest, public ::testing::WithParamInterface<std::tuple<LONG, bool>> {};

TEST_P(ScreensAgree, FormatRepeatsThePaginatedLines) {
  const auto [height, ignoreLineBreaks] = GetParam();
  UseFont(height);
  std::u16string text;
  for (int i = 0; i < 60; ++i) {
    text += u"Lorem ipsum dolor sit amet, consectetur; adipiscing-elit.\tSed ";
    text += std::u16string(i % 7 * 23, u'x');
    text += i % 5 == 0 ? u"\r\n7\r\n\n" : u" ";
  }
  constexpr int linesPerScreen = 9;
  std::vector<std::u16string> lines;
  std::vector<int> screenStarts{0};
  ScreenLineCounter counter(linesPerScreen);
  const int width = AvailableLineWidth();
  for (int position = 0; position < static_cast<int>(text.size());) {
    const LineFit fit = FitLine(dc(), text.data() + position, static_cast<int>(text.size()) - position,
                                width, ignoreLineBreaks);
    if (fit.makesLine) lines.push_back(text.substr(position, fit.lineLength));
    position += fit.consumed;
    if (fit.makesLine && counter.CountLine()) screenStarts.push_back(position);
  }
  ASSERT_GT(screenStarts.size(), 3u);

  CFormatedText screen;
  screen.SetMaxLines(linesPerScreen);
  size_t line = 0;
  for (size_t s = 0; s + 1 < screenStarts.size(); ++s) {
    const std::u16string screenText = text.substr(screenStarts[s], screenStarts[s + 1] - screenStarts[s]);
    EXPECT_EQ(screen.Format(dc(), screenText.c_str(), ignoreLineBreaks), static_cast<int>(screenText.size()));
    for (int i = 0; i < screen.LineCount(); ++i, ++line) {
      ASSERT_LT(line, lines.size());
      EXPECT_LE(screen.Line(i).Length(), MaxLineCharacters);
      EXPECT_EQ(std::u16string(screen.Line(i).Text()), lines[line]) << "screen " << s << " line " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FontsAndFlags, ScreensAgree,
                         ::testing::Combine(::testing::Values(LONG{-20}, LONG{-4}), ::testing::Bool()));

}  // namespace

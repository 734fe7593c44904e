#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <random>
#include <string>
#include <vector>

#include "LayoutFontFixture.h"
#include "layout/FormatedText.h"
#include "layout/LineFitting.h"
#include "platform/TextMeasurer.h"
#include "support/VisibleText.h"

namespace {

using namespace std::string_literals;

LineFit FitAll(HDC dc, std::u16string_view text, bool ignoreLineBreaks, bool atLineStart = true) {
  return FitLine(dc, text.data(), static_cast<int>(text.size()), AvailableLineWidth(), ignoreLineBreaks, atLineStart);
}

void ExpectFit(const LineFit& fit, bool makesLine, int lineLength, int consumed, bool windowReachedEnd) {
  EXPECT_EQ(fit.makesLine, makesLine);
  EXPECT_EQ(fit.lineLength, lineLength);
  EXPECT_EQ(fit.consumed, consumed);
  EXPECT_EQ(fit.windowReachedEnd, windowReachedEnd);
}

// Texts short enough to fit whole: the cut follows from line ends alone.
struct ShortCase {
  std::u16string_view text;
  bool ignoreLineBreaks;
  bool atLineStart;
  bool makesLine;
  int lineLength;
  int consumed;
  bool windowReachedEnd;
  bool endsLine;
};

class ShortTextFit : public LayoutFontTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShortTextFit, CutsAtLineEndsAndBreakCharacters) {
  const ShortCase& c = GetParam();
  const LineFit fit = FitAll(dc(), c.text, c.ignoreLineBreaks, c.atLineStart);
  ExpectFit(fit, c.makesLine, c.lineLength, c.consumed, c.windowReachedEnd);
  EXPECT_EQ(fit.endsLine, c.endsLine);
  EXPECT_TRUE(fit.measured);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortTextFit,
    ::testing::Values(
        // Line feeds with the flag clear: the line feed belongs to its line.
        ShortCase{u"\nabc", false, true, true, 0, 1, false, true},
        ShortCase{u"ab\ncd", false, true, true, 2, 3, false, true},
        ShortCase{u"ab\n", false, true, true, 2, 3, false, true},
        // With the flag set: a whole line of fewer than three characters is passed over with its
        // line end; a line takes its line end along.
        ShortCase{u"\nabc", true, true, false, 0, 1, false, true},
        ShortCase{u"7\r\nNext", true, true, false, 0, 3, false, true},
        ShortCase{u"ab\n", true, true, false, 0, 3, false, true},
        // A line end between two lines of text joins them, as a space: a text that fits whole,
        // joined line ends and all, is one line. A text that ends after it may still go on.
        ShortCase{u"abc\ndef", true, true, true, 7, 7, true, false},
        ShortCase{u"end\r\nnext", true, true, true, 9, 9, true, false},
        // An empty line, an indented line and a form feed keep their break.
        ShortCase{u"abc\n\ndef", true, true, true, 3, 4, false, true},
        ShortCase{u"abc\n def", true, true, true, 3, 4, false, true},
        ShortCase{u"abc\r\n\tdef", true, true, true, 4, 5, false, true},
        ShortCase{u"abc\n\fdef", true, true, true, 3, 4, false, true},
        // So does a line end before a line that is passed over, and one that ends the text.
        ShortCase{u"abc\n7\ndef", true, true, true, 3, 4, false, true},
        ShortCase{u"abc\n", true, true, true, 3, 4, true, true},
        // The remainder of a wrapped line always forms a line, however short; an empty one lets
        // the line end close the line above.
        ShortCase{u"in\nsapien", false, false, true, 2, 3, false, true},
        ShortCase{u"a\r\nnext", false, false, true, 2, 3, false, true},
        ShortCase{u"in\n\nsapien", true, false, true, 2, 3, false, true},
        ShortCase{u"in\nsapien", true, false, true, 9, 9, true, false},
        ShortCase{u"\nnext", true, false, false, 0, 1, false, true},
        ShortCase{u"\nnext", false, false, false, 0, 1, false, true},
        ShortCase{u"\r\nnext", false, false, false, 0, 2, false, true},
        // A carriage return alone ends a line; one that ends the text may still meet its line feed.
        ShortCase{u"ab\rcd", false, true, true, 2, 3, false, true},
        ShortCase{u"7\rNext", true, true, false, 0, 2, false, true},
        ShortCase{u"abc\r", false, true, true, 3, 4, true, true},
        ShortCase{u"\r\r\nab", false, true, true, 0, 1, false, true},
        ShortCase{u"\r\r\nab", true, true, false, 0, 1, false, true},
        // No line end: the end of a text that fits whole is its line's break.
        ShortCase{u"two words", false, true, true, 9, 9, true, false},
        ShortCase{u"a,b;c:d-e", true, true, true, 9, 9, true, false},
        ShortCase{u"tab\there", false, true, true, 8, 8, true, false},
        ShortCase{u"word.", false, true, true, 5, 5, true, false},
        ShortCase{u"words", false, true, true, 5, 5, true, false},
        ShortCase{u" lead", false, true, true, 5, 5, true, false}, ShortCase{u"a", true, true, true, 1, 1, true, false},
        // A NUL is a character without width, not the end of the text.
        ShortCase{std::u16string_view(u"ab\0cd ef", 8), false, true, true, 8, 8, true, false},
        ShortCase{u"", false, true, false, 0, 0, false, false}));

using LineFittingTest = LayoutFontTest;

// How "Ignore Line Breaks" reads a line end: joined with a space, joined without one, or a break.
TEST(ReadLineEndTest, JoinsTheLinesOfAParagraph) {
  struct Case {
    std::u16string_view text;
    int at;
    LineEndKind kind;
    int size;
    bool undecided;
  };
  using enum LineEndKind;
  const Case cases[] = {
      {u"abc\ndef ghi", 3, JoinsSpace, 1, false},
      {u"abc\r\ndef ghi", 3, JoinsSpace, 2, false},
      {u"abc\rdef ghi", 3, JoinsSpace, 1, false},
      // A line that ends in a space or tab gets no other.
      {u"abc \ndef ghi", 4, Joins, 1, false},
      {u"abc\t\r\ndef ghi", 4, Joins, 2, false},
      // A hyphen after a letter joins a lower-case start without a space, and stays.
      {u"well-\nknown fact", 5, Joins, 1, false},
      {u"well-\r\n\u00e9t\u00e9 fact", 5, Joins, 2, false},
      {u"well-\nKnown fact", 5, JoinsSpace, 1, false},
      {u"well-\n42 facts", 5, JoinsSpace, 1, false},
      {u"pages 9-\nten more", 8, JoinsSpace, 1, false},
      {u"yes -\nand no", 5, JoinsSpace, 1, false},
      // Paragraphs, indented lines, form feeds and lines passed over keep their break.
      {u"abc\n\ndef", 3, Breaks, 1, false},
      {u"abc\r\n\r\ndef", 3, Breaks, 2, false},
      {u"abc\n def", 3, Breaks, 1, false},
      {u"abc\n\tdef", 3, Breaks, 1, false},
      {u"abc\n\fdef", 3, Breaks, 1, false},
      {u"abc\n7\ndef", 3, Breaks, 1, false},
      {u"abc\nab\ndef", 3, Breaks, 1, false},
      {u"abc\na\r\ndef", 3, Breaks, 1, false},
      {u"abc\nab\r\ndef", 3, JoinsSpace, 1, false},
      {u"abc\nabc\ndef", 3, JoinsSpace, 1, false},
      // At the end of the text: a break, or a join, that more text could change.
      {u"abc\n", 3, Breaks, 1, true},
      {u"abc\r", 3, Breaks, 1, true},
      {u"abc\nde", 3, JoinsSpace, 1, true},
      {u"abc\na\r", 3, Breaks, 1, true},
      // Nothing before it on this text.
      {u"\nabc def", 0, Breaks, 1, false},
  };
  for (const Case& c : cases) {
    const LineEndReading reading = ReadLineEnd(c.text.data(), static_cast<int>(c.text.size()), c.at, nullptr);
    EXPECT_EQ(reading.kind, c.kind) << "case " << &c - cases;
    EXPECT_EQ(reading.size, c.size) << "case " << &c - cases;
    EXPECT_EQ(reading.undecided, c.undecided) << "case " << &c - cases;
  }
}

// The laid-out lines of joined text: a line end that joins as a space shows as one, one that
// joins without a space shows as nothing (a line end has no width), a break ends its line.
TEST_F(LineFittingTest, JoinedLinesReadAsRunningText) {
  struct Case {
    std::u16string_view text;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {u"one\ntwo three", {u"one two three"}},          {u"one\r\ntwo three", {u"one\r two three"}},
      {u"one\rtwo three", {u"one two three"}},          {u"one \ntwo three", {u"one \ntwo three"}},
      {u"well-\nknown fact", {u"well-\nknown fact"}},   {u"well-\nKnown fact", {u"well- Known fact"}},
      {u"end.\n\nNew start", {u"end.", u"New start"}},  {u"verse one\n  verse two", {u"verse one", u"  verse two"}},
      {u"text\n7\nmore text", {u"text", u"more text"}},
  };
  for (const Case& c : cases) {
    CFormatedText screen;
    screen.SetMaxLines(10);
    EXPECT_EQ(screen.Format(dc(), c.text, true, true), static_cast<int>(c.text.size()));
    std::vector<std::u16string> lines;
    for (int i = 0; i < screen.LineCount(); ++i) {
      lines.emplace_back(screen.Line(i).Text(), static_cast<std::size_t>(screen.Line(i).Length()));
    }
    EXPECT_EQ(lines, c.lines) << "case " << &c - cases;
  }
}

// A hard-wrapped paragraph fills the lines of the screen rather than ending each of its lines
// early: it takes fewer lines with the option on, and every line but the last reaches close to
// the width.
TEST_F(LineFittingTest, HardWrappedParagraphFillsItsLines) {
  std::u16string text;
  for (int i = 0; i < 24; ++i) text += i % 2 == 0 ? u"Maecenas eget\n" : u"erat sapien\n";
  CFormatedText kept;
  CFormatedText joined;
  kept.SetMaxLines(CFormatedText::MaxScreenLines);
  joined.SetMaxLines(CFormatedText::MaxScreenLines);
  kept.Format(dc(), text, false, true);
  joined.Format(dc(), text, true, true);
  const auto width = [this](std::u16string_view line) {
    SIZE size{};
    GetTextExtentExPointW(dc(), line.data(), static_cast<int>(line.size()), 0, nullptr, nullptr, &size);
    return static_cast<int>(size.cx);
  };
  EXPECT_LT(joined.LineCount() * 4, kept.LineCount() * 3);
  for (int i = 0; i + 1 < joined.LineCount(); ++i) {
    const std::u16string_view line(joined.Line(i).Text(), static_cast<std::size_t>(joined.Line(i).Length()));
    EXPECT_EQ(line.find(u'\n'), std::u16string_view::npos) << "line " << i;
    EXPECT_GT(width(line) + width(u"Maecenas "), AvailableLineWidth()) << "line " << i;
  }
}

TEST(RunningLinesTest, FindsTheLinesThatMostPagesBeginOrEndWith) {
  const auto page = [](int n, std::u16string_view body) {
    const std::u16string number(1, static_cast<char16_t>(u'0' + n));
    return u"Annual Report " + number + u"\n" + std::u16string(body) + u"\n\n- " + number + std::u16string(n, u'0') +
           u" -\n\n\f";
  };
  std::vector<std::u16string> pages;
  for (int n = 1; n <= 5; ++n) pages.push_back(page(n, u"Body text of the page\nthat goes on"));
  pages.push_back(u"Appendix\nwithout the running lines\n\n\f");
  const RunningLines found = RunningLines::Find(pages);
  EXPECT_EQ(found.Shapes(), (std::vector<std::u16string>{u"-#-", u"AnnualReport#"}));
  EXPECT_TRUE(found.Holds(u"\fAnnual Report 12"));
  EXPECT_TRUE(found.Holds(u"- 1234 -"));
  EXPECT_FALSE(found.Holds(u"Annual Report"));
  EXPECT_FALSE(found.Holds(u"Body text of the page"));
  // Lines on fewer than most pages, or a single page, are no running lines.
  EXPECT_TRUE(RunningLines::Find({pages[0], pages[5]}).Empty());
  EXPECT_TRUE(RunningLines::Find({pages[0]}).Empty());
  EXPECT_EQ(RunningLines::Shape(u"\fPage 10 of 250\r"), u"Page#of#");
  // Spacing does not count: the engine sets a short page number closer than a long one.
  EXPECT_TRUE(found.Holds(u"-7-"));
  EXPECT_TRUE(found.Holds(u"AnnualReport 7"));
}

TEST_F(LineFittingTest, RunningHeadIsPassedOverWholeAsAWholeLine) {
  RunningLines running;
  running.Add(RunningLines::Shape(u"Annual Report 1"));
  const std::u16string text = u"Annual Report 12\nBody text\nAnnual Report 12 says\n";
  const int size = static_cast<int>(text.size());
  const LineFit head = FitLine(dc(), text.data(), size, AvailableLineWidth(), true, true, &running);
  ExpectFit(head, false, 0, 17, false);
  // Not where the line continues one, not without the option, and not a line that merely starts so.
  EXPECT_TRUE(FitLine(dc(), text.data(), size, AvailableLineWidth(), true, false, &running).makesLine);
  EXPECT_TRUE(FitLine(dc(), text.data(), size, AvailableLineWidth(), false, true, &running).makesLine);
  EXPECT_TRUE(FitLine(dc(), text.data() + 27, size - 27, AvailableLineWidth(), true, true, &running).makesLine);
  // The line end before a running head breaks rather than joining it to the line above.
  EXPECT_EQ(ReadLineEnd(u"Body text\nAnnual Report 13\n", 27, 9, &running).kind, LineEndKind::Breaks);
  EXPECT_EQ(ReadLineEnd(u"Body text\nAnnual Report 13\n", 27, 9, nullptr).kind, LineEndKind::JoinsSpace);
}

// The reading text that the search compares: joined line ends read as what they join with, the
// lines passed over are left out, and each character names its place in the text.
TEST(ReadingTextTest, ReadsLikeTheLaidOutLines) {
  struct Case {
    std::u16string_view text;
    bool startsLine;
    std::u16string_view reading;
  };
  const Case cases[] = {
      {u"quick brown\nfox jumps", true, u"quick brown fox jumps"},
      {u"quick brown\r\nfox jumps", true, u"quick brown fox jumps"},
      {u"quick \nbrown-\nfox", true, u"quick brown-fox"},
      {u"end.\n\n7\n\nNext one", true, u"end.\nNext one"},
      {u"ab\nlonger line", true, u"longer line"},
      {u"ab\nlonger line", false, u"ab longer line"},
      {u"verse\n  indented", true, u"verse\n  indented"},
  };
  for (const Case& c : cases) {
    std::u16string reading;
    std::vector<int> sources;
    ReadingText(c.text, c.startsLine, nullptr, reading, sources);
    EXPECT_EQ(reading, c.reading) << "case " << &c - cases;
    ASSERT_EQ(sources.size(), reading.size());
    for (std::size_t i = 0; i < reading.size(); ++i) {
      const char16_t source = c.text[static_cast<std::size_t>(sources[i])];
      EXPECT_TRUE(source == reading[i] || ((source == u'\n' || source == u'\r') && reading[i] == u' '))
          << "case " << &c - cases << " at " << i;
      if (i > 0) {
        EXPECT_GT(sources[i], sources[i - 1]);
      }
    }
  }
  RunningLines running;
  running.Add(RunningLines::Shape(u"Report 1"));
  std::u16string reading;
  std::vector<int> sources;
  ReadingText(u"last line\n\n\fReport 4\n\nfirst line", true, &running, reading, sources);
  EXPECT_EQ(reading, u"last line\nfirst line");
}

// The lines of a text on a width, formed by FitLine on the context, by FitLine on a measurer and
// by a LineFitter; empty when they differ.
std::vector<std::u16string> LinesOn(HDC dc, std::u16string_view text, int width, bool ignoreLineBreaks) {
  TextMeasurer measurer(dc);
  LineFitter fitter(measurer, width, ignoreLineBreaks);
  fitter.Reset(text);
  const int size = static_cast<int>(text.size());
  std::vector<std::u16string> lines;
  bool atLineStart = true;
  for (int position = 0; position < size;) {
    const WCHAR* rest = text.data() + position;
    const LineFit fit = FitLine(dc, rest, size - position, width, ignoreLineBreaks, atLineStart);
    const LineFit measured = FitLine(measurer, rest, size - position, width, ignoreLineBreaks, atLineStart);
    const LineFit fitted = fitter.Fit(position, atLineStart);
    if (fit.consumed <= 0 || measured.lineLength != fit.lineLength || measured.consumed != fit.consumed ||
        fitted.lineLength != fit.lineLength || fitted.consumed != fit.consumed) {
      return {};
    }
    if (fit.makesLine) lines.emplace_back(rest, static_cast<std::size_t>(fit.lineLength));
    position += fit.consumed;
    atLineStart = fit.endsLine;
  }
  return lines;
}

// Lines break where the Unicode line breaking algorithm allows, on a width that `widthOf` just
// fills: not inside numbers, abbreviations or addresses, not before a closing quote or bracket;
// between ideographs but around a Latin word among them; between Thai words; and a word longer
// than the line where the line is full.
TEST_F(LineFittingTest, LinesBreakWhereTheUnicodeLineBreakingAlgorithmAllows) {
  struct Case {
    std::u16string_view text;
    std::u16string_view widthOf;
    bool ignoreLineBreaks;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {u"version 6.101", u"version 6.10", false, {u"version ", u"6.101"}},
      {u"about 3,5 kg", u"about 3,", false, {u"about ", u"3,5 kg"}},
      {u"see e.g. this", u"see e.g", false, {u"see ", u"e.g. ", u"this"}},
      {u"at http://www.libreoffice.org", u"at http://www.libreoffice", false, {u"at http://", u"www.libreoffice.org"}},
      {u"run ./configure", u"run ./confi", false, {u"run ./", u"configure"}},
      {u"he said \u201Cgo.\u201D and left",
       u"he said \u201Cgo.",
       false,
       {u"he said ", u"\u201Cgo.\u201D and ", u"left"}},
      {u"the end (see above.) next", u"the end (see above.", false, {u"the end (see ", u"above.) next"}},
      {u"\u4F7F\u7528PostScript", u"\u4F7F\u7528PostScrip", false, {u"\u4F7F\u7528", u"PostScript"}},
      {u"\u4E2D\u6587\u6587\u672C\u6362\u884C",
       u"\u4E2D\u6587\u6587",
       false,
       {u"\u4E2D\u6587\u6587", u"\u672C\u6362\u884C"}},
      {u"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E07\u0E48\u0E32\u0E22",
       u"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E07\u0E48",
       false,
       {u"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22", u"\u0E07\u0E48\u0E32\u0E22"}},
      {u"self-contained", u"self-containe", false, {u"self-", u"contained"}},
      {u"extraordinarily", u"extraordin", false, {u"extraordin", u"arily"}},
      // A joined line end: the break of the space it reads as; one that ends a line is consumed
      // without being part of the line.
      {u"one two\nthree four", u"one two", true, {u"one two", u"three ", u"four"}},
      {u"self-\ncontained", u"self-containe", true, {u"self-", u"contained"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case " << &c - cases);
    SIZE size{};
    ASSERT_TRUE(
        GetTextExtentExPointW(dc(), c.widthOf.data(), static_cast<int>(c.widthOf.size()), 0, nullptr, nullptr, &size));
    EXPECT_EQ(LinesOn(dc(), c.text, static_cast<int>(size.cx), c.ignoreLineBreaks), c.lines);
  }
}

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

// A visible break character beyond the width would be drawn past the screen's edge: the line
// ends at an earlier break instead, and no drawn glyph passes the width.
TEST_F(LineFittingTest, VisibleBreakCharacterBeyondTheWidthDoesNotHang) {
  const std::u16string fill = FillLine();
  const int length = static_cast<int>(fill.size());
  std::u16string words = u"word ";
  for (char16_t c : {u'a', u'i'}) {
    while (Fit(words + c) == static_cast<int>(words.size()) + 1) words += c;
  }
  for (char16_t mark : {u'.', u',', u';', u':', u'-'}) {
    SCOPED_TRACE(static_cast<char>(mark));
    ASSERT_EQ(Fit(fill + mark), length);
    ExpectFit(FitAll(dc(), fill + mark + u" next", false), true, length, length, false);
    ASSERT_EQ(Fit(words + mark), static_cast<int>(words.size()));
    const LineFit fit = FitAll(dc(), words + mark + u" next", false);
    EXPECT_EQ(fit.lineLength, 5);
    SIZE drawn{};
    GetTextExtentExPointW(dc(), words.data(), fit.lineLength, 0, nullptr, nullptr, &drawn);
    EXPECT_LE(drawn.cx, AvailableLineWidth());
  }
}

TEST_F(LineFittingTest, TextThatCannotBeMeasuredConsumesNothing) {
  const std::u16string_view text = u"some words";
  const LineFit fit = FitLine(nullptr, text.data(), static_cast<int>(text.size()), AvailableLineWidth(), false, true);
  EXPECT_FALSE(fit.measured);
  EXPECT_FALSE(fit.makesLine);
  EXPECT_EQ(fit.consumed, 0);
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
  const std::u16string a96(96, u'a'), a97(97, u'a'), a98(98, u'a'), a99(99, u'a');
  const CapCase cases[] = {
      {std::u16string(300, u'a'), false, 98, 98},  // a word is cut after 98 characters
      {a98 + u" bbb", false, 99, 99},              // a break character may hang as the 99th
      {a99 + u" bbb", false, 98, 98},              // one beyond that lies outside the window
      {a97 + u", bbb", false, 99, 99},
      {a98 + u"\nbbb", false, 98, 99},  // a line feed just beyond the fitting characters
      {a99 + u"\nbbb", false, 98, 98},
      // a character beyond the Basic Multilingual Plane across the cap stays whole on the next line
      {a97 + u"\U0001D11E" + u"bbb", false, 97, 97},
      {a97 + u"\U0001D11E" + u"bbb", true, 97, 97},
      {a96 + u"\U0001D11E" + u"bbb", false, 98, 98},
  };
  for (const CapCase& c : cases) {
    SCOPED_TRACE(c.text.size());
    const LineFit fit = FitAll(dc(), c.text, c.ignoreLineBreaks);
    EXPECT_EQ(fit.lineLength, c.lineLength);
    EXPECT_EQ(fit.consumed, c.consumed);
  }
}

// Text with everything line fitting meets: words of ASCII, Latin-1, Greek and CJK letters, break
// characters, the three line ends, short lines, runs of NULs longer than a line, words longer than
// a line, and (when asked) characters beyond the Basic Multilingual Plane and lone surrogates.
std::u16string RandomProse(std::mt19937& random, std::size_t units, bool surrogates) {
  static const std::u16string kLetters = u"aaaaeeiimmnnrrsttWW\u00E9\u00DF\u03C9\u4E2D";
  static const std::u16string_view kAfter[] = {u" ",          u" ",    u" ",   u" ",   u", ",   u". ",    u"; ",
                                               u": ",         u"-",    u"\t",  u"\n",  u"\r\n", u"\r",    u"\n7\n",
                                               u"\r\nab\r\n", u"\n\n", u"-\n", u" \n", u"\n  ", u"-\r\n", u"\n\f"};
  std::u16string text;
  while (text.size() < units) {
    const std::size_t letters = random() % 40 == 0 ? 100 + random() % 150 : 1 + random() % 9;
    for (std::size_t i = 0; i < letters; ++i) text += kLetters[random() % kLetters.size()];
    if (surrogates && random() % 6 == 0) text += random() % 4 == 0 ? u"\xDD1E" : u"\U0001D11E";
    if (random() % 30 == 0) text += std::u16string(random() % 250, u'\0');
    text += kAfter[random() % std::size(kAfter)];
  }
  return text;
}

void ExpectSameFit(const LineFit& fit, const LineFit& expected) {
  EXPECT_EQ(fit.makesLine, expected.makesLine);
  EXPECT_EQ(fit.lineLength, expected.lineLength);
  EXPECT_EQ(fit.consumed, expected.consumed);
  EXPECT_EQ(fit.windowReachedEnd, expected.windowReachedEnd);
  EXPECT_EQ(fit.endsLine, expected.endsLine);
  EXPECT_EQ(fit.measured, expected.measured);
}

// The paginations fit lines with a TextMeasurer (LineFitter, or FitLine on the measurer): they
// must form the lines that FitLine forms on the context, which the layout uses, at every position
// a pagination reaches and at positions taken in any order, for any width.
class FitterAgrees : public LayoutFontTest, public ::testing::WithParamInterface<std::tuple<LONG, bool>> {};

TEST_P(FitterAgrees, FormsTheLinesOfFitLineOnTheContext) {
  const auto [height, ignoreLineBreaks] = GetParam();
  UseFont(height);
  TextMeasurer measurer(dc());
  ASSERT_TRUE(measurer.Valid());
  std::mt19937 random(static_cast<unsigned>(-height) * 2 + (ignoreLineBreaks ? 1 : 0));
  for (int t = 0; t < 9; ++t) {
    const std::u16string text = RandomProse(random, 300 + random() % 1500, t % 3 == 2);
    const int size = static_cast<int>(text.size());
    for (int width : {AvailableLineWidth(), 0, -3, 9, 100000}) {
      SCOPED_TRACE(::testing::Message() << "text " << t << " width " << width);
      LineFitter fitter(measurer, width, ignoreLineBreaks);
      fitter.Reset(text);
      bool atLineStart = true;
      for (int position = 0; position < size;) {
        const LineFit expected =
            FitLine(dc(), text.data() + position, size - position, width, ignoreLineBreaks, atLineStart);
        SCOPED_TRACE(::testing::Message() << "position " << position);
        ExpectSameFit(fitter.Fit(position, atLineStart), expected);
        ExpectSameFit(FitLine(measurer, text.data() + position, size - position, width, ignoreLineBreaks, atLineStart),
                      expected);
        if (HasFailure()) return;
        position += expected.consumed;
        atLineStart = expected.endsLine;
      }
      for (int k = 0; k < 60; ++k) {
        const int position = static_cast<int>(random() % static_cast<unsigned>(size + 1));
        const bool startsLine = random() % 2 == 0;
        SCOPED_TRACE(::testing::Message() << "out of order at " << position);
        ExpectSameFit(fitter.Fit(position, startsLine),
                      FitLine(dc(), text.data() + position, size - position, width, ignoreLineBreaks, startsLine));
        if (HasFailure()) return;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FontsAndFlags, FitterAgrees,
                         ::testing::Combine(::testing::Values(LONG{-20}, LONG{-4}, LONG{-400}), ::testing::Bool()));

// Text that shapes: joining Arabic with vowel marks, Hebrew with points, Devanagari and Malayalam
// with signs and conjuncts, runs of Thai longer than a line, conjoining jamo, CJK and Latin with
// combining marks, marks after a space, unassigned code points, beside Latin words and the break
// characters and line ends of RandomProse.
std::u16string RandomShapedProse(std::mt19937& random, std::size_t units) {
  static const std::u16string_view kWords[] = {
      u"\u0627\u0644\u0633\u0644\u0627\u0645",
      u"\u0643\u064E\u062A\u064E\u0628\u064E",
      u"\u0639\u0644\u064A\u0643\u0645\u060C",
      u"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD",
      u"\u0915\u094D\u0937\u093E\u0930",
      u"\u0939\u093F\u0928\u094D\u0926\u0940",
      u"\u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02",
      u"\u0D15\u0D42\u0D1F\u0D4D\u0D1F\u0D41",
      u"\u1100\u1161\u11A8\u1102\u1165",
      u"\u4E2D\u0301\u6587\u0D42\u5B57",
      u"cafe\u0301",
      u"\u0DFA\uFFFF\uFAFA",
      u"word",
      u"\u0301\u0302",
  };
  static const std::u16string kThai =
      u"\u0E01\u0E32\u0E23\u0E2D\u0E48\u0E32\u0E19\u0E2B\u0E19\u0E31\u0E07\u0E2A\u0E37\u0E2D";
  static const std::u16string_view kAfter[] = {u" ",    u" ",    u" ",   u", ",     u". ", u"-", u"\t",     u"\n",
                                               u"\r\n", u"\n\n", u" \n", u"\u3000", u"",   u"",  u" \u0301"};
  std::u16string text;
  while (text.size() < units) {
    if (random() % 12 == 0) {
      const std::size_t letters = 60 + random() % 200;
      for (std::size_t i = 0; i < letters; ++i) text += kThai[random() % kThai.size()];
    } else if (random() % 6 == 0) {
      // Ideographs and Hangul from the fallback face and Latin letters, a mark now and then.
      static constexpr char16_t kFirst[] = {0x4E00, 0xF900, 0xAC00, 0x00C0, u'a'};
      static constexpr unsigned kCount[] = {0x5000, 0x200, 0x2BA4, 0x40, 26};
      const std::size_t letters = 5 + random() % 60;
      for (std::size_t i = 0; i < letters; ++i) {
        const std::size_t range = random() % std::size(kFirst);
        text += static_cast<char16_t>(kFirst[range] + random() % kCount[range]);
        if (random() % 12 == 0) text += static_cast<char16_t>(0x0D41 + random() % 4);
        // Characters HarfBuzz draws as nothing: the device draws some as a box.
        if (random() % 12 == 0) text += u"\u2065\u00AD\u200B\uFE0F"[random() % 4];
      }
    } else {
      text += kWords[random() % std::size(kWords)];
    }
    text += kAfter[random() % std::size(kAfter)];
  }
  return text;
}

// A screen's layout sees its text only up to the screen's end, which may follow any line: a line of
// shaped text fitted on the text cut short after it, or after one of the next lines, must be the
// line the pagination (FitLine on its measurer, seeing the text beyond) formed.
class ShapedLinesAgree : public LayoutFontTest, public ::testing::WithParamInterface<std::tuple<LONG, bool>> {};

TEST_P(ShapedLinesAgree, TextCutShortAfterALineFitsItAgain) {
  const auto [height, ignoreLineBreaks] = GetParam();
  UseFont(height);
  TextMeasurer measurer(dc());
  ASSERT_TRUE(measurer.Valid());
  std::mt19937 random(static_cast<unsigned>(-height) * 2 + (ignoreLineBreaks ? 1 : 0));
  const int width = AvailableLineWidth();
  for (int t = 0; t < 6; ++t) {
    const std::u16string text = RandomShapedProse(random, 1500);
    const int size = static_cast<int>(text.size());
    std::vector<int> starts;
    std::vector<LineFit> fits;
    std::vector<bool> atLineStarts;
    bool atLineStart = true;
    for (int position = 0; position < size;) {
      const LineFit fit =
          FitLine(measurer, text.data() + position, size - position, width, ignoreLineBreaks, atLineStart);
      ASSERT_TRUE(fit.measured);
      ASSERT_GT(fit.consumed, 0);
      starts.push_back(position);
      fits.push_back(fit);
      atLineStarts.push_back(atLineStart);
      position += fit.consumed;
      atLineStart = fit.endsLine;
    }
    for (std::size_t i = 0; i < fits.size(); ++i) {
      for (std::size_t j = i; j < std::min(fits.size(), i + 4); ++j) {
        // A screen ends after a line that was made, never after characters passed over.
        if (!fits[j].makesLine) continue;
        const int length = starts[j] + fits[j].consumed - starts[i];
        SCOPED_TRACE(::testing::Message() << "text " << t << " line at " << starts[i] << " cut after " << length);
        const LineFit fit = FitLine(dc(), text.data() + starts[i], length, width, ignoreLineBreaks, atLineStarts[i]);
        EXPECT_EQ(fit.makesLine, fits[i].makesLine);
        EXPECT_EQ(fit.lineLength, fits[i].lineLength);
        EXPECT_EQ(fit.consumed, fits[i].consumed);
        if (HasFailure()) return;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FontsAndFlags, ShapedLinesAgree,
                         ::testing::Combine(::testing::Values(LONG{-20}, LONG{-9}), ::testing::Bool()));

TEST_F(LineFittingTest, FitterWithoutAContextMeasuresNothing) {
  TextMeasurer measurer(nullptr);
  LineFitter fitter(measurer, AvailableLineWidth(), false);
  const std::u16string text = u"some words";
  fitter.Reset(text);
  const LineFit fit = fitter.Fit(0, true);
  EXPECT_FALSE(fit.measured);
  EXPECT_EQ(fit.consumed, 0);
  fitter.Reset(u"");
  EXPECT_TRUE(fitter.Fit(0, true).measured);
}

// FitLine measures only the first MaxFitCharacters units: its line is the capped fit of the whole
// text, also when a surrogate pair straddles the cap (NULs have no width; the rest has no break
// character, so the line ends at the fit).
TEST_F(LineFittingTest, TheFirstNinetyEightUnitsGiveTheCappedFit) {
  UseFont(-4);
  const std::u16string pair = u"\U0001D11E";
  for (int nuls = 90; nuls <= 100; ++nuls) {
    for (const std::u16string& after : {pair + pair + u"abc", u"x" + pair + u"yz", std::u16string(200, u'i')}) {
      const std::u16string text = std::u16string(static_cast<std::size_t>(nuls), u'\0') + after;
      for (int width : {0, 3, 40, 100000}) {
        int whole = 0;
        SIZE size{};
        GetTextExtentExPointW(dc(), text.data(), static_cast<int>(text.size()), width, &whole, nullptr, &size);
        int capped = std::min(whole, MaxFitCharacters);
        if (text[static_cast<std::size_t>(capped) - 1] >= 0xD800 &&
            text[static_cast<std::size_t>(capped) - 1] <= 0xDBFF) {
          --capped;
        }
        const LineFit fit = FitLine(dc(), text.data(), static_cast<int>(text.size()), width, false, true);
        EXPECT_EQ(fit.lineLength, capped) << nuls << " NULs, width " << width;
      }
    }
  }
}

TEST(ScreenLineCounterTest, MarksTheLineAfterWhichAScreenStarts) {
  struct Case {
    int linesPerScreen;
    std::vector<bool> starts;
  };
  const Case cases[] = {
      {1, {true, true, true}},
      {2, {true, false, true, false, true}},                       // 1 line, then 2 per screen
      {3, {false, true, false, false, true, false, false, true}},  // 2 lines, then 3 per screen
      {0, {true, true}},                                           // kept at one line a screen
      {-5, {true, true}},
  };
  for (const Case& c : cases) {
    ScreenLineCounter counter(c.linesPerScreen);
    std::vector<bool> starts;
    for (size_t i = 0; i < c.starts.size(); ++i) starts.push_back(counter.CountLine());
    EXPECT_EQ(starts, c.starts) << c.linesPerScreen;
  }
}

// A paginated line as the layout shows it: with line breaks ignored, the line ends left within a
// line are joined ones (a line that ends in a joined one leaves it out), and those after a character other than a
// space, tab or hyphen, or that do not come before a lower-case letter, show as a space (the line feed, or a lone
// carriage return).
std::u16string ShownAs(std::u16string line, bool ignoreLineBreaks) {
  if (!ignoreLineBreaks) return line;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const char16_t c = line[i];
    if (c != u'\n' && c != u'\r') continue;
    // The carriage return of CR LF, also the one that ends a line before its line feed.
    if (c == u'\r' && (i + 1 == line.size() || line[i + 1] == u'\n')) continue;
    const std::size_t before = c == u'\n' && line[i - 1] == u'\r' ? i - 1 : i;
    if (before == 0) continue;
    const char16_t last = line[before - 1];
    const char16_t next = i + 1 < line.size() ? line[i + 1] : u'\0';
    const bool hyphen = last == u'-' && before >= 2 && u_isalpha(line[before - 2]) && u_islower(next);
    if (last != u' ' && last != u'\t' && !hyphen) line[i] = u' ';
  }
  return line;
}

// Paginates text with FitLine as a pagination does, then lays out every screen it found: each
// screen must give back the same lines and consume exactly the screen's text, and the lines of all
// screens must show every character that no rule leaves out.
class ScreensAgree : public LayoutFontTest, public ::testing::WithParamInterface<std::tuple<LONG, bool>> {};

TEST_P(ScreensAgree, FormatRepeatsThePaginatedLines) {
  const auto [height, ignoreLineBreaks] = GetParam();
  UseFont(height);
  std::u16string text;
  for (int i = 0; i < 60; ++i) {
    text += u"Lorem ipsum dolor sit amet, consectetur; adipiscing-elit.\tSed ";
    text += std::u16string(i % 7 * 23, u'x');
    text += i % 5 == 0 ? u"\r\n7\r\n\n" : u" ";
    if (i % 3 == 0) text += u"Old\rMac\rtext\r";
    if (i % 4 == 0) text += u"NUL\0 byte\0\0"s;
    // Lines of growing length ending in a short word: some wrap to leave it alone at the end.
    text += std::u16string(static_cast<std::size_t>(i * 2), u'w') + u" erat " + (i % 2 == 0 ? u"in" : u"a") + u"\n";
  }
  constexpr int linesPerScreen = 9;
  std::vector<std::u16string> lines;
  std::vector<int> screenStarts{0};
  ScreenLineCounter counter(linesPerScreen);
  const int width = AvailableLineWidth();
  bool atLineStart = true;
  for (int position = 0; position < static_cast<int>(text.size());) {
    const LineFit fit = FitLine(dc(), text.data() + position, static_cast<int>(text.size()) - position, width,
                                ignoreLineBreaks, atLineStart);
    ASSERT_TRUE(fit.measured);
    if (fit.makesLine) lines.push_back(text.substr(position, fit.lineLength));
    position += fit.consumed;
    atLineStart = fit.endsLine;
    if (fit.makesLine && counter.CountLine()) screenStarts.push_back(position);
  }
  screenStarts.push_back(static_cast<int>(text.size()));
  ASSERT_GT(screenStarts.size(), 3u);

  CFormatedText screen;
  screen.SetMaxLines(linesPerScreen);
  size_t line = 0;
  std::u16string shown;
  for (size_t s = 0; s + 1 < screenStarts.size(); ++s) {
    const std::u16string_view screenText =
        std::u16string_view(text).substr(screenStarts[s], screenStarts[s + 1] - screenStarts[s]);
    const int start = screenStarts[s];
    const bool startsLine = start == 0 || text[start - 1] == u'\n' || text[start - 1] == u'\r';
    EXPECT_EQ(screen.Format(dc(), screenText, ignoreLineBreaks, startsLine), static_cast<int>(screenText.size()));
    for (int i = 0; i < screen.LineCount(); ++i, ++line) {
      ASSERT_LT(line, lines.size());
      const std::u16string_view laidOut(screen.Line(i).Text(), static_cast<std::size_t>(screen.Line(i).Length()));
      EXPECT_LE(laidOut.size(), static_cast<std::size_t>(MaxLineCharacters));
      EXPECT_EQ(laidOut, ShownAs(lines[line], ignoreLineBreaks)) << "screen " << s << " line " << i;
      shown += WithoutCarriageReturns(laidOut);
    }
  }
  EXPECT_EQ(line, lines.size());
  EXPECT_EQ(ComparableShown(shown, ignoreLineBreaks),
            ComparableShown(VisibleText(text, ignoreLineBreaks), ignoreLineBreaks));
}

INSTANTIATE_TEST_SUITE_P(FontsAndFlags, ScreensAgree,
                         ::testing::Combine(::testing::Values(LONG{-20}, LONG{-4}), ::testing::Bool()));

}  // namespace

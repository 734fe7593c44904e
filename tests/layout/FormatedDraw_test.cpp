#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LayoutFontFixture.h"
#include "layout/FormatedText.h"
#include "platform/colors.h"
#include "platform/gdi.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

class FormatedDrawTest : public LayoutFontTest {
 protected:
  void SetUp() override {
    LayoutFontTest::SetUp();
    TEXTMETRICW metrics{};
    ASSERT_TRUE(GetTextMetricsW(dc(), &metrics));
    lineHeight_ = metrics.tmHeight;
  }

  int Width(std::u16string_view text) const {
    SIZE size{};
    GetTextExtentPoint32W(dc(), text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
  }

  // The screen's rows from `top`, `rows` of them.
  std::vector<COLORREF> Rows(int top, int rows) const {
    std::vector<COLORREF> pixels;
    for (int y = top; y < top + rows; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) pixels.push_back(headless::ScreenPixel(x, y));
    }
    return pixels;
  }

  void ClearScreen() const {
    const RECT all{0, 0, kScreenWidth, 320};
    FillRect(dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }

  // Draws `text` as a line, then again over an erased screen (as after a full repaint) with
  // [from, to) marked: most pixels in the columns [left, right) take the highlight, every other
  // pixel stays as the plain line drew it, and the context's colours are restored.
  // Returns the marked line's pixels.
  std::vector<COLORREF> ExpectMarkedBetween(std::u16string_view text, int from, int to, int left, int right) {
    const std::u16string owned(text);
    ClearScreen();
    CFormatedLine line;
    line.SetText(owned.c_str());
    EXPECT_EQ(line.Draw(dc(), 0, 0), lineHeight_);
    const std::vector<COLORREF> normal = Rows(0, lineHeight_);

    CSegmentsFormat format;
    format.SetColors(true);
    EXPECT_EQ(line.SetSegmentFormat(from, to, format), 0);
    ClearScreen();
    EXPECT_EQ(line.Draw(dc(), 0, 0), lineHeight_);
    const std::vector<COLORREF> marked = Rows(0, lineHeight_);
    EXPECT_EQ(GetBkColor(dc()), kWhite);
    EXPECT_EQ(GetTextColor(dc()), RGB(0, 0, 0));

    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    int highlighted = 0;
    for (std::size_t i = 0; i < marked.size(); ++i) {
      const int x = static_cast<int>(i % kScreenWidth);
      if (x >= left && x < right) {
        highlighted += marked[i] == highlight;
      } else {
        EXPECT_EQ(marked[i], normal[i]) << "x " << x << ", y " << i / kScreenWidth;
      }
    }
    EXPECT_GT(highlighted, (right - left) * lineHeight_ / 2);
    return marked;
  }

  // The share of the pixels in columns [left, right) of `pixels` (rows of the screen's width) that
  // show the highlight.
  static double HighlightedShare(const std::vector<COLORREF>& pixels, int left, int right) {
    int highlighted = 0;
    int all = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const int x = static_cast<int>(i % kScreenWidth);
      if (x < left || x >= right) continue;
      ++all;
      highlighted += pixels[i] == GetSysColor(COLOR_HIGHLIGHT);
    }
    return all == 0 ? 0.0 : static_cast<double>(highlighted) / all;
  }

  static constexpr int kScreenWidth = 240;
  int lineHeight_ = 0;
};

TEST_F(FormatedDrawTest, HighlightStopsBeforeItsLastCharacterWhichKeepsTheNormalColours) {
  const std::u16string text = u"word next";
  struct Case {
    int from, to;  // the mark; the line's end stands for `to` beyond it
  } cases[] = {{0, 3}, {2, 6}, {5, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    // Only the marked characters before the last change; the rest is drawn as it was.
    ExpectMarkedBetween(text, c.from, c.to, Width(std::u16string_view(text).substr(0, c.from)),
                        Width(std::u16string_view(text).substr(0, c.to - 1)));
  }
}

// A mark that runs past the line's end (a match or word ending the line, a whole line of line
// playback) has no delimiter on the line: its last character is highlighted too.
TEST_F(FormatedDrawTest, HighlightRunningThroughTheLineEndCoversItsLastCharacter) {
  const std::u16string latin = u"The Rain Almanac";
  const std::u16string hebrew = u"\u05D0\u05D1\u05D2 \u05D3\u05D4\u05D5";
  const struct {
    std::u16string text;
    int from;
    int left;
    int lastLeft, lastRight;  // the cell of the character at the line's end as shown
  } cases[] = {
      {latin, 0, 0, Width(u"The Rain Almana"), Width(latin)},
      {latin, 9, Width(u"The Rain "), Width(u"The Rain Almana"), Width(latin)},
      {hebrew, 0, 0, 0, Width(hebrew.substr(6))},  // read right to left: the last letter is leftmost
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    const int length = static_cast<int>(c.text.size());
    const std::vector<COLORREF> marked = ExpectMarkedBetween(c.text, c.from, length + 1, c.left, Width(c.text));
    EXPECT_GT(HighlightedShare(marked, c.lastLeft, c.lastRight), 0.5);
  }
}

// In a line shown partly right to left, or shaped, the highlight covers the marked characters
// where they are shown, and the glyphs outside it stay as the whole line draws them (joined).
TEST_F(FormatedDrawTest, HighlightOfAReorderedLineCoversTheCharactersWhereTheyStand) {
  const std::u16string hebrew = u"\u05D0\u05D1\u05D2 \u05D3\u05D4\u05D5";
  const std::u16string arabic = u"on \u0628\u064A\u062A now";
  const std::u16string joined = u"\u0643\u062A\u0628 \u0628\u064A\u062A.";
  const struct {
    const char* name;
    std::u16string text;
    int from, to;     // the mark, its last character a space
    int left, right;  // where the highlight must stand
  } cases[] = {
      {"first hebrew word, shown rightmost", hebrew, 0, 4, Width(hebrew) - Width(hebrew.substr(0, 3)), Width(hebrew)},
      {"arabic word in a latin line", arabic, 3, 7, Width(u"on "), Width(arabic.substr(0, 6))},
      {"second arabic word, shown left of the first", joined, 4, 8, Width(u"."),
       Width(u".") + Width(joined.substr(4, 3))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectMarkedBetween(c.text, c.from, c.to, c.left, c.right);
  }
}

TEST_F(FormatedDrawTest, ListedLinesLandWhereTheWholeScreenPutsThem) {
  CFormatedText screen;
  screen.SetMaxLines(10);
  const std::u16string text = u"first line\nsecond\n\nfourth line\nfifth\n";
  screen.Format(dc(), text.c_str(), false);
  ASSERT_EQ(screen.LineCount(), 5);
  ASSERT_EQ(screen.Line(2).Length(), 0);

  const RECT rect{1, 0, kScreenWidth, 300};
  ClearScreen();
  screen.Draw(dc(), rect, nullptr, 0);
  const std::vector<COLORREF> whole = Rows(0, 5 * lineHeight_);
  // The empty third line keeps the font's height: the fourth starts three lines down.
  auto inked = [&](int line) {
    const auto begin = whole.begin() + line * lineHeight_ * kScreenWidth;
    return std::any_of(begin, begin + lineHeight_ * kScreenWidth, [](COLORREF c) { return c != kWhite; });
  };
  EXPECT_TRUE(inked(3));
  EXPECT_FALSE(inked(2));

  ClearScreen();
  const int list[] = {-1, 1, 3};
  screen.Draw(dc(), rect, list, 3);
  const std::vector<COLORREF> some = Rows(0, 5 * lineHeight_);
  for (std::size_t i = 0; i < some.size(); ++i) {
    const int line = static_cast<int>(i / kScreenWidth) / lineHeight_;
    const COLORREF expected = line == 1 || line == 3 ? whole[i] : kWhite;
    ASSERT_EQ(some[i], expected) << "line " << line << ", pixel " << i;
  }
  const std::vector<COLORREF> below = Rows(5 * lineHeight_, 320 - 5 * lineHeight_);
  EXPECT_TRUE(std::all_of(below.begin(), below.end(), [](COLORREF c) { return c == kWhite; }));
}

TEST_F(FormatedDrawTest, AmpersandIsDrawnAsItself) {
  for (std::u16string text : {u"&", u"a&&b", u"&x y"}) {
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    ClearScreen();
    CFormatedLine line;
    line.SetText(text.c_str());
    line.Draw(dc(), 0, 0);
    RECT rect{0, 100, kScreenWidth, 100 + lineHeight_};
    DrawTextW(dc(), text.c_str(), -1, &rect, DT_NOPREFIX);
    EXPECT_EQ(Rows(0, lineHeight_), Rows(100, lineHeight_));
  }
}

}  // namespace

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/AppFixture.h"
#include "platform/colors.h"
#include "platform/gdi.h"
#include "resources/ResourceIds.h"

namespace {

using namespace std::string_literals;

// A script step that looks at the device when the script reaches it.
InputStep Look(std::function<void()> look) {
  InputStep step;
  step.action = std::move(look);
  return step;
}

std::u16string Lower(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
  return lower;
}

// The text of the Find dialog's edit and its match-case box, while the dialog is open.
struct FindDialogShown {
  bool open = false;
  std::u16string text;
  bool matchCase = false;
};

InputStep LookAtFindDialog(FindDialogShown& shown) {
  return Look([&shown] {
    for (const auto& control : headless::DialogControls()) {
      if (control.id == static_cast<int>(IDC_FIND_WHAT)) {
        shown.open = true;
        shown.text = control.text;
      }
      if (control.id == static_cast<int>(IDC_FIND_MATCH_CASE)) shown.matchCase = control.checked;
    }
  });
}

class SearchTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(Start(WriteBook("probe.txt", 20)));
    ASSERT_TRUE(WaitForPagination());
    linesPerScreen_ = Document()->linesPerScreen;
  }

  // Opens a book of `screens` screens of short numbered lines; `rows` replaces line `row` of
  // screen `screen` (keyed screen * 1000 + row). Pagination gives the first screen one line less
  // than the others; the last one is left a line short.
  void OpenScreens(const std::string& name, int screens, const std::map<int, std::string>& rows) {
    std::string text;
    for (int screen = 0; screen < screens; ++screen) {
      const int rowCount = linesPerScreen_ - (screen == 0 || screen == screens - 1 ? 1 : 0);
      for (int row = 0; row < rowCount; ++row) {
        const auto replaced = rows.find(screen * 1000 + row);
        text += replaced != rows.end() ? replaced->second : "Row " + std::to_string(screen * 100 + row) + ".";
        text += '\n';
      }
    }
    ASSERT_EQ(App().LoadDocument(CMyString(WriteText(name, text).string().c_str())), 0);
    headless::PumpUntilIdle();
    ASSERT_TRUE(WaitForPagination());
    ASSERT_GE(Document()->pageCount, screens);
  }

  // Runs the Find dialog: types `text`, ticks "Match case" when asked, and chooses Find.
  static void FindWithDialog(const std::u16string& text, bool matchCase) {
    std::vector<InputStep> script{Text(text)};
    if (matchCase) script.insert(script.end(), {Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN)});
    script.push_back(Key(VK_TSOFT1));
    headless::QueueInput(std::move(script));
    Command(IDM_FIND);
  }

  static std::u16string LeftKey() { return headless::SoftKeyCaptions().front(); }

  static void ExpectNotFoundReported() {
    ASSERT_FALSE(MessageBoxes().empty());
    EXPECT_EQ(MessageBoxes().back().text, u"Searched text has not been found!");
    EXPECT_EQ(MessageBoxes().back().caption, u"Searching result");
    EXPECT_EQ(MessageBoxes().back().type, static_cast<UINT>(MB_ICONEXCLAMATION));
  }

  // Where the view draws the highlight of every occurrence of `word` (any case) on the laid-out
  // screen: all the word's cells. `textBottom` receives the bottom of the last line.
  // `endingLines` receives the places whose word ends its line: a highlighted segment draws its
  // last character in the normal colours, so such a word's last cell stays unlit.
  static std::vector<RECT> HighlightPlaces(std::u16string_view word, int& textBottom, std::vector<bool>& endingLines) {
    HDC screen = GetDC(App().MainWindow);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(dc, Document()->fontHandle);
    const auto width = [dc](const WCHAR* text, int count) {
      SIZE size{};
      GetTextExtentPoint32W(dc, text, count, &size);
      return size;
    };
    std::vector<RECT> places;
    const std::u16string wanted = Lower(word);
    int top = 0;
    for (int i = 0; i < App().Screen.LineCount(); ++i) {
      const CFormatedLine& line = App().Screen.Line(i);
      const std::u16string text = Lower(std::u16string_view(line.Text(), line.Length()));
      const int height = width(line.Text(), line.Length()).cy;
      for (std::size_t at = text.find(wanted); at != std::u16string::npos; at = text.find(wanted, at + 1)) {
        const int left = 1 + width(line.Text(), static_cast<int>(at)).cx;
        const int right = 1 + width(line.Text(), static_cast<int>(at + wanted.size())).cx;
        places.push_back(RECT{left, top, right, top + height});
        endingLines.push_back(at + wanted.size() == text.size());
      }
      top += height;
    }
    textBottom = top;
    SelectObject(dc, previous);
    DeleteDC(dc);
    ReleaseDC(App().MainWindow, screen);
    return places;
  }

  // The screen shows the highlight colour over every place of `word` and nowhere else among the
  // lines; a pixel of slack at each edge allows for rounding in the measures.
  static void ExpectOnlyHighlighted(std::u16string_view word) {
    int textBottom = 0;
    std::vector<bool> endingLines;
    const std::vector<RECT> places = HighlightPlaces(word, textBottom, endingLines);
    ASSERT_FALSE(places.empty());
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    ASSERT_NE(highlight, GetSysColor(COLOR_STATIC));
    // The share of highlighted pixels from `left` to the place's right edge.
    const auto litShare = [highlight](const RECT& place, int left, int& area) {
      int lit = 0;
      area = 0;
      for (int y = place.top + 1; y < place.bottom - 1; ++y) {
        for (int x = left; x < place.right - 1; ++x, ++area) lit += ViewProbe::Pixel(x, y) == highlight;
      }
      return lit;
    };
    for (std::size_t i = 0; i < places.size(); ++i) {
      const RECT& place = places[i];
      int area = 0;
      const int lit = litShare(place, place.left + 1, area);
      EXPECT_GT(area, 0);
      EXPECT_GE(3 * lit, area) << "place at " << place.left << "," << place.top;
      // The last matched character is highlighted too: the word's right end is lit.
      if (endingLines[i]) continue;
      const int tailLit = litShare(place, place.right - (place.right - place.left) / 6, area);
      EXPECT_GE(3 * tailLit, area) << "end of the place at " << place.left << "," << place.top;
    }
    int strays = 0;
    const RECT client = ViewProbe::Client();
    for (int y = 0; y < textBottom; ++y) {
      for (int x = 0; x < client.right; ++x) {
        if (ViewProbe::Pixel(x, y) != highlight) continue;
        bool inside = false;
        for (const RECT& place : places) {
          inside = inside || (x >= place.left - 1 && x <= place.right && y >= place.top - 1 && y <= place.bottom);
        }
        strays += !inside;
      }
    }
    EXPECT_EQ(strays, 0);
  }

  int linesPerScreen_ = 0;
};

TEST_F(SearchTest, FindHighlightsEveryOccurrenceOnTheScreenWhereverLineFeedsWereSkipped) {
  // A lone short line, which the layout drops with line breaks ignored, and line feeds before
  // the matches shift the source's positions away from the laid-out ones.
  const std::map<int, std::string> rows = {{0, "7"}, {2, "Needle first."}, {4, "two: needle, NEEDLE"}};
  for (const bool ignoreLineBreaks : {true, false}) {
    SCOPED_TRACE(ignoreLineBreaks ? "line breaks ignored" : "line breaks kept");
    ASSERT_NO_FATAL_FAILURE(OpenScreens(ignoreLineBreaks ? "ignored.txt" : "kept.txt", 3, rows));
    App().ChangeIgnoreLineBreaks(ignoreLineBreaks);
    ASSERT_TRUE(WaitForPagination());
    App().SearchText[0] = u'\0';
    FindWithDialog(u"needle", false);
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_EQ(Document()->currentPage, 0);
    EXPECT_EQ(LeftKey(), u"Find Next");
    ExpectOnlyHighlighted(u"needle");
  }
}

// A NUL byte is a character of the text: the words after it are shown, found and highlighted.
TEST_F(SearchTest, FindsAndHighlightsTextAfterANulByte) {
  ASSERT_NO_FATAL_FAILURE(OpenScreens("nul.txt", 3, {{1002, "A NUL\0 then a needle."s}}));
  FindWithDialog(u"needle", false);
  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_EQ(Document()->currentPage, 1);
  ExpectOnlyHighlighted(u"needle");
}

TEST_F(SearchTest, FindNextGoesToTheNextScreenHoldingTheTextAndStopsAtTheEnd) {
  ASSERT_NO_FATAL_FAILURE(
      OpenScreens("book.txt", 5, {{1, "a needle, a needle"}, {3, "needle again"}, {2004, "Needle"}, {4001, "needle"}}));
  FindWithDialog(u"needle", false);
  EXPECT_EQ(Document()->currentPage, 0);
  ASSERT_EQ(LeftKey(), u"Find Next");

  // The left soft key runs the next search, and the keys 0 and 8 do too.
  headless::PressSoftKey(0);
  EXPECT_EQ(Document()->currentPage, 2);
  ExpectOnlyHighlighted(u"needle");
  headless::PressKey('8');
  EXPECT_EQ(Document()->currentPage, 4);
  ExpectOnlyHighlighted(u"needle");
  EXPECT_EQ(LeftKey(), u"Find Next");
  EXPECT_TRUE(MessageBoxes().empty());

  headless::PressKey('0');
  ExpectNotFoundReported();
  EXPECT_EQ(Document()->currentPage, 4);
  EXPECT_EQ(LeftKey(), u"Open");
}

TEST_F(SearchTest, CaseMattersOnlyWithMatchCase) {
  ASSERT_NO_FATAL_FAILURE(
      OpenScreens("book.txt", 4, {{1003, "a word here"}, {2003, "A WORD HERE"}, {3003, "A Word here"}}));
  struct Case {
    bool matchCase;
    std::vector<int> screens;  // found by Find, then by each Find Next
    std::u16string shownAfter;
  };
  const Case cases[] = {{false, {1, 2, 3}, u"word"}, {true, {3}, u"Word"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.matchCase ? "match case" : "any case");
    Command(IDM_FIRST_PAGE);
    App().SearchText[0] = u'\0';
    MessageBoxes().clear();
    FindWithDialog(u"Word", c.matchCase);
    EXPECT_EQ(Document()->currentPage, c.screens[0]);
    for (std::size_t i = 1; i < c.screens.size(); ++i) {
      Command(IDM_FIND_NEXT);
      EXPECT_EQ(Document()->currentPage, c.screens[i]);
    }
    EXPECT_TRUE(MessageBoxes().empty());
    Command(IDM_FIND_NEXT);
    ExpectNotFoundReported();

    FindDialogShown shown;
    headless::QueueInput({LookAtFindDialog(shown), Key(VK_TSOFT2)});
    Command(IDM_FIND);
    EXPECT_EQ(shown.text, c.shownAfter);
    EXPECT_EQ(shown.matchCase, c.matchCase);
  }
}

TEST_F(SearchTest, SearchWhilePaginatingWarnsAndChangesOnlyTheLeftSoftKey) {
  ASSERT_NO_FATAL_FAILURE(OpenScreens("book.txt", 3, {{2002, "needle"}}));
  struct Case {
    const char* name;
    std::function<void()> search;
    std::u16string warning;
  };
  const Case cases[] = {
      {"Find",
       [] {
         headless::QueueInput({Key(VK_TSOFT1)});
         Command(IDM_FIND);
       },
       u"Paginating not complited.\r\nSearching not possible at this moment"},
      {"Find Next", [] { headless::PressKey('0'); },
       u"The document has not completed processing.\r\nPlease Search when scaning has completed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Command(IDM_FIRST_PAGE);
    App().SearchText[0] = u'\0';
    FindWithDialog(u"needle", false);
    ASSERT_EQ(Document()->currentPage, 2);
    ASSERT_EQ(LeftKey(), u"Find Next");
    Command(IDM_FIRST_PAGE);
    MessageBoxes().clear();

    Document()->paginationStatus = kPaginationInProgress;
    c.search();
    Document()->paginationStatus = kPaginationComplete;
    ASSERT_EQ(MessageBoxes().size(), 1U);
    EXPECT_EQ(MessageBoxes()[0].text, c.warning);
    EXPECT_EQ(MessageBoxes()[0].caption, u"Warning");
    EXPECT_EQ(MessageBoxes()[0].type, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_EQ(Document()->currentPage, 0);
    EXPECT_EQ(LeftKey(), u"Open");
  }
}

TEST_F(SearchTest, WithoutSearchTextFindNextOpensTheFindDialog) {
  const std::pair<const char*, std::function<void()>> triggers[] = {
      {"key 0", [] { headless::PressKey('0'); }},
      {"key 8", [] { headless::PressKey('8'); }},
      {"Find Next", [] { Command(IDM_FIND_NEXT); }},
  };
  for (const auto& [name, trigger] : triggers) {
    SCOPED_TRACE(name);
    FindDialogShown shown;
    headless::QueueInput({LookAtFindDialog(shown), Key(VK_TSOFT2)});
    trigger();
    EXPECT_TRUE(shown.open);
    EXPECT_EQ(shown.text, u"");
    EXPECT_TRUE(MessageBoxes().empty());
  }
}

TEST_F(SearchTest, CancelledFindDialogKeepsTextAndMatchCase) {
  FindWithDialog(u"Line 5 of", true);
  ASSERT_EQ(std::u16string(App().SearchText), u"Line 5 of");
  ASSERT_EQ(App().MatchCase, 1U);
  headless::QueueInput({Text(u"x"), Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN), Key(VK_TSOFT2)});
  Command(IDM_FIND);
  EXPECT_EQ(std::u16string(App().SearchText), u"Line 5 of");
  EXPECT_EQ(App().MatchCase, 1U);
}

}  // namespace

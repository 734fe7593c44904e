#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/AppFixture.h"
#include "app/SearchMatcher.h"
#include "document/FormatPdf.h"
#include "document/FormatTxt.h"
#include "platform/colors.h"
#include "platform/gdi.h"
#include "resources/ResourceIds.h"
#include "support/EncodedText.h"
#include "support/PdfWriter.h"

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
    ASSERT_EQ(App().LoadDocument(CMyString(WriteText(name, Written(text)).string().c_str())), 0);
    headless::PumpUntilIdle();
    ASSERT_TRUE(WaitForPagination());
    if (!encoding_.empty()) {
      App().ChangeEncoding(encoding_);
      ASSERT_TRUE(WaitForPagination());
    }
    ASSERT_GE(Document()->pageCount, screens);
  }

  // The books that OpenScreens writes from now on are in `encoding`, with `mark` before the text.
  void WriteIn(const std::string& encoding, const std::string& mark) {
    encoding_ = encoding;
    mark_ = mark;
  }
  std::string Written(const std::string& utf8) const {
    return encoding_.empty() ? utf8 : mark_ + Encoded(AnsiToWide(utf8), encoding_.c_str());
  }

  // Runs the Find dialog: types `text`, chooses the Direction entry `direction` (SEARCH_DOWN,
  // SEARCH_UP, SEARCH_FROM_BEGINNING; -1 leaves the one the dialog opens at, the last chosen),
  // ticks "Match case" when asked, and chooses Find. Focus starts in the text; Down moves it to
  // the direction list, then to the check box.
  static void FindWithDialog(const std::u16string& text, bool matchCase, int direction = -1) {
    std::vector<InputStep> script{Text(text)};
    int focus = 0;
    if (direction >= 0) {
      script.push_back(Key(VK_DOWN));
      focus = 1;
      for (int step = App().SearchDirection; step < direction; ++step) script.push_back(Key(VK_RIGHT));
      for (int step = App().SearchDirection; step > direction; --step) script.push_back(Key(VK_LEFT));
    }
    if (matchCase) {
      for (; focus < 2; ++focus) script.push_back(Key(VK_DOWN));
      script.push_back(Key(VK_RETURN));
    }
    script.push_back(Key(VK_TSOFT1));
    headless::QueueInput(std::move(script));
    Command(IDM_FIND);
  }

  // Lets the device's clock run, so the search's timer goes on with it, until no search runs.
  static void FinishSearch() {
    for (int i = 0; i < 100000 && App().SearchRunning(); ++i) headless::AdvanceClock(std::chrono::milliseconds(10));
    ASSERT_FALSE(App().SearchRunning());
  }

  static void ExpectQuestion(const std::u16string& text) {
    ASSERT_FALSE(MessageBoxes().empty());
    EXPECT_EQ(MessageBoxes().back().text, text);
    EXPECT_EQ(MessageBoxes().back().caption, u"Searching result");
    EXPECT_EQ(MessageBoxes().back().type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  }

  static std::u16string LeftKey() { return headless::SoftKeyCaptions().front(); }

  std::string encoding_;
  std::string mark_;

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

// With line breaks ignored the search reads the text as the screen shows it: a phrase that the
// file breaks over two lines is found and highlighted; with them kept it is not there.
TEST_F(SearchTest, PhraseOverAJoinedLineBreakIsFoundOnlyWhileLineBreaksAreIgnored) {
  const std::map<int, std::string> rows = {{1003, ""}, {1004, "Brown"}, {1005, "fox jumps."}, {1006, ""}};
  for (const bool ignoreLineBreaks : {true, false}) {
    SCOPED_TRACE(ignoreLineBreaks ? "line breaks ignored" : "line breaks kept");
    ASSERT_NO_FATAL_FAILURE(OpenScreens(ignoreLineBreaks ? "joined.txt" : "broken.txt", 3, rows));
    App().ChangeIgnoreLineBreaks(ignoreLineBreaks);
    ASSERT_TRUE(WaitForPagination());
    App().SearchText[0] = u'\0';
    FindWithDialog(u"brown fox", false);
    FinishSearch();
    if (!ignoreLineBreaks) {
      ExpectNotFoundReported();
      continue;
    }
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_EQ(LeftKey(), u"Find Next");
    ExpectOnlyHighlighted(u"brown fox");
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

TEST_F(SearchTest, FindNextGoesToTheNextScreenHoldingTheTextAndAsksToWrapAtTheEnd) {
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

  // At the end the search asks whether to go on from the beginning. No: the screen stays.
  headless::Backend().AnswerNextMessageBox(IDNO);
  headless::PressKey('0');
  ASSERT_EQ(MessageBoxes().size(), 1U);
  ExpectQuestion(u"Continue from the beginning?");
  EXPECT_FALSE(App().SearchRunning());
  EXPECT_EQ(Document()->currentPage, 4);
  EXPECT_EQ(LeftKey(), u"Open");

  // Yes: on from the first screen.
  headless::Backend().AnswerNextMessageBox(IDYES);
  headless::PressKey('0');
  ASSERT_EQ(MessageBoxes().size(), 2U);
  ExpectQuestion(u"Continue from the beginning?");
  EXPECT_EQ(Document()->currentPage, 0);
  EXPECT_EQ(LeftKey(), u"Find Next");
  ExpectOnlyHighlighted(u"needle");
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
    // Past the last one the search asks to go on from the beginning and finds the first again.
    Command(IDM_FIND_NEXT);
    ExpectQuestion(u"Continue from the beginning?");
    EXPECT_EQ(Document()->currentPage, c.screens[0]);

    FindDialogShown shown;
    headless::QueueInput({LookAtFindDialog(shown), Key(VK_TSOFT2)});
    Command(IDM_FIND);
    EXPECT_EQ(shown.text, c.shownAfter);
    EXPECT_EQ(shown.matchCase, c.matchCase);
  }
}

// While pagination runs the search looks at the screens mapped so far and waits for the others.
TEST_F(SearchTest, SearchWhilePaginatingFindsInTheMappedScreensAndWaitsForTheRest) {
  ASSERT_NO_FATAL_FAILURE(OpenScreens("book.txt", 8, {{2002, "needle"}, {6002, "needle"}}));
  CCacheOfPos& map = Document()->pageMap;
  const std::int32_t wholeMap = map.count;
  // Pagination as it stands while it has mapped screens 0 to 3 alone.
  Document()->paginationStatus = kPaginationInProgress;
  map.count = 5 * map.EntryWidth();

  FindWithDialog(u"needle", false);
  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_FALSE(App().SearchRunning());
  EXPECT_EQ(Document()->currentPage, 2);
  EXPECT_EQ(LeftKey(), u"Find Next");
  ExpectOnlyHighlighted(u"needle");

  // The next one lies beyond the mapped screens: the search waits, and says where it is.
  headless::PressKey('0');
  EXPECT_TRUE(App().SearchRunning());
  EXPECT_EQ(LeftKey(), u"Cancel");
  EXPECT_EQ(headless::TitleText(), u"Searching... screen 5");
  headless::AdvanceClock(std::chrono::seconds(2));
  EXPECT_TRUE(App().SearchRunning());
  EXPECT_EQ(Document()->currentPage, 2);

  // Pagination maps the rest and ends: the search goes on and finds it.
  map.count = wholeMap;
  Document()->paginationStatus = kPaginationComplete;
  ASSERT_NO_FATAL_FAILURE(FinishSearch());
  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_EQ(Document()->currentPage, 6);
  EXPECT_EQ(LeftKey(), u"Find Next");
  EXPECT_EQ(headless::TitleText(), u"Folian Mobile");
  ExpectOnlyHighlighted(u"needle");
}

// The warnings of a search during pagination stay only for a pagination that ended without
// mapping a screen: then nothing can be searched at all.
TEST_F(SearchTest, SearchWarnsOnlyWhenPaginationEndedWithoutScreens) {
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
  CCacheOfPos& map = Document()->pageMap;
  const std::int32_t wholeMap = map.count;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Command(IDM_FIRST_PAGE);
    App().SearchText[0] = u'\0';
    FindWithDialog(u"needle", false);
    ASSERT_EQ(Document()->currentPage, 2);
    ASSERT_EQ(LeftKey(), u"Find Next");
    Command(IDM_FIRST_PAGE);
    MessageBoxes().clear();

    Document()->paginationStatus = kPaginationFailed;
    map.count = map.EntryWidth();
    c.search();
    map.count = wholeMap;
    Document()->paginationStatus = kPaginationComplete;
    ASSERT_EQ(MessageBoxes().size(), 1U);
    EXPECT_EQ(MessageBoxes()[0].text, c.warning);
    EXPECT_EQ(MessageBoxes()[0].caption, u"Warning");
    EXPECT_EQ(MessageBoxes()[0].type, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_FALSE(App().SearchRunning());
    EXPECT_EQ(Document()->currentPage, 0);
    EXPECT_EQ(LeftKey(), u"Open");
  }
}

// Back and the left soft key stop a running search; the screen on display stays.
TEST_F(SearchTest, CancelKeepsTheScreenAndTheLeftSoftKey) {
  ASSERT_NO_FATAL_FAILURE(OpenScreens("book.txt", 12, {{1002, "needle"}, {10002, "needle"}}));
  App().SearchScreensPerSlice = 1;
  const std::u16string title = headless::TitleText();
  struct Case {
    const char* name;
    std::function<void()> cancel;
  };
  const Case cases[] = {
      {"Back", [] { headless::PressKey(VK_TBACK); }},
      {"left soft key", [] { headless::PressSoftKey(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Command(IDM_FIRST_PAGE);
    App().SearchText[0] = u'\0';
    FindWithDialog(u"needle", false);
    ASSERT_NO_FATAL_FAILURE(FinishSearch());
    ASSERT_EQ(Document()->currentPage, 1);
    ASSERT_EQ(LeftKey(), u"Find Next");
    App().GotoScreen(4);
    headless::PumpUntilIdle();
    ASSERT_EQ(Document()->currentPage, 3);

    headless::PressKey('0');
    ASSERT_TRUE(App().SearchRunning());
    headless::AdvanceClock(std::chrono::milliseconds(30));
    ASSERT_TRUE(App().SearchRunning());
    EXPECT_EQ(LeftKey(), u"Cancel");
    c.cancel();
    EXPECT_FALSE(App().SearchRunning());
    EXPECT_EQ(Document()->currentPage, 3);
    EXPECT_EQ(LeftKey(), u"Find Next");
    EXPECT_EQ(headless::TitleText(), title);
    // Nothing goes on afterwards.
    headless::AdvanceClock(std::chrono::seconds(1));
    EXPECT_EQ(Document()->currentPage, 3);
    EXPECT_TRUE(MessageBoxes().empty());
  }
  App().SearchScreensPerSlice = 0;
}

// A reading option changed during a search paginates again, and another document replaces the
// screens: either stops the search without a word.
TEST_F(SearchTest, NewPaginationOrDocumentStopsTheSearch) {
  ASSERT_NO_FATAL_FAILURE(OpenScreens("book.txt", 10, {{8002, "needle"}}));
  const std::u16string title = headless::TitleText();
  App().SearchScreensPerSlice = 1;
  FindWithDialog(u"needle", false);
  ASSERT_TRUE(App().SearchRunning());
  App().ChangeIgnoreLineBreaks(Document()->ignoreLineBreaks == 0);
  headless::AdvanceClock(std::chrono::milliseconds(10));
  EXPECT_FALSE(App().SearchRunning());
  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_EQ(LeftKey(), u"Open");
  EXPECT_EQ(headless::TitleText(), title);
  ASSERT_TRUE(WaitForPagination());

  App().SearchText[0] = u'\0';
  FindWithDialog(u"needle", false);
  ASSERT_TRUE(App().SearchRunning());
  ASSERT_EQ(App().LoadDocument(CMyString(WriteBook("other.txt", 50).c_str())), 0);
  EXPECT_FALSE(App().SearchRunning());
  headless::AdvanceClock(std::chrono::seconds(1));
  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_EQ(LeftKey(), u"Open");
  EXPECT_EQ(headless::TitleText(), title);
  App().SearchScreensPerSlice = 0;
}

// The title strip shows how much of the document the search has looked at.
TEST_F(SearchTest, ProgressShowsInTheTitleStrip) {
  ASSERT_NO_FATAL_FAILURE(OpenScreens("book.txt", 10, {{9002, "needle"}}));
  const int screens = Document()->pageCount;
  const std::u16string title = headless::TitleText();
  App().SearchScreensPerSlice = 1;
  FindWithDialog(u"needle", false);
  for (int looked = 1; looked < 9; ++looked) {
    SCOPED_TRACE(looked);
    ASSERT_TRUE(App().SearchRunning());
    std::u16string expected = u"Searching... ";
    for (char c : std::to_string(looked * 100 / screens)) expected += static_cast<char16_t>(c);
    EXPECT_EQ(headless::TitleText(), expected + u"%");
    // The window paints between slices: the screen on display is still the first.
    EXPECT_EQ(Document()->currentPage, 0);
    headless::AdvanceClock(std::chrono::milliseconds(10));
  }
  ASSERT_NO_FATAL_FAILURE(FinishSearch());
  EXPECT_EQ(Document()->currentPage, 9);
  EXPECT_EQ(headless::TitleText(), title);
  App().SearchScreensPerSlice = 0;
}

// "Up" searches towards the start; Find Next follows it, and at the start the search asks to go
// on from the end.
TEST_F(SearchTest, UpSearchesBackwardsAndWrapsFromTheEnd) {
  ASSERT_NO_FATAL_FAILURE(OpenScreens("book.txt", 6, {{1003, "needle"}, {4003, "needle"}}));
  Command(IDM_LAST_PAGE);
  ASSERT_EQ(Document()->currentPage, 5);
  FindWithDialog(u"needle", false, SEARCH_UP);
  EXPECT_EQ(App().SearchDirection, SEARCH_UP);
  EXPECT_EQ(Document()->currentPage, 4);
  ExpectOnlyHighlighted(u"needle");
  Command(IDM_FIND_NEXT);
  EXPECT_EQ(Document()->currentPage, 1);
  EXPECT_TRUE(MessageBoxes().empty());

  // At the start: Yes goes on from the end.
  headless::Backend().AnswerNextMessageBox(IDYES);
  headless::PressKey('0');
  ExpectQuestion(u"Continue from the end?");
  EXPECT_EQ(Document()->currentPage, 4);
  EXPECT_EQ(LeftKey(), u"Find Next");
  ExpectOnlyHighlighted(u"needle");

  // No leaves the screen where it is.
  headless::PressKey('0');
  EXPECT_EQ(Document()->currentPage, 1);
  MessageBoxes().clear();
  headless::Backend().AnswerNextMessageBox(IDNO);
  headless::PressKey('0');
  ASSERT_EQ(MessageBoxes().size(), 1U);
  ExpectQuestion(u"Continue from the end?");
  EXPECT_EQ(Document()->currentPage, 1);
  EXPECT_EQ(LeftKey(), u"Open");

  // The dialog opens at the direction chosen last.
  FindDialogShown shown;
  std::u16string direction;
  headless::QueueInput({LookAtFindDialog(shown), Look([&direction] {
                          for (const auto& control : headless::DialogControls()) {
                            if (control.id == static_cast<int>(IDC_FIND_DIRECTION)) direction = control.text;
                          }
                        }),
                        Key(VK_TSOFT2)});
  Command(IDM_FIND);
  EXPECT_EQ(direction, u"Up");
}

// The only match lies on the screen on display: Find Next goes round the whole document and
// comes back to it.
TEST_F(SearchTest, WrappingComesBackToTheScreenOnDisplay) {
  ASSERT_NO_FATAL_FAILURE(OpenScreens("book.txt", 4, {{2001, "needle"}}));
  for (const int direction : {SEARCH_DOWN, SEARCH_UP}) {
    SCOPED_TRACE(direction);
    Command(IDM_FIRST_PAGE);
    App().SearchText[0] = u'\0';
    FindWithDialog(u"needle", false, direction == SEARCH_DOWN ? SEARCH_FROM_BEGINNING : SEARCH_UP);
    if (direction == SEARCH_UP) {
      // From the first screen upwards: straight to the question, then from the end.
      ExpectQuestion(u"Continue from the end?");
      MessageBoxes().clear();
    }
    App().SearchDirection = direction;
    ASSERT_EQ(Document()->currentPage, 2);
    EXPECT_TRUE(MessageBoxes().empty());
    Command(IDM_FIND_NEXT);
    ExpectQuestion(direction == SEARCH_DOWN ? u"Continue from the beginning?" : u"Continue from the end?");
    EXPECT_EQ(Document()->currentPage, 2);
    EXPECT_EQ(LeftKey(), u"Find Next");
    ExpectOnlyHighlighted(u"needle");
    MessageBoxes().clear();
  }
}

// A text that no screen holds: reported once the whole document has been looked at, after the
// question when the search did not start at an end of the document.
TEST_F(SearchTest, WholeDocumentWithoutAMatchIsReported) {
  ASSERT_NO_FATAL_FAILURE(OpenScreens("book.txt", 5, {}));
  struct Case {
    const char* name;
    int screen;
    int direction;
    std::vector<std::u16string> messages;
  };
  const std::u16string notFound = u"Searched text has not been found!";
  const Case cases[] = {
      {"down from the first screen", 0, SEARCH_DOWN, {notFound}},
      {"from the beginning", 3, SEARCH_FROM_BEGINNING, {notFound}},
      {"down from the middle", 2, SEARCH_DOWN, {u"Continue from the beginning?", notFound}},
      {"up from the middle", 2, SEARCH_UP, {u"Continue from the end?", notFound}},
      {"up from the last screen", -1, SEARCH_UP, {notFound}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.screen < 0) {
      Command(IDM_LAST_PAGE);
    } else {
      App().GotoScreen(c.screen + 1);
    }
    const int screen = Document()->currentPage;
    App().SearchText[0] = u'\0';
    MessageBoxes().clear();
    FindWithDialog(u"absent", false, c.direction);
    ASSERT_NO_FATAL_FAILURE(FinishSearch());
    ASSERT_EQ(MessageBoxes().size(), c.messages.size());
    for (std::size_t i = 0; i < c.messages.size(); ++i) EXPECT_EQ(MessageBoxes()[i].text, c.messages[i]);
    ExpectNotFoundReported();
    EXPECT_EQ(Document()->currentPage, screen);
    EXPECT_EQ(LeftKey(), u"Open");
  }
}

// A text in another encoding is searched in its characters, not its bytes: Cyrillic in any case,
// and ASCII that a byte scan would miss in UTF-16 or find inside two-byte characters.
TEST_F(SearchTest, TextsInOtherEncodingsAreSearchedInTheirCharacters) {
  const struct {
    const char* encoding;
    const char* mark;
    const char* trap;  // characters whose bytes hold an ASCII letter
  } encodings[] = {{"windows-1251", "", "ж"}, {"UTF-16LE", "\xFF\xFE", "ж 䔀"}, {"Shift_JIS", "", "ж ウ"}};
  const struct {
    std::u16string wanted;
    std::vector<int> screens;
  } searches[] = {{u"Ветер", {1, 2}}, {u"Row 305.", {3}}, {u"E", {}}};
  for (const auto& encoding : encodings) {
    SCOPED_TRACE(encoding.encoding);
    WriteIn(encoding.encoding, encoding.mark);
    // "ウ" in Shift_JIS is 83 45 and "䔀" (U+4500) in UTF-16LE is 00 45: both hold an "E" byte.
    ASSERT_NO_FATAL_FAILURE(
        OpenScreens("other.txt", 5, {{1002, "Ветер и дождь"}, {2004, "ВЕТЕР"}, {4001, encoding.trap}}));
    ASSERT_EQ(dynamic_cast<CFormat_TXT*>(Document())->Encoding(), encoding.encoding);
    for (const auto& search : searches) {
      SCOPED_TRACE(std::string(search.wanted.begin(), search.wanted.end()));
      Command(IDM_FIRST_PAGE);
      App().SearchText[0] = u'\0';
      MessageBoxes().clear();
      FindWithDialog(search.wanted, false, SEARCH_FROM_BEGINNING);
      ASSERT_NO_FATAL_FAILURE(FinishSearch());
      if (search.screens.empty()) {
        ExpectNotFoundReported();
        continue;
      }
      EXPECT_EQ(Document()->currentPage, search.screens[0]);
      for (std::size_t i = 1; i < search.screens.size(); ++i) {
        Command(IDM_FIND_NEXT);
        ASSERT_NO_FATAL_FAILURE(FinishSearch());
        EXPECT_EQ(Document()->currentPage, search.screens[i]);
      }
    }
  }
}

// A match that runs from one screen into the next is not found, as a search by the screens'
// texts never sees it; text read straight from the file and texts that are not ASCII follow the
// same rule.
TEST_F(SearchTest, PlainTextMatchesLieWithinOneScreen) {
  const int last = linesPerScreen_ - 2;  // the last row of the first screen
  ASSERT_NO_FATAL_FAILURE(
      OpenScreens("book.txt", 4, {{last, "tail"}, {1000, "head"}, {2004, "Caf\xc3\xa9 CR\xc3\x88ME"}}));
  const auto search = [](std::u16string_view text, bool matchCase) {
    Command(IDM_FIRST_PAGE);
    MessageBoxes().clear();
    text.copy(App().SearchText, text.size());
    App().SearchText[text.size()] = u'\0';
    App().MatchCase = matchCase ? 1 : 0;
    App().SearchDirection = SEARCH_FROM_BEGINNING;
    App().Find();
    headless::PumpUntilIdle();
  };
  App().SearchDirection = SEARCH_FROM_BEGINNING;
  search(u"tail\nhead", false);
  ExpectNotFoundReported();
  search(u"tail\n", false);
  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_EQ(Document()->currentPage, 0);
  // The line feed before "head" ends the first screen.
  search(u"\nhead", false);
  ExpectNotFoundReported();
  search(u"head\n", false);
  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_EQ(Document()->currentPage, 1);
  search(u"CAF\u00c9 cr\u00e8me", false);
  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_EQ(Document()->currentPage, 2);
  search(u"CAF\u00c9", true);
  ExpectNotFoundReported();
  search(u"Caf\u00e9 CR\u00c8ME", true);
  EXPECT_EQ(Document()->currentPage, 2);
}

// Each PDF page's text is extracted once in a search, whichever way it goes, the screen found and
// its highlights included.
TEST_F(SearchTest, PdfPagesAreExtractedOncePerSearch) {
  std::vector<PdfPage> pages = GeneratePages(8, 30);
  pages[6][20] = "a haystack holds the needle here";
  pages[1][5] = "and here a needle too";
  PdfWriter writer;
  ASSERT_TRUE(writer.AddPages(pages));
  const auto path = Files() / "book.pdf";
  ASSERT_TRUE(writer.Write(path));
  ASSERT_EQ(App().LoadDocument(CMyString(path.c_str())), 0);
  headless::PumpUntilIdle();
  ASSERT_TRUE(WaitForPagination());
  auto* pdf = dynamic_cast<CFormat_PDF*>(Document());
  ASSERT_NE(pdf, nullptr);
  ASSERT_GT(Document()->pageCount, 16);
  CPdfPageTexts& texts = pdf->PageTexts();
  const auto expectEachPageOnce = [&texts](int pagesTouched) {
    int touched = 0;
    for (int page = 1; page <= 8; ++page) {
      EXPECT_LE(texts.ExtractionsOf(page), 1) << "page " << page;
      touched += texts.ExtractionsOf(page);
    }
    EXPECT_GE(touched, pagesTouched);
    EXPECT_EQ(texts.Extractions(), touched);
  };
  struct Case {
    const char* name;
    std::u16string text;
    int direction;
    bool fromLast;
  };
  const Case cases[] = {
      {"absent, down", u"xylophone", SEARCH_DOWN, false},
      {"absent, up", u"xylophone", SEARCH_UP, true},
      {"found, down", u"haystack", SEARCH_DOWN, false},
      {"found, up after the wrap", u"NEEDLE", SEARCH_UP, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fromLast) {
      Command(IDM_LAST_PAGE);
    } else {
      Command(IDM_FIRST_PAGE);
    }
    App().SearchText[0] = u'\0';
    MessageBoxes().clear();
    // Pages of the screen on display may be kept already; none is extracted twice.
    texts.Clear();
    texts.ResetCounts();
    FindWithDialog(c.text, false, c.direction);
    ASSERT_NO_FATAL_FAILURE(FinishSearch());
    expectEachPageOnce(c.text == u"xylophone" ? 8 : 2);
  }
  // The last search went round from the end to the needle of page 7.
  PageMapEntry entry;
  ASSERT_TRUE(Document()->ReadEntry(Document()->currentPage, entry));
  EXPECT_GE(entry.page, 6);
  ExpectOnlyHighlighted(u"needle");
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

// Screens that span more pages than are kept (runs of pages without text) still have each page
// extracted once, going down or up: a screen's first and last pages, which its neighbours share,
// stay kept.
TEST_F(SearchTest, PdfScreensOverManyEmptyPagesExtractEachPageOnce) {
  std::vector<PdfPage> pages;
  for (int block = 0; block < 3; ++block) {
    pages.push_back(GeneratePages(1, 30, static_cast<std::uint32_t>(block + 1)).front());
    for (int blank = 0; blank < 2 * static_cast<int>(CPdfPageTexts::kMaxPages); ++blank) pages.push_back({});
  }
  pages.push_back({"the last page", "with the needle"});
  PdfWriter writer;
  ASSERT_TRUE(writer.AddPages(pages));
  const auto path = Files() / "sparse.pdf";
  ASSERT_TRUE(writer.Write(path));
  ASSERT_EQ(App().LoadDocument(CMyString(path.c_str())), 0);
  headless::PumpUntilIdle();
  ASSERT_TRUE(WaitForPagination());
  auto* pdf = dynamic_cast<CFormat_PDF*>(Document());
  ASSERT_NE(pdf, nullptr);
  CPdfPageTexts& texts = pdf->PageTexts();
  const int pageCount = static_cast<int>(pages.size());
  for (const int direction : {SEARCH_FROM_BEGINNING, SEARCH_UP}) {
    SCOPED_TRACE(direction);
    if (direction == SEARCH_UP) Command(IDM_LAST_PAGE);
    App().SearchText[0] = u'\0';
    MessageBoxes().clear();
    texts.Clear();
    texts.ResetCounts();
    FindWithDialog(u"xylophone", false, direction);
    ASSERT_NO_FATAL_FAILURE(FinishSearch());
    ExpectNotFoundReported();
    for (int page = 1; page <= pageCount; ++page) EXPECT_EQ(texts.ExtractionsOf(page), 1) << "page " << page;
  }
}

// The search's byte comparison for an ASCII search text, and the ASCII part looked at first for
// any other, give the answer of the rule itself (the screen's text lower-cased, widened,
// compared) on any bytes, in both code pages of the device.
class SearchMatcherTest : public DeviceTest {};

TEST_F(SearchMatcherTest, JoinedScreensAreComparedAsTheyRead) {
  StartDevice(nullptr, CodePage::Utf8);
  RunningLines running;
  running.Add(RunningLines::Shape(u"Report, page 1"));
  struct Case {
    std::u16string_view wanted;
    std::string_view screen;
    bool matches;
  };
  const Case cases[] = {
      {u"brown fox", "The quick brown\nfox jumps", true},
      {u"brown fox", "The quick brown\r\nfox jumps", true},
      {u"brown fox", "The quick brown \nfox jumps", true},
      {u"brown fox", "The quick brown\n\nfox jumps", false},
      {u"brown fox", "The quick brown\n  fox jumps", false},
      {u"well-known", "a well-\nknown fact", true},
      {u"well- known", "a well-\nknown fact", false},
      {u"well- Known", "a well-\nKnown fact", true},
      {u"\u00e9t\u00e9 chaud", "un \xc3\xa9t\xc3\xa9\nchaud", true},
      // Lines passed over hold nothing, and the lines around them do not join.
      {u"7", "the end\n7\nnext page", false},
      {u"end next", "the end\n7\nnext page", false},
      {u"report", "last line\n\nReport, page 12\n\nfirst line", false},
      {u"last line first", "last line\n\nReport, page 12\n\nfirst line", false},
  };
  for (const Case& c : cases) {
    for (const bool matchCase : {false, true}) {
      std::u16string compared(c.wanted);
      if (!matchCase) LowerWide(compared.data());
      CSearchMatcher matcher(compared, matchCase);
      matcher.ReadAsJoined(&running);
      EXPECT_FALSE(matcher.Bytewise());
      CTextBufor screen;
      screen.Reserve(static_cast<int>(c.screen.size()), true);
      std::copy(c.screen.begin(), c.screen.end(), screen.Data());
      screen.SetLength(static_cast<int>(c.screen.size()));
      EXPECT_EQ(matcher.ScreenMatches(c.screen), c.matches) << "case " << &c - cases;
      EXPECT_EQ(matcher.ScreenMatches(screen), c.matches) << "case " << &c - cases;
    }
  }
}

TEST_F(SearchMatcherTest, BytesAnswerAsTheWideTextDoes) {
  // ASCII letters of both cases, NUL, a line feed, UTF-8 sequences whole and cut, stray bytes.
  const std::vector<std::string> pieces = {"a",
                                           "A",
                                           "b",
                                           "B",
                                           "z",
                                           "Z",
                                           std::string(1, '\0'),
                                           "\n",
                                           "\xc3\xa9",
                                           "\xc3\x89",
                                           "\xc3",
                                           "\xa9",
                                           "\x80",
                                           "\xe2\x82\xac",
                                           "\xe2\x82",
                                           "\xc9",
                                           "\xe9",
                                           "\xef\xbc\xa1",
                                           "\xe2\x84\xaa",
                                           "k",
                                           "K"};
  const std::vector<std::u16string> wanted = {
      u"a", u"ab", u"Ab", u"ZA", u"za", std::u16string(u"a\0b", 3), u"\nb", u"k", u"K", u"bk",
      // Not ASCII: compared widened, once their ASCII part is seen.
      u"\u00e9", u"a\u00e9", u"\u00c9b", u"\u20acab", u"\u00e9\u00c9", u"\u212a"};
  std::mt19937 random(7);
  for (const CodePage codePage : {CodePage::Utf8, CodePage::Windows1252}) {
    StartDevice(nullptr, codePage);
    for (int round = 0; round < 2000; ++round) {
      // Short texts, and texts long enough for the comparison sixteen positions at a time.
      std::string bytes;
      const int count = static_cast<int>(random() % (round % 2 == 0 ? 9 : 60));
      for (int i = 0; i < count; ++i) bytes += pieces[random() % pieces.size()];
      for (const std::u16string& text : wanted) {
        for (const bool matchCase : {false, true}) {
          std::u16string compared = text;
          if (!matchCase) LowerWide(compared.data());
          const CSearchMatcher matcher(compared, matchCase);
          ASSERT_EQ(matcher.Bytewise(),
                    std::all_of(compared.begin(), compared.end(), [](char16_t c) { return c < 0x80; }));
          CTextBufor screen;
          screen.Reserve(static_cast<int>(bytes.size()), true);
          std::copy(bytes.begin(), bytes.end(), screen.Data());
          screen.SetLength(static_cast<int>(bytes.size()));
          if (!matchCase) LowerNarrow(screen.Data(), screen.Length());
          const WCHAR* wide = screen.GetWide();
          const bool expected =
              std::u16string_view(wide, static_cast<std::size_t>(screen.WideLength())).find(compared) !=
              std::u16string_view::npos;
          ASSERT_EQ(matcher.ScreenMatches(bytes), expected)
              << static_cast<int>(codePage) << " " << ::testing::PrintToString(bytes) << " "
              << ::testing::PrintToString(std::string(compared.begin(), compared.end())) << " " << matchCase;
        }
      }
    }
  }
}

}  // namespace

#include "app/AppFixture.h"
#include "document/CacheFile.h"
#include "platform/codepage.h"
#include "support/PdfWriter.h"
#include "support/VisibleText.h"

namespace {

using namespace std::string_literals;

std::u16string Number(int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

class ReadingViewTest : public AppTest {
 protected:
  // Pages from the first screen to the last, gathering what the view shows and the screens' text.
  static void PageThrough(std::u16string& shown, std::u16string& source) {
    App().GotoScreen(1);
    do {
      for (int i = 0; i < App().Screen.LineCount(); ++i) {
        const CFormatedLine& line = App().Screen.Line(i);
        shown += WithoutCarriageReturns(std::u16string_view(line.Text(), static_cast<std::size_t>(line.Length())));
      }
      CTextBufor screen;
      ASSERT_EQ(Document()->GetScreenText(Document()->currentPage, screen), 0);
      source += AnsiToWide(
          std::string_view(screen.Text() != nullptr ? screen.Text() : "", static_cast<std::size_t>(screen.Length())));
    } while (App().NextScreen() == 1);
  }
};

TEST_F(ReadingViewTest, TextOpensOnItsFirstScreenAndShowsItsPlace) {
  ASSERT_TRUE(Start(WriteBook("book.txt", 400)));
  ASSERT_TRUE(WaitForPagination());
  ASSERT_NE(Document(), nullptr);
  const int pages = Document()->pageCount;
  ASSERT_GT(pages, 5);
  EXPECT_EQ(Document()->currentPage, 0);
  EXPECT_GT(App().Screen.LineCount(), 0);
  EXPECT_TRUE(ViewProbe::IndicatorReads(u"1 of " + Number(pages)));
  EXPECT_TRUE(ViewProbe::PositionBarShown());

  // While a pagination runs the count is not known yet and there is no bar.
  Document()->paginationStatus = kPaginationInProgress;
  InvalidateRect(App().MainWindow, nullptr, TRUE);
  headless::PumpUntilIdle();
  EXPECT_TRUE(ViewProbe::IndicatorReads(u"1 of ....."));
  EXPECT_FALSE(ViewProbe::PositionBarShown());
  Document()->paginationStatus = kPaginationComplete;
}

TEST_F(ReadingViewTest, PdfOpensOnItsFirstScreenWithoutAKey) {
  PdfWriter writer;
  ASSERT_TRUE(writer.AddPages(GeneratePages(6, 30)));
  const auto path = Files() / "book.pdf";
  ASSERT_TRUE(writer.Write(path));
  ASSERT_TRUE(Start(path));
  ASSERT_TRUE(WaitForPagination());
  ASSERT_NE(Document(), nullptr);
  EXPECT_EQ(Document()->currentPage, 0);
  EXPECT_GT(App().Screen.LineCount(), 0);
  EXPECT_GT(Document()->pageCount, 6);
  EXPECT_TRUE(ViewProbe::PositionBarShown());
}

// The screen on display is painted: it holds laid-out lines and the window has nothing left to
// paint.
bool ScreenPainted() {
  return FolianApp->Screen.LineCount() > 0 && !GetUpdateRect(FolianApp->MainWindow, nullptr, FALSE);
}

// The worker tells the view when it has mapped the first screen: the screen is painted while the
// pagination of a long document still runs, before its done message, and without the 500 ms retry
// timer, which cannot fire here: the headless clock never moves unless a test moves it. Re-Flow
// waits for its first screen the same way.
TEST_F(ReadingViewTest, PdfFirstScreenIsShownOnceMappedWithoutTheRetryTimer) {
  PdfWriter writer;
  ASSERT_TRUE(writer.AddPages(GeneratePages(600, 36)));
  const auto path = Files() / "long.pdf";
  ASSERT_TRUE(writer.Write(path));
  VirtualClock& clock = headless::Backend().Virtual();
  const DeviceClock::Duration started = clock.Now();

  ASSERT_TRUE(Start(path));
  ASSERT_NE(Document(), nullptr);
  // Until the done message has been handled the pagination is in progress or its worker is not
  // closed yet: a screen first painted after it would have waited for the whole pagination.
  bool beforeDone = false;
  ASSERT_TRUE(headless::PumpUntil(
      [&] {
        beforeDone = Document()->paginationStatus == kPaginationInProgress || Document()->workerState != kWorkerIdle;
        return ScreenPainted() || !beforeDone;
      },
      std::chrono::seconds(60)));
  EXPECT_TRUE(beforeDone) << "the first screen waited for the end of pagination";
  EXPECT_TRUE(ScreenPainted());
  EXPECT_FALSE(App().ScreenAwaited);
  EXPECT_EQ(Document()->currentPage, 0);
  EXPECT_TRUE(ViewProbe::IndicatorReads(u"1 of ....."));
  ASSERT_TRUE(WaitForPagination());
  EXPECT_EQ(Document()->paginationStatus, kPaginationComplete);

  Command(IDM_NEXT_PAGE);
  Command(IDM_REFLOW);
  ASSERT_TRUE(headless::PumpUntil(
      [&] {
        beforeDone = Document()->paginationStatus == kPaginationInProgress || Document()->workerState != kWorkerIdle;
        return !App().ScreenAwaited || !beforeDone;
      },
      std::chrono::seconds(60)));
  EXPECT_TRUE(beforeDone) << "Re-Flow's first screen waited for the end of pagination";
  EXPECT_FALSE(App().ScreenAwaited);
  headless::PumpUntilIdle();
  EXPECT_TRUE(ScreenPainted());
  EXPECT_EQ(Document()->currentPage, 0);
  EXPECT_EQ(clock.Now(), started) << "no device time passed: timer 2 never fired";
  ASSERT_TRUE(WaitForPagination());
}

// Paging through a document shows every word of it but what the reading options leave out:
// short remainders of wrapped lines, text after NUL bytes and lines ended by lone carriage
// returns, with line breaks ignored and kept, in a text and in a PDF document.
TEST_F(ReadingViewTest, PagingThroughShowsEveryWord) {
  std::string text;
  for (int i = 0; i < 60; ++i) {
    text += std::string(static_cast<std::size_t>(i * 2), 'w') + " erat " + (i % 2 == 0 ? "in" : "a") + "\n";
    if (i % 5 == 0) text += "Old Mac\rline\r" + std::to_string(i) + "\r";
    if (i % 7 == 0) text += "NUL\0 and on\n"s;
  }
  PdfPage page;
  for (int words = 1; words < 14; ++words) {
    std::string line;
    for (int w = 0; w < words; ++w) line += "sapien ";
    page.push_back(line + (words % 2 == 0 ? "in" : "a"));
  }
  PdfWriter writer;
  ASSERT_TRUE(writer.AddPages({page, page}));
  const auto pdf = Files() / "letter.pdf";
  ASSERT_TRUE(writer.Write(pdf));
  const std::filesystem::path documents[] = {WriteText("mac.txt", text), pdf};
  ASSERT_TRUE(Start(WriteBook("probe.txt", 5)));
  for (const std::filesystem::path& document : documents) {
    for (bool ignoreLineBreaks : {true, false}) {
      SCOPED_TRACE(::testing::Message() << document.filename() << (ignoreLineBreaks ? " ignoring" : " keeping")
                                        << " line breaks");
      ASSERT_EQ(App().LoadDocument(CMyString(document.c_str())), 0);
      headless::PumpUntilIdle();
      ASSERT_TRUE(WaitForPagination());
      App().ChangeIgnoreLineBreaks(ignoreLineBreaks);
      ASSERT_TRUE(WaitForPagination());
      std::u16string shown;
      std::u16string source;
      ASSERT_NO_FATAL_FAILURE(PageThrough(shown, source));
      EXPECT_EQ(Document()->currentPage, Document()->pageCount - 1);
      EXPECT_EQ(ComparableShown(shown, ignoreLineBreaks),
                ComparableShown(VisibleText(source, ignoreLineBreaks, Document()->RunningHeads()), ignoreLineBreaks));
    }
  }
}

// A cache file without a fingerprint (an older writer's) whose map is plausible but made for a
// larger screen: each of its screens holds more text than this screen shows. The view paginates
// again, goes back to the file's reading place, and paging through shows every word.
TEST_F(ReadingViewTest, AMapMadeForALargerScreenIsPaginatedAgainAndHidesNothing) {
  const auto path = WriteBook("book.txt", 400);
  const std::filesystem::path cache = path.string() + ".fpc";
  ASSERT_TRUE(Start(path));
  ASSERT_TRUE(WaitForPagination());
  Command(IDM_EXIT);
  EndViewer();

  CacheFileFields fields;
  CCacheOfPos map;
  std::int32_t version = 0;
  ASSERT_EQ(ReadCacheFile(cache.u16string().c_str(), DocumentKind::Text, kCacheVersionText, fields, map, version), 0);
  const auto size = static_cast<std::int32_t>(std::filesystem::file_size(path));
  CCacheOfPos coarse;
  for (std::int32_t start = 0; start < size; start += 5000) coarse.AddEntry(&start);
  coarse.AddEntry(&size);
  fields.fingerprint = {};
  fields.currentPage = 1;
  ASSERT_EQ(WriteCacheFile(cache.u16string().c_str(), kCacheVersionText, fields, coarse), 0);

  ASSERT_TRUE(Start(path));
  ASSERT_TRUE(WaitForPagination());
  EXPECT_GT(Document()->pageCount, coarse.EntryCount());
  CTextBufor place;
  ASSERT_EQ(Document()->GetScreenText(Document()->currentPage, place), 0);
  PageMapEntry shown;
  PageMapEntry next;
  ASSERT_TRUE(Document()->ReadEntry(Document()->currentPage, shown));
  ASSERT_TRUE(Document()->ReadEntry(Document()->currentPage + 1, next));
  EXPECT_TRUE(shown.page <= 5000 && next.page > 5000) << "back at the screen holding the file's place";

  std::u16string shownText;
  std::u16string source;
  ASSERT_NO_FATAL_FAILURE(PageThrough(shownText, source));
  EXPECT_EQ(source.size(), static_cast<std::size_t>(size));
  EXPECT_EQ(ComparableShown(shownText, false), ComparableShown(VisibleText(source, false, nullptr), false));
}

TEST_F(ReadingViewTest, KeysPageForwardAndBackAndStopAtTheEnds) {
  ASSERT_TRUE(Start(WriteBook("book.txt", 400)));
  ASSERT_TRUE(WaitForPagination());
  for (UINT key : {VK_RIGHT, UINT('3'), UINT('6'), UINT('9'), VK_TPOUND}) {
    const int before = Document()->currentPage;
    headless::PressKey(key);
    EXPECT_EQ(Document()->currentPage, before + 1) << "key " << key;
  }
  for (UINT key : {VK_LEFT, UINT('1'), UINT('4'), UINT('7'), VK_TSTAR}) {
    const int before = Document()->currentPage;
    headless::PressKey(key);
    EXPECT_EQ(Document()->currentPage, before - 1) << "key " << key;
  }
  EXPECT_EQ(Document()->currentPage, 0);
  headless::PressKey(VK_LEFT);
  EXPECT_EQ(Document()->currentPage, 0);

  Command(IDM_LAST_PAGE);
  EXPECT_EQ(Document()->currentPage, Document()->pageCount - 1);
  headless::PressKey(VK_RIGHT);
  EXPECT_EQ(Document()->currentPage, Document()->pageCount - 1);
  const std::u16string last = Number(Document()->pageCount);
  EXPECT_TRUE(ViewProbe::IndicatorReads(last + u" of " + last));
  Command(IDM_FIRST_PAGE);
  EXPECT_EQ(Document()->currentPage, 0);
}

TEST_F(ReadingViewTest, DownOnTheLastLineMovesToTheNextScreensFirstLine) {
  ASSERT_TRUE(Start(WriteBook("book.txt", 400)));
  ASSERT_TRUE(WaitForPagination());
  const int lines = App().Screen.LineCount();
  // Nothing is marked yet: the first Down marks the first line.
  headless::PressKey(VK_DOWN);
  EXPECT_EQ(App().MarkedLine, 0);
  EXPECT_TRUE(App().Screen.HasMark(0));
  for (int i = 1; i < lines; ++i) headless::PressKey(VK_DOWN);
  EXPECT_EQ(Document()->currentPage, 0);
  EXPECT_EQ(App().MarkedLine, lines - 1);
  headless::PressKey(VK_DOWN);
  EXPECT_EQ(Document()->currentPage, 1);
  EXPECT_EQ(App().MarkedLine, 0);
  headless::PressKey(VK_UP);
  EXPECT_EQ(Document()->currentPage, 0);
  EXPECT_EQ(App().MarkedLine, App().Screen.LineCount() - 1);

  // A screen turned to shows no highlight: Down marks its first line, Up its last.
  for (const auto& [key, line] : {std::pair{UINT{VK_DOWN}, 0}, std::pair{UINT{VK_UP}, -1}}) {
    headless::PressKey(VK_RIGHT);
    headless::PressKey(VK_LEFT);
    ASSERT_FALSE(App().Screen.HasMark(App().MarkedLine));
    headless::PressKey(key);
    EXPECT_EQ(Document()->currentPage, 0);
    EXPECT_EQ(App().MarkedLine, line < 0 ? App().Screen.LineCount() - 1 : line);
  }
}

TEST_F(ReadingViewTest, ReopeningResumesWhereItWasClosedWithItsFont) {
  const auto path = WriteBook("book.txt", 600);
  ASSERT_TRUE(Start(path));
  ASSERT_TRUE(WaitForPagination());
  LOGFONTW font = Document()->font;
  font.lfHeight = -20;
  App().ChangeFont(font);
  ASSERT_TRUE(WaitForPagination());
  Command(IDM_NEXT_PAGE);
  Command(IDM_NEXT_PAGE);
  Command(IDM_NEXT_PAGE);
  ASSERT_EQ(Document()->currentPage, 3);
  Command(IDM_EXIT);
  EndViewer();

  ASSERT_TRUE(Start(path));
  ASSERT_NE(Document(), nullptr);
  EXPECT_EQ(Document()->currentPage, 3);
  EXPECT_EQ(Document()->font.lfHeight, -20);
  EXPECT_EQ(Document()->paginationStatus, kPaginationComplete);
}

TEST_F(ReadingViewTest, ReFlowReturnsToTheFirstScreen) {
  ASSERT_TRUE(Start(WriteBook("book.txt", 400)));
  ASSERT_TRUE(WaitForPagination());
  Command(IDM_NEXT_PAGE);
  Command(IDM_NEXT_PAGE);
  Command(IDM_REFLOW);
  ASSERT_TRUE(WaitForPagination());
  EXPECT_EQ(Document()->currentPage, 0);
  EXPECT_GT(App().Screen.LineCount(), 0);
}

TEST_F(ReadingViewTest, ShowPageIsCheckedFromTheStartAndFollowsTheOption) {
  ASSERT_TRUE(Start(WriteBook("book.txt", 100)));
  ASSERT_TRUE(WaitForPagination());
  ASSERT_EQ(Document()->showPage, 1);
  EXPECT_TRUE(MenuChecked(IDM_SHOW_PAGE));
  const int linesWithIndicator = Document()->linesPerScreen;
  Command(IDM_SHOW_PAGE);
  EXPECT_EQ(Document()->showPage, 0);
  EXPECT_FALSE(MenuChecked(IDM_SHOW_PAGE));
  EXPECT_EQ(Document()->linesPerScreen, linesWithIndicator + 1);
  Command(IDM_SHOW_PAGE);
  EXPECT_EQ(Document()->showPage, 1);
  EXPECT_TRUE(MenuChecked(IDM_SHOW_PAGE));
}

}  // namespace

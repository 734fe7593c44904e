// The screen follows the desktop window's size: the view takes the new size at once and lays the
// document out again once the size has settled, at the same place. The desktop window's title
// names the document and how far the count of its pages has come.
#include <chrono>
#include <string>

#include "app/AppFixture.h"
#include "app/KeyScript.h"
#include "platform/DeviceInspection.h"
#include "platform/system.h"
#include "support/PdfWriter.h"

namespace {

using std::chrono::milliseconds;

class WindowResizeTest : public AppTest {};

TEST_F(WindowResizeTest, TheViewFollowsAtOnceAndRepaginatesOnceTheSizeHasSettled) {
  ASSERT_TRUE(Start(WriteBook("book.txt", 600)));
  ASSERT_TRUE(WaitForPagination());
  for (int i = 0; i < 3; ++i) Command(IDM_NEXT_PAGE);
  PageMapEntry read;
  ASSERT_TRUE(Document()->ReadEntry(Document()->currentPage, read));
  const int lines = Document()->linesPerScreen;
  const int characters = Document()->charsPerLine;
  const int screens = Document()->pageCount;
  const RECT before = ViewProbe::Client();

  // A window dragged larger in two steps: the view follows each, the layout waits.
  headless::ResizeScreen(300, 400);
  headless::AdvanceClock(milliseconds(ResizeSettleTime - 100));
  headless::ResizeScreen(320, 480);
  headless::AdvanceClock(milliseconds(ResizeSettleTime - 100));
  const RECT after = ViewProbe::Client();
  EXPECT_EQ(after.right, 320);
  EXPECT_EQ(after.bottom - before.bottom, 480 - 320);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
  EXPECT_EQ(Document()->linesPerScreen, lines);

  headless::AdvanceClock(milliseconds(100));
  ASSERT_TRUE(WaitForPagination());
  // Back at the text read: the screen that holds the start of the one shown before.
  PageMapEntry shown;
  PageMapEntry next;
  ASSERT_TRUE(Document()->ReadEntry(Document()->currentPage, shown));
  ASSERT_TRUE(Document()->ReadEntry(Document()->currentPage + 1, next));
  EXPECT_LE(shown.page, read.page);
  EXPECT_GT(next.page, read.page);
  EXPECT_GT(Document()->linesPerScreen, lines);
  EXPECT_GT(Document()->charsPerLine, characters);
  EXPECT_LT(Document()->pageCount, screens);
  EXPECT_EQ(App().Screen.LineCount(), Document()->linesPerScreen);
  // The soft-key bar moved to the new bottom edge and the view's indicator is drawn above it.
  EXPECT_TRUE(ViewProbe::PositionBarShown());
  EXPECT_EQ(inspection::SoftKeyCaptions().size(), 2u);
}

TEST_F(WindowResizeTest, AResizeItemOfAScriptLetsTheSizeSettle) {
  ASSERT_TRUE(Start(WriteBook("book.txt", 300)));
  ASSERT_TRUE(WaitForPagination());
  const int lines = Document()->linesPerScreen;
  std::string error;
  auto steps = ParseKeyScript("resize=240x480", error);
  ASSERT_TRUE(steps) << error;
  headless::QueueInput(std::move(*steps));
  ASSERT_TRUE(headless::RunInput(std::chrono::seconds(10)));
  ASSERT_TRUE(WaitForPagination());
  EXPECT_GT(Document()->linesPerScreen, lines);
  for (const char* refused : {"resize=100x400", "resize=320", "resize=320x480x2", "resize=x480"}) {
    EXPECT_FALSE(ParseKeyScript(refused, error)) << refused;
  }
}

TEST_F(WindowResizeTest, TheTitleNamesThePdfsTitleElseTheFileName) {
  PdfWriter titled;
  titled.SetTitle("The Rain Almanac");
  titled.AddPage({"Rain falls on the town."});
  ASSERT_TRUE(titled.Write(Files() / "almanac.pdf"));
  WriteBook("notes.txt", 20);
  struct Case {
    const char* file;
    std::u16string title;
  };
  const Case cases[] = {{"almanac.pdf", u"The Rain Almanac"}, {"notes.txt", u"notes.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (FolianApp == nullptr) {
      ASSERT_TRUE(Start(Files() / c.file));
    } else {
      ASSERT_EQ(App().LoadDocument(CMyString((Files() / c.file).u16string().c_str())), 0);
    }
    ASSERT_TRUE(WaitForPagination());
    headless::PumpUntilIdle();
    EXPECT_EQ(headless::Backend().DesktopTitle(), c.title);
  }
}

TEST_F(WindowResizeTest, WhileCountingTheTitleSaysHowFarTheCountHasCome) {
  ASSERT_TRUE(Start(WriteBook("book.txt", 600)));
  ASSERT_TRUE(WaitForPagination());
  // A count that has mapped every screen but not ended: the map reaches the text's end.
  Document()->paginationStatus = kPaginationInProgress;
  App().UpdateDesktopTitle();
  const std::u16string title = headless::Backend().DesktopTitle();
  const std::u16string prefix = u"book.txt \u2014 counting ";
  ASSERT_TRUE(title.starts_with(prefix) && title.ends_with(u"%")) << std::string(title.begin(), title.end());
  const std::string number(title.begin() + static_cast<std::ptrdiff_t>(prefix.size()), title.end() - 1);
  EXPECT_EQ(std::stoi(number), 100);
  Document()->paginationStatus = kPaginationComplete;
  App().UpdateDesktopTitle();
  EXPECT_EQ(headless::Backend().DesktopTitle(), u"book.txt");
  App().CloseDocument();
  EXPECT_EQ(headless::Backend().DesktopTitle(), u"Folian Mobile");
}

}  // namespace

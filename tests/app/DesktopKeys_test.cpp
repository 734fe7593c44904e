// The desktop's keys of the window as the viewer's message loop takes them (the same items of
// --keys): page turning, the first and last page, Find, Find Next, Open, quitting and the font
// size; a click on either half of the page; a file dropped on the window.
#include <string>
#include <utility>
#include <vector>

#include "app/AppFixture.h"
#include "app/KeyScript.h"
#include "dialogs/FontSizeSteps.h"
#include "platform/DeviceCore.h"
#include "platform/Scoped.h"
#include "platform/font.h"
#include "platform/headless/HeadlessShell.h"

namespace {

namespace fs = std::filesystem;

// The viewer's message loop with its accelerators until `keys` and `after` have been played.
void PlayInViewerLoop(const std::string& keys, std::vector<InputStep> after = {}) {
  std::string error;
  auto steps = ParseKeyScript(keys, error);
  ASSERT_TRUE(steps) << error;
  for (InputStep& step : after) steps->push_back(std::move(step));
  steps->push_back(InputStep{0, u"", {}, {}, [] { PostQuitMessage(0); }});
  headless::QueueInput(std::move(*steps));
  const MainAccelerators accelerators(ModuleInstance);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0)) {
    if (accelerators.Translate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// A step that notes the title strip of the dialog the keys opened.
InputStep NoteTitle(std::u16string& title) {
  return InputStep{0, u"", {}, {}, [&title] { title = headless::TitleText(); }};
}

class DesktopKeysTest : public AppTest {
 protected:
  // A book of many screens, counted to the end.
  void OpenBook() {
    ASSERT_TRUE(Start(WriteBook("book.txt", 600)));
    ASSERT_TRUE(WaitForPagination());
    ASSERT_GT(Document()->pageCount, 4);
  }
  static void ShowScreen(int screen) {
    Command(IDM_FIRST_PAGE);
    for (int i = 0; i < screen; ++i) Command(IDM_NEXT_PAGE);
    ASSERT_EQ(Document()->currentPage, screen);
  }
  // Where screen `screen` begins in the text (a plain text's map holds the byte of each screen).
  static std::int32_t ScreenStart(int screen) {
    PageMapEntry entry;
    EXPECT_TRUE(Document()->ReadEntry(screen, entry)) << screen;
    return entry.page;
  }
  static int Points() {
    const int pixelsPerInch = GetDeviceCaps(ScopedDc(App().MainWindow).Get(), LOGPIXELSY);
    return FontPoints(Document()->font, pixelsPerInch);
  }
};

TEST_F(DesktopKeysTest, PageKeysAndClicksTurnThePage) {
  struct Case {
    const char* keys;  // --keys items, or "click-left" / "click-right"
    int from;
    int to;  // -1: the last screen
  };
  const Case cases[] = {
      {"Space", 0, 1}, {"Space,Space", 0, 2}, {"Shift+Space", 2, 1}, {"End", 1, -1},
      {"Home", 3, 0},  {"click-right", 0, 1}, {"click-left", 2, 1},
  };
  OpenBook();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ShowScreen(c.from);
    const std::string keys(c.keys);
    if (keys.starts_with("click-")) {
      const RECT client = ViewProbe::Client();
      POINT point{keys == "click-right" ? client.right * 3 / 4 : client.right / 4, client.bottom / 2};
      ClientToScreen(App().MainWindow, &point);
      Device::Current().Core().DeliverClick(point.x, point.y);
      PlayInViewerLoop("");
    } else {
      PlayInViewerLoop(keys);
    }
    EXPECT_EQ(Document()->currentPage, c.to < 0 ? Document()->pageCount - 1 : c.to);
  }
}

// Ctrl+F and Ctrl+O open their dialogs; F3 finds the next match of the last search, and asks
// for the text when there is none.
TEST_F(DesktopKeysTest, FindFindNextAndOpenKeysRunTheirCommands) {
  struct Case {
    const char* keys;
    const char16_t* searchText;
    const char16_t* dialogTitle;  // null: no dialog
    UINT closeKey;
  };
  const Case cases[] = {
      {"Ctrl+F", u"", u"Find Next", VK_TSOFT2},
      {"F3", u"", u"Find Next", VK_TSOFT2},
      {"F3,wait=search", u"Line 300 ", nullptr, 0},
      {"Ctrl+O", u"", u"Select [Any e-Book]", VK_TBACK},
  };
  OpenBook();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ShowScreen(0);
    App().SearchText[std::u16string(c.searchText).copy(App().SearchText, SearchTextCapacity - 1)] = u'\0';
    std::u16string title;
    std::vector<InputStep> after;
    if (c.dialogTitle != nullptr) {
      after.push_back(NoteTitle(title));
      after.push_back(Key(c.closeKey));
    }
    PlayInViewerLoop(c.keys, std::move(after));
    if (c.dialogTitle != nullptr) {
      EXPECT_EQ(title, c.dialogTitle);
      EXPECT_EQ(Document()->currentPage, 0);
    } else {
      EXPECT_GT(Document()->currentPage, 0) << "the match is on a later screen";
    }
  }
}

TEST_F(DesktopKeysTest, ControlQEndsTheViewer) {
  OpenBook();
  HWND window = App().MainWindow;
  PlayInViewerLoop("Ctrl+Q");
  EXPECT_FALSE(IsWindow(window));
}

// Ctrl+Plus and Ctrl+Minus step the document's font a point at a time, as Select Font sets it,
// count the pages again and keep the place; the size stays within the sizes Select Font offers.
TEST_F(DesktopKeysTest, ControlPlusAndMinusStepTheFontAndKeepThePlace) {
  struct Case {
    const char* keys;
    int points;  // the size before
    int change;
  };
  const Case cases[] = {
      {"Ctrl+Plus", 12, 1},
      {"Ctrl+Minus", 12, -1},
      {"Ctrl+Plus,Ctrl+Plus", 12, 2},
      {"Ctrl+Plus", LargestFontPoints(), 0},
      {"Ctrl+Minus", kSmallestFontPoints, 0},
  };
  OpenBook();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " from " + std::to_string(c.points));
    const int pixelsPerInch = GetDeviceCaps(ScopedDc(App().MainWindow).Get(), LOGPIXELSY);
    LOGFONTW font = Document()->font;
    font.lfHeight = -(c.points * pixelsPerInch / 72);
    App().ChangeFont(font);
    ASSERT_TRUE(WaitForPagination());
    ShowScreen(3);
    const std::int32_t place = ScreenStart(Document()->currentPage);
    PlayInViewerLoop(c.keys,
                     {InputStep{0, u"", [] { return Document()->paginationStatus != kPaginationInProgress; }, {}, {}}});
    ASSERT_TRUE(WaitForPagination());
    EXPECT_EQ(Points(), c.points + c.change);
    const int screen = Document()->currentPage;
    EXPECT_LE(ScreenStart(screen), place);
    EXPECT_GT(ScreenStart(screen + 1), place) << "the screen shows the place read before";
  }
}

// A file dropped on the window opens in place of the one being read.
TEST_F(DesktopKeysTest, DroppedFileOpens) {
  OpenBook();
  const fs::path dropped = WriteBook("dropped.txt", 30);
  Device::Current().Core().DeliverDroppedFile(dropped.u16string());
  PlayInViewerLoop("");
  ASSERT_NE(Document(), nullptr);
  EXPECT_STREQ(App().DocumentPath.Text(), dropped.c_str());
}

}  // namespace

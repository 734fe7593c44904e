#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/AppFixture.h"
#include "resources/ResourceIds.h"

namespace {

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A script step that looks at the device when the script reaches it.
InputStep Look(std::function<void()> look) {
  InputStep step;
  step.action = std::move(look);
  return step;
}

// The controls of the dialog on top, by id.
std::map<int, headless::DialogControlInfo> DialogShown() {
  std::map<int, headless::DialogControlInfo> controls;
  for (auto& control : headless::DialogControls()) controls[control.id] = control;
  return controls;
}

class SmallDialogsTest : public AppTest {
 protected:
  // Opens a text of `lines` short lines, starting the viewer when it does not run yet; every
  // `loneEvery`-th line (when not 0) is a lone digit, which the layout drops while line breaks are
  // ignored.
  void OpenLines(const std::string& name, int lines, int loneEvery = 0) {
    std::string text;
    for (int i = 1; i <= lines; ++i) {
      text += (loneEvery != 0 && i % loneEvery == 0) ? "7\n" : "Row " + std::to_string(i) + ".\n";
    }
    const std::filesystem::path path = WriteText(name, text);
    if (FolianApp == nullptr) {
      ASSERT_TRUE(Start(path));
    } else {
      ASSERT_EQ(App().LoadDocument(CMyString(path.string().c_str())), 0);
      headless::PumpUntilIdle();
    }
    ASSERT_TRUE(WaitForPagination());
  }

  // Runs `action` and tells whether it started a pagination; the status is left complete.
  static bool Repaginates(const std::function<void()>& action) {
    Document()->paginationStatus = kPaginationFailed;
    action();
    const bool started = Document()->paginationStatus != kPaginationFailed;
    if (started) {
      EXPECT_TRUE(WaitForPagination());
    } else {
      Document()->paginationStatus = kPaginationComplete;
    }
    return started;
  }
};

TEST_F(SmallDialogsTest, GotoPageChecksTheNumberAgainstTheScreens) {
  ASSERT_NO_FATAL_FAILURE(OpenLines("probe.txt", 10));
  const int linesPerScreen = Document()->linesPerScreen;
  // The first screen holds a line less than the others, and the last is left a line short, as a
  // full one would be followed by an empty screen.
  ASSERT_NO_FATAL_FAILURE(OpenLines("book.txt", 120 * linesPerScreen - 2));
  const int screens = Document()->pageCount;
  ASSERT_EQ(screens, 120);
  const std::string last = std::to_string(screens);
  const std::string beyond = std::to_string(screens + 1);

  struct Case {
    std::u16string typed;
    std::u16string kept;  // what the digits-only field holds
    std::u16string error;
    int screen;  // index shown afterwards
  };
  const Case cases[] = {
      {Wide(last), Wide(last), u"", screens - 1},
      {u"1a2", u"12", u"", 11},
      {Wide(beyond), Wide(beyond), u"Value is too much.", 4},
      {u"0", u"0", u"Incorrect value", 4},
      {u"", u"", u"Incorrect value", 4},
      {u"ab", u"", u"Incorrect value", 4},
  };
  for (const bool paginating : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (paginating ? "paginating, " : "") << "typed \""
                                      << std::string(c.typed.begin(), c.typed.end()) << "\"");
      App().GotoScreen(5);
      MessageBoxes().clear();
      std::map<int, headless::DialogControlInfo> opened;
      std::u16string kept;
      std::vector<InputStep> script{Look([&opened] { opened = DialogShown(); }), Key(VK_TBACK), Text(c.typed),
                                    Look([&kept] { kept = DialogShown()[IDC_PAGE_NUMBER].text; }), Key(VK_TSOFT1)};
      // A refused number keeps the dialog open.
      if (!c.error.empty()) script.push_back(Key(VK_TSOFT2));
      headless::QueueInput(std::move(script));
      if (paginating) Document()->paginationStatus = kPaginationInProgress;
      Command(IDM_GOTO_PAGE);
      Document()->paginationStatus = kPaginationComplete;

      EXPECT_EQ(opened[IDC_PAGE_NUMBER].text, u"1");
      EXPECT_EQ(opened[IDC_PAGE_RANGE].text, u"[1.." + Wide(last) + u"]");
      EXPECT_EQ(kept, c.kept);
      if (c.error.empty()) {
        EXPECT_TRUE(MessageBoxes().empty());
      } else {
        ASSERT_EQ(MessageBoxes().size(), 1U);
        EXPECT_EQ(MessageBoxes()[0].text, c.error);
        EXPECT_EQ(MessageBoxes()[0].caption, u"Error");
        EXPECT_EQ(MessageBoxes()[0].type, static_cast<UINT>(MB_ICONERROR));
      }
      EXPECT_EQ(Document()->currentPage, c.screen);
      EXPECT_TRUE(headless::TopDialog() == nullptr);
    }
  }
}

TEST_F(SmallDialogsTest, IgnoreLineBreaksRepaginatesOnlyWhenChanged) {
  ASSERT_NO_FATAL_FAILURE(OpenLines("book.txt", 600, 2));
  struct Case {
    const char* name;
    bool toggle;
  };
  for (const Case& c : {Case{"closed unchanged", false}, Case{"changed", true}, Case{"changed back", true}}) {
    SCOPED_TRACE(c.name);
    const bool before = Document()->ignoreLineBreaks != 0;
    const int screens = Document()->pageCount;
    bool checked = !before;
    std::vector<InputStep> script{Look([&checked] { checked = DialogShown()[IDC_IGNORE_LINE_BREAKS].checked; })};
    if (c.toggle) script.push_back(Key(VK_RETURN));
    script.push_back(Key(VK_TSOFT1));
    headless::QueueInput(std::move(script));
    EXPECT_EQ(Repaginates([] { Command(IDM_GENERAL_SETTINGS); }), c.toggle);
    EXPECT_EQ(checked, before);
    EXPECT_EQ(Document()->ignoreLineBreaks != 0, before != c.toggle);
    // The lone digits, every other line, come and go with the option.
    EXPECT_EQ(Document()->pageCount != screens, c.toggle);
  }
}

TEST_F(SmallDialogsTest, GeneralSettingsWithoutADocumentChangesNothing) {
  ASSERT_TRUE(Start({}));
  MSG queued{};
  // The Open command that a start without a document queues is not wanted here.
  while (PeekMessageW(&queued, App().MainWindow, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
  }
  bool checked = true;
  headless::QueueInput(
      {Look([&checked] { checked = DialogShown()[IDC_IGNORE_LINE_BREAKS].checked; }), Key(VK_RETURN), Key(VK_TSOFT1)});
  Command(IDM_GENERAL_SETTINGS);
  EXPECT_FALSE(checked);
  EXPECT_EQ(Document(), nullptr);
  EXPECT_TRUE(MessageBoxes().empty());
  EXPECT_TRUE(headless::TopDialog() == nullptr);
}

}  // namespace

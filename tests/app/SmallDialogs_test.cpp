#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/AppFixture.h"
#include "document/FormatTxt.h"
#include "document/TextEncoding.h"
#include "resources/ResourceIds.h"
#include "settings/CacheFolderSetting.h"
#include "support/EncodedText.h"
#include "support/ScopedEnv.h"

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

  // The field opens with "1" selected: what is typed replaces it.
  struct Case {
    bool back;  // Back first, which erases the selected "1"
    std::u16string typed;
    std::u16string kept;  // what the digits-only field holds
    std::u16string error;
    int screen;  // index shown afterwards
  };
  const Case cases[] = {
      {false, Wide(last), Wide(last), u"", screens - 1},
      {false, u"12", u"12", u"", 11},
      {false, u"1a2", u"12", u"", 11},
      {false, Wide(beyond), Wide(beyond), u"Value is too much.", 4},
      {false, u"0", u"0", u"Incorrect value", 4},
      {true, u"", u"", u"Incorrect value", 4},
      {true, u"ab", u"", u"Incorrect value", 4},
      {false, u"ab", u"1", u"", 0},
  };
  for (const bool paginating : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (paginating ? "paginating, " : "") << (c.back ? "Back, " : "") << "typed \""
                                      << std::string(c.typed.begin(), c.typed.end()) << "\"");
      App().GotoScreen(5);
      MessageBoxes().clear();
      std::map<int, headless::DialogControlInfo> opened;
      std::u16string kept;
      LRESULT selection = 0;
      std::vector<InputStep> script{Look([&opened, &selection] {
        opened = DialogShown();
        selection = SendMessageW(GetFocus(), EM_GETSEL, 0, 0);
      })};
      if (c.back) script.push_back(Key(VK_TBACK));
      script.push_back(Text(c.typed));
      script.push_back(Look([&kept] { kept = DialogShown()[IDC_PAGE_NUMBER].text; }));
      script.push_back(Key(VK_TSOFT1));
      // A refused number keeps the dialog open.
      if (!c.error.empty()) script.push_back(Key(VK_TSOFT2));
      headless::QueueInput(std::move(script));
      if (paginating) Document()->paginationStatus = kPaginationInProgress;
      Command(IDM_GOTO_PAGE);
      Document()->paginationStatus = kPaginationComplete;

      EXPECT_EQ(opened[IDC_PAGE_NUMBER].text, u"1");
      EXPECT_EQ(selection, MAKELPARAM(0, 1));
      // While the count runs, the screens mapped so far (here all of them), which Done accepts.
      EXPECT_EQ(opened[IDC_PAGE_RANGE].text, u"[1.." + Wide(last) + (paginating ? u"] (counting)" : u"]"));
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

// "Caches in Cache Folder" is stored in the settings: documents keep their cache files in the
// user's cache folder from then on, the open one included, and nothing beside them.
TEST_F(SmallDialogsTest, CacheFolderChoiceKeepsCacheFilesInTheUserCacheFolder) {
  const TempDir cacheHome;
  const ScopedEnv cacheHomeVariable{"XDG_CACHE_HOME", cacheHome.Path().string()};
  ASSERT_NO_FATAL_FAILURE(OpenLines("book.txt", 300));
  bool shown = true;
  headless::QueueInput({Look([&shown] { shown = DialogShown()[IDC_CACHE_IN_USER_FOLDER].checked; }), Key(VK_DOWN),
                        Key(VK_RETURN), Key(VK_TSOFT1)});
  Command(IDM_GENERAL_SETTINGS);
  EXPECT_FALSE(shown) << "beside the documents at first";
  EXPECT_TRUE(LoadCacheInUserFolder());
  ASSERT_NO_FATAL_FAILURE(OpenLines("other.txt", 300));
  SendMessageW(App().MainWindow, WM_CLOSE, 0, 0);
  EndViewer();
  const std::filesystem::path folder = cacheHome.Path() / "folian";
  for (const char* name : {"book.txt", "other.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(std::filesystem::exists(Files() / (std::string(name) + ".fpc")));
    const std::optional<std::u16string> kept = CachePathInFolder(folder.string(), (Files() / name).c_str());
    ASSERT_TRUE(kept);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(*kept)));
  }
}

// The entries of the list `id` of the dialog on top, and the one selected.
std::pair<std::vector<std::u16string>, int> ListShown(int id) {
  HWND list = GetDlgItem(headless::TopDialog(), id);
  std::vector<std::u16string> entries;
  const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    std::u16string entry(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)), u'\0');
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry.data()));
    entries.push_back(entry);
  }
  return {entries, static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0))};
}

// The entries of the list `id` of the dialog on top that its one-line field cannot show whole.
std::vector<std::u16string> EntriesWiderThanTheField(int id) {
  HWND list = GetDlgItem(headless::TopDialog(), id);
  RECT field{};
  GetClientRect(list, &field);
  HDC dc = GetDC(list);
  HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
  std::vector<std::u16string> wider;
  for (const std::u16string& entry : ListShown(id).first) {
    SIZE size{};
    GetTextExtentPoint32W(dc, entry.c_str(), static_cast<int>(entry.size()), &size);
    if (size.cx > field.right - 4) wider.push_back(entry);
  }
  SelectObject(dc, previous);
  ReleaseDC(list, dc);
  return wider;
}

// The dialog offers Auto, naming what was detected, and every encoding; the one chosen is read
// and the dialog opens on it next time; Auto goes back to the detected one.
TEST_F(SmallDialogsTest, EncodingDialogChoosesTheEncodingOfThePlainText) {
  const std::filesystem::path path =
      WriteText("russian.txt", Encoded(Repeated(kLanguageSamples[0].text, 200), "windows-1251"));
  ASSERT_TRUE(Start(path));
  ASSERT_TRUE(WaitForPagination());
  const auto encodings = CommonEncodings();
  int koi8 = 0;
  while (encodings[static_cast<std::size_t>(koi8)].name != "KOI8-R") ++koi8;
  struct Case {
    const char* name;
    int steps;  // Right (positive) or Left presses on the list
    int selectedBefore;
    std::string encodingAfter;
    std::u16string inUseBefore;
  };
  const Case cases[] = {
      {"KOI8-R chosen", koi8 + 1, 0, "KOI8-R", u"Cyrillic (Windows-1251)"},
      {"Auto again", -(koi8 + 1), koi8 + 1, "windows-1251", u"Cyrillic (KOI8-R)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::pair<std::vector<std::u16string>, int> list;
    std::u16string inUse;
    std::vector<std::u16string> cutOff;
    std::vector<InputStep> script{Look([&] {
      list = ListShown(IDC_ENCODING);
      inUse = DialogShown()[IDC_ENCODING_IN_USE].text;
      cutOff = EntriesWiderThanTheField(IDC_ENCODING);
    })};
    for (int i = 0; i < std::abs(c.steps); ++i) script.push_back(Key(c.steps > 0 ? VK_RIGHT : VK_LEFT));
    script.push_back(Key(VK_TSOFT1));
    headless::QueueInput(std::move(script));
    EXPECT_TRUE(Repaginates([] { Command(IDM_ENCODING); }));
    ASSERT_EQ(list.first.size(), encodings.size() + 1);
    EXPECT_EQ(list.first[0], u"Auto: Windows-1251");
    EXPECT_TRUE(std::find(cutOff.begin(), cutOff.end(), list.first[0]) == cutOff.end());
    EXPECT_EQ(list.first[static_cast<std::size_t>(koi8) + 1], u"Cyrillic (KOI8-R)");
    EXPECT_EQ(list.second, c.selectedBefore);
    EXPECT_EQ(inUse, c.inUseBefore);
    const auto* text = dynamic_cast<CFormat_TXT*>(Document());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Encoding(), c.encodingAfter);
    EXPECT_TRUE(headless::TopDialog() == nullptr);
  }
}

// Back leaves each dialog as Cancel does; in an edit that holds text it first erases (the text the
// dialog selected), and leaves only from the emptied edit.
TEST_F(SmallDialogsTest, BackClosesEachDialog) {
  ASSERT_NO_FATAL_FAILURE(OpenLines("book.txt", 200));
  struct Case {
    const char* name;
    std::function<void()> run;
    int backs;  // presses until the dialog closes
  };
  const Case cases[] = {
      {"Goto Page, its \"1\" erased first", [] { Command(IDM_GOTO_PAGE); }, 2},
      {"General Settings", [] { Command(IDM_GENERAL_SETTINGS); }, 1},
      {"Encoding", [] { Command(IDM_ENCODING); }, 1},
      {"Find, empty", [] { Command(IDM_FIND); }, 1},
      {"Find, the last text erased first",
       [] {
         std::u16string_view(u"rain").copy(App().SearchText, 5);
         Command(IDM_FIND);
       },
       2},
      {"Playback Settings, the speed erased first", [] { Command(IDM_PLAYBACK_SETTINGS); }, 2},
      {"PDF Password", [] { RunPdfPasswordDialog(); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App().SearchText[0] = u'\0';
    bool openBeforeLastBack = false;
    bool openAfterLastBack = true;
    std::vector<InputStep> script;
    for (int i = 1; i < c.backs; ++i) script.push_back(Key(VK_TBACK));
    script.push_back(Look([&] { openBeforeLastBack = headless::TopDialog() != nullptr; }));
    script.push_back(Key(VK_TBACK));
    // Runs in the dialog's loop only while the dialog is still open, which it then ends.
    script.push_back(Look([&] {
      openAfterLastBack = headless::TopDialog() != nullptr;
      if (openAfterLastBack) EndDialog(headless::TopDialog(), 2);
    }));
    headless::QueueInput(std::move(script));
    c.run();
    EXPECT_TRUE(headless::RunInput(std::chrono::seconds(10)));
    EXPECT_TRUE(openBeforeLastBack);
    EXPECT_FALSE(openAfterLastBack);
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_EQ(Document()->currentPage, 0);
  }
}

}  // namespace

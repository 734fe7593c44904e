// The file and option commands of the main window end to end: Save As Text, Properties, Help,
// the About accelerator and Backlight On.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>

#include "app/AppFixture.h"
#include "app/KeyScript.h"
#include "dialogs/BacklightKeeper.h"
#include "dialogs/FileFormatting.h"
#include "platform/registry.h"
#include "resources/ResourceIds.h"
#include "support/PdfWriter.h"
#include "support/RegistryValues.h"
#include "support/ScopedEnv.h"

namespace {

namespace fs = std::filesystem;

// Reads the file in binary mode, so the bytes come back exactly as written, with no newline
// translation. A file that cannot be opened yields an empty string, because both iterators then
// compare equal at once.
std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns the text of the first control whose id matches. An absent control gives the marker
// "(missing)", so an expectation fails and shows that marker instead of a plausible text.
std::u16string ControlText(const std::vector<headless::DialogControlInfo>& controls, UINT id) {
  for (const auto& control : controls) {
    if (control.id == static_cast<int>(id)) return control.text;
  }
  return u"(missing)";
}

// Used as the wait condition of script steps, so that a step runs only once some dialog is on top.
bool DialogShown() { return headless::TopDialog() != nullptr; }

// Concatenates `count` copies of `text`; for example, Times(3, "ab") gives "ababab". A count of
// zero or less gives an empty string.
std::string Times(int count, const std::string& text) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// The ScopedEnv members are built with the fixture object, before SetUp runs and before any test
// starts the viewer. The viewer therefore sees the documents folder, the media folder and the time
// zone for its whole run.
class FileCommandsTest : public AppTest {
 protected:
  // Documents live in the documents folder, where the Save File As dialog saves; no storage cards.
  fs::path Documents() const { return Files() / "Documents"; }

  // Writes `pages` as a PDF into the documents folder and returns its path. The folder exists
  // because SetUp creates it before any test body runs.
  fs::path WritePdf(const std::string& name, const std::vector<PdfPage>& pages) {
    PdfWriter writer;
    writer.AddPages(pages);
    const fs::path path = Documents() / name;
    writer.Write(path);
    return path;
  }

  // Runs `command`, which shows a dialog: takes its controls and title as they first show, lets
  // `edit` change the dialog, then presses `key`.
  void RunDialogCommand(UINT command, UINT key, std::function<void(HWND)> edit = {}) {
    // Cleared first, so a dialog that never appears leaves both empty instead of keeping the
    // previous call's controls and title.
    shown_.clear();
    title_.clear();
    // Two steps, each waiting for a dialog. The first records the controls and title as they first
    // show, then applies `edit`; the second presses `key` on the same dialog.
    headless::QueueInput({InputStep{0,
                                    u"",
                                    DialogShown,
                                    {},
                                    [this, edit] {
                                      shown_ = headless::DialogControls();
                                      title_ = headless::TitleText();
                                      if (edit) edit(headless::TopDialog());
                                    }},
                          InputStep{key, u"", DialogShown, {}, {}}});
    // By the time this returns, the checks below expect both queued steps to have been used and
    // the dialog to have closed.
    Command(command);
    EXPECT_TRUE(headless::Backend().Script().Empty());
    EXPECT_FALSE(DialogShown());
  }

  // Creates both folders that the environment variables point at before a test writes or saves
  // anything there.
  void SetUp() override {
    AppTest::SetUp();
    fs::create_directories(Documents());
    fs::create_directories(Files() / "media");
  }

  std::vector<headless::DialogControlInfo> shown_;
  std::u16string title_;

 private:
  ScopedEnv documents_{"XDG_DOCUMENTS_DIR", (Files() / "Documents").string()};
  ScopedEnv media_{"FOLIAN_MEDIA_DIR", (Files() / "media").string()};
  // Pins the time zone to UTC, so the date texts in the Properties dialog do not depend on the
  // machine. The Properties test calls tzset before reading them.
  ScopedEnv zone_{"TZ", "UTC0"};
};

// The proposed name is the document's stem, "novel", and Save writes novel.txt beside it. The file
// must hold exactly the text that PopplerText gives for the same pages.
TEST_F(FileCommandsTest, SaveAsTextWritesThePdfsTextUnderTheProposedName) {
  const std::vector<PdfPage> pages = GeneratePages(3, 20, 7);
  ASSERT_TRUE(Start(WritePdf("novel.pdf", pages)));
  ASSERT_TRUE(WaitForPagination());
  RunDialogCommand(IDM_SAVE_AS_TEXT, VK_TSOFT1);
  EXPECT_EQ(title_, u"Save File As");
  EXPECT_EQ(ControlText(shown_, IDC_SAVE_NAME), u"novel");
  EXPECT_EQ(ControlText(shown_, IDC_SAVE_TYPE), u"Text (*.txt)");
  EXPECT_EQ(ReadWhole(Documents() / "novel.txt"), PopplerText(pages));
  ASSERT_EQ(MessageBoxes().size(), 1U);
  EXPECT_EQ(MessageBoxes()[0].caption, u"Save As Text");
  // One confirmation box names the full path of the saved file, after a "\r\n" line break.
  EXPECT_EQ(MessageBoxes()[0].text, u"The text was saved as\r\n" + (Documents() / "novel.txt").u16string());
}

// A plain text is saved as UTF-8 whatever its encoding, without a byte-order mark of its own.
TEST_F(FileCommandsTest, SaveAsTextOfAPlainTextWritesItAsUtf8) {
  // cyrillicUtf8 is the exact output expected when cyrillic is saved. Both are repeated 20 times
  // with Times.
  const std::string cyrillic =
      Times(20,
            "\xC2\xE5\xF2\xE5\xF0 \xE3\xED\xE0\xEB \xEF\xEE \xF3\xEB\xE8\xF6\xE5 \xE6\xB8\xEB\xF2\xFB\xE5 "
            "\xEB\xE8\xF1\xF2\xFC\xFF, \xE8 \xF1\xF2\xE0\xF0\xFB\xE9 \xF1\xF2\xEE\xF0\xEE\xE6 "
            "\xE7\xE0\xEA\xF0\xFB\xE2\xE0\xEB \xE2\xEE\xF0\xEE\xF2\xE0 \xF1\xE0\xE4\xE0. ");
  const std::string cyrillicUtf8 =
      Times(20,
            "\xD0\x92\xD0\xB5\xD1\x82\xD0\xB5\xD1\x80 \xD0\xB3\xD0\xBD\xD0\xB0\xD0\xBB \xD0\xBF\xD0\xBE "
            "\xD1\x83\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB5 \xD0\xB6\xD1\x91\xD0\xBB\xD1\x82\xD1\x8B\xD0\xB5 "
            "\xD0\xBB\xD0\xB8\xD1\x81\xD1\x82\xD1\x8C\xD1\x8F, \xD0\xB8 "
            "\xD1\x81\xD1\x82\xD0\xB0\xD1\x80\xD1\x8B\xD0\xB9 \xD1\x81\xD1\x82\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB6 "
            "\xD0\xB7\xD0\xB0\xD0\xBA\xD1\x80\xD1\x8B\xD0\xB2\xD0\xB0\xD0\xBB "
            "\xD0\xB2\xD0\xBE\xD1\x80\xD0\xBE\xD1\x82\xD0\xB0 \xD1\x81\xD0\xB0\xD0\xB4\xD0\xB0. ");
  // In each case, `bytes` is what goes on disk and `saved` is what saved.txt must then hold. None
  // of the expected outputs begins with a byte-order mark.
  const struct {
    const char* name;
    std::string bytes;
    std::string saved;
  } cases[] = {
      {"notes.htm", "Caf\xC3\xA9 au lait\n", "Caf\xC3\xA9 au lait\n"},
      {"utf16.txt",
       std::string("\xFF\xFE"
                   "C\0a\0f\0\xE9\0 \0a\0u\0 \0l\0a\0i\0t\0\n\0",
                   28),
       "Caf\xC3\xA9 au lait\n"},
      {"cyrillic.txt", cyrillic, cyrillicUtf8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path document = Documents() / c.name;
    std::ofstream(document, std::ios::binary) << c.bytes;
    // The first case starts the viewer; later cases load their document into the running one,
    // where 0 means it loaded.
    if (FolianApp == nullptr) {
      ASSERT_TRUE(Start(document));
    } else {
      ASSERT_EQ(App().LoadDocument(CMyString(document.c_str())), 0);
    }
    ASSERT_TRUE(WaitForPagination());
    // Each case starts with no message boxes and no saved.txt, so the checks below see only this
    // case's save.
    MessageBoxes().clear();
    fs::remove(Documents() / "saved.txt");
    RunDialogCommand(IDM_SAVE_AS_TEXT, VK_TSOFT1,
                     [](HWND dialog) { SetDlgItemTextW(dialog, IDC_SAVE_NAME, u"saved"); });
    EXPECT_EQ(ReadWhole(Documents() / "saved.txt"), c.saved);
    ASSERT_EQ(MessageBoxes().size(), 1U);
    EXPECT_EQ(MessageBoxes()[0].caption, u"Save As Text");
  }
}

// Names that would write a hidden ".txt" or leave the chosen folder are refused in the dialog,
// which stays open; nothing is written.
TEST_F(FileCommandsTest, SaveAsTextRefusesNamesOutsideTheFolder) {
  // Blank or space-only names get one message; names with a slash or backslash, and "." or "..",
  // get another.
  constexpr const char16_t* kNotAName = u"A file name cannot contain / or \\, and cannot be . or ..";
  const struct {
    std::u16string name;
    std::u16string message;
  } cases[] = {
      {u"", u"Please type a name for the file."},
      {u"   ", u"Please type a name for the file."},
      {u"../escape", kNotAName},
      {u"sub/name", kNotAName},
      {u"back\\slash", kNotAName},
      {u".", kNotAName},
      {u"..", kNotAName},
  };
  ASSERT_TRUE(Start(WritePdf("novel.pdf", GeneratePages(1, 10))));
  ASSERT_TRUE(WaitForPagination());
  // Lists every entry of the files and documents folders, so the set taken before the loop can be
  // compared with the one taken after all cases.
  const auto listing = [this] {
    std::set<fs::path> names;
    for (const fs::path& folder : {Files(), Documents()}) {
      for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path());
    }
    return names;
  };
  const std::set<fs::path> before = listing();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    MessageBoxes().clear();
    bool stayed = false;
    // Types the bad name and presses Save (VK_TSOFT1). It then notes whether the dialog is still
    // up after the refusal, and closes it with VK_TSOFT2.
    headless::QueueInput(
        {InputStep{
             0, u"", DialogShown, {}, [&c] { SetDlgItemTextW(headless::TopDialog(), IDC_SAVE_NAME, c.name.c_str()); }},
         InputStep{VK_TSOFT1, u"", DialogShown, {}, {}},
         InputStep{0, u"", {}, {}, [&stayed] { stayed = DialogShown(); }},
         InputStep{VK_TSOFT2, u"", DialogShown, {}, {}}});
    Command(IDM_SAVE_AS_TEXT);
    EXPECT_TRUE(stayed);
    EXPECT_FALSE(DialogShown());
    // Exactly one box is expected per case: the refusal, with caption "Save As". No overwrite
    // question or error follows.
    ASSERT_EQ(MessageBoxes().size(), 1U);
    EXPECT_EQ(MessageBoxes()[0].caption, u"Save As");
    EXPECT_EQ(MessageBoxes()[0].text, c.message);
  }
  EXPECT_EQ(listing(), before);
}

// With a folder named novel.txt in the way, the first message box is the overwrite question. The
// second is the error, whose text ends with the reason also recorded in LastSaveFailure after the
// path.
TEST_F(FileCommandsTest, SaveAsTextThatCannotWriteSaysWhyAndLeavesNoFile) {
  ASSERT_TRUE(Start(WritePdf("novel.pdf", GeneratePages(1, 10))));
  ASSERT_TRUE(WaitForPagination());
  // A folder stands where the text would go; the overwrite question is answered Yes.
  fs::create_directory(Documents() / "novel.txt");
  RunDialogCommand(IDM_SAVE_AS_TEXT, VK_TSOFT1);
  ASSERT_EQ(MessageBoxes().size(), 2U);
  EXPECT_EQ(MessageBoxes()[1].text, u"Unable to save the text file.\r\nIs a directory");
  EXPECT_EQ(MessageBoxes()[1].caption, u"Error");
  EXPECT_EQ(App().LastSaveFailure, (Documents() / "novel.txt").string() + ": Is a directory");
  EXPECT_TRUE(fs::is_directory(Documents() / "novel.txt"));
  // No entry whose name begins with a dot may be left in the documents folder, so no hidden
  // partial file survives the failed save.
  for (const auto& entry : fs::directory_iterator(Documents())) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  }
}

// The file is cut to exactly 1536 bytes: 81 lines of 19 characters make 1539, trimmed by 3. 1536 /
// 1024 gives "1.5 KB".
TEST_F(FileCommandsTest, PropertiesShowTheDocumentsSizeAndDates) {
  const fs::path book = Documents() / "sized.txt";
  std::string text;
  while (text.size() < 1536) text += "Twenty characters.\n";
  text.resize(1536);
  std::ofstream(book, std::ios::binary) << text;
  ASSERT_TRUE(Start(book));
  ASSERT_TRUE(WaitForPagination());
  // 2024-01-02 03:04:05 UTC, set after the document was read so that reading leaves it alone.
  const timespec times[2] = {{1704164645, 0}, {1704164645, 0}};
  // times[0] sets the access time and times[1] the modification time. The creation time is left as
  // it is and is checked further down against what the file system reports.
  ASSERT_EQ(::utimensat(AT_FDCWD, book.c_str(), times, 0), 0);
  ::tzset();
  RunDialogCommand(IDM_PROPERTIES, VK_TSOFT2);
  EXPECT_EQ(title_, u"File Properties");
  EXPECT_EQ(ControlText(shown_, IDC_SAVE_NAME), u"sized");
  EXPECT_EQ(ControlText(shown_, IDC_PROP_SIZE), u"1.5 KB");
  // The date appears as month/day/two-digit year, then the time of day, with no conversion away
  // from UTC.
  EXPECT_EQ(ControlText(shown_, IDC_PROP_ACCESSED), u"01/02/24 03:04:05");
  EXPECT_EQ(ControlText(shown_, IDC_PROP_WRITTEN), u"01/02/24 03:04:05");
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(book.u16string().c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(ControlText(shown_, IDC_PROP_CREATED), FormatFileTime(data.ftCreationTime));
  EXPECT_EQ(ControlText(shown_, IDC_PROP_ENCODING), u"UTF-8 (Unicode)");
}

// The open plain text's encoding is named; a PDF document, which has none, shows no such line.
TEST_F(FileCommandsTest, PropertiesNameTheEncodingOfTheOpenText) {
  // The second case is a byte-order mark followed by two 2-byte characters: 6 bytes, written with
  // an explicit length because of the NULs.
  const struct {
    fs::path document;
    std::u16string encoding;  // empty: the line is hidden
  } cases[] = {
      {WriteText("russian.txt",
                 Times(20,
                       "\xC2\xE5\xF2\xE5\xF0 \xE3\xED\xE0\xEB \xEF\xEE \xF3\xEB\xE8\xF6\xE5 \xE6\xB8\xEB\xF2\xFB\xE5 "
                       "\xEB\xE8\xF1\xF2\xFC\xFF, \xE8 \xF1\xF2\xE0\xF0\xFB\xE9 \xF1\xF2\xEE\xF0\xEE\xE6 "
                       "\xE7\xE0\xEA\xF0\xFB\xE2\xE0\xEB \xE2\xEE\xF0\xEE\xF2\xE0 \xF1\xE0\xE4\xE0. ")),
       u"Cyrillic (Windows-1251)"},
      {WriteText("utf16.txt", std::string("\xFF\xFEO\0k\0", 6)), u"UTF-16LE (Unicode)"},
      {WritePdf("novel.pdf", GeneratePages(1, 10)), u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document.filename().string());
    if (FolianApp == nullptr) {
      ASSERT_TRUE(Start(c.document));
    } else {
      ASSERT_EQ(App().LoadDocument(CMyString(c.document.string().c_str())), 0);
    }
    ASSERT_TRUE(WaitForPagination());
    RunDialogCommand(IDM_PROPERTIES, VK_TSOFT2);
    // Visibility is read from the WS_VISIBLE style captured as the dialog first showed. If the
    // control is absent, it counts as hidden.
    bool visible = false;
    for (const auto& control : shown_) {
      if (control.id == static_cast<int>(IDC_PROP_ENCODING)) visible = (control.style & WS_VISIBLE) != 0;
    }
    EXPECT_EQ(visible, !c.encoding.empty());
    if (!c.encoding.empty()) {
      EXPECT_EQ(ControlText(shown_, IDC_PROP_ENCODING), c.encoding);
    }
  }
}

// Properties name the file's own folder and its type by kind, wherever it lies.
TEST_F(FileCommandsTest, PropertiesShowTheFilesFolderAndType) {
  // HOME points at a folder inside the test files, so documents under it show their folder as
  // "~/Books". Documents outside it show the full folder path.
  const fs::path home = Files() / "home";
  fs::create_directories(home / "Books");
  const ScopedEnv homeEnv("HOME", home.c_str());
  const struct {
    fs::path document;
    std::u16string folder;
    std::u16string type;
  } cases[] = {
      {home / "Books" / "novel.pdf", u"~/Books", u"Adobe PDF (*.PDF)"},
      {home / "Books" / "notes.txt", u"~/Books", u"Text (*.txt)"},
      {Files() / "page.htm", Files().u16string(), u"HTM File (*.htm)"},
      {Files() / "README", Files().u16string(), u"File"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    // Only the .pdf case needs a real PDF; the others get one line of plain text, whatever their
    // extension.
    if (c.document.extension() == ".pdf") {
      PdfWriter writer;
      writer.AddPages(GeneratePages(1, 10));
      writer.Write(c.document);
    } else {
      std::ofstream(c.document) << "Some text.\n";
    }
    if (FolianApp == nullptr) {
      ASSERT_TRUE(Start(c.document));
    } else {
      ASSERT_EQ(App().LoadDocument(CMyString(c.document.c_str())), 0);
    }
    RunDialogCommand(IDM_PROPERTIES, VK_TSOFT2);
    // Every case is reported as lying in "Main Memory", whatever its folder.
    EXPECT_EQ(ControlText(shown_, IDC_SAVE_FOLDER), c.folder);
    EXPECT_EQ(ControlText(shown_, IDC_SAVE_LOCATION), u"Main Memory");
    EXPECT_EQ(ControlText(shown_, IDC_SAVE_TYPE), c.type);
  }
}

// The help page is opened by a recorded xdg-open call with a file URL aimed at the "main" anchor
// of folian.htm.
TEST_F(FileCommandsTest, HelpOpensTheMainTopicOfTheHelpPage) {
  ASSERT_TRUE(Start(WriteBook("book.txt", 20)));
  Command(IDM_HELP);
  ASSERT_EQ(headless::LaunchedCommands().size(), 1U);
  const std::vector<std::string>& command = headless::LaunchedCommands()[0];
  ASSERT_EQ(command.size(), 2U);
  EXPECT_EQ(command[0], "xdg-open");
  EXPECT_TRUE(command[1].starts_with("file:///")) << command[1];
  EXPECT_TRUE(command[1].ends_with("/folian.htm#main")) << command[1];
}

// The message loop of the viewer, with its accelerators, until the script has run.
void RunLoopWithAccelerators() {
  // This loop uses only the IDA_MAIN accelerator table, unlike PlayInViewerLoop in the
  // desktop-keys test, which uses MainAccelerators. A nonzero result from TranslateAcceleratorW
  // means the key was handled, so the message is not dispatched again.
  HACCEL accelerators = LoadAcceleratorsW(ModuleInstance, MAKEINTRESOURCEW(IDA_MAIN));
  ASSERT_NE(accelerators, nullptr);
  // This step ends the loop with WM_QUIT. GetMessageW then returns zero, and the table is
  // destroyed.
  headless::QueueInput({InputStep{0, u"", {}, {}, [] { PostQuitMessage(0); }}});
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0)) {
    if (TranslateAcceleratorW(message.hwnd, accelerators, &message) != 0) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  DestroyAcceleratorTable(accelerators);
}

// With this table, Ctrl+A shows About and Ctrl+Q neither closes the window nor the document;
// Document() is still set after both cases.
TEST_F(FileCommandsTest, ControlAOpensAboutAndControlQDoesNothing) {
  struct Case {
    const char* keys;
    bool about;
  };
  const Case cases[] = {{"Ctrl+A", true}, {"Ctrl+Q", false}};
  ASSERT_TRUE(Start(WriteBook("book.txt", 20)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::string error;
    auto steps = ParseKeyScript(c.keys, error);
    ASSERT_TRUE(steps) << error;
    bool about = false;
    // The About screen, once up, is seen and closed with Back.
    steps->push_back(InputStep{0, u"", {}, {}, [&about] {
                                 about = headless::TitleText() == u"About";
                                 if (about) headless::QueueInput({InputStep{VK_TBACK, u"", {}, {}, {}}});
                               }});
    headless::QueueInput(std::move(*steps));
    RunLoopWithAccelerators();
    EXPECT_EQ(about, c.about);
    EXPECT_FALSE(DialogShown());
    EXPECT_NE(Document(), nullptr);
  }
}

TEST_F(FileCommandsTest, BacklightOnKeepsTheDisplayLitUntilSwitchedOffOrTheEnd) {
  // The stored values 30 and 2 are written before the viewer starts; each checked step must
  // replace them, and each unchecked step and EndViewer must bring them back.
  WriteSetting(kBacklightKey, u"BatteryTimeout", 30);
  WriteSetting(kScreenSaverKey, u"Mode", 2);
  ASSERT_TRUE(Start(WriteBook("book.txt", 20)));
  EXPECT_FALSE(MenuChecked(IDM_BACKLIGHT));
  struct Step {
    bool checked;
    DWORD timeout;
    DWORD mode;
  };
  // The command toggles the setting. On stores KeepOnTimeout and mode 1; off restores 30 and 2.
  // The last step leaves it on, so the restore after the loop comes from ending the viewer.
  for (const Step& step : {Step{true, KeepOnTimeout, 1}, Step{false, 30, 2}, Step{true, KeepOnTimeout, 1}}) {
    Command(IDM_BACKLIGHT);
    EXPECT_EQ(MenuChecked(IDM_BACKLIGHT), step.checked);
    EXPECT_EQ(ReadSetting(kBacklightKey, u"BatteryTimeout"), step.timeout);
    EXPECT_EQ(ReadSetting(kScreenSaverKey, u"Mode"), step.mode);
  }
  EndViewer();
  EXPECT_EQ(ReadSetting(kBacklightKey, u"BatteryTimeout"), 30U);
  EXPECT_EQ(ReadSetting(kScreenSaverKey, u"Mode"), 2U);
}

// The commands on the open document are grey while none is open.
TEST_F(FileCommandsTest, DocumentCommandsAreGreyWithoutADocument) {
  ASSERT_TRUE(Start(WriteBook("book.txt", 20)));
  // Reads only the menu item's state. If GetMenuItemInfoW fails, the item counts as not grey.
  const auto greyed = [](UINT id) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE;
    return GetMenuItemInfoW(FolianApp->MainPopup(), id, FALSE, &info) && (info.fState & MFS_GRAYED) != 0;
  };
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open);
    // Loading a file that does not exist leaves the viewer with no document, which the next line
    // asserts.
    if (!open) App().LoadDocument(CMyString((Files() / "missing.txt").c_str()));
    ASSERT_EQ(Document() != nullptr, open);
    // The menu is brought up as the user does, which sets its entries, and closed again.
    headless::QueueInput({Key(VK_TSOFT2), Key(VK_TBACK)});
    RunLoopWithAccelerators();
    // IDM_SAVE_AS_TEXT, IDM_PROPERTIES and IDM_REFLOW must be grey exactly when no document is
    // open.
    for (UINT id : {IDM_SAVE_AS_TEXT, IDM_PROPERTIES, IDM_REFLOW}) EXPECT_EQ(greyed(id), !open) << id;
  }
}

}  // namespace

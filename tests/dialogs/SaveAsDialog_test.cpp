// The Save File As dialog end to end on the headless device: the paths it composes from the
// Linux layout (documents folder under HOME, storage cards in FOLIAN_MEDIA_DIR), its questions,
// and its properties mode.
#include "dialogs/SaveAsDialog.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/FileFormatting.h"
#include "platform/colors.h"
#include "platform/file.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessShell.h"
#include "platform/headless/InputScript.h"
#include "platform/platform.h"
#include "resources/ResourceIds.h"
#include "resources/Resources.h"
#include "support/DeviceFixture.h"
#include "support/ScopedEnv.h"

namespace {

namespace fs = std::filesystem;

// A request as "Save As Text" (or, with `properties`, "Properties") fills it, for `document`.
struct Request {
  std::array<WCHAR, MAX_PATH> file{};
  OPENFILENAMEW ofn{};

  Request(const fs::path& document, bool properties = false) {
    std::u16string path = document.u16string();
    if (!properties && path.size() >= 3) path.replace(path.size() - 3, 3, u"txt");
    path.copy(file.data(), path.size());
    ofn.lStructSize = 76;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = MAX_PATH;
    if (properties) {
      ofn.lpstrFilter = u"Adobe PDF (*.PDF)\0*.PDF\0";
      ofn.lpstrTitle = u"File Properties";
      ofn.Flags = OFN_EXPLORER;
    } else {
      ofn.lpstrFilter = u"Text (*.txt)\0*.txt\0";
      ofn.lpstrTitle = u"Save File As";
      ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
      ofn.lpstrDefExt = u"txt";
    }
  }
  fs::path File() const { return fs::path(std::u16string(file.data())); }
};

using Controls = std::vector<headless::DialogControlInfo>;

const headless::DialogControlInfo& Control(const Controls& controls, UINT id) {
  for (const auto& control : controls) {
    if (control.id == static_cast<int>(id)) return control;
  }
  static const headless::DialogControlInfo none{};
  return none;
}

class SaveAsDialogTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    RegisterResources(nullptr, &ViewerResources());
    fs::create_directories(Documents() / "Books");
    fs::create_directories(Documents() / "Notes");
    fs::create_directories(Card() / "Documents" / "Books");
    fs::create_directories(media_.Path() / "Another");
  }

  fs::path Documents() const { return home_.Path() / "Documents"; }
  fs::path Card() const { return media_.Path() / "Storage Card"; }

  // Runs the dialog, takes its controls as it first shows them, then presses `keys`; every key
  // must reach the dialog before it ends.
  BOOL Run(Request& request, const std::vector<UINT>& keys, bool properties = false) {
    shown_.clear();
    std::vector<InputStep> steps{InputStep{0,
                                           u"",
                                           [] { return headless::TopDialog() != nullptr; },
                                           {},
                                           [this] {
                                             shown_ = headless::DialogControls();
                                             title_ = headless::TitleText();
                                             captions_ = headless::SoftKeyCaptions();
                                           }}};
    for (UINT key : keys) steps.push_back(InputStep{key, u"", [] { return headless::TopDialog() != nullptr; }, {}, {}});
    headless::QueueInput(std::move(steps));
    const BOOL result = properties ? ShowPropertiesDialog(&request.ofn) : ShowSaveDialog(&request.ofn);
    EXPECT_TRUE(headless::Backend().Script().Empty());
    return result;
  }

  std::vector<RecordedMessageBox>& Boxes() { return headless::Backend().MessageBoxes(); }

  TempDir home_;
  TempDir media_;
  ScopedEnv homeEnv_{"HOME", home_.Path().c_str()};
  ScopedEnv configEnv_{"XDG_CONFIG_HOME", (home_.Path() / "conf").c_str()};
  ScopedEnv documentsEnv_{"XDG_DOCUMENTS_DIR", nullptr};
  ScopedEnv mediaEnv_{"FOLIAN_MEDIA_DIR", media_.Path().c_str()};
  Controls shown_;
  std::u16string title_;
  std::vector<std::u16string> captions_;
};

TEST_F(SaveAsDialogTest, ComposesThePathFromTheDocumentsPlace) {
  struct Case {
    const char* what;
    fs::path document;
    std::u16string name, folder, location;
    fs::path saved;
  } cases[] = {
      {"on a card", Card() / "Documents/Books/a.pdf", u"a", u"Books", u"Storage Card",
       Card() / "Documents/Books/a.txt"},
      {"in main memory", Documents() / "Notes/b.pdf", u"b", u"Notes", u"Main Memory", Documents() / "Notes/b.txt"},
      {"elsewhere", home_.Path() / "Books/c.pdf", u"c", u"None", u"Main Memory", Documents() / "c.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Request request(c.document);
    EXPECT_TRUE(Run(request, {VK_TSOFT1}));
    EXPECT_EQ(Control(shown_, IDC_SAVE_NAME).text, c.name);
    EXPECT_EQ(Control(shown_, IDC_SAVE_FOLDER).text, c.folder);
    EXPECT_EQ(Control(shown_, IDC_SAVE_LOCATION).text, c.location);
    EXPECT_EQ(Control(shown_, IDC_SAVE_TYPE).text, u"Text (*.txt)");
    EXPECT_EQ(captions_, (std::vector<std::u16string>{u"Save", u"Cancel"}));
    EXPECT_EQ(request.File(), c.saved);
    EXPECT_EQ(request.ofn.nFilterIndex, 1u);
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SaveAsDialogTest, AsksBeforeOverwriting) {
  std::ofstream(Documents() / "a.txt") << "old";
  for (int answer : {IDYES, IDNO}) {
    Boxes().clear();
    Request request(home_.Path() / "a.pdf");
    headless::Backend().AnswerNextMessageBox(answer);
    // After No the dialog is still there, and Cancel ends it.
    std::vector<UINT> keys{VK_TSOFT1};
    if (answer == IDNO) keys.push_back(VK_TSOFT2);
    EXPECT_EQ(Run(request, keys), answer == IDYES);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, u"The file already exists. Would you like to overwrite the current file?");
    EXPECT_EQ(Boxes()[0].caption, u"Save As");
    EXPECT_EQ(Boxes()[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(request.File(), answer == IDYES ? Documents() / "a.txt" : home_.Path() / "a.txt");
  }
  EXPECT_EQ(headless::Beeps(), (std::vector<UINT>{MB_ICONQUESTION, MB_ICONQUESTION}));
}

TEST_F(SaveAsDialogTest, OffersToCreateTheFolderOfAnotherCard) {
  // Down twice reaches the location list; Right steps from "Main Memory" to the first card.
  for (int answer : {IDNO, IDYES}) {
    Boxes().clear();
    Request request(Documents() / "a.pdf");
    headless::Backend().AnswerNextMessageBox(answer);
    std::vector<UINT> keys{VK_DOWN, VK_DOWN, VK_RIGHT, VK_TSOFT1};
    if (answer == IDNO) keys.push_back(VK_TSOFT2);
    const BOOL saved = Run(request, keys);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, u"The folder does not exist. Would you like to create the folder?");
    EXPECT_EQ(saved, answer == IDYES);
    EXPECT_EQ(fs::is_directory(media_.Path() / "Another/Documents"), answer == IDYES);
    if (saved) {
      EXPECT_EQ(request.File(), media_.Path() / "Another/Documents/a.txt");
    }
  }
}

// An empty name would make a hidden ".txt": it is refused and the dialog stays open.
TEST_F(SaveAsDialogTest, EmptyNameIsRefused) {
  Request request(Documents() / "a.pdf");
  EXPECT_FALSE(Run(request, {VK_TBACK, VK_TSOFT1, VK_TSOFT2}));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, u"Please type a name for the file.");
  EXPECT_EQ(Boxes()[0].caption, u"Save As");
  EXPECT_FALSE(fs::exists(Documents() / ".txt"));
}

TEST_F(SaveAsDialogTest, RefusesAPathLongerThanTheBuffer) {
  const std::u16string saved = (Documents() / "Books/a.txt").u16string();
  struct Case {
    DWORD maxFile;
    BOOL result;
  } cases[] = {{static_cast<DWORD>(saved.size()), FALSE}, {static_cast<DWORD>(saved.size() + 1), TRUE}};
  for (const Case& c : cases) {
    Boxes().clear();
    Request request(Documents() / "Books/a.pdf");
    request.ofn.Flags &= ~OFN_OVERWRITEPROMPT;
    request.ofn.nMaxFile = c.maxFile;
    std::vector<UINT> keys{VK_TSOFT1};
    if (!c.result) keys.push_back(VK_TSOFT2);
    EXPECT_EQ(Run(request, keys), c.result);
    if (c.result) {
      EXPECT_TRUE(Boxes().empty());
      EXPECT_EQ(request.File().u16string(), saved);
    } else {
      ASSERT_EQ(Boxes().size(), 1u);
      EXPECT_EQ(Boxes()[0].text, u"The file name is too long.");
      EXPECT_EQ(Boxes()[0].caption, u"Save As");
      EXPECT_EQ(request.File(), Documents() / "Books/a.txt");
    }
  }
}

TEST_F(SaveAsDialogTest, PropertiesShowSizeDatesAndAttributesAndChangeThem) {
  struct Case {
    fs::path file;
    bool removable;
    std::u16string folder, location;
  } cases[] = {{Documents() / "Books/book.pdf", false, u"~/Documents/Books", u"Main Memory"},
               {Card() / "Documents/Books/book.pdf", true, (Card() / "Documents/Books").u16string(), u"Storage Card"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    std::ofstream(c.file) << std::string(1536, 'x');
    const std::u16string path = c.file.u16string();
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));

    // Down passes the name, the place, the type and the four times to Read-only, then Hidden; the
    // action key turns each on.
    Request request(c.file, true);
    std::vector<UINT> keys(8, VK_DOWN);
    keys.insert(keys.end(), {VK_RETURN, VK_DOWN, VK_RETURN, VK_TSOFT1});
    EXPECT_TRUE(Run(request, keys, true));
    EXPECT_EQ(title_, u"File Properties");
    EXPECT_EQ(captions_, (std::vector<std::u16string>{u"Done", u"Cancel"}));
    EXPECT_EQ(Control(shown_, IDC_SAVE_NAME).text, u"book");
    // The lists show the file's own place and type, and nothing else to choose.
    EXPECT_EQ(Control(shown_, IDC_SAVE_FOLDER).text, c.folder);
    EXPECT_EQ(Control(shown_, IDC_SAVE_LOCATION).text, c.location);
    EXPECT_EQ(Control(shown_, IDC_SAVE_TYPE).text, u"Adobe PDF (*.PDF)");
    EXPECT_EQ(Control(shown_, IDC_PROP_SIZE).text, u"1.5 KB");
    EXPECT_EQ(Control(shown_, IDC_PROP_CREATED).text, FormatFileTime(data.ftCreationTime));
    EXPECT_EQ(Control(shown_, IDC_PROP_ACCESSED).text, FormatFileTime(data.ftLastAccessTime));
    EXPECT_EQ(Control(shown_, IDC_PROP_WRITTEN).text, FormatFileTime(data.ftLastWriteTime));
    // Every control shows but the encoding's line, which only the open plain text has.
    for (const auto& control : shown_) {
      const bool encoding = control.id == static_cast<int>(IDC_PROP_ENCODING) ||
                            control.id == static_cast<int>(IDC_PROP_ENCODING_LABEL);
      EXPECT_EQ((control.style & WS_VISIBLE) != 0, !encoding) << control.id;
    }
    EXPECT_FALSE(Control(shown_, IDC_ATTR_READONLY).checked);
    EXPECT_FALSE(Control(shown_, IDC_ATTR_HIDDEN).checked);
    EXPECT_EQ(Control(shown_, IDC_ATTR_REMOVABLE).checked, c.removable);
    EXPECT_EQ(GetFileAttributesW(path.c_str()), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(fs::status(c.file).permissions() & fs::perms::owner_write, fs::perms::none);

    // The boxes show what the file keeps; turning Read-only off gives the owner write permission back.
    Request again(c.file, true);
    keys.assign(8, VK_DOWN);
    keys.insert(keys.end(), {VK_RETURN, VK_TSOFT1});
    EXPECT_TRUE(Run(again, keys, true));
    EXPECT_TRUE(Control(shown_, IDC_ATTR_READONLY).checked);
    EXPECT_TRUE(Control(shown_, IDC_ATTR_HIDDEN).checked);
    EXPECT_EQ(GetFileAttributesW(path.c_str()), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_NE(fs::status(c.file).permissions() & fs::perms::owner_write, fs::perms::none);
  }
  EXPECT_TRUE(Boxes().empty());
}

// On the 240x320 screen the properties reach far below the dialog's window. Down reaches every
// field in turn and brings it into view, a box drawn with its focus, so the action key never
// changes an attribute unseen; the indicator at the right edge runs down with the focus and back
// up when it wraps.
TEST_F(SaveAsDialogTest, PropertiesScrollEveryFieldIntoView) {
  ASSERT_EQ(device().Profile().screenWidth, 240);
  ASSERT_EQ(device().Profile().screenHeight, 320);
  const fs::path file = Documents() / "Books/book.pdf";
  std::ofstream(file) << "x";
  struct Sight {
    int focus;
    RECT focused;
    RECT client;
    bool focusDrawn;  // the highlight of the focused box is on the screen
    int thumbTop;     // the first row of the indicator's thumb, -1 without one
  };
  std::vector<Sight> sights;
  const auto look = [&sights] {
    HWND dialog = headless::TopDialog();
    Sight sight{GetDlgCtrlID(GetFocus()), {}, {}, false, -1};
    GetClientRect(dialog, &sight.client);
    for (const auto& control : headless::DialogControls()) {
      if (control.id == sight.focus) sight.focused = control.rect;
    }
    RECT window{};
    GetWindowRect(dialog, &window);
    for (int y = window.top + sight.focused.top; y < window.top + sight.focused.bottom; ++y) {
      for (int x = window.left + sight.focused.left; x < window.left + sight.focused.right; ++x) {
        sight.focusDrawn |= headless::ScreenPixel(x, y) == GetSysColor(COLOR_HIGHLIGHT);
      }
    }
    for (int y = window.top; y < window.bottom && sight.thumbTop < 0; ++y) {
      if (headless::ScreenPixel(window.right - 1, y) == GetSysColor(COLOR_ACTIVECAPTION))
        sight.thumbTop = y - window.top;
    }
    sights.push_back(sight);
  };
  const auto shown = [] { return headless::TopDialog() != nullptr; };
  std::vector<InputStep> steps{InputStep{0, u"", shown, {}, look}};
  // The name, the place and type, the four times, the four boxes a user may change, the nine that
  // only show, then round to the name again.
  const std::vector<int> order{IDC_SAVE_NAME,       IDC_SAVE_FOLDER,    IDC_SAVE_LOCATION,   IDC_SAVE_TYPE,
                               IDC_PROP_SIZE,       IDC_PROP_CREATED,   IDC_PROP_ACCESSED,   IDC_PROP_WRITTEN,
                               IDC_ATTR_READONLY,   IDC_ATTR_HIDDEN,    IDC_ATTR_SYSTEM,     IDC_ATTR_ARCHIVE,
                               IDC_ATTR_REMOVABLE,  IDC_ATTR_TEMPORARY, IDC_ATTR_COMPRESSED, IDC_ATTR_ENCRYPTED,
                               IDC_ATTR_OFFLINE,    IDC_ATTR_SPARSE,    IDC_ATTR_IN_ROM,     IDC_ATTR_ROM_MODULE,
                               IDC_ATTR_ROM_STATIC, IDC_SAVE_NAME};
  for (std::size_t i = 1; i < order.size(); ++i) {
    steps.push_back(InputStep{VK_DOWN, u"", shown, {}, {}});
    steps.push_back(InputStep{0, u"", shown, {}, look});
  }
  steps.push_back(InputStep{VK_TSOFT2, u"", shown, {}, {}});
  headless::QueueInput(std::move(steps));
  Request request(file, true);
  EXPECT_FALSE(ShowPropertiesDialog(&request.ofn));
  EXPECT_TRUE(headless::Backend().Script().Empty());

  ASSERT_EQ(sights.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(i);
    const Sight& sight = sights[i];
    EXPECT_EQ(sight.focus, order[i]);
    EXPECT_GE(sight.focused.top, sight.client.top);
    EXPECT_LE(sight.focused.bottom, sight.client.bottom);
    EXPECT_GT(sight.focused.bottom, sight.focused.top);
    if (sight.focus >= static_cast<int>(IDC_ATTR_READONLY)) {
      EXPECT_TRUE(sight.focusDrawn);
    }
    EXPECT_GE(sight.thumbTop, 0);
    if (i > 0 && i < order.size() - 1) {
      EXPECT_GE(sight.thumbTop, sights[i - 1].thumbTop);
    }
  }
  // The boxes lie below the first screenful: reaching the last one moved the thumb down.
  const std::size_t last = order.size() - 1;
  EXPECT_GT(sights[last - 1].thumbTop, sights[0].thumbTop);
  EXPECT_EQ(sights[last].thumbTop, sights[0].thumbTop);
  EXPECT_EQ(sights[last].focused.top, sights[0].focused.top);
}

TEST_F(SaveAsDialogTest, PropertiesOfAMissingFileShowOnlyThePlace) {
  Request request(Documents() / "gone.pdf", true);
  EXPECT_FALSE(Run(request, {VK_TSOFT2}, true));
  EXPECT_TRUE(Control(shown_, IDC_SAVE_NAME).style & WS_VISIBLE);
  EXPECT_FALSE(Control(shown_, IDC_PROP_SIZE).style & WS_VISIBLE);
  EXPECT_FALSE(Control(shown_, IDC_ATTR_READONLY).style & WS_VISIBLE);
}

}  // namespace

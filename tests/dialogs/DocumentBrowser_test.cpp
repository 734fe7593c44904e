// The document browser end to end on the headless device: the Smartphone's "Select" dialog driven
// by keys and its menu, the Pocket PC's route to the plain file dialog, and the storage cards.
#include "dialogs/DocumentBrowser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/FolderListing.h"
#include "dialogs/SaveLocations.h"
#include "platform/dialog.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessShell.h"
#include "platform/platform.h"
#include "resources/ResourceIds.h"
#include "resources/Resources.h"
#include "support/DeviceFixture.h"
#include "support/ScopedEnv.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each description and its patterns end in a NUL, and the literal's own terminator adds the second
// NUL that ends the list. As the tests use it, filter index 1 is "Any e-Book", 2 is "PDF" and 3 is
// "Text".
constexpr WCHAR kFilter[] = u"Any e-Book\0*.pdf;*.txt\0PDF\0*.pdf\0Text\0*.txt\0";

// The open command's request.
struct OpenRequest {
  explicit OpenRequest(const fs::path& initialDir, LPCWSTR filter = kFilter, DWORD filterIndex = 1)
      : folder(initialDir.u16string()) {
    request.lStructSize = 76;
    request.lpstrFilter = filter;
    request.nFilterIndex = filterIndex;
    // lpstrFile points at the zeroed member buffer, so an empty buffer means no document was
    // given, and the browser writes the chosen path there, up to MAX_PATH characters.
    request.lpstrFile = file;
    request.nMaxFile = MAX_PATH;
    request.lpstrInitialDir = folder.c_str();
    request.lpstrTitle = u"Select a Document";
    request.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  }
  // Copies are deleted because request holds pointers into this object's file and folder; a copy
  // would still point into the original.
  OpenRequest(const OpenRequest&) = delete;
  OpenRequest& operator=(const OpenRequest&) = delete;

  std::u16string folder;
  WCHAR file[MAX_PATH] = {};
  OPENFILENAMEW request{};
};

// True while any dialog at all is on top of the headless device.
bool DialogShown() { return headless::TopDialog() != nullptr; }

// A step that presses `key` and types `text` once `until` holds.
InputStep Step(UINT key, std::function<bool()> until, std::u16string text = {}) {
  InputStep step;
  step.key = key;
  step.text = std::move(text);
  step.until = std::move(until);
  return step;
}

// A key step waits only until some dialog is shown, so it is not sent before the browser's dialog
// exists.
InputStep Key(UINT vk) { return Step(vk, &DialogShown); }

// Opens the "Menu" soft key and picks entries by their numbers, level by level.
std::vector<InputStep> Menu(std::initializer_list<char> numbers) {
  // The right soft key opens the menu. Each number then waits until entries are listed, so a
  // second number reaches the submenu the first one opened. For example, Menu({'3', '1'}) opens
  // the menu, picks entry 3, then picks entry 1 of what that opens.
  std::vector<InputStep> steps{Key(VK_TSOFT2)};
  for (char number : numbers) {
    steps.push_back(Step(static_cast<UINT>(number), [] { return !headless::MenuEntries().empty(); }));
  }
  return steps;
}

// Runs `check` once a dialog is shown and the device is idle at that point of the script.
InputStep Check(std::function<void()> check) {
  // Key 0 sends nothing. The condition stays false until a dialog is up, then runs `check` once
  // and returns true so the script goes on to its next step.
  return Step(0, [check = std::move(check)] {
    if (!DialogShown()) return false;
    check();
    return true;
  });
}

HWND SelectList() { return GetDlgItem(headless::TopDialog(), static_cast<int>(IDC_SELECT_LIST)); }

// The rows of the shown Select dialog, asked for as the list view asks for them.
std::vector<std::u16string> Rows() {
  // Each row's text is fetched by sending the dialog the LVN_GETDISPINFOW notification that the
  // list view itself would send, so the text comes from the dialog's own handler.
  HWND dialog = headless::TopDialog();
  HWND list = SelectList();
  std::vector<std::u16string> rows;
  const auto count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    WCHAR text[MAX_PATH] = {};
    NMLVDISPINFOW info{};
    info.hdr = NMHDR{list, IDC_SELECT_LIST, LVN_GETDISPINFOW};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = row;
    info.item.pszText = text;
    info.item.cchTextMax = MAX_PATH;
    SendMessageW(dialog, WM_NOTIFY, IDC_SELECT_LIST, reinterpret_cast<LPARAM>(&info));
    // pszText is read rather than `text`, so a handler that points it at its own string is read as
    // well.
    rows.emplace_back(info.item.pszText);
  }
  return rows;
}

std::u16string SelectedRow() {
  // Searching from -1 starts at the first row. -1 comes back when no row is selected, which yields
  // an empty string.
  const auto row =
      static_cast<int>(SendMessageW(SelectList(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  return row < 0 ? u"" : Rows().at(static_cast<std::size_t>(row));
}

std::u16string ShownFolder() {
  WCHAR text[MAX_PATH] = {};
  GetDlgItemTextW(headless::TopDialog(), static_cast<int>(IDC_SELECT_FOLDER), text, MAX_PATH);
  return text;
}

// The first caption is the left soft key; with no captions the result is empty.
std::u16string LeftKey() {
  const std::vector<std::u16string> captions = headless::SoftKeyCaptions();
  return captions.empty() ? u"" : captions.front();
}

std::u16string Title() {
  WCHAR text[MAX_PATH] = {};
  GetWindowTextW(headless::TopDialog(), text, MAX_PATH);
  return text;
}

// Parts are joined in order and their steps are moved out, which leaves the parts empty.
std::vector<InputStep> Join(std::vector<std::vector<InputStep>> parts) {
  std::vector<InputStep> steps;
  for (auto& part : parts) {
    for (auto& step : part) steps.push_back(std::move(step));
  }
  return steps;
}

void WriteFile(const fs::path& path, std::size_t size, int ageSeconds) {
  std::ofstream(path) << std::string(size, 'x');
  // Backdating by `ageSeconds` fixes the order of modification times that the date sort shows:
  // A.txt at 3000 s is the oldest and b.pdf at 1000 s the newest.
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
}

// Documents: folders alpha (with inner.pdf) and Zeta; A.txt (2000 bytes, oldest), b.pdf (300
// bytes, newest), d.txt (10 bytes), c.doc, and a hidden .notes.txt; the cache files b.pdf.fpc and
// A.TXT.FPC, which no type lists. Storage cards in media/.
class DocumentBrowser : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    RegisterResources(nullptr, &ViewerResources());
    fs::create_directories(docs_ / "alpha");
    fs::create_directories(docs_ / "Zeta");
    fs::create_directories(media_ / "card1");
    std::ofstream(docs_ / "alpha" / "inner.pdf") << "%PDF";
    WriteFile(docs_ / "A.txt", 2000, 3000);
    WriteFile(docs_ / "b.pdf", 300, 1000);
    WriteFile(docs_ / "d.txt", 10, 2000);
    WriteFile(docs_ / "c.doc", 5, 2000);
    // .notes.txt matches *.txt, yet no expected row holds it, so hidden entries stay out of the
    // list. The .fpc files check that no pattern takes them, whatever their case.
    WriteFile(docs_ / ".notes.txt", 5, 2000);
    WriteFile(docs_ / "b.pdf.fpc", 212, 500);
    WriteFile(docs_ / "A.TXT.FPC", 100, 500);
  }

  // Runs the browser with `steps` queued; the steps end it.
  BOOL Browse(OpenRequest& open, std::vector<InputStep> steps) {
    // The input is queued first because ShowOpenDialog runs a modal loop and returns only when the
    // steps end it. RunInput, with a five-second limit, must then report success.
    headless::QueueInput(std::move(steps));
    const BOOL chosen = ShowOpenDialog(&open.request);
    EXPECT_TRUE(headless::RunInput(5s));
    return chosen;
  }

  std::u16string Docs(const fs::path& below = {}) const { return (below.empty() ? docs_ : docs_ / below).u16string(); }

  TempDir home_;
  // Members initialize in declaration order, so home_ exists before the paths and the environment
  // variables that are built from it.
  fs::path docs_ = home_.Path() / "Documents";
  fs::path media_ = home_.Path() / "media";
  // These variables point the browser's home, Documents and storage-card folders into the
  // temporary directory while the fixture lives.
  ScopedEnv homeVar_{"HOME", home_.Path().string()};
  ScopedEnv docsVar_{"XDG_DOCUMENTS_DIR", docs_.string()};
  ScopedEnv mediaVar_{"FOLIAN_MEDIA_DIR", media_.string()};
};

// Folders are listed with a trailing slash and ahead of every document.
const std::vector<std::u16string> kFolders{u"alpha/", u"Zeta/"};

std::vector<std::u16string> WithFolders(std::vector<std::u16string> documents) {
  std::vector<std::u16string> rows = kFolders;
  rows.insert(rows.end(), documents.begin(), documents.end());
  return rows;
}

TEST_F(DocumentBrowser, ListsFoldersFirstThenTheDocumentsOfTheSelectedType) {
  // A filter whose only description is empty: the title shows "[]" and every visible file is
  // listed.
  const WCHAR noFilter[] = u"\0";
  struct Case {
    const char* name;
    LPCWSTR filter;
    DWORD index;
    std::vector<InputStep> menu;
    std::u16string title;
    std::vector<std::u16string> rows;
  };
  // Indexes 0 and 9 both fall back to the first pair. The last two cases change the type from the
  // menu, and the title then shows that type's own caption, such as "All Files (*)", whatever
  // index the request began with.
  Case cases[] = {
      {"first pair", kFilter, 1, {}, u"Select [Any e-Book]", WithFolders({u"A.txt", u"b.pdf", u"d.txt"})},
      {"second pair", kFilter, 2, {}, u"Select [PDF]", WithFolders({u"b.pdf"})},
      {"index 0 takes the first", kFilter, 0, {}, u"Select [Any e-Book]", WithFolders({u"A.txt", u"b.pdf", u"d.txt"})},
      {"index out of range", kFilter, 9, {}, u"Select [Any e-Book]", WithFolders({u"A.txt", u"b.pdf", u"d.txt"})},
      {"empty filter", noFilter, 1, {}, u"Select []", WithFolders({u"A.txt", u"b.pdf", u"c.doc", u"d.txt"})},
      {"type All Files", kFilter, 1, Menu({'3', '1'}), u"Select [All Files (*)]",
       WithFolders({u"A.txt", u"b.pdf", u"c.doc", u"d.txt"})},
      {"type Text", kFilter, 2, Menu({'3', '4'}), u"Select [Text (*.TXT)]", WithFolders({u"A.txt", u"d.txt"})},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenRequest open(docs_, c.filter, c.index);
    std::u16string title, folder;
    std::vector<std::u16string> rows, captions;
    bool folderEnabled = true;
    // The menu steps run first, then the look at the dialog, then Back, which ends the browser
    // with FALSE.
    std::vector<InputStep> steps = std::move(c.menu);
    steps.push_back(Check([&] {
      title = Title();
      rows = Rows();
      folder = ShownFolder();
      // The folder field shows the path but is disabled.
      folderEnabled = IsWindowEnabled(GetDlgItem(headless::TopDialog(), static_cast<int>(IDC_SELECT_FOLDER)));
      captions = headless::SoftKeyCaptions();
    }));
    steps.push_back(Key(VK_TBACK));
    EXPECT_FALSE(Browse(open, std::move(steps)));
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(folder, Docs());
    EXPECT_FALSE(folderEnabled);
    // The first row, alpha/, is selected on opening, so the left key reads "Expand".
    EXPECT_EQ(captions, (std::vector<std::u16string>{u"Expand", u"Menu"}));
  }
}

TEST_F(DocumentBrowser, EntersFoldersAndGoesBackUp) {
  OpenRequest open(docs_);
  std::vector<std::u16string> inside, back, home;
  std::u16string insideFolder, insideKey, upKey, backSelected, backKey, downKey, homeFolder, homeSelected;
  // Return enters alpha/. Up then turns the left key to "Up Folder", which goes back to Documents.
  // Two Downs move from alpha/ past Zeta/ to A.txt, and menu entry 5 goes up to the home folder.
  EXPECT_FALSE(Browse(open, Join({
                                {Key(VK_RETURN), Check([&] {
                                   insideFolder = ShownFolder();
                                   inside = Rows();
                                   insideKey = LeftKey();
                                 }),
                                 Key(VK_UP), Check([&] { upKey = LeftKey(); }), Key(VK_TSOFT1), Check([&] {
                                   back = Rows();
                                   backSelected = SelectedRow();
                                   backKey = LeftKey();
                                 }),
                                 Key(VK_DOWN), Key(VK_DOWN), Check([&] { downKey = LeftKey(); })},
                                Menu({'5'}),
                                {Check([&] {
                                   homeFolder = ShownFolder();
                                   homeSelected = SelectedRow();
                                 }),
                                 Key(VK_TBACK)},
                            })));
  EXPECT_EQ(insideFolder, Docs("alpha"));
  // Inside alpha there is no "../" row, so going up is left to the soft key and the menu.
  EXPECT_EQ(inside, (std::vector<std::u16string>{u"inner.pdf"}));
  EXPECT_EQ(insideKey, u"Select");
  EXPECT_EQ(upKey, u"Up Folder");
  EXPECT_EQ(back, WithFolders({u"A.txt", u"b.pdf", u"d.txt"}));
  // Going up selects the folder just left: alpha/ here and Documents/ after the menu step.
  EXPECT_EQ(backSelected, u"alpha/");
  EXPECT_EQ(backKey, u"Expand");
  EXPECT_EQ(downKey, u"Select");
  EXPECT_EQ(homeFolder, home_.Path().u16string());
  EXPECT_EQ(homeSelected, u"Documents/");
}

TEST_F(DocumentBrowser, ChoosingADocumentReturnsItsFullPath) {
  struct Case {
    const char* name;
    UINT key;
  } cases[] = {{"action key", VK_RETURN}, {"left soft key", VK_TSOFT1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenRequest open(docs_);
    // From alpha/, three Downs pass Zeta/ and A.txt to reach b.pdf. Either key then chooses it,
    // and the browser writes the full path into the request's buffer.
    EXPECT_TRUE(Browse(open, {Key(VK_DOWN), Key(VK_DOWN), Key(VK_DOWN), Key(c.key)}));
    EXPECT_EQ(std::u16string(open.file), Docs("b.pdf"));
  }
}

TEST_F(DocumentBrowser, CancelReturnsFalseAndLeavesTheBuffer) {
  struct Case {
    const char* name;
    std::vector<InputStep> steps;
  } cases[] = {{"menu Cancel", Menu({'1'})}, {"Back", {Key(VK_TBACK)}}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenRequest open(docs_);
    EXPECT_FALSE(Browse(open, std::move(c.steps)));
    EXPECT_EQ(std::u16string(open.file), u"");
  }
}

TEST_F(DocumentBrowser, SortsByNameDateSizeAndTypeWithFoldersFirst) {
  struct Case {
    char entry;
    std::vector<std::u16string> rows;
  } cases[] = {
      {'2', WithFolders({u"b.pdf", u"d.txt", u"A.txt"})},
      {'3', WithFolders({u"d.txt", u"b.pdf", u"A.txt"})},
      {'4', WithFolders({u"b.pdf", u"A.txt", u"d.txt"})},
      {'1', WithFolders({u"A.txt", u"b.pdf", u"d.txt"})},
  };
  // The sort entries run in the order of `cases` within one dialog. Entry 2 sorts by date, newest
  // first (b.pdf 1000 s, d.txt 2000 s, A.txt 3000 s), and entry 3 by size, smallest first (10,
  // 300, 2000 bytes). Entry 4 sorts by type, pdf before txt, and entry 1 returns to name. Folders
  // stay first each time.
  OpenRequest open(docs_);
  std::vector<std::vector<std::u16string>> seen(std::size(cases));
  std::vector<InputStep> steps;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    for (InputStep& step : Menu({'4', cases[i].entry})) steps.push_back(std::move(step));
    // i is captured by value because the loop moves on. seen is captured by reference and still
    // exists, since Browse returns before the test ends.
    steps.push_back(Check([&seen, i] { seen[i] = Rows(); }));
  }
  steps.push_back(Key(VK_TBACK));
  EXPECT_FALSE(Browse(open, std::move(steps)));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].entry);
    EXPECT_EQ(seen[i], cases[i].rows);
  }
}

// Names sort as readers count: numbers by their value, without regard to case.
TEST_F(DocumentBrowser, NamesSortWithTheirNumbersByValue) {
  const fs::path book = docs_ / "book";
  fs::create_directories(book / "Part 10");
  fs::create_directories(book / "part 9");
  for (const char* name : {"Chapter 10.txt", "Chapter 2.txt", "chapter 1.txt", "Appendix.txt", "Chapter 2b.txt"}) {
    std::ofstream(book / name) << "text";
  }
  FolderListing listing;
  // The listing is loaded directly, with an empty filter and no dialog. Folders come first. "part
  // 9" precedes "Part 10" since 9 < 10 and case is ignored, and "Chapter 2b" falls between 2 and
  // 10.
  ASSERT_TRUE(listing.Load(book.u16string(), {}));
  std::vector<std::u16string> names;
  for (const FolderEntry& entry : listing.Entries()) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"part 9", u"Part 10", u"Appendix.txt", u"chapter 1.txt",
                                                u"Chapter 2.txt", u"Chapter 2b.txt", u"Chapter 10.txt"}));
}

TEST_F(DocumentBrowser, StartsInTheNearestFolderOrAtTheGivenDocument) {
  struct Case {
    const char* name;
    fs::path initialDir;
    std::u16string file;
    std::u16string selected;
    std::u16string leftKey;
  } cases[] = {
      {"missing initial folder", docs_ / "missing" / "deeper", u"", u"alpha/", u"Expand"},
      {"a file path", home_.Path(), Docs("b.pdf"), u"b.pdf", u"Select"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A missing initial folder falls back to the nearest one that exists, Documents, with its
    // first row selected. A full path already in the file buffer opens its folder with that file
    // selected, even though the initial folder is home.
    OpenRequest open(c.initialDir);
    // Copies without a terminator; the zeroed buffer supplies one.
    c.file.copy(open.file, c.file.size());
    std::u16string folder, selected, leftKey;
    EXPECT_FALSE(Browse(open, {Check([&] {
                                 folder = ShownFolder();
                                 selected = SelectedRow();
                                 leftKey = LeftKey();
                               }),
                               Key(VK_TBACK)}));
    EXPECT_EQ(folder, Docs());
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(leftKey, c.leftKey);
  }
}

TEST_F(DocumentBrowser, LocationEntriesGoToTheirFolders) {
  struct Case {
    const char* name;
    char entry;
    bool cards;
    std::u16string folder;
  } cases[] = {
      {"My Device", '6', true, u"/"},
      {"Storage Card", '7', true, (media_ / "card1").u16string()},
      {"Storage Card without cards stays", '7', false, Docs("alpha")},
      {"My Documents", '8', true, Docs()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The removal lasts for the cases that follow, so they must not need a card; My Documents, the
    // last case, does not.
    if (!c.cards) fs::remove_all(media_ / "card1");
    OpenRequest open(docs_ / "alpha");
    std::u16string folder;
    // A grey entry leaves the menu open; Back closes it.
    std::vector<InputStep> closeMenu;
    if (!c.cards) closeMenu.push_back(Key(VK_TBACK));
    // Starting in alpha, entries 6, 7 and 8 lead to the root, the first storage card and
    // Documents. The grey Storage Card entry leaves the folder at alpha.
    EXPECT_FALSE(Browse(
        open, Join({Menu({c.entry}), std::move(closeMenu), {Check([&] { folder = ShownFolder(); }), Key(VK_TBACK)}})));
    EXPECT_EQ(folder, c.folder);
  }
}

TEST_F(DocumentBrowser, BeamAndSendViaSayTheyAreNotAvailable) {
  struct Case {
    char entry;
    std::u16string text;
  } cases[] = {{'2', u"Beaming is not available on this device."}, {'3', u"Sending is not available on this device."}};
  for (const Case& c : cases) {
    OpenRequest open(docs_);
    auto& boxes = headless::Backend().MessageBoxes();
    // The message boxes recorded by the backend are cleared so that each case counts only its own.
    boxes.clear();
    // Menu entry 2 opens a submenu whose entries 2 and 3 each raise one message box and leave the
    // browser open for Back.
    EXPECT_FALSE(Browse(open, Join({Menu({'2', c.entry}), {Key(VK_TBACK)}})));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
  }
}

TEST_F(DocumentBrowser, PropertiesShowTheSelectedDocument) {
  OpenRequest open(docs_);
  std::u16string title, name;
  HWND select = nullptr;
  // The Select dialog's handle is kept. Three Downs reach b.pdf, entries 2 then 1 open the
  // properties dialog, and the script waits until a different dialog is on top before reading it.
  // Back closes the properties, and the last Back waits for the Select dialog to be on top again
  // before closing it.
  EXPECT_FALSE(
      Browse(open, Join({
                       {Check([&] { select = headless::TopDialog(); }), Key(VK_DOWN), Key(VK_DOWN), Key(VK_DOWN)},
                       Menu({'2', '1'}),
                       {Step(0, [&] { return headless::TopDialog() != select; }), Check([&] {
                          title = Title();
                          WCHAR text[MAX_PATH] = {};
                          GetDlgItemTextW(headless::TopDialog(), static_cast<int>(IDC_SAVE_NAME), text, MAX_PATH);
                          name = text;
                        }),
                        Key(VK_TBACK), Step(VK_TBACK, [&] { return headless::TopDialog() == select; })},
                   })));
  EXPECT_EQ(title, u"File Properties");
  // The name field shows the document's name without its extension.
  EXPECT_EQ(name, u"b");
}

TEST_F(DocumentBrowser, PocketPcOpensThePlainFileDialog) {
  // A fresh device on the pocketpc profile is started and the resources are registered on it, so
  // ShowOpenDialog takes the plain dialog route.
  StartDevice(FindDeviceProfile("pocketpc"));
  RegisterResources(nullptr, &ViewerResources());
  OpenRequest open(docs_);
  std::u16string title;
  // "../", "alpha/", "Zeta/", "A.txt", "b.pdf", "d.txt"
  EXPECT_TRUE(Browse(
      open, {Check([&] { title = Title(); }), Key(VK_DOWN), Key(VK_DOWN), Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN)}));
  // The plain dialog takes its title from lpstrTitle. Its leading "../" row is why four Downs are
  // needed to reach b.pdf.
  EXPECT_EQ(title, u"Select a Document");
  EXPECT_EQ(std::u16string(open.file), Docs("b.pdf"));
}

TEST_F(DocumentBrowser, StorageCardsAreTheVisibleWritableMediaFolders) {
  fs::create_directories(media_ / "card2");
  fs::create_directories(media_ / "locked");
  fs::create_directories(media_ / ".trash");
  std::ofstream(media_ / "file.txt") << "x";
  // With owner write removed, "locked" is not writable. .trash is hidden and file.txt is not a
  // folder, so only card1 and card2 are counted.
  fs::permissions(media_ / "locked", fs::perms::owner_write, fs::perm_options::remove);
  std::vector<std::u16string> seen;
  const int count = EnumStorageCards(
      [](void* context, LPCWSTR path) { static_cast<std::vector<std::u16string>*>(context)->emplace_back(path); },
      &seen);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(seen, (std::vector<std::u16string>{(media_ / "card1").u16string(), (media_ / "card2").u16string()}));
  // With a null callback the function still returns the count.
  EXPECT_EQ(EnumStorageCards(nullptr, nullptr), 2);
}

}  // namespace

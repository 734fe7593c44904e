// The device's plain open and save dialogs, driven by keys on the headless Pocket PC.
#include "platform/filedialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessShell.h"
#include "platform/platform.h"
#include "support/DeviceFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr WCHAR kFilter[] = u"Text\0*.txt\0PDF\0*.pdf\0";
// Dialog item ID of the file list box, which Entries reads through LB_GETCOUNT and LB_GETTEXT.
constexpr int kList = 102;

bool DialogShown() { return headless::TopDialog() != nullptr; }

// A step that presses `key` and types `text` once `until` holds.
InputStep Step(UINT key, std::function<bool()> until, std::u16string text = {}) {
  InputStep step;
  step.key = key;
  step.text = std::move(text);
  step.until = std::move(until);
  return step;
}

// Key and Type both wait for a dialog to be shown; a key of 0 is passed where the step has no key
// to press.
InputStep Key(UINT vk) { return Step(vk, &DialogShown); }
InputStep Type(std::u16string text) { return Step(0, &DialogShown, std::move(text)); }
// Runs `check` once a dialog is shown and the device is idle at that point of the script.
InputStep Check(std::function<void()> check) {
  // The predicate returns false until a dialog is up, so the captured check runs while the dialog
  // is open and its list can be read; returning true lets the script go on.
  return Step(0, [check = std::move(check)] {
    if (!DialogShown()) return false;
    check();
    return true;
  });
}

// Reads every list entry in display order, each into its own MAX_PATH buffer. It must run while a
// dialog is on top, since it looks the list up in headless::TopDialog().
std::vector<std::u16string> Entries() {
  HWND list = GetDlgItem(headless::TopDialog(), kList);
  std::vector<std::u16string> entries;
  const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    WCHAR text[MAX_PATH] = {};
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    entries.emplace_back(text);
  }
  return entries;
}

// A folder with sub/ (holding x.txt), a.txt, B.TXT, c.pdf and notes.txt.
class FileDialogTest : public DeviceTest {
 protected:
  // Each test gets fresh one-byte files under a temporary folder, and the request starts the
  // dialog in that folder with file_ as its MAX_PATH result buffer.
  void SetUp() override {
    StartDevice(FindDeviceProfile("pocketpc"));
    fs::create_directories(root_ / "sub");
    for (const char* name : {"sub/x.txt", "a.txt", "B.TXT", "c.pdf", "notes.txt"}) std::ofstream(root_ / name) << "x";
    request_.lStructSize = 76;
    request_.lpstrFilter = kFilter;
    request_.nFilterIndex = 1;
    request_.lpstrFile = file_;
    request_.nMaxFile = MAX_PATH;
    request_.lpstrInitialDir = folder_.c_str();
  }

  // The steps are queued before the dialog call because the call runs the dialog until the script
  // closes it; the returned value is the dialog's own result.
  BOOL Run(BOOL (*dialog)(OPENFILENAMEW*), std::vector<InputStep> steps) {
    headless::QueueInput(std::move(steps));
    const BOOL result = dialog(&request_);
    EXPECT_TRUE(headless::RunInput(5s));
    return result;
  }

  std::u16string Path(const char* name) const { return (root_ / name).u16string(); }

  // Members initialize in declaration order, and root_ is built from dir_ and folder_ from root_,
  // so these three must keep this order. folder_ must also outlive request_, whose lpstrInitialDir
  // points into it.
  TempDir dir_;
  fs::path root_ = dir_.Path() / "files";
  std::u16string folder_ = root_.u16string();
  WCHAR file_[MAX_PATH] = {};
  OPENFILENAMEW request_{};
};

TEST_F(FileDialogTest, OpenListsTheFilterAndWalksFolders) {
  std::vector<std::u16string> top, inside, back;
  std::u16string title;
  // Down moves from ../ to sub/ and Return opens it, then Return on its ../ comes back. For the
  // result to be sub/x.txt, the last Return must open sub/ again so that Down reaches x.txt before
  // the first soft key accepts it.
  const BOOL chosen =
      Run(&GetOpenFileNameW, {Check([&] {
                                top = Entries();
                                title = headless::TitleText();
                              }),
                              Key(VK_DOWN), Key(VK_RETURN), Check([&] { inside = Entries(); }), Key(VK_RETURN),
                              Check([&] { back = Entries(); }), Key(VK_RETURN), Key(VK_DOWN), Key(VK_TSOFT1)});
  EXPECT_EQ(title, u"Open");
  // Folders come first after ../, then files in name order without regard to case: a, B, notes.
  EXPECT_EQ(top, (std::vector<std::u16string>{u"../", u"sub/", u"a.txt", u"B.TXT", u"notes.txt"}));
  EXPECT_EQ(inside, (std::vector<std::u16string>{u"../", u"x.txt"}));
  EXPECT_EQ(back, top);
  EXPECT_TRUE(chosen);
  EXPECT_EQ(std::u16string(file_), Path("sub/x.txt"));
  // nFileOffset and nFileExtension index into file_: the name starts at x.txt, and the extension
  // is txt without its dot.
  EXPECT_EQ(std::u16string(file_ + request_.nFileOffset), u"x.txt");
  EXPECT_EQ(std::u16string(file_ + request_.nFileExtension), u"txt");
}

TEST_F(FileDialogTest, BackCancelsTheOpenDialog) {
  // The back key closes the dialog with FALSE and leaves file_ as it was, empty.
  EXPECT_FALSE(Run(&GetOpenFileNameW, {Key(VK_TBACK)}));
  EXPECT_EQ(std::u16string(file_), u"");
}

TEST_F(FileDialogTest, SaveAsksBeforeReplacingAnExistingFile) {
  struct Case {
    const char* name;
    std::u16string typed;
    int answer;  // 0: no question expected
    BOOL saved;
    std::u16string path;
  } cases[] = {
      {"replace", u"notes", IDYES, TRUE, Path("notes.txt")},
      {"keep", u"notes", IDNO, FALSE, u""},
      {"new name", u"fresh", 0, TRUE, Path("fresh.txt")},
      {"name with its extension", u"b.log", 0, TRUE, Path("b.log")},
  };
  // file_, the flags, the default extension and the box log are reset for each case, because an
  // earlier case leaves its chosen path in file_.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    file_[0] = u'\0';
    // With lpstrDefExt txt, a typed fresh becomes fresh.txt, while b.log already has an extension
    // and keeps it.
    request_.lpstrDefExt = u"txt";
    request_.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
    // boxes refers to the backend's own log, so any box the dialog shows during Run appears here.
    auto& boxes = headless::Backend().MessageBoxes();
    boxes.clear();
    if (c.answer != 0) headless::Backend().AnswerNextMessageBox(c.answer);
    std::vector<InputStep> steps{Type(c.typed), Key(VK_TSOFT1)};
    // Answering No leaves the save dialog open, so a second soft key cancels it; the dialog then
    // returns FALSE and file_ stays empty.
    if (!c.saved) steps.push_back(Key(VK_TSOFT2));
    EXPECT_EQ(Run(&GetSaveFileNameW, std::move(steps)), c.saved);
    EXPECT_EQ(std::u16string(file_), c.path);
    if (c.answer == 0) {
      EXPECT_TRUE(boxes.empty());
    } else {
      // ASSERT ends the whole test on failure, skipping later cases, before boxes[0] is read.
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, u"notes.txt already exists.\nDo you want to replace it?");
      EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
    }
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/DeviceCore.h"
#include "platform/DrawnMessageBox.h"
#include "platform/ShellTestSupport.h"
#include "platform/cursor.h"
#include "platform/headless/HeadlessShell.h"
#include "platform/headless/InputScript.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "support/DeviceFixture.h"
#include "support/ScopedEnv.h"

namespace {

using ShellTest = DeviceTest;

TEST_F(ShellTest, ProgramsOpenTheirArgumentWithXdgOpen) {
  TempDir data;
  // The data directory points at a fresh temporary folder, so the relative help file name in the
  // peghelp case resolves to the file written below.
  ScopedEnv dataDir("FOLIAN_DATA_DIR", data.Path().string());
  std::ofstream(data.Path() / "help file.htm") << "help";
  const std::string page = (data.Path() / "help file.htm").string();
  const std::string url = "file://" + std::string(data.Path().string()) + "/help%20file.htm";

  struct Case {
    std::u16string program;
    std::u16string argument;
    bool create;                    // CreateProcessW, else ShellExecuteEx
    std::vector<std::string> argv;  // empty: refused
  } cases[] = {
      {u"/Windows/iexplore.exe", u"https://example.org/a b", false, {"xdg-open", "https://example.org/a b"}},
      {u"\\Windows\\IEXPLORE.EXE",
       std::filesystem::path(page + "#main").u16string(),
       false,
       {"xdg-open", url + "#main"}},
      {u"peghelp.exe", u"file:help file.htm#font", true, {"xdg-open", url + "#font"}},
      {u"/x/notes.pdf", u"", false, {"xdg-open", "file:///x/notes.pdf"}},
      {u"/bin/sh", u"-c reboot", false, {}},
      {u"/bin/sh", u"-c reboot", true, {}},
      {u"iexplore.exe", u"", false, {}},
  };
  // LaunchedCommands keeps growing across cases, so expected counts the accepted cases and the
  // record must grow by exactly one for each of them.
  std::size_t expected = 0;
  for (const Case& c : cases) {
    BOOL started;
    if (c.create) {
      // CreateProcessW takes a writable command-line buffer, so the argument is copied into a
      // string of its own first.
      std::u16string line = c.argument;
      PROCESS_INFORMATION process{};
      started = CreateProcessW(c.program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                               &process);
    } else {
      SHELLEXECUTEINFO info{};
      info.cbSize = 60;
      info.lpFile = c.program.c_str();
      info.lpParameters = c.argument.c_str();
      started = ShellExecuteEx(&info);
    }
    // A launch must succeed exactly when the case expects a command line; the program path is
    // printed to show which case failed.
    EXPECT_EQ(started != FALSE, !c.argv.empty()) << std::filesystem::path(c.program).string();
    if (!c.argv.empty()) {
      ++expected;
      // The assert stops the test if the count is off, so back() below never compares against a
      // command from another case.
      ASSERT_EQ(headless::LaunchedCommands().size(), expected);
      EXPECT_EQ(headless::LaunchedCommands().back(), c.argv);
    }
  }
  // This proves the refused cases at the end added nothing after the last accepted one.
  EXPECT_EQ(headless::LaunchedCommands().size(), expected);
}

TEST_F(ShellTest, SpecialFolders) {
  TempDir home;
  ScopedEnv homeDir("HOME", home.Path().string());
  ScopedEnv config("XDG_CONFIG_HOME", (home.Path() / "conf").string());
  // Unsetting the variable keeps the environment running the tests from changing the expected
  // Documents fallback.
  unsetenv("XDG_DOCUMENTS_DIR");
  WCHAR path[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL, FALSE));
  EXPECT_EQ(std::filesystem::path(path), home.Path() / "Documents");

  std::filesystem::create_directories(home.Path() / "conf");
  std::ofstream(home.Path() / "conf" / "user-dirs.dirs") << "# xdg\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
  // The last argument is TRUE this time, so the folder named in user-dirs.dirs, with $HOME
  // expanded, must also be created.
  ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL, TRUE));
  EXPECT_EQ(std::filesystem::path(path), home.Path() / "Papers");
  EXPECT_TRUE(std::filesystem::is_directory(home.Path() / "Papers"));

  ScopedEnv data("FOLIAN_DATA_DIR", "/opt/folian");
  ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_WINDOWS, FALSE));
  EXPECT_EQ(std::u16string(path), u"/opt/folian");
  // Other folder ids are expected to fail.
  EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, 0x1A, FALSE));
}

// Type names follow the extension regardless of case, folders are named Folder, and an unknown
// extension is upper-cased and followed by File. With SHGFI_USEFILEATTRIBUTES the path need not
// exist.
TEST_F(ShellTest, FileInfoNamesTheType) {
  TempDir dir;
  std::ofstream(dir.Path() / "Book.PDF") << "x";
  struct Case {
    std::filesystem::path path;
    DWORD attributes;
    UINT flags;
    std::u16string name, type;
  } cases[] = {
      {dir.Path() / "Book.PDF", 0, 0, u"Book.PDF", u"PDF Document"},
      {dir.Path(), 0, 0, dir.Path().filename().u16string(), u"Folder"},
      {"/none/notes.txt", 0, SHGFI_USEFILEATTRIBUTES, u"notes.txt", u"Text Document"},
      {"/none/data.bin", 0, SHGFI_USEFILEATTRIBUTES, u"data.bin", u"BIN File"},
  };
  for (const Case& c : cases) {
    SHFILEINFO info{};
    const std::u16string path = c.path.u16string();
    ASSERT_NE(
        SHGetFileInfo(path.c_str(), c.attributes, &info, sizeof(info), c.flags | SHGFI_DISPLAYNAME | SHGFI_TYPENAME),
        0u);
    EXPECT_EQ(std::u16string(info.szDisplayName), c.name);
    EXPECT_EQ(std::u16string(info.szTypeName), c.type);
  }
  SHFILEINFO info{};
  // Without SHGFI_USEFILEATTRIBUTES a missing path yields 0.
  EXPECT_EQ(SHGetFileInfo(u"/none/missing.pdf", 0, &info, sizeof(info), SHGFI_TYPENAME), 0u);
}

TEST_F(ShellTest, NoInputPanelAndFullScreenDialogs) {
  SIPINFO sip{};
  ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0));
  const RECT desktop = device().Core().VisibleDesktop();
  EXPECT_EQ(sip.fdwFlags, 0u);
  EXPECT_EQ(sip.rcVisibleDesktop.top, desktop.top);
  // The reported rectangle shares its top with the core's visible desktop and reaches down to the
  // full screen height.
  EXPECT_EQ(sip.rcVisibleDesktop.bottom, device().Profile().screenHeight);
  EXPECT_FALSE(SHSipInfo(SPI_GETPLATFORMTYPE, 0, &sip, 0));

  HWND window = shelltest::MakeOwner(u"Dialog");
  // The window is moved to a small rectangle first, so the equality below proves that SHInitDialog
  // resized it to the visible desktop.
  MoveWindow(window, 10, 40, 50, 50, TRUE);
  SHINITDLGINFO init{SHIDIM_FLAGS, window, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
  ASSERT_TRUE(SHInitDialog(&init));
  RECT rect{};
  GetWindowRect(window, &rect);
  EXPECT_TRUE(EqualRect(&rect, &desktop));
}

TEST_F(ShellTest, MessageBoxesAreInterceptedAndBeepsCounted) {
  // The queued answer serves only the next box; the second box has none queued and answers IDOK.
  headless::Backend().AnswerNextMessageBox(IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"Overwrite?", u"Save As", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"Unable to open or parce the document.", u"Error", MB_OK | MB_ICONERROR), IDOK);
  const auto& boxes = headless::Backend().MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, u"Save As");
  EXPECT_EQ(boxes[1].text, u"Unable to open or parce the document.");
  EXPECT_EQ(boxes[1].type, MB_OK | MB_ICONERROR);
  MessageBeep(MB_ICONQUESTION);
  EXPECT_EQ(headless::Beeps(), (std::vector<UINT>{MB_ICONQUESTION}));
}

// Each case shows a drawn box on top of the owner and answers it with one key. The left soft key
// gives the first answer, and the right key or Back gives the negative one. Once the box is gone,
// the title strip shows the owner again.
TEST_F(ShellTest, DrawnMessageBoxAnswersWithTheSoftKeys) {
  HWND owner = shelltest::MakeOwner(u"Owner");
  struct Case {
    UINT type;
    UINT key;
    int answer;
  } cases[] = {
      {MB_YESNO, VK_TSOFT1, IDYES}, {MB_YESNO, VK_TSOFT2, IDNO},       {MB_YESNO, VK_TBACK, IDNO},
      {MB_OK, VK_RETURN, IDOK},     {MB_OKCANCEL, VK_TBACK, IDCANCEL},
  };
  for (const Case& c : cases) {
    std::u16string title;
    std::vector<std::u16string> captions;
    // The first step presses no key; its callback samples the title strip and captions while the
    // box is up, before the second step sends the answering key.
    headless::QueueInput({InputStep{0,
                                    u"",
                                    [&] {
                                      title = headless::TitleText();
                                      captions = headless::SoftKeyCaptions();
                                      return true;
                                    },
                                    {},
                                    {}},
                          InputStep{c.key, u"", nullptr, {}, {}}});
    EXPECT_EQ(RunDrawnMessageBox(owner, u"Sure?", u"Question", c.type | MB_ICONQUESTION), c.answer) << c.key;
    EXPECT_EQ(title, u"Question");
    // Only MB_YESNO puts Yes on the left key; MB_OK and MB_OKCANCEL both show OK there.
    EXPECT_EQ(captions.front(), (c.type == MB_YESNO ? u"Yes" : u"OK"));
    headless::PumpUntilIdle();
    EXPECT_EQ(headless::TitleText(), u"Owner");
  }
}

// Back with an edit focused erases one character for its down-and-up pair and sends no command;
// with the owner focused, a key-down alone yields IDCANCEL.
TEST_F(ShellTest, BackErasesInAnEditElseCancels) {
  HWND owner = shelltest::MakeOwner(u"Owner");
  HWND edit =
      CreateWindowExW(0, u"edit", u"abc", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, owner, nullptr, nullptr, nullptr);
  SetFocus(edit);
  SHSendBackToFocusWindow(WM_HOTKEY, 0, MAKELPARAM(0, VK_TBACK));
  SHSendBackToFocusWindow(WM_HOTKEY, 0, MAKELPARAM(MOD_KEYUP, VK_TBACK));
  headless::PumpUntilIdle();
  WCHAR text[8];
  GetWindowTextW(edit, text, 8);
  EXPECT_EQ(std::u16string(text), u"ab");
  EXPECT_TRUE(shelltest::Commands().empty());

  SetFocus(owner);
  SHSendBackToFocusWindow(WM_HOTKEY, 0, MAKELPARAM(0, VK_TBACK));
  headless::PumpUntilIdle();
  EXPECT_EQ(shelltest::Commands(), (std::vector<UINT>{IDCANCEL}));
}

}  // namespace

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

#include "app/AppFixture.h"
#include "document/FormatPdf.h"
#include "document/FormatTxt.h"
#include "settings/SettingsKeys.h"
#include "support/PdfWriter.h"

namespace {

class OpenDocumentTest : public AppTest {
 protected:
  static int Open(const std::filesystem::path& path) {
    const int result = App().LoadDocument(CMyString(path.string().c_str()));
    headless::PumpUntilIdle();
    return result;
  }
  // The registry's bytes of `value` under the recent list's key; empty when it is not there.
  static std::string RecentValue(const std::u16string& value) {
    const std::u16string key = std::u16string(kSettingsRootKey) + u"\\Recent";
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, 0, &handle) != ERROR_SUCCESS) return {};
    char data[4096] = {};
    DWORD size = sizeof(data);
    DWORD type = 0;
    const LONG result = RegQueryValueExW(handle, value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(handle);
    return result == ERROR_SUCCESS ? std::string(data, size) : std::string();
  }
  std::filesystem::path WritePdf(const std::string& name) {
    PdfWriter writer;
    writer.AddPages(GeneratePages(3, 20));
    const auto path = Files() / name;
    writer.Write(path);
    return path;
  }
};

TEST_F(OpenDocumentTest, OpenErrorsLeaveNoDocumentAndSayWhy) {
  const auto damaged = Files() / "damaged.pdf";
  ASSERT_TRUE(WriteDamagedPdf(damaged));
  const auto unreadable = WriteText("locked.txt", "secret");
  ::chmod(unreadable.c_str(), 0);
  struct Case {
    std::filesystem::path path;
    const char16_t* caption;
  };
  const Case cases[] = {
      {Files() / "missing.txt", nullptr},
      {Files(), nullptr},
      {damaged, u"File Open Error"},
  };
  ASSERT_TRUE(Start(WriteBook("book.txt", 50)));
  for (const Case& test : cases) {
    MessageBoxes().clear();
    EXPECT_NE(Open(test.path), 0) << test.path;
    EXPECT_EQ(Document(), nullptr) << test.path;
    ASSERT_EQ(MessageBoxes().size(), 1U) << test.path;
    if (test.caption != nullptr) {
      EXPECT_EQ(MessageBoxes()[0].caption, test.caption);
      EXPECT_EQ(MessageBoxes()[0].text,
                u"Unable to open or parce the document.\r\nThe document is damaged or is not a "
                u"PDF document.\r\n" +
                    test.path.u16string());
    }
  }
  if (::geteuid() != 0) {
    MessageBoxes().clear();
    EXPECT_NE(Open(unreadable), 0);
    EXPECT_EQ(Document(), nullptr);
    EXPECT_EQ(MessageBoxes().size(), 1U);
  }
}

// A file named .pdf without "%PDF-" in its first kilobyte is refused before the engine scans it
// for objects, which for a large file took minutes: a 3 GiB sparse file is refused as damaged.
TEST_F(OpenDocumentTest, FileWithoutAPdfHeaderIsRefusedAsDamaged) {
  const auto huge = Files() / "huge.pdf";
  {
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{3} << 30), 0);
    ::close(fd);
  }
  const auto late = WriteText("late.pdf", std::string(1024, ' ') + "%PDF-1.4\n");
  ASSERT_TRUE(Start(WriteBook("book.txt", 20)));
  for (const auto& path : {huge, late}) {
    MessageBoxes().clear();
    EXPECT_EQ(Open(path), -1) << path;
    EXPECT_EQ(Document(), nullptr);
    ASSERT_EQ(MessageBoxes().size(), 1U);
    EXPECT_EQ(MessageBoxes()[0].caption, u"File Open Error");
    const std::u16string& text = MessageBoxes()[0].text;
    EXPECT_EQ(text.substr(0, text.find(u'\r')), u"Unable to open or parce the document.");
    EXPECT_NE(text.find(path.u16string()), std::u16string::npos) << "the message names the file";
  }
}

// What the view showed while the engine read the file, seen by a window of the test that is
// posted a message before the open and then presses Back.
struct SeenWhileOpening {
  bool opening = false;
  bool busy = false;
  int inked = 0;  // pixels of the view that are not white
};
SeenWhileOpening seenWhileOpening;

LRESULT OpeningProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_USER) return DefWindowProcW(hwnd, message, wParam, lParam);
  UpdateWindow(FolianApp->MainWindow);
  seenWhileOpening = {FolianApp->Opening, FolianApp->BusyCursorShown == 1, 0};
  const RECT client = ViewProbe::Client();
  for (int y = 0; y < client.bottom; ++y) {
    for (int x = 0; x < client.right; ++x) seenWhileOpening.inked += ViewProbe::Pixel(x, y) != RGB(255, 255, 255);
  }
  PostMessageW(FolianApp->MainWindow, WM_KEYDOWN, VK_TBACK, 0);
  return 0;
}

// The engine reads a PDF document off the window's thread while the view shows "Opening..."
// and the wait cursor; Back gives the open up at once, the document read meanwhile is thrown
// away, and the viewer goes on as before.
TEST_F(OpenDocumentTest, BackGivesAPdfOpenUpAndTheViewerGoesOn) {
  const auto pdf = WritePdf("book.pdf");
  ASSERT_TRUE(Start(WriteBook("first.txt", 20)));
  WNDCLASSW probeClass{};
  probeClass.lpfnWndProc = &OpeningProbeProc;
  probeClass.lpszClassName = u"OpeningProbe";
  ASSERT_NE(RegisterClassW(&probeClass), 0);
  HWND probe = CreateWindowExW(0, u"OpeningProbe", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(probe, nullptr);
  std::promise<void> release;
  App().BeforeEngineOpen = [released = release.get_future().share()] { released.wait(); };
  seenWhileOpening = {};
  PostMessageW(probe, WM_USER, 0, 0);
  MessageBoxes().clear();
  EXPECT_EQ(Open(pdf), kOpenCancelled);
  release.set_value();
  EXPECT_TRUE(seenWhileOpening.opening);
  EXPECT_TRUE(seenWhileOpening.busy);
  EXPECT_GT(seenWhileOpening.inked, 0) << "the view shows \"Opening...\"";
  EXPECT_FALSE(App().Opening);
  EXPECT_EQ(App().BusyCursorShown, 0U);
  EXPECT_EQ(Document(), nullptr);
  EXPECT_TRUE(MessageBoxes().empty());

  App().BeforeEngineOpen = nullptr;
  EXPECT_EQ(Open(pdf), 0);
  ASSERT_NE(Document(), nullptr);
  EXPECT_STREQ(App().DocumentPath.Text(), pdf.c_str());
  EXPECT_TRUE(MessageBoxes().empty());
  DestroyWindow(probe);
}

// A PDF of pages without text (a scan) opens, and once its pagination completes the viewer says
// why it shows only the pages' notes, with the page count: once per opening, not after a re-flow;
// a document with some text says nothing.
TEST_F(OpenDocumentTest, DocumentWithoutTextIsExplainedOncePerOpening) {
  struct Case {
    const char* name;
    std::vector<PdfPage> pages;  // an empty page is written as a picture
    const char16_t* told;        // none: no message
  };
  const Case cases[] = {
      {"scan.pdf", {{}, {}, {}}, u"This document has no text to reflow: its pages are images.\r\nIt has 3 pages."},
      {"one.pdf", {{}}, u"This document has no text to reflow: its pages are images.\r\nIt has 1 page."},
      {"mixed.pdf", {{}, {"Some text"}, {}}, nullptr},
  };
  ASSERT_TRUE(Start(WriteBook("book.txt", 50)));
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    PdfWriter writer;
    for (const PdfPage& page : test.pages) {
      if (page.empty()) {
        writer.AddImagePage();
      } else {
        ASSERT_TRUE(writer.AddPage(page));
      }
    }
    const auto path = Files() / test.name;
    ASSERT_TRUE(writer.Write(path));
    for (int opening = 0; opening < 2; ++opening) {
      MessageBoxes().clear();
      ASSERT_EQ(Open(path), 0);
      ASSERT_TRUE(WaitForPagination());
      headless::PumpUntilIdle();
      ASSERT_NE(Document(), nullptr) << "the document stays open";
      if (test.told == nullptr) {
        EXPECT_TRUE(MessageBoxes().empty());
        continue;
      }
      ASSERT_EQ(MessageBoxes().size(), 1U) << "opening " << opening;
      EXPECT_EQ(MessageBoxes()[0].text, test.told);
      EXPECT_EQ(MessageBoxes()[0].caption, u"Folian Mobile");
      EXPECT_EQ(MessageBoxes()[0].type, MB_ICONINFORMATION);
      Command(IDM_REFLOW);
      ASSERT_TRUE(WaitForPagination());
      headless::PumpUntilIdle();
      EXPECT_EQ(MessageBoxes().size(), 1U) << "not told again after a re-flow";
    }
  }
}

TEST_F(OpenDocumentTest, ExtensionChoosesTheSourceWhateverItsCase) {
  const auto upper = WritePdf("BOOK.PDF");
  ASSERT_TRUE(Start(upper));
  EXPECT_NE(dynamic_cast<CFormat_PDF*>(Document()), nullptr);
  EXPECT_EQ(Open(WriteText("notes", "no extension\n")), 0);
  EXPECT_NE(dynamic_cast<CFormat_TXT*>(Document()), nullptr);
  EXPECT_EQ(App().LeftKeyMode, LEFT_KEY_OPEN);
  EXPECT_EQ(headless::SoftKeyCaptions().front(), u"Open");
}

TEST_F(OpenDocumentTest, RecentKeepsTheLastFourNewestFirst) {
  std::vector<std::filesystem::path> books;
  for (int i = 0; i < 5; ++i) books.push_back(WriteBook("book" + std::to_string(i) + ".txt", 20));
  ASSERT_TRUE(Start(books[0]));
  for (std::size_t i = 1; i < books.size(); ++i) ASSERT_EQ(Open(books[i]), 0);
  ASSERT_EQ(App().RecentMenu.GetCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(App().RecentMenu.GetLocation(i).Text(), books[4 - i].c_str());
  EXPECT_EQ(RecentValue(u"Name0"), std::string("book4.txt") + '\0');
  EXPECT_EQ(RecentValue(u"Location3"), books[1].string() + '\0');

  // A missing document chosen from the list is reported; the open one stays, and so does the
  // entry when the user keeps it.
  std::filesystem::remove(books[2]);
  MessageBoxes().clear();
  headless::Backend().AnswerNextMessageBox(IDNO);
  Command(IDM_RECENT_FIRST + 2);
  ASSERT_NE(Document(), nullptr);
  EXPECT_STREQ(App().DocumentPath.Text(), books[4].c_str());
  EXPECT_EQ(MessageBoxes().size(), 1U);
  EXPECT_EQ(App().RecentMenu.GetCount(), 4);
  EXPECT_STREQ(App().RecentMenu.GetLocation(2).Text(), books[2].c_str());

  Command(IDM_RECENT_FIRST + 3);
  ASSERT_NE(Document(), nullptr);
  EXPECT_STREQ(App().RecentMenu.GetLocation(0).Text(), books[1].c_str());

  Command(IDM_CLEAR_RECENT);
  EXPECT_EQ(App().RecentMenu.GetCount(), 0);
  EXPECT_EQ(RecentValue(u"Name0"), std::string("book1.txt") + '\0');
  Command(IDM_EXIT);
  for (int slot = 0; slot < 8; ++slot) {
    const std::u16string digit(1, static_cast<char16_t>(u'0' + slot));
    EXPECT_EQ(RecentValue(u"Name" + digit), std::string(1, '\0'));
    EXPECT_EQ(RecentValue(u"Location" + digit), std::string(1, '\0'));
  }
}

// Leaving the viewer by closing its window keeps what Exit keeps: here an emptied recent list.
TEST_F(OpenDocumentTest, ClosingTheWindowKeepsTheStateAsExitDoes) {
  for (const bool exitCommand : {true, false}) {
    SCOPED_TRACE(exitCommand ? "Exit" : "window closed");
    const auto book = WriteBook("book.txt", 20);
    ASSERT_TRUE(Start(book));
    ASSERT_EQ(App().RecentMenu.GetCount(), 1);
    Command(IDM_CLEAR_RECENT);
    ASSERT_EQ(RecentValue(u"Name0"), std::string("book.txt") + '\0') << "kept until the viewer ends";
    if (exitCommand) {
      Command(IDM_EXIT);
    } else {
      SendMessageW(App().MainWindow, WM_CLOSE, 0, 0);
      headless::PumpUntilIdle();
    }
    EXPECT_EQ(RecentValue(u"Name0"), std::string(1, '\0'));
    EndViewer();
  }
}

// What is typed after a refused try: into the first field ("User"), then into the second
// ("Password:").
struct PasswordCase {
  const char16_t* first;
  const char16_t* second;
};

class PasswordRetryTest : public OpenDocumentTest, public ::testing::WithParamInterface<PasswordCase> {};

// A refused try empties both fields and puts the focus on the first, so the next typing starts
// afresh there; either password opens the document from either field.
TEST_P(PasswordRetryTest, EncryptedPdfFromTheCommandLineAsksForItsPasswords) {
  const PasswordCase& c = GetParam();
  const auto plain = WritePdf("plain.pdf");
  const auto locked = Files() / "locked.pdf";
  ASSERT_TRUE(EncryptWithQpdf(plain, locked, "reader", "owner"));
  std::vector<InputStep> steps = {Text(u"wrong"), Key(VK_DOWN), Text(u"guess"), Key(VK_TSOFT1)};
  if (*c.first != u'\0') steps.push_back(Text(c.first));
  if (*c.second != u'\0') steps.insert(steps.end(), {Key(VK_DOWN), Text(c.second)});
  steps.push_back(Key(VK_TSOFT1));
  headless::QueueInput(std::move(steps));
  ASSERT_TRUE(Start(locked));
  ASSERT_EQ(MessageBoxes().size(), 1U);
  EXPECT_EQ(MessageBoxes()[0].text, u"Incorrect login or passowrd");
  EXPECT_EQ(MessageBoxes()[0].caption, u"Internal error");
  ASSERT_NE(Document(), nullptr);
  ASSERT_TRUE(WaitForPagination());
  EXPECT_EQ(Document()->currentPage, 0);
  EXPECT_GT(App().Screen.LineCount(), 0);
  EXPECT_STREQ(App().RecentMenu.GetLocation(0).Text(), locked.c_str());
}

INSTANTIATE_TEST_SUITE_P(EitherPasswordInEitherField, PasswordRetryTest,
                         ::testing::Values(PasswordCase{u"reader", u""}, PasswordCase{u"owner", u""},
                                           PasswordCase{u"", u"reader"}, PasswordCase{u"", u"owner"},
                                           PasswordCase{u"nobody", u"reader"}));

TEST_F(OpenDocumentTest, CancelledPasswordLeavesTheViewEmpty) {
  const auto plain = WritePdf("plain.pdf");
  const auto locked = Files() / "locked.pdf";
  ASSERT_TRUE(EncryptWithQpdf(plain, locked, "reader", "owner"));
  headless::QueueInput({Key(VK_TSOFT2)});
  ASSERT_TRUE(Start(locked));
  EXPECT_EQ(Document(), nullptr);
  EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(OpenDocumentTest, HandedOverPathOpensInTheRunningViewer) {
  ASSERT_TRUE(Start(WriteBook("first.txt", 20)));
  const auto second = WriteBook("second.txt", 20);
  const std::string narrow = second.string();
  const std::u16string path(narrow.begin(), narrow.end());
  COPYDATASTRUCT data{};
  data.dwData = 2;
  data.cbData = static_cast<DWORD>((path.size() + 1) * 2);
  data.lpData = const_cast<char16_t*>(path.c_str());
  SendMessageW(App().MainWindow, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  EXPECT_STREQ(App().DocumentPath.AfterLast('/').Text(), "first.txt");
  data.dwData = 1;
  SendMessageW(App().MainWindow, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  headless::PumpUntilIdle();
  EXPECT_STREQ(App().DocumentPath.Text(), second.c_str());
  ASSERT_NE(Document(), nullptr);
}

// A recent document moved or deleted since: the book being read stays open, the message names the
// missing file and why, and the entry goes when the user says Yes.
TEST_F(OpenDocumentTest, RecentEntryOfAMissingDocumentKeepsTheOpenBook) {
  const struct {
    int answer;
    int entriesLeft;
  } cases[] = {{IDNO, 2}, {IDYES, 1}};
  const std::filesystem::path reading = WriteBook("reading.txt", 300);
  const std::filesystem::path moved = WriteBook("moved.txt", 30);
  ASSERT_TRUE(Start(moved));
  ASSERT_EQ(Open(reading), 0);
  std::filesystem::remove(moved);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    MessageBoxes().clear();
    headless::Backend().AnswerNextMessageBox(c.answer);
    EXPECT_EQ(App().OpenRecent(1), kFileNotOpened);
    ASSERT_NE(Document(), nullptr);
    EXPECT_STREQ(App().DocumentPath.Text(), reading.c_str());
    ASSERT_EQ(MessageBoxes().size(), 1U);
    EXPECT_EQ(MessageBoxes()[0].caption, u"Recent");
    EXPECT_EQ(MessageBoxes()[0].text, u"The document cannot be found:\r\n" + moved.u16string() +
                                          u"\r\nNo such file or directory\r\nRemove it from the Recent list?");
    EXPECT_EQ(App().RecentMenu.GetCount(), c.entriesLeft);
    EXPECT_EQ(GetMenuItemCount(App().RecentMenu.GetPopup()), c.entriesLeft + 2);
  }
  EXPECT_EQ(RecentValue(u"Location1"), std::string(1, '\0'));
}

}  // namespace

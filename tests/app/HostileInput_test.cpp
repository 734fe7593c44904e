// What a user, another program or a damaged disk can hand the viewer as a document or as its
// settings. A document that cannot be opened is refused with a message and, in a headless run, an
// exit status of its kind; the viewer then opens another document as if nothing had happened.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/AppFixture.h"
#include "app/ViewerProcess.h"
#include "document/DocumentFile.h"
#include "support/PdfWriter.h"
#include "support/ScopedEnv.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (char16_t unit : text) out += static_cast<char>(unit);  // the messages are ASCII
  return out;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A sparse file of `size` bytes: no disk space, and a size beyond 32-bit positions.
bool MakeSparse(const fs::path& path, off_t size) {
  std::ofstream(path) << "Text.\n";
  return ::truncate(path.c_str(), size) == 0;
}

class HostileInputTest : public AppTest {
 protected:
  struct Outcome {
    int exitCode;
    std::string output;
  };
  // A headless run with its own settings, instance and cache folders.
  Outcome Run(const std::vector<std::string>& arguments, EnvChanges changes = {}) {
    EnvChanges all{{"FOLIAN_CONFIG_DIR", childConfig_.Path().string()},
                   {"XDG_RUNTIME_DIR", runtime_.Path().string()},
                   {"XDG_CACHE_HOME", cacheHome_.Path().string()}};
    for (const auto& change : changes) {
      std::erase_if(all, [&](const auto& entry) { return entry.first == change.first; });
      all.push_back(change);
    }
    Viewer viewer(arguments, all, Files() / "output.log");
    const int code = viewer.Wait(120s);
    return {code, viewer.Output()};
  }
  // The lines of the message boxes a headless run told on standard error.
  static std::string BoxLine(const char* caption, const std::string& text) {
    return "folian: message \"" + std::string(caption) + "\": " + text;
  }

  TempDir childConfig_;
  TempDir runtime_;
  TempDir cacheHome_;
};

class HostileDocumentTest;

struct DocumentCase {
  const char* name;
  std::function<fs::path(HostileDocumentTest&)> make;  // the path given as the document
  int exitCode;                                        // of a headless run
  const char* reason;                                  // after "cannot open PATH: "; null: it opens
  const char* caption;                                 // of the message box; null: none
  const char* message;
};

class HostileDocumentTest : public HostileInputTest {
 protected:
  fs::path Make(const DocumentCase& c) { return c.make(*this); }

 public:
  fs::path Text(const std::string& name) { return WriteBook(name, 40); }
  fs::path Raw(const std::string& name, const std::string& bytes) { return WriteText(name, bytes); }
  fs::path Folder() {
    fs::create_directories(Files() / "a folder");
    return Files() / "a folder";
  }
  fs::path Fifo() {
    const fs::path path = Files() / "pipe.txt";
    ::mkfifo(path.c_str(), 0600);
    return path;
  }
  fs::path Loop() {
    fs::create_symlink("loop-b.txt", Files() / "loop-a.txt");
    fs::create_symlink("loop-a.txt", Files() / "loop-b.txt");
    return Files() / "loop-a.txt";
  }
  fs::path Huge(const std::string& name, off_t size) {
    const fs::path path = Files() / name;
    EXPECT_TRUE(MakeSparse(path, size)) << "no sparse file";
    return path;
  }
};

constexpr const char* kCannotOpen = "Can't open the file\r\nNo such file or directory";

const DocumentCase kDocumentCases[] = {
    {"a newline in the path", [](HostileDocumentTest& t) { return t.Text("line\nbreak.txt"); }, 0, nullptr, nullptr,
     nullptr},
    {"quotes in the path", [](HostileDocumentTest& t) { return t.Text("\"quoted\" 'name'.txt"); }, 0, nullptr, nullptr,
     nullptr},
    {"a path that is not UTF-8", [](HostileDocumentTest& t) { return t.Text("stray\xFF\xFE.txt"); }, 3,
     "the path is not valid UTF-8", "Error", kCannotOpen},
    {"a folder", [](HostileDocumentTest& t) { return t.Folder(); }, 3, "Is a directory", "Error",
     "Can't open the file\r\nIt is a folder, not a document."},
    {"a named pipe", [](HostileDocumentTest& t) { return t.Fifo(); }, 3, "it is a named pipe, not a document", "Error",
     "Can't open the file\r\nIt is a named pipe, not a document."},
    {"/dev/zero", [](HostileDocumentTest&) { return fs::path("/dev/zero"); }, 3, "it is a device, not a document",
     "Error", "Can't open the file\r\nIt is a device, not a document."},
    {"/dev/urandom", [](HostileDocumentTest&) { return fs::path("/dev/urandom"); }, 3, "it is a device, not a document",
     "Error", "Can't open the file\r\nIt is a device, not a document."},
    {"a symbolic link loop", [](HostileDocumentTest& t) { return t.Loop(); }, 3, "Too many levels of symbolic links",
     "Error", "Can't open the file\r\nToo many levels of symbolic links"},
    {"an empty PDF", [](HostileDocumentTest& t) { return t.Raw("empty.pdf", ""); }, 4, "the PDF document is damaged",
     "File Open Error", "Unable to open or parce the document.\r\nThe document is damaged or is not a PDF document."},
    {"a PDF header and garbage",
     [](HostileDocumentTest& t) { return t.Raw("garbage.pdf", "%PDF-1.7\n\x01\xFF garbage \x80\x81\n%%EOF\n"); }, 4,
     "the PDF document is damaged", "File Open Error",
     "Unable to open or parce the document.\r\nThe document is damaged or is not a PDF document."},
    {"a text of 2 GiB", [](HostileDocumentTest& t) { return t.Huge("huge.txt", off_t{1} << 31); }, 3,
     "a text document must be smaller than 2 GiB", "Error",
     "Can't open the file\r\nA text document must be smaller than 2 GiB."},
    // Its size in 32 bits is 1: it must not pass for a one-byte text.
    {"a text of 4 GiB and a byte", [](HostileDocumentTest& t) { return t.Huge("huger.txt", (off_t{1} << 32) + 1); }, 3,
     "a text document must be smaller than 2 GiB", "Error",
     "Can't open the file\r\nA text document must be smaller than 2 GiB."},
};

// The headless run: its exit status, the path and reason on standard error, the message box.
TEST_F(HostileDocumentTest, HeadlessRunEndsWithTheKindOfFailureAndItsMessage) {
  for (const DocumentCase& c : kDocumentCases) {
    SCOPED_TRACE(c.name);
    const fs::path document = Make(c);
    const Outcome outcome = Run({"--headless", "--keys", "wait=pagination", document.string()});
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.output;
    if (c.reason != nullptr) {
      EXPECT_NE(outcome.output.find("folian: cannot open " + document.string() + ": " + c.reason), std::string::npos)
          << outcome.output;
    } else {
      EXPECT_EQ(outcome.output.find("cannot open"), std::string::npos) << outcome.output;
    }
    if (c.message != nullptr) {
      EXPECT_EQ(Count(outcome.output, BoxLine(c.caption, c.message)), 1U) << outcome.output;
    } else {
      EXPECT_EQ(outcome.output.find("folian: message"), std::string::npos) << outcome.output;
    }
  }
}

// In one viewer, each refused document leaves no document open, says why once, and the next
// document opens.
TEST_F(HostileDocumentTest, ViewerOpensAnotherDocumentAfterEachRefusal) {
  const fs::path good = WriteBook("good.txt", 300);
  ASSERT_TRUE(Start(good));
  ASSERT_NE(Document(), nullptr);
  for (const DocumentCase& c : kDocumentCases) {
    SCOPED_TRACE(c.name);
    const fs::path document = Make(c);
    MessageBoxes().clear();
    const int result = App().LoadDocument(CMyString(document.c_str()));
    headless::PumpUntilIdle();
    if (c.message != nullptr) {
      EXPECT_NE(result, 0);
      EXPECT_EQ(Document(), nullptr);
      ASSERT_EQ(MessageBoxes().size(), 1U);
      // The message names the document on its last line.
      EXPECT_EQ(Utf8(MessageBoxes().front().text), c.message + std::string("\r\n") + document.string());
      EXPECT_EQ(Utf8(MessageBoxes().front().caption), c.caption);
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(MessageBoxes().empty());
    }
    ASSERT_EQ(App().LoadDocument(CMyString(good.c_str())), 0);
    ASSERT_NE(Document(), nullptr);
    ASSERT_TRUE(WaitForPagination());
    EXPECT_GT(Document()->pageCount.load(), 1);
  }
}

// Paths on the system are UTF-8 whatever the documents' code page: a name with accents opens in
// both.
TEST_F(HostileDocumentTest, NameWithAccentsOpensInEitherCodePage) {
  const fs::path document = Text("caf\xC3\xA9 cr\xC3\xA8me.txt");
  for (const char* codePage : {"utf-8", "1252"}) {
    SCOPED_TRACE(codePage);
    const Outcome outcome = Run({"--headless", "--codepage", codePage, document.string()});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(outcome.output.find("folian: message"), std::string::npos) << outcome.output;
  }
}

// Permissions stop a user, not root: as root these runs drop to the user "nobody" (setpriv), whom
// the folders they use let in.
class UnprivilegedTest : public HostileInputTest {
 protected:
  void SetUp() override {
    HostileInputTest::SetUp();
    if (::geteuid() != 0) return;
    if (!fs::exists(kSetpriv)) GTEST_SKIP() << "running as root without " << kSetpriv << " to drop privileges";
    launcher_ = {kSetpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    for (const fs::path& folder : {Files(), childConfig_.Path(), runtime_.Path(), cacheHome_.Path()}) {
      fs::permissions(folder, fs::perms::all);
    }
  }
  Outcome RunUnprivileged(const std::vector<std::string>& arguments, const EnvChanges& extra = {}) {
    EnvChanges changes{{"FOLIAN_CONFIG_DIR", childConfig_.Path().string()},
                       {"XDG_RUNTIME_DIR", runtime_.Path().string()},
                       {"XDG_CACHE_HOME", cacheHome_.Path().string()}};
    changes.insert(changes.end(), extra.begin(), extra.end());
    Viewer viewer(arguments, changes, Files() / "output.log", launcher_);
    const int code = viewer.Wait(120s);
    return {code, viewer.Output()};
  }

  static constexpr const char* kSetpriv = "/usr/bin/setpriv";
  std::vector<std::string> launcher_;
};

TEST_F(UnprivilegedTest, FileWithoutReadPermissionIsRefused) {
  const fs::path document = WriteBook("private.txt", 20);
  fs::permissions(document, fs::perms::none);
  const Outcome outcome = RunUnprivileged({"--headless", document.string()});
  EXPECT_EQ(outcome.exitCode, 3) << outcome.output;
  EXPECT_NE(outcome.output.find("folian: cannot open " + document.string() + ": Permission denied"), std::string::npos)
      << outcome.output;
  EXPECT_EQ(Count(outcome.output, BoxLine("Error", "Can't open the file\r\nPermission denied\r\n" + document.string())),
            1U)
      << outcome.output;
}

// A document in a folder its reader may not write to: it opens, and its cache file goes to the
// user's cache folder.
TEST_F(UnprivilegedTest, DocumentInAFolderWithoutWritePermissionKeepsItsCacheInTheCacheFolder) {
  fs::create_directories(Files() / "shelf");
  const fs::path document = Files() / "shelf" / "book.txt";
  {
    std::ofstream out(document);
    for (int i = 1; i <= 400; ++i) out << "Line " << i << " of the book.\n";
  }
  fs::permissions(Files() / "shelf", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
  if (::geteuid() != 0) fs::permissions(Files() / "shelf", fs::perms::owner_write, fs::perm_options::remove);
  const Outcome outcome = RunUnprivileged({"--headless", "--keys", "wait=pagination", document.string()});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
  EXPECT_EQ(outcome.output.find("folian: message"), std::string::npos) << outcome.output;
  EXPECT_FALSE(fs::exists(document.string() + ".fpc"));
  int cached = 0;
  for (const auto& entry : fs::directory_iterator(cacheHome_.Path() / "folian")) {
    cached += entry.path().filename().string().ends_with("-book.txt.fpc") ? 1 : 0;
  }
  EXPECT_EQ(cached, 1);
}

// A name too long for the cache file beside it (a limit of the file system, root included): the
// document opens and its cache file goes to the user's cache folder, where the next run finds it.
TEST_F(HostileInputTest, CacheThatCannotBeWrittenBesideTheDocumentGoesToTheCacheFolder) {
  const fs::path document = WriteBook(std::string(247, 'n') + ".txt", 400);
  const Outcome first = Run({"--headless", "--keys", "wait=pagination,Right,Right", document.string()});
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_EQ(first.output.find("folian: message"), std::string::npos) << first.output;
  EXPECT_FALSE(fs::exists(document.string() + ".fpc"));
  std::vector<fs::path> cached;
  for (const auto& entry : fs::directory_iterator(cacheHome_.Path() / "folian")) cached.push_back(entry.path());
  ASSERT_EQ(cached.size(), 1U);
  EXPECT_TRUE(cached.front().filename().string().ends_with("nnn.fpc")) << cached.front();

  // Reopened in this process (the same cache folder), it comes back on its third screen.
  const ScopedEnv cacheHome("XDG_CACHE_HOME", cacheHome_.Path().string());
  ASSERT_TRUE(Start(document));
  EXPECT_EQ(Document()->currentPage, 2);
  EXPECT_EQ(Document()->paginationStatus.load(), kPaginationComplete);
}

// A settings folder that cannot be made (its parent is a file, which stops root too): the viewer
// runs, and says once in a message box and once on standard error that settings are not kept.
TEST_F(HostileInputTest, SettingsThatCannotBeSavedAreSaidOnce) {
  const fs::path blocker = WriteText("not-a-folder", "x");
  const fs::path book = WriteBook("book.txt", 400);
  const Outcome outcome = Run({"--headless", "--keys", "wait=pagination,Right", book.string()},
                              {{"FOLIAN_CONFIG_DIR", (blocker / "folian").string()}});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
  const std::string reason = "Settings cannot be saved: Not a directory.";
  EXPECT_EQ(Count(outcome.output, "folian: " + reason + " Changes will be lost when the viewer closes."), 1U)
      << outcome.output;
  EXPECT_EQ(Count(outcome.output, BoxLine("Warning", reason + "\r\nChanges will be lost when the viewer closes.")), 1U)
      << outcome.output;
  EXPECT_EQ(Count(outcome.output, "Settings cannot be saved"), 2U) << outcome.output;
  EXPECT_EQ(Count(outcome.output, "folian: message"), 1U) << outcome.output;
}

// A settings file of garbage is set aside whole as registry.bad; the viewer starts with the
// defaults, says so once, and the next start finds a sound file and says nothing.
TEST_F(HostileInputTest, GarbageSettingsFileIsSetAsideAndTheDefaultsUsed) {
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
  std::ofstream(childConfig_.Path() / "registry", std::ios::binary) << garbage;
  const fs::path book = WriteBook("book.txt", 40);
  const Outcome first = Run({"--headless", book.string()});
  EXPECT_EQ(first.exitCode, 0) << first.output;
  EXPECT_EQ(ReadWhole(childConfig_.Path() / "registry.bad"), garbage);
  const std::string said =
      "The settings file was damaged and has been set aside as registry.bad.\r\n"
      "Settings that could not be read are back at their defaults.";
  EXPECT_EQ(Count(first.output, BoxLine("Warning", said)), 1U) << first.output;
  EXPECT_EQ(Count(first.output, "set aside as " + (childConfig_.Path() / "registry.bad").string()), 1U) << first.output;

  const Outcome second = Run({"--headless", book.string()});
  EXPECT_EQ(second.exitCode, 0) << second.output;
  EXPECT_EQ(second.output.find("registry"), std::string::npos) << second.output;
  EXPECT_EQ(second.output.find("folian: message"), std::string::npos) << second.output;
  EXPECT_NE(ReadWhole(childConfig_.Path() / "registry").find(book.filename().string()), std::string::npos)
      << "the recent list is kept again";
}

// A text cut short or deleted while it is paginated: pagination ends, every screen it mapped reads
// within the file as it is now, and the viewer goes on with another document.
TEST_F(HostileInputTest, TextTruncatedOrDeletedWhilePaginatingLeavesAUsableViewer) {
  enum class Change { Truncate, Delete };
  const fs::path other = WriteBook("other.txt", 300);
  ASSERT_TRUE(Start(other));
  for (const Change change : {Change::Truncate, Change::Delete}) {
    SCOPED_TRACE(change == Change::Truncate ? "truncated" : "deleted");
    const fs::path book = WriteBook(change == Change::Truncate ? "truncated.txt" : "deleted.txt", 200000);
    ASSERT_EQ(App().LoadDocument(CMyString(book.c_str())), 0);
    if (change == Change::Truncate) {
      fs::resize_file(book, 5000);
    } else {
      fs::remove(book);
    }
    ASSERT_TRUE(WaitForPagination());
    const int screens = Document()->EntryCount() - 1;
    for (int index = 0; index < screens; ++index) {
      CTextBufor text;
      const int status = Document()->GetScreenText(index, text);
      ASSERT_TRUE(status == 0 || status == kScreenNotAvailable) << index;
      if (change == Change::Truncate && status == 0) {
        EXPECT_LE(text.Length(), 5000);
      }
    }
    for (int step = 0; step < 5; ++step) Command(IDM_NEXT_PAGE);
    ASSERT_EQ(App().LoadDocument(CMyString(other.c_str())), 0);
    ASSERT_TRUE(WaitForPagination());
    EXPECT_GT(Document()->pageCount.load(), 1);
    if (change == Change::Delete) {
      EXPECT_FALSE(fs::exists(book.string() + ".fpc")) << "no cache file without its document";
    }
  }
}

// A PDF cut short while its pages are extracted: the pagination fails or ends, nothing crashes,
// and another document opens.
TEST_F(HostileInputTest, PdfTruncatedWhilePaginatingLeavesAUsableViewer) {
  PdfWriter writer;
  ASSERT_TRUE(writer.AddPages(GeneratePages(400, 36)));
  const fs::path book = Files() / "long.pdf";
  ASSERT_TRUE(writer.Write(book));
  ASSERT_TRUE(Start(book));
  ASSERT_NE(Document(), nullptr);
  fs::resize_file(book, fs::file_size(book) / 3);
  ASSERT_TRUE(WaitForPagination());
  for (int step = 0; step < 5; ++step) Command(IDM_NEXT_PAGE);
  const fs::path other = WriteBook("other.txt", 300);
  ASSERT_EQ(App().LoadDocument(CMyString(other.c_str())), 0);
  ASSERT_TRUE(WaitForPagination());
  EXPECT_GT(Document()->pageCount.load(), 1);
}

// Save As Text from the menu (File, Save As Text, Save) of a headless run; the text of a document
// outside the documents folder is proposed as novel.txt in it, and the overwrite question answered
// Yes.
constexpr const char* kSaveAsTextKeys = "wait=pagination,F2,1,2,F1";

fs::path WriteNovel(const fs::path& path) {
  PdfWriter writer;
  writer.AddPages(GeneratePages(3, 40));
  writer.Write(path);
  return path;
}

std::vector<std::string> FolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

// A folder the user may not write to: the old text stays whole, the reason is given and the
// headless run fails.
TEST_F(UnprivilegedTest, SaveAsTextIntoAFolderWithoutWritePermissionKeepsTheOldFile) {
  const fs::path docs = Files() / "docs";
  fs::create_directories(docs);
  std::ofstream(docs / "novel.txt") << "The old text.\n";
  const fs::path novel = WriteNovel(Files() / "novel.pdf");
  fs::permissions(docs, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  const Outcome outcome = RunUnprivileged({"--headless", "--keys", kSaveAsTextKeys, novel.string()},
                                          {{"XDG_DOCUMENTS_DIR", docs.string()}});
  fs::permissions(docs, fs::perms::owner_all);
  EXPECT_EQ(outcome.exitCode, 1) << outcome.output;
  EXPECT_EQ(
      Count(outcome.output, "folian: cannot save the text " + (docs / "novel.txt").string() + ": Permission denied\n"),
      1U)
      << outcome.output;
  EXPECT_EQ(Count(outcome.output, BoxLine("Error", "Unable to save the text file.\r\nPermission denied")), 1U)
      << outcome.output;
  EXPECT_EQ(ReadWhole(docs / "novel.txt"), "The old text.\n");
  EXPECT_EQ(FolderNames(docs), std::vector<std::string>{"novel.txt"});
}

// A full disk: the documents folder is a small file system (mounted in a namespace of the run's
// own, skipped where none can be made), filled before the viewer starts. The old text stays
// whole, no temporary file is left, the reason is given and the headless run fails.
TEST_F(HostileInputTest, SaveAsTextOnAFullDiskKeepsTheOldFile) {
  constexpr const char* kUnshare = "/usr/bin/unshare";
  if (!fs::exists(kUnshare)) GTEST_SKIP() << "no " << kUnshare;
  const fs::path docs = Files() / "docs";
  fs::create_directories(docs);
  const fs::path old = WriteText("old.txt", "The old text.\n");
  const fs::path novel = WriteNovel(Files() / "novel.pdf");
  // The shell only runs the mount and the checks that must see the file system before it goes;
  // the paths are its arguments.
  const std::vector<std::string> launcher{
      kUnshare,
      "--mount",
      "--map-root-user",
      "/bin/sh",
      "-c",
      "docs=$1; old=$2; shift 2; mount -t tmpfs -o size=64k tmpfs \"$docs\" || exit 77; "
      "cp \"$old\" \"$docs/novel.txt\" || exit 77; cat /dev/zero > \"$docs/filler\" 2>/dev/null; "
      "\"$@\"; status=$?; cmp -s \"$old\" \"$docs/novel.txt\" && echo 'check: the old text is whole'; "
      "echo \"check: left $(ls -A \"$docs\" | tr '\\n' ' ')\"; exit $status",
      "sh",
      docs.string(),
      old.string()};
  Viewer viewer({"--headless", "--keys", kSaveAsTextKeys, novel.string()},
                {{"FOLIAN_CONFIG_DIR", childConfig_.Path().string()},
                 {"XDG_RUNTIME_DIR", runtime_.Path().string()},
                 {"XDG_CACHE_HOME", cacheHome_.Path().string()},
                 {"XDG_DOCUMENTS_DIR", docs.string()}},
                Files() / "output.log", launcher);
  const int code = viewer.Wait(120s);
  const std::string output = viewer.Output();
  if (code == 77) GTEST_SKIP() << "no small file system can be mounted here: " << output;
  EXPECT_EQ(code, 1) << output;
  EXPECT_EQ(
      Count(output, "folian: cannot save the text " + (docs / "novel.txt").string() + ": No space left on device\n"),
      1U)
      << output;
  EXPECT_EQ(Count(output, BoxLine("Error", "Unable to save the text file.\r\nNo space left on device")), 1U) << output;
  EXPECT_EQ(Count(output, "check: the old text is whole"), 1U) << output;
  EXPECT_EQ(Count(output, "check: left filler novel.txt \n"), 1U) << output;
}

}  // namespace

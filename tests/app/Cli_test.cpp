// The `folian` executable as a user starts it: its options and exit codes, a headless run that
// plays keys and writes a screenshot, the refusal to start without a display, a second start
// that hands its document to the viewer already running, and a headless run that does not.
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "app/AppFixture.h"
#include "app/ViewerProcess.h"
#include "platform/PngFiles.h"
#include "support/PdfWriter.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each run gets its own settings and instance folders, so it neither meets a viewer the user runs
// nor leaves settings behind.
class CliTest : public AppTest {
 protected:
  struct Outcome {
    int exitCode;
    std::string output;
  };
  EnvChanges Isolated() const {
    return {{"FOLIAN_CONFIG_DIR", childConfig_.Path().string()}, {"XDG_RUNTIME_DIR", runtime_.Path().string()}};
  }
  Outcome Run(const std::vector<std::string>& arguments, EnvChanges changes = {}) {
    EnvChanges all = Isolated();
    all.insert(all.end(), changes.begin(), changes.end());
    Viewer viewer(arguments, all, Files() / "output.log");
    const int code = viewer.Wait(120s);
    return {code, viewer.Output()};
  }

  TempDir childConfig_;
  TempDir runtime_;
};

TEST_F(CliTest, HelpAndVersionEndWithoutError) {
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option : {"--device", "--scale", "--codepage", "--headless", "--keys", "--screenshot", "--cache"}) {
    EXPECT_NE(help.output.find(option), std::string::npos) << option << " in " << help.output;
  }
  const Outcome version = Run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(version.output.starts_with("folian ")) << version.output;
}

TEST_F(CliTest, UnusableCommandLineEndsWithCodeTwoAndSaysWhy) {
  struct Case {
    std::vector<std::string> arguments;
    const char* named;  // what the message names
  };
  const Case cases[] = {
      {{"--scale", "0"}, "--scale"},
      {{"--device", "nokia"}, "nokia"},
      {{"--codepage", "437"}, "437"},
      {{"--bogus"}, "--bogus"},
      {{"--keys", "Right"}, "--headless"},
      {{"--screenshot", "shot.png"}, "--headless"},
      {{"--headless", "--keys", "Right,Sideways"}, "\"Sideways\""},
      {{"--headless", "--cache", "/dev/null"}, "not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.output.find(c.named), std::string::npos) << outcome.output;
  }
}

TEST_F(CliTest, WithoutADisplayTheWindowRefusesAndPointsToHeadless) {
  const Outcome outcome =
      Run({WriteBook("book.txt", 20).string()},
          {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.output.find("--headless"), std::string::npos) << outcome.output;
}

// A screenshot that cannot be written fails the run and says why.
TEST_F(CliTest, ScreenshotThatCannotBeWrittenSaysWhy) {
  const fs::path shot = Files() / "missing" / "shot.png";
  const Outcome outcome = Run({"--headless", "--screenshot", shot.string(), WriteBook("book.txt", 20).string()});
  EXPECT_EQ(outcome.exitCode, 1) << outcome.output;
  EXPECT_NE(
      outcome.output.find("folian: cannot write the screenshot " + shot.string() + ": No such file or directory\n"),
      std::string::npos)
      << outcome.output;
}

// A display that is stale, dead or draws nowhere ends the start with the reason before it
// publishes its window, so later starts never hand their documents to a viewer nobody sees.
TEST_F(CliTest, DisplayThatShowsNothingEndsTheStartBeforeItPublishes) {
  struct Case {
    EnvChanges environment;
    const char* named;  // what the message names
  };
  const Case cases[] = {
      {{{"DISPLAY", ":9999"}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}}, "DISPLAY=:9999"},
      {{{"SDL_VIDEODRIVER", "dummy"}}, "\"dummy\""},
      {{{"SDL_VIDEODRIVER", "offscreen"}}, "\"offscreen\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    // The video drivers SDL tries (D-Bus among what they load) keep allocations for the life of
    // the process, as in the SDL window test; the viewer's own leaks are checked everywhere else.
    EnvChanges environment = c.environment;
    environment.emplace_back("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1");
    const Outcome outcome = Run({WriteBook("book.txt", 20).string()}, environment);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.output.find(c.named), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("--headless"), std::string::npos) << outcome.output;
    for (const auto& entry : fs::recursive_directory_iterator(runtime_.Path())) {
      EXPECT_FALSE(entry.is_socket()) << entry.path();
    }
  }
}

TEST_F(CliTest, HeadlessKeysEndInAScreenshotOfTheSecondScreen) {
  const fs::path book = WriteBook("book.txt", 400);
  const fs::path shot = Files() / "shot.png";
  const Outcome outcome =
      Run({"--headless", "--keys", "wait=pagination,Right", "--screenshot", shot.string(), book.string()});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
  const std::optional<Surface> picture = ReadPng(shot);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), device().Profile().screenWidth);
  EXPECT_EQ(picture->Height(), device().Profile().screenHeight);

  // The run ended normally: the cache file beside the document keeps its place, so the same
  // document opens here on the second screen too, and shows where the client area lies and what
  // its bottom rows, the page indicator's baseline and the position bar, look like.
  ASSERT_TRUE(Start(book));
  ASSERT_TRUE(WaitForPagination());
  ASSERT_EQ(Document()->currentPage, 1);
  const RECT client = ViewProbe::Client();
  POINT origin{0, 0};
  ClientToScreen(App().MainWindow, &origin);
  const auto pixel = [&](int x, int y) { return ToColor(picture->At(origin.x + x, origin.y + y)); };
  EXPECT_EQ(pixel(1, client.bottom - 3), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(pixel(client.right - 2, client.bottom - 3), GetSysColor(COLOR_INACTIVECAPTION));
  for (int y = client.bottom - 3; y < client.bottom; ++y) {
    for (int x = 0; x < client.right; ++x) {
      ASSERT_EQ(pixel(x, y), ViewProbe::Pixel(x, y)) << "at " << x << "," << y;
    }
  }
}

// A script run twice shows the same screen when it keeps no cache file (--cache none); by default
// the file beside the document moves the place where the next run starts. A folder keeps the file
// there, named by the document's path.
TEST_F(CliTest, CacheOptionChoosesWhereTheReadingPlaceIsKept) {
  const fs::path book = WriteBook("book.txt", 400);
  const fs::path beside = book.string() + ".fpc";
  const fs::path folder = Files() / "caches";
  const auto shot = [&](const std::vector<std::string>& cache, const std::string& name) {
    std::vector<std::string> arguments{"--headless", "--keys", "wait=pagination,Right", "--screenshot",
                                       (Files() / name).string()};
    arguments.insert(arguments.end(), cache.begin(), cache.end());
    arguments.push_back(book.string());
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    std::ifstream in(Files() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string first = shot({"--cache", "none"}, "none1.png");
  EXPECT_FALSE(fs::exists(beside));
  EXPECT_EQ(shot({"--cache", "none"}, "none2.png"), first);
  EXPECT_EQ(shot({}, "beside1.png"), first);
  EXPECT_TRUE(fs::exists(beside));
  EXPECT_NE(shot({"--cache", "beside"}, "beside2.png"), first) << "it starts where the last run ended";

  fs::remove(beside);
  EXPECT_EQ(shot({"--cache", folder.string()}, "folder.png"), first);
  EXPECT_FALSE(fs::exists(beside));
  const std::optional<std::u16string> kept = CachePathInFolder(folder.string(), book.c_str());
  ASSERT_TRUE(kept);
  EXPECT_TRUE(fs::is_regular_file(fs::path(*kept)));
}

// Exit from the Menu ends a headless run before its script does: standard error says how many
// items were played, so a caller can start the viewer again with the rest. A script played to its
// end says nothing of the kind.
TEST_F(CliTest, HeadlessRunEndedByItsKeysSaysHowManyItemsWerePlayed) {
  const fs::path book = WriteBook("book.txt", 40);
  const Outcome ended = Run({"--headless", "--keys", "wait=pagination,Ctrl+A,Esc,F2,5,8,Right,Right", book.string()});
  EXPECT_EQ(ended.exitCode, 0);
  EXPECT_NE(ended.output.find("folian: the viewer ended after 6 items of --keys; the rest were not played"),
            std::string::npos)
      << ended.output;
  const Outcome whole = Run({"--headless", "--keys", "wait=pagination,Right,F2,5", book.string()});
  EXPECT_EQ(whole.exitCode, 0);
  EXPECT_EQ(whole.output.find("ended after"), std::string::npos) << whole.output;
}

// Under a file-size limit (ulimit -f) smaller than the settings and the cache file the run writes,
// the viewer is not killed (SIGXFSZ): both writes fail, each says why, and no temporary file stays.
TEST_F(CliTest, HeadlessRunBeyondTheFileSizeLimitSaysWhyAndLeavesNoTemporaryFile) {
  constexpr int kLimitBytes = 4096;
  // About 2,000 screens: a page map of 8 KB.
  const fs::path book = WriteBook("book.txt", 20000);
  // Settings that are read whole, but written again exceed the limit.
  std::ofstream(childConfig_.Path() / "registry")
      << "[Software\\Padding]\n\"Text\"=sz-bytes:\"" << std::string(2 * kLimitBytes, 'x') << "\"\n";
  TempDir cache;
  EnvChanges changes = Isolated();
  changes.emplace_back("XDG_CACHE_HOME", cache.Path().string());
  Viewer viewer({"--headless", "--keys", "wait=pagination", book.string()}, changes, Files() / "output.log",
                {"/usr/bin/prlimit", "--fsize=" + std::to_string(kLimitBytes)});
  const int exitCode = viewer.Wait(120s);
  const std::string output = viewer.Output();
  EXPECT_EQ(exitCode, 0) << output;
  EXPECT_NE(output.find("Settings cannot be saved: File too large"), std::string::npos) << output;
  EXPECT_NE(output.find("book.txt.fpc cannot be written: File too large"), std::string::npos) << output;
  for (const fs::path& folder : {Files(), childConfig_.Path(), cache.Path()}) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
  }
}

// A headless run whose document does not open ends with the exit status of its kind, and says on
// standard error which path and why.
TEST_F(CliTest, HeadlessDocumentThatDoesNotOpenEndsWithItsKindAndReason) {
  const fs::path folder = Files() / "a folder";
  fs::create_directories(folder);
  const fs::path damaged = WriteText("damaged.pdf", "%PDF-1.4\nnot a PDF document at all\n");
  PdfWriter writer;
  ASSERT_TRUE(writer.AddPages(GeneratePages(2, 20)));
  const fs::path plain = Files() / "plain.pdf";
  ASSERT_TRUE(writer.Write(plain));
  const fs::path locked = Files() / "locked.pdf";
  ASSERT_TRUE(EncryptWithQpdf(plain, locked, "reader", "owner"));
  struct Case {
    fs::path document;
    std::string keys;  // Esc gives up the password dialog
    int exitCode;
    const char* reason;
  };
  const Case cases[] = {
      {Files() / "missing.txt", "", 3, "No such file or directory"},
      {folder, "", 3, "Is a directory"},
      {damaged, "", 4, "damaged"},
      {locked, "Esc", 5, "protected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document.filename().string());
    std::vector<std::string> arguments{"--headless"};
    if (!c.keys.empty()) arguments.insert(arguments.end(), {"--keys", c.keys});
    arguments.push_back(c.document.string());
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.output;
    EXPECT_NE(outcome.output.find("folian: cannot open " + c.document.string() + ": "), std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find(c.reason), std::string::npos) << outcome.output;
  }
}

// "wait=search" lets a search that takes many slices run to its end before the next step: here
// the closing screenshot, after the search's message.
TEST_F(CliTest, HeadlessWaitsForASearchToEnd) {
  PdfWriter writer;
  ASSERT_TRUE(writer.AddPages(GeneratePages(60, 36)));
  const fs::path book = Files() / "book.pdf";
  ASSERT_TRUE(writer.Write(book));
  const Outcome outcome =
      Run({"--headless", "--keys", "wait=pagination,0,text=xylophone,F1,wait=search", book.string()});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("folian: message \"Searching result\": Searched text has not been found!"),
            std::string::npos)
      << outcome.output;
}

// Without keys the headless run waits until the first screen of a PDF document is on display
// before it takes its picture: the text area shows the lines of screen 0 as this process's viewer
// shows them, though pagination is far from done when the picture is taken.
TEST_F(CliTest, HeadlessScreenshotWithoutKeysShowsThePdfsFirstScreen) {
  PdfWriter writer;
  ASSERT_TRUE(writer.AddPages(GeneratePages(300, 36)));
  const fs::path book = Files() / "book.pdf";
  ASSERT_TRUE(writer.Write(book));
  const fs::path shot = Files() / "first.png";
  const Outcome outcome = Run({"--headless", "--screenshot", shot.string(), book.string()});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
  const std::optional<Surface> picture = ReadPng(shot);
  ASSERT_TRUE(picture);

  ASSERT_TRUE(Start(book));
  ASSERT_TRUE(WaitForPagination());
  ASSERT_EQ(Document()->currentPage, 0);
  const RECT client = ViewProbe::Client();
  POINT origin{0, 0};
  ClientToScreen(App().MainWindow, &origin);
  HDC dc = GetDC(App().MainWindow);
  HGDIOBJ previous = SelectObject(dc, Document()->fontHandle);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(App().MainWindow, dc);
  // The lines of the screen. Below them the page indicator reads "1 of ....." in the picture; at the
  // right edge, the playback bar, like the position bar, is drawn once pagination is complete.
  const int textBottom = client.bottom - 3 - metrics.tmHeight;
  const int textRight = client.right - 3;
  ASSERT_GT(textBottom, 0);
  int inked = 0;
  for (int y = 0; y < textBottom; ++y) {
    for (int x = 0; x < textRight; ++x) {
      const COLORREF shown = ToColor(picture->At(origin.x + x, origin.y + y));
      ASSERT_EQ(shown, ViewProbe::Pixel(x, y)) << "at " << x << "," << y;
      if (shown != RGB(255, 255, 255)) ++inked;
    }
  }
  EXPECT_GT(inked, 100) << "the picture shows text, not a blank screen";
}

// The viewer runs in this process on a device that publishes its window in an instance folder, as
// the executable's device does; the real executable then starts a second time.
class SecondStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeviceOptions options;
    options.configDir = config_.Path();
    options.instanceDir = runtime_.Path();
    options.backend = std::make_unique<HeadlessBackend>();
    device_ = std::make_unique<Device>(std::move(options));
    RegisterResources(Module(), &ViewerResources());
  }
  void TearDown() override {
    EndViewer();
    RegisterResources(Module(), nullptr);
    device_.reset();
  }
  static HINSTANCE Module() { return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000)); }

  fs::path WriteBook(const std::string& name) {
    const fs::path path = files_.Path() / name;
    std::ofstream(path) << "A short book.\n";
    return path;
  }

  TempDir config_;
  TempDir runtime_;
  TempDir childConfig_;
  TempDir files_;
  std::unique_ptr<Device> device_;
};

// The second start hands over before it opens a display or makes a window: one that would map
// a window could take the keyboard focus from the viewer, and here no window could be shown at
// all (SDL's dummy driver, a dead X display), yet the document reaches the viewer.
TEST_F(SecondStartTest, SecondStartHandsItsDocumentOverBeforeItMakesAWindow) {
  const fs::path first = WriteBook("first.txt");
  std::u16string line = first.u16string();
  ASSERT_TRUE(StartViewer(Module(), line.data(), SW_SHOW));
  headless::PumpUntilIdle();
  ASSERT_STREQ(FolianApp->DocumentPath.Text(), first.c_str());

  const EnvChanges displays[] = {
      {{"SDL_VIDEODRIVER", "dummy"}},
      {{"SDL_VIDEODRIVER", std::nullopt}, {"DISPLAY", ":9999"}, {"WAYLAND_DISPLAY", std::nullopt}},
  };
  int handedOver = 0;
  for (const EnvChanges& display : displays) {
    const fs::path second = WriteBook("second" + std::to_string(handedOver) + ".txt");
    EnvChanges environment{{"FOLIAN_CONFIG_DIR", childConfig_.Path().string()},
                           {"XDG_RUNTIME_DIR", runtime_.Path().string()}};
    environment.insert(environment.end(), display.begin(), display.end());
    Viewer viewer({second.string()}, environment, files_.Path() / "output.log");
    EXPECT_TRUE(headless::PumpUntil(
        [&] { return FolianApp->Document != nullptr && second == FolianApp->DocumentPath.Text(); }, 60s));
    EXPECT_EQ(viewer.Wait(60s), 0) << viewer.Output();
    EXPECT_EQ(headless::Backend().RaiseCount(), ++handedOver);
  }
  EXPECT_EQ(headless::Backend().MessageBoxes().size(), 0U);
}

// A headless run beside a viewer that is open neither hands its document over nor is handed the
// other's: it shows its own document in its picture, and the open viewer keeps its own.
TEST_F(SecondStartTest, HeadlessRunIsItsOwnInstance) {
  const fs::path first = WriteBook("first.txt");
  const fs::path second = WriteBook("second.txt");
  std::u16string line = first.u16string();
  ASSERT_TRUE(StartViewer(Module(), line.data(), SW_SHOW));
  headless::PumpUntilIdle();

  const fs::path shot = files_.Path() / "shot.png";
  Viewer viewer({"--headless", "--screenshot", shot.string(), second.string()},
                {{"FOLIAN_CONFIG_DIR", childConfig_.Path().string()}, {"XDG_RUNTIME_DIR", runtime_.Path().string()}},
                files_.Path() / "output.log");
  // Nothing here answers a hand-over meanwhile: a run that tried one would not end.
  EXPECT_EQ(viewer.Wait(60s), 0) << viewer.Output();
  EXPECT_TRUE(fs::exists(shot)) << viewer.Output();
  headless::PumpUntilIdle();
  EXPECT_STREQ(FolianApp->DocumentPath.Text(), first.c_str());
  EXPECT_EQ(headless::Backend().RaiseCount(), 0);
}

}  // namespace

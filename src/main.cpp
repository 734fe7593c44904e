// The Linux entry of the viewer: reads the options, makes the device (a real window, or headless
// for scripts and screenshots) and runs the viewer on it.
#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/FolianApp.h"
#include "app/KeyScript.h"
#include "app/MainWindow.h"
#include "document/SourceErrors.h"
#include "platform/FileDescriptor.h"
#include "platform/codepage.h"
#include "platform/device.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/resource.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/window.h"
#include "resources/ResourceIds.h"
#include "resources/Resources.h"

#ifndef FOLIAN_VERSION
#define FOLIAN_VERSION "0"
#endif

namespace {

// Exit code for a command line that cannot be used.
constexpr int UsageError = 2;
// Exit codes of a headless run whose document did not open.
constexpr int CannotOpenError = 3;
constexpr int DamagedError = 4;
constexpr int PasswordError = 5;

struct Options {
  std::string device = std::string(DefaultDeviceProfile().name);
  int scale = 2;
  std::string codePage = "utf-8";
  bool headless = false;
  std::string keys;
  std::string screenshot;
  std::optional<std::string> document;
};

// The module handle of the viewer: its resources are registered under it.
HINSTANCE ViewerModule() { return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000)); }

// Paths on the system are UTF-8 whatever the documents' code page: the file calls turn the wide
// path back into UTF-8.
std::u16string WidePath(const std::string& path) {
  std::u16string wide(path.size() + 1, u'\0');
  const int count = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(),
                                        static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(std::max(count, 0)));
  return wide;
}

std::string Narrow(const std::u16string& text) {
  std::string narrow(text.size() * 3 + 1, '\0');
  const int count = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                                        static_cast<int>(narrow.size()), nullptr, nullptr);
  narrow.resize(static_cast<std::size_t>(std::max(count, 0)));
  return narrow;
}

int RunViewer(const Options& options) {
  HINSTANCE module = ViewerModule();
  RegisterResources(module, &ViewerResources());
  std::u16string commandLine;
  // The recent list and the cache file name keep the path: make it independent of this folder.
  if (options.document) commandLine = WidePath(std::filesystem::absolute(*options.document).string());
  return WinMain(module, nullptr, commandLine.data(), SW_SHOW);
}

// Why the document of a headless run did not open, for standard error, and the exit code for it.
struct OpenFailure {
  int exitCode = 0;
  std::string reason;
};

// Whether `text` is valid UTF-8 (the UTF-8 decoder would otherwise read stray bytes as
// Windows-1252 characters, which name another file).
bool IsUtf8(std::string_view text) {
  const int length = static_cast<int>(text.size());
  const int wide = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::u16string units(static_cast<std::size_t>(std::max(wide, 0)), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, units.data(), wide);
  return Narrow(units) == text;
}

// The failure of a document the viewer has no document for after trying `status`.
OpenFailure DescribeOpenFailure(const std::string& path, int status) {
  if (!IsUtf8(path)) return {CannotOpenError, "the path is not valid UTF-8, and the viewer reads paths as UTF-8"};
  if (status == kDocumentTooLarge) return {CannotOpenError, "a text document must be smaller than 2 GiB"};
  // The file itself first: a PDF engine reports a missing file as damaged.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {CannotOpenError, std::strerror(errno)};
  if (S_ISDIR(st.st_mode)) return {CannotOpenError, std::strerror(EISDIR)};
  if (S_ISFIFO(st.st_mode)) return {CannotOpenError, "it is a named pipe, not a document"};
  if (S_ISSOCK(st.st_mode)) return {CannotOpenError, "it is a socket, not a document"};
  if (!S_ISREG(st.st_mode)) return {CannotOpenError, "it is a device, not a document"};
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file) return {CannotOpenError, std::strerror(errno)};
  if (status == kDocumentEncrypted) {
    return {PasswordError, "the PDF document is protected and no right password was given"};
  }
  if (status == kDocumentNotParsed) return {DamagedError, "the PDF document is damaged or is not a PDF document"};
  return {CannotOpenError, "the file cannot be read as a document"};
}

int RunHeadless(const Options& options, const DeviceProfile& profile, CodePage codePage) {
  std::string error;
  // Exit ends the viewer with keys still to play: standard error then says how far the script
  // came, so a caller can start the viewer again with the rest.
  std::size_t itemsPlayed = 0;
  auto steps = ParseKeyScript(options.keys, error, [&itemsPlayed] { ++itemsPlayed; });
  if (!steps) {
    std::fprintf(stderr, "folian: %s\n", error.c_str());
    return UsageError;
  }
  // Keys meet the screen on display, and the picture shows it, once pagination has mapped it.
  steps->insert(steps->begin(), WaitForScreen());
  steps->push_back(WaitForScreen());
  bool screenshotFailed = false;
  bool scriptEnded = false;
  std::optional<OpenFailure> openFailure;
  InputStep last;
  last.action = [&options, &screenshotFailed, &scriptEnded, &openFailure] {
    scriptEnded = true;
    if (options.document && FolianApp != nullptr && FolianApp->Document == nullptr) {
      openFailure = DescribeOpenFailure(*options.document, FolianApp->LastOpenStatus);
    }
    if (!options.screenshot.empty() && !headless::SaveScreenshot(options.screenshot)) screenshotFailed = true;
    if (FolianApp != nullptr) PostMessageW(FolianApp->MainWindow, WM_CLOSE, 0, 0);
  };
  steps->push_back(std::move(last));

  DeviceOptions deviceOptions;
  deviceOptions.profile = &profile;
  deviceOptions.codePage = codePage;
  deviceOptions.backend = std::make_unique<HeadlessBackend>();
  // A headless run is its own instance: a script's document never goes to a viewer someone is
  // reading in, nor does another start hand it one. So no instance folder.
  Device device(std::move(deviceOptions));
  headless::QueueInput(std::move(*steps));
  const int result = RunViewer(options);
  // Nobody sees the headless device's message boxes: they are answered at once and told here.
  for (const RecordedMessageBox& box : headless::Backend().MessageBoxes()) {
    std::fprintf(stderr, "folian: message \"%s\": %s\n", Narrow(box.caption).c_str(), Narrow(box.text).c_str());
  }
  if (!scriptEnded) {
    std::fprintf(stderr, "folian: the viewer ended after %zu items of --keys; the rest were not played\n", itemsPlayed);
  }
  if (screenshotFailed) {
    std::fprintf(stderr, "folian: cannot write the screenshot %s\n", options.screenshot.c_str());
    return 1;
  }
  if (openFailure) {
    std::fprintf(stderr, "folian: cannot open %s: %s\n", options.document->c_str(), openFailure->reason.c_str());
    return openFailure->exitCode;
  }
  return result;
}

// Whether a viewer of this user runs already: its main window's class is published.
bool ViewerRuns() {
  WCHAR className[100] = {};
  LoadStringW(ViewerModule(), IDS_CLASS_NAME, className, 100);
  return FindWindowW(className, nullptr) != nullptr;
}

// A start that finds a viewer running hands its document over on a device without a window:
// making and mapping a window first could take the keyboard focus from the viewer it hands to,
// and a display that shows nothing must not stop the hand-over. None when no viewer runs.
std::optional<int> HandOverToRunningViewer(const Options& options, const DeviceProfile& profile, CodePage codePage) {
  DeviceOptions deviceOptions;
  deviceOptions.profile = &profile;
  deviceOptions.codePage = codePage;
  deviceOptions.backend = std::make_unique<HeadlessBackend>();
  deviceOptions.instanceDir = DefaultInstanceDir();
  Device device(std::move(deviceOptions));
  RegisterResources(ViewerModule(), &ViewerResources());
  if (!ViewerRuns()) return std::nullopt;
  return RunViewer(options);
}

int RunInWindow(const Options& options, const DeviceProfile& profile, CodePage codePage) {
  if (const std::optional<int> handedOver = HandOverToRunningViewer(options, profile, codePage)) return *handedOver;
  std::string error;
  std::unique_ptr<SdlBackend> backend = SdlBackend::Open(profile, options.scale, error);
  if (!backend) {
    std::fprintf(stderr,
                 "folian: cannot open a window (%s).\n"
                 "Run it on a desktop, or use --headless to run without a display.\n",
                 error.c_str());
    return 1;
  }
  SdlBackend& window = *backend;
  DeviceOptions deviceOptions;
  deviceOptions.profile = &profile;
  deviceOptions.codePage = codePage;
  deviceOptions.backend = std::move(backend);
  deviceOptions.instanceDir = DefaultInstanceDir();
  Device device(std::move(deviceOptions));
  if (const auto icon = ViewerResources().BitmapFile(IDI_MAIN)) window.SetIcon(*icon);
  return RunViewer(options);
}

// The keys of the window and of --keys, after the options in --help.
constexpr const char* kKeysHelp = R"(Keys (the window is the phone):
  F1                      left soft key (Open, Find Next, Cancel, Pause, Resume)
  F2                      right soft key: the Menu
  arrows, 0-9, *, #       the phone's arrows and keypad
  Enter                   the action key
  Esc, Backspace          Back (in a text field: erase)
  Right, PageDown, 3 6 9 #  next page         Left, PageUp, 1 4 7 *  previous page
  Down, Up                move the line highlight
  0, 8                    find the next match of the last search
  Ctrl+A                  the About screen
Desktop keys while reading (outside dialogs and menus):
  Space, Shift+Space      next and previous page
  Home, End               first and last page
  Ctrl+F, F3              Find, Find Next
  Ctrl+O                  Open
  Ctrl+Q                  quit
  Ctrl+Plus, Ctrl+Minus   the document's font one point larger or smaller
  a click on the page     its right half: next page; its left half: previous page
  a file dropped on the window opens it

--keys items, separated by commas or spaces:
  Left Right Up Down 0-9 * # F1 F2 Esc Backspace Enter PageUp PageDown Ctrl+A..Ctrl+Z
  Space Shift+Space Home End F3 Ctrl+Plus Ctrl+Minus
  text=WORDS              type WORDS into the focused field (_ types a space)
  wait=61s, wait=500ms, wait=2m   let that much of the phone's time pass
  wait=pagination         wait until the pages are counted
  wait=search             wait until a running search has ended
  wait=screen             wait until the screen on display can be shown

Exit status: 0 when the viewer ends normally, 1 when the window cannot be opened or the
screenshot cannot be written, 2 for options that cannot be used; a headless run whose document
does not open: 3 when the file cannot be read, 4 for a damaged PDF, 5 for a protected PDF without
its right password (the path and the reason go to standard error).)";

}  // namespace

int main(int argc, char** argv) {
  Options options;
  CLI::App app{"Folian Mobile: an e-book viewer for PDF and plain-text documents, shown as on a phone.", "folian"};
  app.set_version_flag("--version", "folian " FOLIAN_VERSION);
  app.footer(kKeysHelp);
  app.add_option("document", options.document, "PDF or text document to open");
  app.add_option("--device", options.device, "Phone to play: smartphone, smartphone-classic or pocketpc")
      ->check(CLI::IsMember({"smartphone", "smartphone-classic", "pocketpc"}))
      ->capture_default_str();
  app.add_option("--scale", options.scale, "Window size as a multiple of the phone's screen")
      ->check(CLI::Range(1, 8))
      ->capture_default_str();
  app.add_option("--codepage", options.codePage, "Code page of documents and paths: utf-8 or 1252")
      ->check(CLI::IsMember({"utf-8", "1252"}))
      ->capture_default_str();
  auto* headlessFlag =
      app.add_flag("--headless", options.headless, "Run without a window (for scripts and screenshots)");
  app.add_option("--keys", options.keys, "Keys and waits to play, e.g. \"wait=pagination,Right,Right,wait=61s\"")
      ->needs(headlessFlag);
  app.add_option("--screenshot", options.screenshot, "Write a PNG of the screen after the keys")->needs(headlessFlag);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& done) {
    return app.exit(done);
  } catch (const CLI::ParseError& failure) {
    app.exit(failure);
    return UsageError;
  }

  const DeviceProfile& profile = *FindDeviceProfile(options.device);
  const CodePage codePage = options.codePage == "1252" ? CodePage::Windows1252 : CodePage::Utf8;
  return options.headless ? RunHeadless(options, profile, codePage) : RunInWindow(options, profile, codePage);
}

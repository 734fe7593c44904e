// The Linux entry of the viewer: reads the options, makes the device (a real window, or headless
// for scripts and screenshots) and runs the viewer on it.
#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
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
#include "settings/WindowSettings.h"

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

// The profile of the window when --device names none; a headless run plays the default profile.
constexpr std::string_view kWindowProfile = "window";

struct Options {
  std::string device;
  // 1 to 8, or "auto" for the display's; none: as chosen last.
  std::optional<std::string> scale;
  std::string codePage = "utf-8";
  bool headless = false;
  std::string keys;
  std::string screenshot;
  std::optional<std::string> document;
  std::optional<std::string> cache;
};

// Where --cache keeps cache files: "none", "beside", or a folder, made absolute so that the files'
// names do not depend on the folder the viewer started in.
CachePlace CachePlaceOption(const std::string& value) {
  if (value == "none") return {CacheMode::None, {}};
  if (value == "beside") return {CacheMode::Beside, {}};
  std::filesystem::path folder = std::filesystem::absolute(value).lexically_normal();
  // "caches/" names the folder "caches", not an empty name inside it.
  if (!folder.has_filename() && folder != folder.root_path()) folder = folder.parent_path();
  return {CacheMode::Folder, folder.string()};
}

// A folder for --cache: an existing folder, or a path where one can be made.
std::string CheckCacheOption(const std::string& value) {
  if (value.empty()) return "the cache folder is empty";
  if (value == "none" || value == "beside") return {};
  std::error_code error;
  if (std::filesystem::exists(value, error) && !std::filesystem::is_directory(value, error)) {
    return "not a folder: " + value;
  }
  return {};
}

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
  std::string screenshotFailure;
  std::string saveFailure;
  bool scriptEnded = false;
  std::optional<OpenFailure> openFailure;
  InputStep last;
  last.action = [&options, &screenshotFailure, &saveFailure, &scriptEnded, &openFailure] {
    scriptEnded = true;
    if (options.document && FolianApp != nullptr && FolianApp->Document == nullptr) {
      openFailure = DescribeOpenFailure(*options.document, FolianApp->LastOpenStatus);
    }
    if (FolianApp != nullptr) saveFailure = FolianApp->LastSaveFailure;
    if (!options.screenshot.empty() && !headless::SaveScreenshot(options.screenshot, &screenshotFailure)) {
      if (screenshotFailure.empty()) screenshotFailure = "it cannot be written";
    }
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
  if (!screenshotFailure.empty()) {
    std::fprintf(stderr, "folian: cannot write the screenshot %s: %s\n", options.screenshot.c_str(),
                 screenshotFailure.c_str());
    return 1;
  }
  if (!saveFailure.empty()) {
    std::fprintf(stderr, "folian: cannot save the text %s\n", saveFailure.c_str());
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
  // 0: the display's.
  const int chosenScale = options.scale && *options.scale != "auto" ? std::stoi(*options.scale) : 0;
  std::unique_ptr<SdlBackend> backend = SdlBackend::Open(profile, chosenScale, error);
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
  // --scale is remembered; "auto" forgets it, and the display's scale is taken again.
  if (options.scale) SaveWindowScale(chosenScale > 0 ? std::optional<int>(chosenScale) : std::nullopt);
  const std::optional<int> scale = chosenScale > 0 ? std::optional<int>(chosenScale)
                                   : options.scale ? std::nullopt
                                                   : LoadWindowScale();
  std::optional<SdlPlacement> placement;
  if (const auto stored = LoadWindowPlacement()) {
    placement = SdlPlacement{stored->x, stored->y, stored->width, stored->height};
  }
  window.Show(scale, placement);
  if (const auto icon = ViewerResources().BitmapFile(IDI_MAIN)) window.SetIcon(*icon);
  const int result = RunViewer(options);
  const SdlPlacement last = window.Placement();
  SaveWindowPlacement(WindowPlacement{last.x, last.y, last.width, last.height});
  return result;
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
  F11                     full screen, and back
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
  resize=320x480          give the screen that size, as resizing the window does (120 to 4096)

Exit status: 0 when the viewer ends normally, 1 when the window cannot be opened, the
screenshot cannot be written or a Save As Text of a headless run fails, 2 for options that
cannot be used; a headless run whose document does not open: 3 when the file cannot be read, 4
for a damaged PDF, 5 for a protected PDF without its right password (the path and the reason go
to standard error).)";

}  // namespace

int main(int argc, char** argv) {
  // A write beyond the file-size limit (ulimit -f) then fails with EFBIG, which every writer
  // reports and cleans up after, instead of killing the viewer with its temporary file left.
  std::signal(SIGXFSZ, SIG_IGN);
  Options options;
  CLI::App app{"Folian Mobile: an e-book viewer for PDF and plain-text documents, shown as on a phone.", "folian"};
  app.set_version_flag("--version", "folian " FOLIAN_VERSION);
  app.footer(kKeysHelp);
  app.add_option("document", options.document, "PDF or text document to open");
  app.add_option("--device", options.device,
                 "Phone to play: window (the default in a window: its screen follows the window's size, 480x640 at "
                 "first), "
                 "smartphone (the default with --headless: 240x320), smartphone-classic or pocketpc")
      ->check(CLI::IsMember({"window", "smartphone", "smartphone-classic", "pocketpc"}));
  app.add_option("--scale", options.scale,
                 "Window pixels per pixel of the phone, 1 to 8, remembered; auto: the display's (GDK_SCALE, "
                 "Xft.dpi; twice that for the fixed phones), also when none was chosen")
      ->check(CLI::IsMember({"auto", "1", "2", "3", "4", "5", "6", "7", "8"}));
  app.add_option("--codepage", options.codePage, "Code page of documents and paths: utf-8 or 1252")
      ->check(CLI::IsMember({"utf-8", "1252"}))
      ->capture_default_str();
  auto* headlessFlag =
      app.add_flag("--headless", options.headless, "Run without a window (for scripts and screenshots)");
  app.add_option("--keys", options.keys, "Keys and waits to play, e.g. \"wait=pagination,Right,Right,wait=61s\"")
      ->needs(headlessFlag);
  app.add_option("--screenshot", options.screenshot, "Write a PNG of the screen after the keys")->needs(headlessFlag);
  app.add_option("--cache", options.cache,
                 "Where the files that keep each document's pages, font and reading place go: beside each document, "
                 "none (none read or written: a script shows the same screens on every run) or a FOLDER; without "
                 "it, beside them unless General Settings keep them in the cache folder")
      ->check(CLI::Validator(CheckCacheOption, "none|beside|FOLDER"));
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& done) {
    return app.exit(done);
  } catch (const CLI::ParseError& failure) {
    app.exit(failure);
    return UsageError;
  }

  if (options.cache) CacheFilesOption = CachePlaceOption(*options.cache);
  if (options.device.empty()) options.device = options.headless ? DefaultDeviceProfile().name : kWindowProfile;
  const DeviceProfile& profile = *FindDeviceProfile(options.device);
  const CodePage codePage = options.codePage == "1252" ? CodePage::Windows1252 : CodePage::Utf8;
  return options.headless ? RunHeadless(options, profile, codePage) : RunInWindow(options, profile, codePage);
}

// folian-first-screen: the time from starting the folian process to its first screen of a
// document, against a whole `pdftotext -f 1 -l 1` run of the same document, taken alternately in
// one run on one machine.
//
//   folian-first-screen [--runs N] [--window] [--load N] [--verbose] FOLIAN DOCUMENT
//
// - headless: `folian --headless --screenshot shot.png DOCUMENT`, timed from the spawn until the
//   screenshot file is closed after writing (the run takes it once the first screen has been
//   painted; inotify tells when), and until the process has ended.
// - window (--window, needs an X display): `folian DOCUMENT` in its SDL window, timed from the
//   spawn until the window shows black text on its white screen (a band of its picture read from
//   the X server every 2 ms); the process is then killed.
// - anchor: `pdftotext -f 1 -l 1 DOCUMENT out.txt`, from the spawn until it has ended.
//
// - load (--load N): N busy processes, each spinning on a core at normal priority, run during
//   all of it, so the viewer and the anchor both meet a busy machine.
//
// Every run starts without a cache file (DOCUMENT.fpc is removed) and with its own settings,
// runtime and cache folders. Prints the median of each figure and its ratio to the anchor.
#include <CLI/CLI.hpp>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ScratchFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(30);

double MillisecondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// Our environment with the folders of one run.
std::vector<std::string> RunEnvironment(const fs::path& folder) {
  const std::vector<std::pair<std::string, std::string>> changes = {
      {"FOLIAN_CONFIG_DIR", (folder / "config").string()},
      {"XDG_RUNTIME_DIR", (folder / "runtime").string()},
      {"XDG_CACHE_HOME", (folder / "cache").string()},
  };
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const std::string name = text.substr(0, text.find('='));
    if (std::none_of(changes.begin(), changes.end(), [&](const auto& change) { return change.first == name; })) {
      entries.push_back(text);
    }
  }
  for (const auto& [name, value] : changes) entries.push_back(name + "=" + value);
  return entries;
}

// Starts `argv` with standard output and error thrown away; 0 when it could not be started.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

bool ExitedWell(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A fresh folder for one run, with the document's cache file gone.
struct RunFolder {
  explicit RunFolder(const fs::path& document) {
    std::error_code ignored;
    fs::remove(fs::path(document.string() + ".fpc"), ignored);
    for (const char* name : {"config", "runtime", "cache"}) fs::create_directories(scratch.Path() / name, ignored);
    fs::permissions(scratch.Path() / "runtime", fs::perms::owner_all, ignored);
  }
  ScratchFolder scratch;
};

std::optional<double> AnchorMs(const fs::path& document) {
  RunFolder folder(document);
  const auto start = SteadyClock::now();
  const pid_t pid =
      Spawn({"pdftotext", "-f", "1", "-l", "1", document.string(), (folder.scratch.Path() / "out.txt").string()},
            RunEnvironment(folder.scratch.Path()));
  if (pid == 0 || !ExitedWell(pid)) return std::nullopt;
  return MillisecondsSince(start);
}

struct Headless {
  double screenshotMs;
  double exitMs;
};

std::optional<Headless> HeadlessMs(const std::string& folian, const fs::path& document) {
  RunFolder folder(document);
  const fs::path shot = folder.scratch.Path() / "shot.png";
  const int watch = inotify_init1(IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, folder.scratch.Path().c_str(), IN_CLOSE_WRITE) < 0) return std::nullopt;
  const auto start = SteadyClock::now();
  const pid_t pid = Spawn({folian, "--headless", "--screenshot", shot.string(), document.string()},
                          RunEnvironment(folder.scratch.Path()));
  std::optional<double> written;
  alignas(inotify_event) char buffer[4096];
  while (pid != 0 && !written && MillisecondsSince(start) < 1000.0 * kPatience.count()) {
    pollfd ready{watch, POLLIN, 0};
    if (poll(&ready, 1, 100) != 1) continue;
    const ssize_t got = read(watch, buffer, sizeof buffer);
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0 && shot.filename() == event->name) written = MillisecondsSince(start);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  close(watch);
  if (pid == 0) return std::nullopt;
  if (!written) kill(pid, SIGKILL);
  const bool ended = ExitedWell(pid);
  if (!written || !ended) return std::nullopt;
  return Headless{*written, MillisecondsSince(start)};
}

// The process that made `window` (_NET_WM_PID, which SDL sets), or 0.
unsigned long WindowPid(Display* display, Window window) {
  const Atom property = XInternAtom(display, "_NET_WM_PID", True);
  if (property == None) return 0;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  unsigned long pid = 0;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
          Success &&
      data != nullptr && format == 32 && items == 1) {
    pid = *reinterpret_cast<unsigned long*>(data);
  }
  if (data != nullptr) XFree(data);
  return pid;
}

// The window named "Folian Mobile" of process `pid` under `window`, or 0. A window of an earlier
// run that the X server has not destroyed yet is passed over.
Window FindViewer(Display* display, Window window, pid_t pid) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    const bool found =
        std::string(name) == "Folian Mobile" && WindowPid(display, window) == static_cast<unsigned long>(pid);
    XFree(name);
    if (found) return window;
  }
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) found = FindViewer(display, children[i], pid);
  if (children != nullptr) XFree(children);
  return found;
}

// The window shows its white screen with black text on it. Only a band across the first lines of
// the screen is read, so that looking costs the X server little.
bool ShowsText(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) return false;
  const int top = attributes.height / 8;
  const int rows = attributes.height / 6;
  XImage* image = XGetImage(display, window, 0, top, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(rows), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  long white = 0;
  long black = 0;
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
      white += pixel == 0xFFFFFF;
      black += pixel == 0;
    }
  }
  const long all = static_cast<long>(image->width) * image->height;
  XDestroyImage(image);
  // Before its first picture a window may be all black; the screen is white.
  return white > all / 4 && black > all / 100;
}

std::optional<double> WindowMs(Display* display, const std::string& folian, const fs::path& document) {
  RunFolder folder(document);
  const auto start = SteadyClock::now();
  const pid_t pid = Spawn({folian, document.string()}, RunEnvironment(folder.scratch.Path()));
  if (pid == 0) {
    std::fprintf(stderr, "folian-first-screen: cannot start %s\n", folian.c_str());
    return std::nullopt;
  }
  std::optional<double> shown;
  while (!shown && MillisecondsSince(start) < 1000.0 * kPatience.count()) {
    // Looked for every time: SDL may make its window again for the renderer.
    const Window viewer = FindViewer(display, DefaultRootWindow(display), pid);
    if (viewer != 0 && ShowsText(display, viewer)) {
      shown = MillisecondsSince(start);
      break;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::fprintf(stderr, "folian-first-screen: the window's process ended (status %d) before its first screen\n",
                   status);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!shown)
    std::fprintf(stderr, "folian-first-screen: the window showed no text within %lld s\n",
                 static_cast<long long>(kPatience.count()));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  XSync(display, False);
  return shown;
}

// Processes that keep a core busy each, at normal priority, until the object goes (or this
// program ends: they die with it).
class BusyProcesses {
 public:
  explicit BusyProcesses(int count) {
    for (int i = 0; i < count; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~BusyProcesses() {
    for (const pid_t pid : pids_) kill(pid, SIGKILL);
    for (const pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }
  BusyProcesses(const BusyProcesses&) = delete;
  BusyProcesses& operator=(const BusyProcesses&) = delete;
  bool Started(int count) const { return static_cast<int>(pids_.size()) == count; }

 private:
  std::vector<pid_t> pids_;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A quiet X error handler: a window that goes while it is being looked at is no error here.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Times folian from its start to its first screen, against pdftotext -f 1 -l 1.", "folian-first-screen"};
  int runs = 5;
  bool window = false;
  bool verbose = false;
  int load = 0;
  std::string folian;
  std::string document;
  app.add_option("--runs", runs, "runs of each program, taken alternately")->check(CLI::Range(1, 1000));
  app.add_flag("--window", window, "also time the SDL window (needs an X display)");
  app.add_option("--load", load, "busy processes to run meanwhile, one per core to load")->check(CLI::Range(0, 64));
  app.add_flag("--verbose", verbose, "print the figures of every run");
  app.add_option("FOLIAN", folian, "the folian executable")->required();
  app.add_option("DOCUMENT", document, "the document to open")->required()->check(CLI::ExistingFile);
  CLI11_PARSE(app, argc, argv);
  const fs::path path = fs::absolute(document);
  const BusyProcesses busy(load);
  if (!busy.Started(load)) {
    std::fprintf(stderr, "folian-first-screen: cannot start %d busy processes\n", load);
    return 1;
  }

  Display* display = nullptr;
  if (window) {
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
      std::fprintf(stderr, "folian-first-screen: cannot open the X display\n");
      return 1;
    }
    XSetErrorHandler(&IgnoreXError);
  }
  std::vector<double> anchors;
  std::vector<double> screenshots;
  std::vector<double> exits;
  std::vector<double> windows;
  for (int run = 0; run < runs; ++run) {
    const std::optional<double> anchor = AnchorMs(path);
    const std::optional<Headless> headless = HeadlessMs(folian, path);
    const std::optional<double> shown = display != nullptr ? WindowMs(display, folian, path) : std::optional<double>(0);
    if (!anchor || !headless || !shown) {
      std::fprintf(stderr, "folian-first-screen: %s failed\n",
                   !anchor     ? "pdftotext"
                   : !headless ? "the headless run"
                               : "the window");
      return 1;
    }
    if (verbose) {
      std::printf("run=%d pdftotext_ms=%.1f headless_first_screen_ms=%.1f headless_whole_run_ms=%.1f window_ms=%.1f\n",
                  run + 1, *anchor, headless->screenshotMs, headless->exitMs, *shown);
    }
    anchors.push_back(*anchor);
    screenshots.push_back(headless->screenshotMs);
    exits.push_back(headless->exitMs);
    windows.push_back(*shown);
  }
  const double anchor = Median(anchors);
  std::printf("runs=%d load=%d anchor pdftotext_first_page_ms=%.1f\n", runs, load, anchor);
  std::printf("headless first_screen_ms=%.1f (x%.2f) whole_run_ms=%.1f (x%.2f)\n", Median(screenshots),
              Median(screenshots) / anchor, Median(exits), Median(exits) / anchor);
  if (display != nullptr) {
    std::printf("window first_screen_ms=%.1f (x%.2f)\n", Median(windows), Median(windows) / anchor);
    XCloseDisplay(display);
  }
  return 0;
}

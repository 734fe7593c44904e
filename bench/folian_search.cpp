// folian-search: the viewer's search on a headless device, timed. It starts the whole viewer as
// `folian FILE` does, waits for the end of pagination, then searches the whole document from its
// first screen as "Find" with "From Beginning" does (or up from the last screen), the device's
// clock following real time so that the search's slices and the pauses between them take what
// they take on the phone.
//
//   folian-search [--match-case] [--up] [--codepage 65001|utf-8|1252] FILE TEXT
//
// Prints one line: screens=N paginate_ms=P search_ms=S search_cpu_ms=C result=not_found|found
// screen=K [pdf_pages=M extractions=E] waited_ms=W waits=N. search_ms runs from the call of Find
// to the end of the search (its message box included), search_cpu_ms is the processor time of
// the window's thread meanwhile (the search runs on it alone), extractions counts the PDF pages
// whose text the search had the engine extract; waited_ms and waits are the time and the number
// of the pauses in which the loop waited for the search's timer (the window painted and took keys
// then).
// Exit status 0, or 1 when the document cannot be shown.
#include <CLI/CLI.hpp>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "ScratchFolder.h"
#include "app/FolianApp.h"
#include "app/MainWindow.h"
#include "document/FormatPdf.h"
#include "platform/DeviceCore.h"
#include "platform/codepage.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "resources/CommandIds.h"
#include "resources/Resources.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr DeviceClock::Duration kPatience = std::chrono::minutes(30);

double MillisecondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

double CpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

HINSTANCE ViewerModule() { return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000)); }

// Keeps the headless device's clock on real time while it lives: a thread sets it every
// millisecond, so that timers fall due in the middle of a slice of work as they do on the phone,
// not only when the pump looks at the clock.
class RealTimeClock {
 public:
  RealTimeClock()
      : clock_(headless::Backend().Virtual()),
        origin_(clock_.Now()),
        start_(SteadyClock::now()),
        ticker_([this](std::stop_token stop) {
          while (!stop.stop_requested()) {
            Follow();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}

  void Follow() {
    clock_.Set(origin_ + std::chrono::duration_cast<DeviceClock::Duration>(SteadyClock::now() - start_));
  }

 private:
  VirtualClock& clock_;
  DeviceClock::Duration origin_;
  SteadyClock::time_point start_;
  std::jthread ticker_;
};

// Pumps the viewer's messages until `done` holds, waiting as the phone's loop waits: until the
// next timer falls due or a message arrives. False after kPatience.
double waitedMs = 0;
int waits = 0;

bool PumpInRealTime(RealTimeClock& clock, const std::function<bool()>& done) {
  VirtualClock& virtualClock = headless::Backend().Virtual();
  const auto start = SteadyClock::now();
  for (;;) {
    clock.Follow();
    headless::PumpUntilIdle();
    if (done()) return true;
    if (SteadyClock::now() - start >= kPatience) return false;
    DeviceClock::Duration wait = std::chrono::milliseconds(50);
    if (const auto due = Device::Current().Core().NextTimerDue()) {
      wait = std::clamp(*due - virtualClock.Now(), DeviceClock::Duration{0}, wait);
    }
    if (wait.count() > 0) {
      const auto before = SteadyClock::now();
      headless::Backend().WaitForInput(wait);
      waitedMs += MillisecondsSince(before);
      ++waits;
    }
  }
}

bool PaginationEnded() {
  const CFormat_General* document = FolianApp->Document.get();
  return document != nullptr && document->paginationStatus != kPaginationInProgress &&
         document->workerState == kWorkerIdle;
}

void ExitViewer() {
  if (FolianApp == nullptr) return;
  SendMessageW(FolianApp->MainWindow, WM_COMMAND, IDM_EXIT, 0);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  EndViewer();
}

struct Arguments {
  bool matchCase = false;
  bool up = false;
  CodePage codePage = CodePage::Utf8;
  std::string file;
  std::string text;
};

int Run(const Arguments& arguments) {
  ScratchFolder config;
  DeviceOptions options;
  options.codePage = arguments.codePage;
  options.configDir = config.Path();
  options.backend = std::make_unique<HeadlessBackend>();
  Device device(std::move(options));
  RegisterResources(ViewerModule(), &ViewerResources());
  RealTimeClock clock;

  std::u16string commandLine = AnsiToWide(arguments.file);
  const auto opened = SteadyClock::now();
  if (!StartViewer(ViewerModule(), commandLine.data(), SW_SHOW) || FolianApp->Document == nullptr) {
    std::fprintf(stderr, "folian-search: %s: the viewer did not open it\n", arguments.file.c_str());
    EndViewer();
    return 1;
  }
  // No cache file is left beside the document.
  FolianApp->Document->useCacheFile = false;
  if (!PumpInRealTime(clock, PaginationEnded) || FolianApp->Document->paginationStatus != kPaginationComplete) {
    std::fprintf(stderr, "folian-search: %s: pagination did not complete\n", arguments.file.c_str());
    ExitViewer();
    return 1;
  }
  const double paginateMs = MillisecondsSince(opened);
  CFolianApp& app = *FolianApp;
  CFormat_General& document = *app.Document;
  auto* pdf = dynamic_cast<CFormat_PDF*>(&document);
  if (pdf != nullptr) {
    // The pages of the first screen are kept from showing it: the search starts with none.
    pdf->PageTexts().Clear();
    pdf->PageTexts().ResetCounts();
  }

  const std::u16string text = AnsiToWide(arguments.text);
  const std::size_t length = std::min<std::size_t>(text.size(), SearchTextCapacity - 1);
  text.copy(app.SearchText, length);
  app.SearchText[length] = u'\0';
  app.MatchCase = arguments.matchCase ? 1 : 0;
  if (arguments.up) {
    document.currentPage = document.pageCount - 1;
    app.SearchDirection = SEARCH_UP;
  } else {
    document.currentPage = 0;
    app.SearchDirection = SEARCH_FROM_BEGINNING;
  }
  headless::Backend().MessageBoxes().clear();
  waitedMs = 0;
  waits = 0;
  const double cpuBefore = CpuMilliseconds();
  const auto start = SteadyClock::now();
  app.Find();
  const bool ended = PumpInRealTime(clock, [] { return !FolianApp->SearchRunning(); });
  const double searchMs = MillisecondsSince(start);
  const double searchCpuMs = CpuMilliseconds() - cpuBefore;
  if (!ended) {
    std::fprintf(stderr, "folian-search: the search did not end\n");
    ExitViewer();
    return 1;
  }
  const auto& boxes = headless::Backend().MessageBoxes();
  const bool notFound = !boxes.empty() && boxes.back().text == u"Searched text has not been found!";
  std::printf("screens=%d paginate_ms=%.1f search_ms=%.2f search_cpu_ms=%.2f result=%s screen=%d",
              static_cast<int>(document.pageCount), paginateMs, searchMs, searchCpuMs, notFound ? "not_found" : "found",
              document.currentPage);
  if (pdf != nullptr) {
    std::printf(" pdf_pages=%d extractions=%lld", pdf->PdfPageCount(),
                static_cast<long long>(pdf->PageTexts().Extractions()));
  }
  std::printf(" waited_ms=%.1f waits=%d\n", waitedMs, waits);
  std::fflush(stdout);
  ExitViewer();
  RegisterResources(ViewerModule(), nullptr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Times the viewer's search through a whole document.", "folian-search"};
  Arguments arguments;
  std::string codePage = "65001";
  cli.add_flag("--match-case", arguments.matchCase, "case matters");
  cli.add_flag("--up", arguments.up, "search up from the last screen instead of down from the first");
  cli.add_option("--codepage", codePage, "the device's code page: 65001 (utf-8) or 1252")
      ->check(CLI::IsMember({"65001", "utf-8", "1252"}));
  cli.add_option("FILE", arguments.file, "document to search")->required();
  cli.add_option("TEXT", arguments.text, "text to search for")->required();
  CLI11_PARSE(cli, argc, argv);
  arguments.codePage = codePage == "1252" ? CodePage::Windows1252 : CodePage::Utf8;
  return Run(arguments);
}

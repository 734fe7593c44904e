// The whole viewer on the headless device, as a reader meets it: the time from starting it with a
// document to its first painted screen, with and without the document's cache file, and the time
// of one page turn once pagination has ended. Each figure is read against an anchor timed in the
// same run: reading the whole text file with read(), or pdftotext writing the PDF's first page.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "SampleText.h"
#include "ScratchFolder.h"
#include "app/FolianApp.h"
#include "app/MainWindow.h"
#include "platform/DeviceCore.h"
#include "platform/FileDescriptor.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "resources/CommandIds.h"
#include "resources/Resources.h"
#include "support/PdfWriter.h"

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t kTextBytes = std::size_t{50} << 20;
constexpr int kPdfPages = 500;
constexpr int kLargePdfPages = 2500;
// The most lines that the PDF writer's default page holds.
constexpr int kLinesPerPage = 38;
// Longer than any pagination of the samples on a busy machine.
constexpr DeviceClock::Duration kPatience = std::chrono::minutes(10);

enum class Kind { Text, Pdf, LargePdf };

double MillisecondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// The three documents, written once per run into a scratch folder that goes with everything in
// it, cache files included.
class Samples {
 public:
  static const Samples& Get() {
    static const Samples samples;
    return samples;
  }
  bool Ready() const { return ready_; }
  const fs::path& Document(Kind kind) const {
    return kind == Kind::Text ? text_ : kind == Kind::Pdf ? pdf_ : largePdf_;
  }
  fs::path Scratch(const std::string& name) const { return folder_.Path() / name; }

 private:
  Samples()
      : text_(folder_.Path() / "prose.txt"),
        pdf_(folder_.Path() / "pages.pdf"),
        largePdf_(folder_.Path() / "book.pdf") {
    PdfWriter writer;
    PdfWriter largeWriter;
    ready_ = !folder_.Path().empty() && WriteSampleText(text_, kTextBytes) &&
             writer.AddPages(GeneratePages(kPdfPages, kLinesPerPage)) && writer.Write(pdf_) &&
             largeWriter.AddPages(GeneratePages(kLargePdfPages, kLinesPerPage)) && largeWriter.Write(largePdf_);
  }

  ScratchFolder folder_;
  fs::path text_;
  fs::path pdf_;
  fs::path largePdf_;
  bool ready_ = false;
};

fs::path CachePath(const fs::path& document) { return fs::path(document.string() + ".fpc"); }

void RemoveCache(const fs::path& document) {
  std::error_code ignored;
  fs::remove(CachePath(document), ignored);
}

// The whole file read with read() in 1 MiB blocks, the page cache warm.
std::optional<double> ReadWholeFileMs(const fs::path& path) {
  static std::vector<char> block(std::size_t{1} << 20);
  const auto start = SteadyClock::now();
  UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return std::nullopt;
  ssize_t got = 0;
  while ((got = read(file.Get(), block.data(), block.size())) > 0) {
  }
  if (got < 0) return std::nullopt;
  return MillisecondsSince(start);
}

// A whole pdftotext run, the process start included, that writes the text of the first page.
std::optional<double> PdftotextFirstPageMs(const fs::path& pdf, const fs::path& out) {
  const auto start = SteadyClock::now();
  if (RunProgram({"pdftotext", "-f", "1", "-l", "1", pdf.string(), out.string()}) != 0) return std::nullopt;
  return MillisecondsSince(start);
}

std::optional<double> AnchorMs(Kind kind) {
  const Samples& samples = Samples::Get();
  if (kind == Kind::Text) return ReadWholeFileMs(samples.Document(kind));
  return PdftotextFirstPageMs(samples.Document(kind), samples.Scratch("first-page.txt"));
}

const char* AnchorError(Kind kind) {
  return kind == Kind::Text ? "cannot read the sample text" : "pdftotext failed (is poppler-utils installed?)";
}

HINSTANCE ViewerModule() { return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000)); }

// A fresh headless device with the viewer's resources registered and its registry in a scratch
// folder; the viewer is ended with it.
class ViewerDevice {
 public:
  ViewerDevice() {
    if (config_.Path().empty()) return;
    DeviceOptions options;
    options.configDir = config_.Path();
    options.backend = std::make_unique<HeadlessBackend>();
    device_ = std::make_unique<Device>(std::move(options));
    RegisterResources(ViewerModule(), &ViewerResources());
  }
  ~ViewerDevice();
  ViewerDevice(const ViewerDevice&) = delete;
  ViewerDevice& operator=(const ViewerDevice&) = delete;
  bool Ready() const { return device_ != nullptr; }

 private:
  ScratchFolder config_;
  std::unique_ptr<Device> device_;
};

// Pumps the viewer's messages with the device's clock following real time from now on, so that
// its timers fire when they would on the phone, until `done` holds; false after kPatience. `done`
// is asked at least every `period`.
bool PumpInRealTime(const std::function<bool()>& done, DeviceClock::Duration period = kPatience) {
  VirtualClock& clock = headless::Backend().Virtual();
  const DeviceClock::Duration origin = clock.Now();
  const auto start = SteadyClock::now();
  for (;;) {
    const auto elapsed = std::chrono::duration_cast<DeviceClock::Duration>(SteadyClock::now() - start);
    clock.Set(origin + elapsed);
    headless::PumpUntilIdle();
    if (done()) return true;
    if (elapsed >= kPatience) return false;
    DeviceClock::Duration wait = std::min(period, kPatience - elapsed);
    if (const auto due = Device::Current().Core().NextTimerDue()) {
      wait = std::clamp(*due - clock.Now(), DeviceClock::Duration{1}, wait);
    }
    headless::Backend().WaitForInput(wait);
  }
}

// The screen on display is painted: it holds laid-out lines and the window has nothing left to
// paint. The viewer lays lines out only together with invalidating the whole window, and only the
// paint that draws them validates it again.
bool ScreenPainted() {
  return FolianApp->Document != nullptr && FolianApp->Screen.LineCount() > 0 &&
         !GetUpdateRect(FolianApp->MainWindow, nullptr, FALSE);
}

bool PaginationEnded() {
  const CFormat_General* document = FolianApp->Document.get();
  return document != nullptr && document->paginationStatus != kPaginationInProgress &&
         document->workerState == kWorkerIdle;
}

std::u16string CommandLine(const fs::path& document) {
  const std::string narrow = document.string();
  std::u16string wide(narrow.size() + 1, u'\0');
  const int count = MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), wide.data(),
                                        static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(std::max(count, 0)));
  return wide;
}

struct FirstScreen {
  double shownMs = 0;
  // When the page map first held the first screen, if that was seen before it was shown.
  std::optional<double> mappedMs;
};

// Starts the viewer as `folian <document>` does and pumps until its first screen is painted,
// looking at the page map every millisecond meanwhile; nullopt when the document did not open.
std::optional<FirstScreen> StartUntilFirstScreen(const fs::path& document) {
  std::u16string commandLine = CommandLine(document);
  const auto start = SteadyClock::now();
  if (!StartViewer(ViewerModule(), commandLine.data(), SW_SHOW) || FolianApp->Document == nullptr) return std::nullopt;
  FirstScreen figures;
  const auto shown = [&] {
    if (!figures.mappedMs && FolianApp->Document->IsScreenAvailable(0)) figures.mappedMs = MillisecondsSince(start);
    return ScreenPainted();
  };
  if (!PumpInRealTime(shown, DeviceClock::Duration{1})) return std::nullopt;
  figures.shownMs = MillisecondsSince(start);
  return figures;
}

// Ends the viewer as its Exit command and message loop do; the document's source writes its cache
// file as it closes when its pagination is complete.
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

ViewerDevice::~ViewerDevice() {
  if (!device_) return;
  ExitViewer();
  RegisterResources(ViewerModule(), nullptr);
}

// Starts the viewer on `document` and waits for its complete pagination; the milliseconds from the
// start, or nullopt. The viewer keeps running.
std::optional<double> StartAndPaginateMs(const fs::path& document) {
  const auto start = SteadyClock::now();
  if (!StartUntilFirstScreen(document) || !PumpInRealTime([] { return PaginationEnded() && ScreenPainted(); }) ||
      FolianApp->Document->paginationStatus != kPaginationComplete) {
    return std::nullopt;
  }
  return MillisecondsSince(start);
}

void StartToFirstScreen(benchmark::State& state, Kind kind, bool cached) {
  if (!Samples::Get().Ready()) {
    state.SkipWithError("cannot write the sample documents");
    return;
  }
  const fs::path& document = Samples::Get().Document(kind);
  ViewerDevice device;
  if (!device.Ready()) {
    state.SkipWithError("no scratch folder for the device");
    return;
  }
  // One untimed start fills the font caches and the page cache; paginated to the end, it leaves
  // the cache file that the cached runs read.
  RemoveCache(document);
  const bool warm = cached ? StartAndPaginateMs(document).has_value() : StartUntilFirstScreen(document).has_value();
  ExitViewer();
  if (!warm || (cached && !fs::exists(CachePath(document)))) {
    RemoveCache(document);
    state.SkipWithError("the viewer did not show the document");
    return;
  }

  double shownTotal = 0;
  double mappedTotal = 0;
  bool mappedSeen = true;
  double anchorTotal = 0;
  for (auto _ : state) {
    if (!cached) RemoveCache(document);
    const std::optional<double> anchor = AnchorMs(kind);
    const std::optional<FirstScreen> figures = StartUntilFirstScreen(document);
    ExitViewer();
    if (!anchor || !figures) {
      state.SkipWithError(anchor ? "the viewer did not show the document" : AnchorError(kind));
      break;
    }
    state.SetIterationTime(figures->shownMs / 1000);
    shownTotal += figures->shownMs;
    mappedSeen = mappedSeen && figures->mappedMs.has_value();
    mappedTotal += figures->mappedMs.value_or(0);
    anchorTotal += *anchor;
  }
  RemoveCache(document);
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["first_screen_ms"] = shownTotal / iterations;
  // The page map is first looked at after the first pump, so a screen mapped by then gives about
  // first_screen_ms; without a sighting in every start there is no figure.
  if (mappedSeen) state.counters["first_mapped_ms"] = mappedTotal / iterations;
  state.counters["anchor_ms"] = anchorTotal / iterations;
  state.counters["x_anchor"] = shownTotal / anchorTotal;
}
// Fixed counts: each call begins with an untimed start of the viewer or a whole pagination.
BENCHMARK_CAPTURE(StartToFirstScreen, text_50MiB_no_cache, Kind::Text, false)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartToFirstScreen, text_50MiB_cache, Kind::Text, true)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartToFirstScreen, pdf_500_pages_no_cache, Kind::Pdf, false)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartToFirstScreen, pdf_500_pages_cache, Kind::Pdf, true)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartToFirstScreen, pdf_2500_pages_no_cache, Kind::LargePdf, false)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartToFirstScreen, pdf_2500_pages_cache, Kind::LargePdf, true)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

constexpr int kAnchorRuns = 5;

void PageTurn(benchmark::State& state, Kind kind) {
  if (!Samples::Get().Ready()) {
    state.SkipWithError("cannot write the sample documents");
    return;
  }
  const fs::path& document = Samples::Get().Document(kind);
  ViewerDevice device;
  if (!device.Ready()) {
    state.SkipWithError("no scratch folder for the device");
    return;
  }
  RemoveCache(document);
  const std::optional<double> paginated = StartAndPaginateMs(document);
  if (!paginated) {
    ExitViewer();
    RemoveCache(document);
    state.SkipWithError("the viewer did not paginate the document");
    return;
  }
  double anchorTotal = 0;
  for (int run = 0; run < kAnchorRuns; ++run) {
    const std::optional<double> anchor = AnchorMs(kind);
    if (!anchor) {
      ExitViewer();
      RemoveCache(document);
      state.SkipWithError(AnchorError(kind));
      return;
    }
    anchorTotal += *anchor;
  }

  CFormat_General& source = *FolianApp->Document;
  double turnTotal = 0;
  for (auto _ : state) {
    // From the last screen the turns go on from the first.
    if (source.currentPage + 1 >= source.pageCount) {
      FolianApp->GotoScreen(1);
      headless::PumpUntilIdle();
    }
    const auto start = SteadyClock::now();
    if (FolianApp->NextScreen() == 0 || !PumpInRealTime(ScreenPainted)) {
      state.SkipWithError("the next screen was not shown");
      break;
    }
    const double turn = MillisecondsSince(start);
    state.SetIterationTime(turn / 1000);
    turnTotal += turn;
  }
  const int screens = source.pageCount;
  ExitViewer();
  RemoveCache(document);
  const double anchor = anchorTotal / kAnchorRuns;
  const double turn = turnTotal / static_cast<double>(state.iterations());
  state.counters["screens"] = screens;
  state.counters["paginated_ms"] = *paginated;
  state.counters["page_turn_ms"] = turn;
  state.counters["anchor_ms"] = anchor;
  state.counters["x_anchor"] = turn / anchor;
}
BENCHMARK_CAPTURE(PageTurn, text_50MiB, Kind::Text)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PageTurn, pdf_500_pages, Kind::Pdf)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

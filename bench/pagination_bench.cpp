// Plain-text pagination of generated prose, as the viewer paginates a document: throughput, the
// time to the first screen, and the growth of resident memory while paginating. Memory must not
// grow with the file: the 5 MiB and 50 MiB runs should report about the same growth.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "PaginationSession.h"
#include "SampleText.h"
#include "ScratchFolder.h"

namespace {

// The sample of the given size, written once per run.
std::optional<std::filesystem::path> SampleFile(int megabytes) {
  static ScratchFolder folder;
  static std::map<int, std::filesystem::path> written;
  if (auto found = written.find(megabytes); found != written.end()) return found->second;
  const std::filesystem::path path = folder.Path() / ("prose-" + std::to_string(megabytes) + ".txt");
  if (folder.Path().empty() || !WriteSampleText(path, static_cast<std::size_t>(megabytes) << 20)) return std::nullopt;
  written.emplace(megabytes, path);
  return path;
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"), or nullopt.
std::optional<long> StatusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return std::nullopt;
}

// CPU time of the whole process, every thread included, in seconds. The pagination worker runs at
// idle priority, so on a busy machine it waits; its CPU time does not.
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Sets the peak resident size (VmHWM) back to the present resident size.
bool ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.close();
  return static_cast<bool>(clear);
}

void PaginateText(benchmark::State& state) {
  const int megabytes = static_cast<int>(state.range(0));
  const std::optional<std::filesystem::path> file = SampleFile(megabytes);
  const std::optional<std::filesystem::path> warmUp = SampleFile(1);
  if (!file || !warmUp) {
    state.SkipWithError("cannot write the sample text");
    return;
  }
  // Font matching and the glyph caches fill once per process; they are not the file's cost.
  PaginationSession(DefaultDeviceProfile(), CodePage::Utf8).Paginate(*warmUp, std::nullopt);

  double firstScreenMs = 0;
  double firstMappedMs = 0;
  long growthKiB = 0;
  double cpuSeconds = 0;
  int screens = 0;
  for (auto _ : state) {
    PaginationSession session(DefaultDeviceProfile(), CodePage::Utf8);
    const std::optional<long> before = StatusKiB("VmRSS");
    if (!before || !ResetPeakResident()) {
      state.SkipWithError("no resident size in /proc/self");
      return;
    }
    const double cpuBefore = ProcessCpuSeconds();
    const PaginationOutcome outcome = session.Paginate(*file, std::nullopt);
    cpuSeconds += ProcessCpuSeconds() - cpuBefore;
    const std::optional<long> peak = StatusKiB("VmHWM");
    if (!outcome.ok || !peak) {
      state.SkipWithError(outcome.ok ? "no peak resident size" : outcome.error.c_str());
      return;
    }
    state.SetIterationTime(outcome.totalMs / 1000);
    firstScreenMs += outcome.firstScreenMs;
    firstMappedMs += outcome.firstMappedMs;
    growthKiB = std::max(growthKiB, *peak - *before);
    screens = outcome.screens;
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * (static_cast<std::int64_t>(megabytes) << 20));
  state.counters["MiB_per_cpu_s"] = iterations * megabytes / cpuSeconds;
  state.counters["screens"] = screens;
  state.counters["first_screen_ms"] = firstScreenMs / iterations;
  state.counters["first_mapped_ms"] = firstMappedMs / iterations;
  state.counters["rss_growth_KiB"] = static_cast<double>(growthKiB);
  // The page map is the one part that grows with the file: one 32-bit offset a screen.
  state.counters["page_map_KiB"] = screens * 4.0 / 1024;
}
BENCHMARK(PaginateText)->ArgName("MiB")->Arg(5)->Arg(50)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Line fitting with GetTextExtentExPointW: the cost of a call follows the line it fits, not the
// length of the text that remains after it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <random>
#include <string>

#include "platform/device.h"
#include "platform/font.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

constexpr int kLineWidth = 235;

// Words of English prose with punctuation, the same text on every run.
std::u16string EnglishText(std::size_t units) {
  static constexpr std::array<std::u16string_view, 24> kWords{
      u"the",     u"of",     u"and",  u"a",  u"to",        u"in",     u"reader",  u"was",
      u"that",    u"screen", u"with", u"it", u"for",       u"page",   u"as",      u"his",
      u"quietly", u"on",     u"be",   u"at", u"wandering", u"letter", u"morning", u"through"};
  static constexpr std::array<std::u16string_view, 8> kAfter{u" ", u" ", u" ", u" ", u", ", u". ", u"; ", u".\n"};
  std::mt19937 random(2024);
  std::u16string text;
  text.reserve(units + 16);
  while (text.size() < units) {
    text += kWords[random() % kWords.size()];
    text += kAfter[random() % kAfter.size()];
  }
  text.resize(units);
  return text;
}

// A headless device with a memory context and the reading font selected.
class MeasuringDevice {
 public:
  MeasuringDevice() : device_(Options()), dc_(CreateCompatibleDC(nullptr)) {
    LOGFONTW request{};
    request.lfHeight = -20;
    request.lfWeight = FW_SEMIBOLD;
    request.lfQuality = CLEARTYPE_COMPAT_QUALITY;
    font_ = CreateFontIndirectW(&request);
    SelectObject(dc_, font_);
  }
  ~MeasuringDevice() {
    DeleteDC(dc_);
    DeleteObject(font_);
  }
  MeasuringDevice(const MeasuringDevice&) = delete;
  MeasuringDevice& operator=(const MeasuringDevice&) = delete;
  HDC Dc() const { return dc_; }
  bool Ready() const { return font_ != nullptr; }

 private:
  static DeviceOptions Options() {
    DeviceOptions options;
    options.configDir = std::filesystem::temp_directory_path() / "folian-measure-bench";
    options.backend = std::make_unique<HeadlessBackend>();
    return options;
  }

  Device device_;
  HDC dc_;
  HFONT font_ = nullptr;
};

// Fits one line at `text`; returns the units it takes (at least one).
std::size_t FitLine(HDC dc, const char16_t* text, std::size_t remaining) {
  int fit = 0;
  SIZE size{};
  GetTextExtentExPointW(dc, text, static_cast<int>(remaining), kLineWidth, &fit, nullptr, &size);
  return std::max<std::size_t>(static_cast<std::size_t>(fit), 1);
}

void FitAllLines(benchmark::State& state) {
  MeasuringDevice device;
  if (!device.Ready()) {
    state.SkipWithError("no font");
    return;
  }
  const std::u16string text = EnglishText(2u << 20);
  std::size_t lines = 0;
  for (auto _ : state) {
    for (std::size_t at = 0; at < text.size(); ++lines) at += FitLine(device.Dc(), text.data() + at, text.size() - at);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
  state.counters["lines"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(FitAllLines)->Unit(benchmark::kMillisecond);

void FitOneLineOfRemainingText(benchmark::State& state) {
  MeasuringDevice device;
  if (!device.Ready()) {
    state.SkipWithError("no font");
    return;
  }
  const std::u16string text = EnglishText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(FitLine(device.Dc(), text.data(), text.size()));
}
BENCHMARK(FitOneLineOfRemainingText)->RangeMultiplier(8)->Range(1 << 10, 1 << 22);

}  // namespace

BENCHMARK_MAIN();

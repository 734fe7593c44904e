// What the document-source targets share: one headless device with the smallest screen, a view
// window that hands WM_PAGINATION_DONE to the source under test as the reading view does, a
// folder for the documents, and the checks that every screen of a paginated source lays out.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "FuzzCheck.h"
#include "document/FormatGeneral.h"
#include "layout/FormatedText.h"
#include "layout/LineFitting.h"
#include "platform/font.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/window.h"
#include "support/VisibleText.h"

class SourceHarness {
 public:
  // The device and the view live for the whole run.
  static SourceHarness& Get() {
    static SourceHarness harness;
    return harness;
  }

  HWND View() const { return view_; }
  // Writes `bytes` as the document `name` in the run's folder.
  std::filesystem::path WriteDocument(const std::string& name, std::string_view bytes) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Require(static_cast<bool>(out), "the document is written");
    return path;
  }

  // Hands the done messages to `source` until the next call; null hands them to nobody.
  void Attach(CFormat_General* source) { attached_ = source; }

  // Pumps until the attached source's pagination has ended and its done message was handled.
  bool WaitForPagination() {
    return headless::PumpUntil(
        [this] {
          return attached_->workerState.load() == kWorkerIdle &&
                 attached_->paginationStatus.load() != kPaginationInProgress;
        },
        std::chrono::seconds(60));
  }

  struct Layout {
    int lines;
    int consumed;
    int length;
    int longestLine;
    std::u16string shown;  // the lines' text joined, carriage returns left out
  };

  // Lays out screen `index` of `source` with its font and running heads, as the reading view does.
  Layout LayOut(CFormat_General& source, int index) {
    CTextBufor* screen = source.GetScreen(index);
    Require(screen != nullptr, "a screen of a complete pagination is there");
    const WCHAR* wide = screen->GetWide();
    const std::u16string_view text = wide != nullptr
                                         ? std::u16string_view(wide, static_cast<std::size_t>(screen->WideLength()))
                                         : std::u16string_view();
    HDC dc = GetDC(view_);
    HGDIOBJ previous = SelectObject(dc, source.fontHandle);
    CFormatedText layout;
    layout.SetMaxLines(source.linesPerScreen);
    const bool ignoreLineBreaks = source.ignoreLineBreaks != 0;
    const int consumed = layout.Format(dc, text, ignoreLineBreaks, source.screenStartsLine,
                                       ignoreLineBreaks ? source.RunningHeads() : nullptr);
    SelectObject(dc, previous);
    ReleaseDC(view_, dc);
    Layout result{layout.LineCount(), consumed, static_cast<int>(text.size()), 0, {}};
    for (int i = 0; i < layout.LineCount(); ++i) {
      const CFormatedLine& line = layout.Line(i);
      result.longestLine = std::max(result.longestLine, line.Length());
      result.shown += WithoutCarriageReturns(std::u16string_view(line.Text(), static_cast<std::size_t>(line.Length())));
    }
    return result;
  }

  // Every screen of a complete pagination lays out within the screen's lines, takes all its text,
  // and shows a line unless it is the one screen of a document without text. Returns the laid-out
  // lines of all screens joined.
  std::u16string LayOutEveryScreen(CFormat_General& source) {
    std::u16string shown;
    const int screens = source.pageCount.load();
    Require(screens >= 1, "a complete pagination has a screen");
    for (int i = 0; i < screens; ++i) {
      const Layout layout = LayOut(source, i);
      Require(layout.lines <= source.linesPerScreen, "a screen lays out within its lines");
      Require(layout.consumed == layout.length, "a screen's layout takes all its text");
      Require(layout.lines > 0 || screens == 1, "a screen shows a line");
      Require(layout.longestLine <= MaxLineCharacters, "a line within the cap");
      shown += layout.shown;
    }
    Require(source.GetScreen(screens) == nullptr, "no screen past the last one");
    return shown;
  }

  // The source's page map as it stands.
  static std::vector<PageMapEntry> Entries(CFormat_General& source) {
    std::vector<PageMapEntry> entries(static_cast<std::size_t>(source.EntryCount()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      Require(source.ReadEntry(static_cast<int>(i), entries[i]), "a counted entry is mapped");
    }
    return entries;
  }

 private:
  SourceHarness() {
    std::error_code error;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "folian-source-fuzz-XXXXXX").string();
    Require(mkdtemp(pattern.data()) != nullptr, "a temporary folder");
    folder_ = pattern;
    DeviceOptions options;
    options.profile = FindDeviceProfile("smartphone-classic");
    options.configDir = folder_ / "config";
    options.backend = std::make_unique<HeadlessBackend>();
    device_ = std::make_unique<Device>(std::move(options));
    current_ = this;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ViewProc;
    wc.lpszClassName = u"FUZZVIEW";
    Require(RegisterClassW(&wc) != 0, "the view's class is registered");
    view_ = CreateWindowExW(0, u"FUZZVIEW", u"View", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            nullptr, nullptr, nullptr, nullptr);
    Require(view_ != nullptr, "the view is made");
  }

  ~SourceHarness() {
    current_ = nullptr;
    device_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  static LRESULT ViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAGINATION_DONE && current_ != nullptr && current_->attached_ != nullptr) {
      current_->attached_->OnPaginationDone();
      return 0;
    }
    if (message == WM_SCREEN_AVAILABLE) return 0;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  static inline SourceHarness* current_ = nullptr;
  std::filesystem::path folder_;
  std::unique_ptr<Device> device_;
  HWND view_ = nullptr;
  CFormat_General* attached_ = nullptr;
};

// A font record of `face` at `height` (negative: character height in pixels).
inline LOGFONTW FuzzFont(std::u16string_view face, LONG height, LONG weight) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfQuality = 6;
  face.copy(font.lfFaceName, std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
  return font;
}

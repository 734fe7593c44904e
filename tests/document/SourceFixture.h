// A view window on the headless device that hands WM_PAGINATION_DONE to the open source, as the
// reading view does, and records it and WM_SCREEN_AVAILABLE in the order they came; helpers that
// read a paginated document back screen by screen.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "document/FormatGeneral.h"
#include "layout/FormatedText.h"
#include "platform/font.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/window.h"
#include "support/DeviceFixture.h"
#include "support/PdfWriter.h"
#include "support/VisibleText.h"

// A font record of `face` at `height` (negative: character height in pixels).
inline LOGFONTW MakeFont(std::u16string_view face, LONG height, LONG weight = FW_NORMAL) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfQuality = 6;
  face.copy(font.lfFaceName, std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
  return font;
}

// The fonts over which both formats are paginated: small, large, bold serif, and one so small
// that the 99-character cap of a line binds before the width does.
struct FontCase {
  const char* name;
  const char16_t* face;
  LONG height;
  LONG weight;
};
// Names the font in test output instead of dumping its bytes.
inline void PrintTo(const FontCase& font, std::ostream* os) { *os << font.name; }

// A font with the two reading options, "Ignore Line Breaks" and "Show Page", and its test name.
using ReadingSettings = std::tuple<FontCase, bool, bool>;
inline std::string ReadingSettingsName(const ::testing::TestParamInfo<ReadingSettings>& info) {
  return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_IgnoreBreaks" : "_KeepBreaks") +
         (std::get<2>(info.param) ? "_ShowPage" : "_NoPage");
}
inline constexpr FontCase kSettingsFonts[] = {
    {"Sans14", u"DejaVu Sans", -14, FW_NORMAL},
    {"Sans20", u"DejaVu Sans", -20, FW_NORMAL},
    {"SerifBold26", u"DejaVu Serif", -26, FW_BOLD},
    {"Sans4", u"DejaVu Sans", -4, FW_NORMAL},
};

// The text that the PDF source reads from `pages`: the engine's text of each page, where a page
// without text (nothing but white space) is preceded by its note, a line and a blank line.
inline std::string PdfSourceText(const std::vector<PdfPage>& pages) {
  std::string text;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::string page = PopplerText({pages[i]});
    if (page.find_first_not_of(" \n\f") == std::string::npos) {
      text += "[Page " + std::to_string(i + 1) + " has no text]\n\n";
    }
    text += page;
  }
  return text;
}

class SourceTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    current_ = this;
    CreateView();
  }

  // Replaces the device (for another code page) and makes the view again on the new one.
  void RestartDevice(CodePage codePage) {
    StartDevice(nullptr, codePage);
    CreateView();
  }

  void TearDown() override {
    source_ = nullptr;
    current_ = nullptr;
    DeviceTest::TearDown();
  }

  HWND View() const { return view_; }
  const std::filesystem::path& Folder() const { return files_.Path(); }
  // Writes `pages` as a PDF document `name` in the test's folder.
  std::filesystem::path WritePdf(const std::string& name, const std::vector<PdfPage>& pages,
                                 PdfPageSize size = kPdfA5) {
    PdfWriter writer;
    writer.SetPageSize(size);
    EXPECT_TRUE(writer.AddPages(pages));
    const auto path = Folder() / name;
    EXPECT_TRUE(writer.Write(path));
    return path;
  }

  // The source whose done messages the view hands on; owned by the test.
  void Attach(CFormat_General* source) { source_ = source; }

  // Pumps until the attached source's pagination has ended and its done message was handled.
  bool WaitForPagination() {
    return headless::PumpUntil(
        [this] {
          return source_->workerState.load() == kWorkerIdle &&
                 source_->paginationStatus.load() != kPaginationInProgress;
        },
        std::chrono::seconds(60));
  }

  int DoneMessages() const { return doneMessages_; }
  // The sources' WM_PAGINATION_DONE and WM_SCREEN_AVAILABLE messages as the view took them, with
  // their wParam.
  const std::vector<std::pair<UINT, WPARAM>>& SourceMessages() const { return sourceMessages_; }

  // The attached source's page map as it stands.
  std::vector<PageMapEntry> Entries() {
    std::vector<PageMapEntry> entries(static_cast<std::size_t>(source_->EntryCount()));
    for (std::size_t i = 0; i < entries.size(); ++i) source_->ReadEntry(static_cast<int>(i), entries[i]);
    return entries;
  }

  std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = files_.Path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // The narrow text of screen `index` as the search reads it.
  std::string ScreenBytes(int index) {
    CTextBufor out;
    if (source_->GetScreenText(index, out) != 0) return "<unavailable>";
    return out.Text() != nullptr ? std::string(out.Text(), static_cast<std::size_t>(out.Length())) : std::string();
  }

  struct ScreensRead {
    std::string text;      // the screens' bytes joined
    int longestLine;       // characters of the longest laid-out line
    std::u16string shown;  // the laid-out lines of every screen joined, carriage returns left out
  };

  // Reads every screen of the attached source back: each must lay out within linesPerScreen lines
  // and consume all its text.
  ScreensRead ReadAllScreens() {
    ScreensRead read{{}, 0, {}};
    for (int i = 0; i < source_->pageCount.load(); ++i) {
      read.text += ScreenBytes(i);
      const Layout layout = LayOut(i);
      EXPECT_LE(layout.lines, source_->linesPerScreen) << "screen " << i;
      EXPECT_EQ(layout.consumed, layout.length) << "screen " << i;
      EXPECT_TRUE(layout.lines > 0 || source_->pageCount.load() == 1) << "screen " << i << " shows nothing";
      read.longestLine = std::max(read.longestLine, layout.longestLine);
      read.shown += layout.shown;
    }
    return read;
  }

  struct Layout {
    int lines;
    int consumed;
    int length;
    int longestLine;
    std::u16string shown;               // the lines' text joined, carriage returns left out
    std::vector<std::u16string> texts;  // each line's text
  };

  // Lays out screen `index` with the document font, as the reading view does.
  Layout LayOut(int index) {
    CTextBufor* screen = source_->GetScreen(index);
    if (screen == nullptr) return {-1, -1, -1, -1, {}, {}};
    const WCHAR* wide = screen->GetWide();
    const std::u16string_view text =
        wide != nullptr ? std::u16string_view(wide, screen->WideLength()) : std::u16string_view();
    HDC dc = GetDC(view_);
    HGDIOBJ previous = SelectObject(dc, source_->fontHandle);
    CFormatedText layout;
    layout.SetMaxLines(source_->linesPerScreen);
    const bool ignoreLineBreaks = source_->ignoreLineBreaks != 0;
    const int consumed = layout.Format(dc, text, ignoreLineBreaks, source_->screenStartsLine,
                                       ignoreLineBreaks ? source_->RunningHeads() : nullptr);
    SelectObject(dc, previous);
    ReleaseDC(view_, dc);
    int longest = 0;
    std::u16string shown;
    std::vector<std::u16string> texts;
    for (int i = 0; i < layout.LineCount(); ++i) {
      const CFormatedLine& line = layout.Line(i);
      longest = std::max(longest, line.Length());
      texts.emplace_back(line.Text(), static_cast<std::size_t>(line.Length()));
      shown += WithoutCarriageReturns(texts.back());
    }
    return {layout.LineCount(), consumed, static_cast<int>(text.size()), longest, shown, texts};
  }

 private:
  void CreateView() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ViewProc;
    wc.lpszClassName = u"SOURCEVIEW";
    ASSERT_NE(RegisterClassW(&wc), 0);
    view_ = CreateWindowExW(0, u"SOURCEVIEW", u"View", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(view_, nullptr);
  }

  static LRESULT ViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SCREEN_AVAILABLE && current_ != nullptr) {
      current_->sourceMessages_.emplace_back(message, wParam);
      return 0;
    }
    if (message == WM_PAGINATION_DONE && current_ != nullptr && current_->source_ != nullptr) {
      current_->sourceMessages_.emplace_back(message, wParam);
      ++current_->doneMessages_;
      current_->source_->OnPaginationDone();
      return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  static inline SourceTest* current_ = nullptr;
  HWND view_ = nullptr;
  TempDir files_;
  CFormat_General* source_ = nullptr;
  int doneMessages_ = 0;
  std::vector<std::pair<UINT, WPARAM>> sourceMessages_;
};

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "document/FormatPdf.h"
#include "document/PdfEngine.h"
#include "document/SourceFixture.h"
#include "layout/LineFitting.h"
#include "platform/codepage.h"
#include "support/PdfWriter.h"

namespace {

const LOGFONTW kSans14 = MakeFont(u"DejaVu Sans", -14);

// A screen start as a place in the document: its PDF page and its position within that page.
using Place = std::pair<std::int32_t, std::int32_t>;
Place PlaceOf(const PageMapEntry& entry) { return {entry.page, entry.ownOffset != 0 ? entry.ownOffset : entry.offset}; }

// Short lines that never need a second line on the screen.
PdfPage ShortLines(int count, int from = 0) {
  PdfPage page;
  for (int i = 0; i < count; ++i) page.push_back("Line " + std::to_string(from + i) + " here");
  return page;
}

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FormatPdfTest : public SourceTest {
 protected:
  // A source on `path` that neither reads nor writes cache files, attached to the view.
  std::unique_ptr<CFormat_PDF> OpenPdf(const std::filesystem::path& path, const char* owner = "",
                                       const char* user = "") {
    auto source = std::make_unique<CFormat_PDF>(path.c_str(), View(), CMyString(owner), CMyString(user), false);
    source->useCacheFile = false;
    Attach(source.get());
    return source;
  }

  // Opens `path`, sets `font` and waits for the pagination.
  std::unique_ptr<CFormat_PDF> Paginate(const std::filesystem::path& path, const LOGFONTW& font = kSans14) {
    auto source = OpenPdf(path);
    EXPECT_EQ(source->openStatus, 0);
    source->SetFont(font);
    EXPECT_TRUE(WaitForPagination());
    EXPECT_EQ(source->paginationStatus.load(), kPaginationComplete);
    return source;
  }

  // Lines per screen at `font`, from a source on a one-line document.
  int LinesPerScreen(const LOGFONTW& font) {
    const auto source = Paginate(WritePdf("probe.pdf", {{"probe"}}), font);
    return source->linesPerScreen;
  }
};

using PdfSettings = ReadingSettings;

class PdfSettingsTest : public FormatPdfTest, public ::testing::WithParamInterface<PdfSettings> {};

TEST_P(PdfSettingsTest, EveryScreenLaysOutWithinItsLinesAndTheScreensGiveBackTheText) {
  const auto& [font, ignoreLineBreaks, showPage] = GetParam();
  std::vector<PdfPage> pages = GeneratePages(3, 34, 7);
  PdfPage shapes;
  for (int i = 0; i < 12; ++i) {
    shapes.push_back(std::to_string(i + 1));
    shapes.push_back(std::string(120, 'l') + " tail, words; colon: stop.");
  }
  // Lines of every length up to a page's width that end in a short word: for every font some
  // wrap to leave one or two characters before the line's end.
  for (int words = 1; words < 14; ++words) {
    std::string line;
    for (int w = 0; w < words; ++w) line += "erat ";
    shapes.push_back(line + (words % 2 == 0 ? "in" : "a"));
  }
  pages.push_back(shapes);
  pages.push_back({});
  pages.push_back(ShortLines(20));
  const auto path = WritePdf("book.pdf", pages, kPdfLetter);

  auto source = OpenPdf(path);
  ASSERT_EQ(source->openStatus, 0);
  source->SetFont(MakeFont(font.face, font.height, font.weight));
  source->SetIgnoreLineBreaks(ignoreLineBreaks ? 1 : 0);
  if (!showPage) source->ToggleShowPage();
  ASSERT_TRUE(WaitForPagination());
  ASSERT_EQ(source->paginationStatus.load(), kPaginationComplete);
  ASSERT_EQ(source->showPage, showPage ? 1 : 0);
  ASSERT_GT(source->pageCount.load(), 1);

  const ScreensRead read = ReadAllScreens();
  EXPECT_EQ(read.text, PdfSourceText(pages));
  EXPECT_EQ(
      ComparableShown(read.shown, ignoreLineBreaks),
      ComparableShown(VisibleText(AnsiToWide(read.text), ignoreLineBreaks, source->RunningHeads()), ignoreLineBreaks));
  EXPECT_LE(read.longestLine, MaxLineCharacters);
  if (font.height == -4) {
    EXPECT_GE(read.longestLine, MaxFitCharacters) << "the cap binds on the long word";
  }
}

INSTANTIATE_TEST_SUITE_P(FontsAndOptions, PdfSettingsTest,
                         ::testing::Combine(::testing::ValuesIn(kSettingsFonts), ::testing::Bool(), ::testing::Bool()),
                         ReadingSettingsName);

TEST_F(FormatPdfTest, OpensAnEncryptedDocumentOnlyWithARightPassword) {
  const auto plain = WritePdf("plain.pdf", {{"secret text"}});
  const auto locked = Folder() / "locked.pdf";
  ASSERT_TRUE(EncryptWithQpdf(plain, locked, "user", "owner"));
  struct PasswordCase {
    const char* owner;
    const char* user;
    int status;
  };
  const PasswordCase cases[] = {
      {"", "", kDocumentEncrypted},      {"owner", "", 0}, {"", "user", 0}, {"wrong", "", kDocumentEncrypted},
      {"", "wrong", kDocumentEncrypted},
  };
  for (const PasswordCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "owner \"" << c.owner << "\" user \"" << c.user << '"');
    auto source = OpenPdf(locked, c.owner, c.user);
    EXPECT_EQ(source->openStatus, c.status);
    if (c.status == 0) {
      ASSERT_TRUE(WaitForPagination());
      EXPECT_EQ(ScreenBytes(0), PopplerText({{"secret text"}}));
    }
  }
}

TEST_F(FormatPdfTest, RejectsAMissingNameAndDamagedDocuments) {
  for (const char* name : {static_cast<const char*>(nullptr), ""}) {
    CFormat_PDF source(name, View(), CMyString(), CMyString(), false);
    EXPECT_EQ(source.openStatus, kNoFileName);
  }
  for (PdfDamage damage : {PdfDamage::Garbage, PdfDamage::Truncated, PdfDamage::NotPdf}) {
    SCOPED_TRACE(static_cast<int>(damage));
    const auto path = Folder() / "damaged.pdf";
    ASSERT_TRUE(WriteDamagedPdf(path, damage));
    EXPECT_EQ(OpenPdf(path)->openStatus, kDocumentNotParsed);
  }
  EXPECT_EQ(OpenPdf(Folder() / "missing.pdf")->openStatus, kDocumentNotParsed);
}

// Damaged documents whose objects were renumbered, so the engine rebuilds its table from the file
// once it misses one: with objects 6 and 8 renumbered 5 and 6 it misses 6 reading page 1's
// contents, and then reads them as the later object 5, a page; with object 6 renumbered 1 it
// misses 6 counting the pages, and the rebuilt table takes the later object 1, a page, for the
// catalog. A source that had rebuilt its own table before the pagination, or whose pagination
// rebuilt one midway, read other page texts (or another page count) than its page map counted:
// screens were missing. Every reader now reads the document rebuilt, its pages counted first.
TEST_F(FormatPdfTest, DamagedDocumentReadsAsItsRebuiltTableEverywhere) {
  const auto written = WritePdf("whole.pdf", {ShortLines(3), ShortLines(2, 3), ShortLines(4, 5), ShortLines(1, 9)});
  using Renumbering = std::vector<std::pair<const char*, const char*>>;
  for (const Renumbering& renumbering :
       {Renumbering{{"6 0 obj", "5 0 obj"}, {"8 0 obj", "6 0 obj"}}, Renumbering{{"6 0 obj", "1 0 obj"}}}) {
    std::string bytes = ReadWhole(written);
    for (const auto& [from, to] : renumbering) {
      const std::size_t at = bytes.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      bytes.replace(at, 7, to);
    }
    const auto path = Folder() / "renumbered.pdf";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    const PdfEngineSettings engine;
    PdfDocument rebuilt;
    ASSERT_EQ(OpenPdfDocument(path.string(), "", "", rebuilt, true), PdfOpenResult::Ok);
    const int pages = PdfPageCount(*rebuilt);
    std::string expected;
    for (int page = 1; page <= pages; ++page) {
      ASSERT_NE(ExtractPdfPage(*rebuilt, page, &AppendToString, &expected), PdfPageText::Failed);
    }
    for (int extractors : {1, 3}) {
      SCOPED_TRACE(::testing::Message() << renumbering.front().second << ", " << extractors << " extractors");
      auto source = OpenPdf(path);
      ASSERT_EQ(source->openStatus, 0);
      source->extractors = extractors;
      source->SetFont(kSans14);
      ASSERT_TRUE(WaitForPagination());
      ASSERT_EQ(source->paginationStatus.load(), kPaginationComplete);
      EXPECT_EQ(source->PdfPageCount(), pages);
      ASSERT_GE(source->pageCount.load(), 1);
      for (int i = 0; i < source->pageCount.load(); ++i) EXPECT_NE(source->GetScreen(i), nullptr) << "screen " << i;
      EXPECT_EQ(ReadAllScreens().text, expected);
    }
  }
}

TEST_F(FormatPdfTest, DocumentWithoutPagesHasNoScreens) {
  auto source = Paginate(WritePdf("empty.pdf", {}));
  EXPECT_EQ(source->pageCount.load(), 0);
  EXPECT_EQ(source->GetScreen(0), nullptr);
  EXPECT_FALSE(source->IsValidPage(0));
  EXPECT_FALSE(source->WithoutText()) << "no page, so no page without text";
}

// A page without text (an empty page, one of blank lines) reads as its note in its place, on the
// page itself: screens, their order and the search's text hold it, with one extractor or several.
TEST_F(FormatPdfTest, PagesWithoutTextReadAsNotesInTheirPlace) {
  std::vector<PdfPage> text = GeneratePages(3, 24, 3);
  text[1].push_back("The end of the third page.");
  // Page 5 is a picture, pages 2 and 7 are empty, page 4 holds blank lines.
  const std::vector<PdfPage> pages = {text[0], {}, text[1], {"", "   ", ""}, {}, text[2], {}};
  const std::vector<int> withoutText = {2, 4, 5, 7};
  PdfWriter writer;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (i == 4) {
      writer.AddImagePage();
    } else {
      ASSERT_TRUE(writer.AddPage(pages[i]));
    }
  }
  const auto path = Folder() / "mixed.pdf";
  ASSERT_TRUE(writer.Write(path));
  for (int extractors : {1, 3}) {
    SCOPED_TRACE(::testing::Message() << extractors << " extractors");
    auto source = OpenPdf(path);
    ASSERT_EQ(source->openStatus, 0);
    source->extractors = extractors;
    source->SetFont(kSans14);
    source->SetIgnoreLineBreaks(1);
    ASSERT_TRUE(WaitForPagination());
    ASSERT_EQ(source->paginationStatus.load(), kPaginationComplete);
    EXPECT_FALSE(source->WithoutText());
    EXPECT_FALSE(source->TakeNoTextNotice());

    EXPECT_EQ(ReadAllScreens().text, PdfSourceText(pages));
    // Each note is a laid-out line of its own, in page order, after the text of the pages before.
    std::vector<std::u16string> notes;
    std::u16string before;
    for (int i = 0; i < source->pageCount.load(); ++i) {
      for (const std::u16string& line : LayOut(i).texts) {
        const std::size_t first = line.find_first_not_of(u"\f");
        const std::size_t last = line.find_last_not_of(u" \r\n");
        std::u16string trimmed = first <= last ? line.substr(first, last - first + 1) : std::u16string();
        if (trimmed.starts_with(u"[Page ")) {
          notes.push_back(trimmed);
          if (trimmed == u"[Page 4 has no text]") {
            EXPECT_NE(before.find(u"Theendofthethirdpage."), std::u16string::npos);
          }
        }
        // Without spaces, where joined lines may have wrapped.
        std::erase(trimmed, u' ');
        before += trimmed;
      }
    }
    std::vector<std::u16string> expected;
    for (int page : withoutText) expected.push_back(u"[Page " + AnsiToWide(std::to_string(page)) + u" has no text]");
    EXPECT_EQ(notes, expected);
    // A screen that starts with a note starts on the note's own page.
    const std::vector<PageMapEntry> entries = Entries();
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
      const std::string screen = ScreenBytes(static_cast<int>(i));
      if (screen.rfind("[Page ", 0) != 0) continue;
      EXPECT_EQ(screen.rfind("[Page " + std::to_string(entries[i].page) + " has no text]", 0), 0u) << "screen " << i;
    }
  }
}

// A document whose pages all lack text is found so when its pagination completes; the viewer is
// told once for the source, not again after a re-pagination. Its screens hold the notes.
TEST_F(FormatPdfTest, DocumentWithoutAnyTextIsToldOnceWhenPaginationCompletes) {
  const std::vector<PdfPage> pages = {{}, {"", "  "}, {}};
  const auto path = WritePdf("scan.pdf", pages);
  for (int extractors : {1, 2}) {
    SCOPED_TRACE(::testing::Message() << extractors << " extractors");
    auto source = OpenPdf(path);
    source->extractors = extractors;
    source->SetFont(kSans14);
    ASSERT_TRUE(WaitForPagination());
    ASSERT_EQ(source->paginationStatus.load(), kPaginationComplete);
    EXPECT_TRUE(source->WithoutText());
    EXPECT_EQ(ReadAllScreens().text, PdfSourceText(pages));
    EXPECT_TRUE(source->TakeNoTextNotice());
    EXPECT_FALSE(source->TakeNoTextNotice());
    source->SetFont(MakeFont(u"DejaVu Sans", -20));
    ASSERT_TRUE(WaitForPagination());
    EXPECT_TRUE(source->WithoutText());
    EXPECT_FALSE(source->TakeNoTextNotice()) << "told once for the opening";
  }
}

TEST_F(FormatPdfTest, OnePageOfTwoAndAHalfScreens) {
  const int lines = LinesPerScreen(kSans14);
  ASSERT_GE(lines, 4);
  // The first screen holds lines - 1 lines, the second lines, the third half of that and the
  // page's blank line and form feed.
  const PdfPage page = ShortLines(lines - 1 + lines + lines / 2);
  ASSERT_LE(page.size(), 38u) << "the page holds every line";
  auto source = Paginate(WritePdf("one.pdf", {page}));
  // One line of the screen a line of the page: the lines are not joined.
  source->SetIgnoreLineBreaks(0);
  ASSERT_TRUE(WaitForPagination());

  const std::string text = PopplerText({page});
  auto after = [&](int lineCount) {
    std::size_t at = 0;
    for (int i = 0; i < lineCount; ++i) at = text.find('\n', at) + 1;
    return static_cast<std::int32_t>(at);
  };
  const auto end = static_cast<std::int32_t>(text.size());
  const std::vector<PageMapEntry> entries = Entries();
  ASSERT_EQ(entries.size(), 4u);
  const std::vector<std::tuple<int, int, int>> expected = {
      {1, 0, 0}, {1, after(lines - 1), 0}, {1, after(2 * lines - 1), 0}, {1, end, end}};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(std::make_tuple(entries[i].page, entries[i].offset, entries[i].ownOffset), expected[i]) << "entry " << i;
  }
  EXPECT_EQ(source->pageCount.load(), 3);
  EXPECT_TRUE(source->IsValidPage(2));
  EXPECT_FALSE(source->IsValidPage(3));
  EXPECT_EQ(source->GetScreen(3), nullptr);
}

TEST_F(FormatPdfTest, ScreenOverAPageEndHoldsTheTailOfOneAndTheHeadOfTheNext) {
  const std::vector<PdfPage> pages = GeneratePages(6, 30, 11);
  auto source = Paginate(WritePdf("six.pdf", pages));
  const std::string page4 = PopplerText({pages[3]});
  const std::string page5 = PopplerText({pages[4]});
  const std::vector<PageMapEntry> entries = Entries();
  std::size_t i = 0;
  while (i + 1 < entries.size() && !(entries[i].page == 4 && entries[i + 1].page == 5)) ++i;
  ASSERT_LT(i + 1, entries.size()) << "a screen runs from page 4 to page 5";

  const auto [page, start] = PlaceOf(entries[i]);
  const std::int32_t headOf5 = PlaceOf(entries[i + 1]).second;
  EXPECT_EQ(entries[i + 1].offset, static_cast<std::int32_t>(page4.size()) + headOf5) << "counted from page 4";
  EXPECT_EQ(ScreenBytes(static_cast<int>(i)),
            page4.substr(static_cast<std::size_t>(start)) + page5.substr(0, static_cast<std::size_t>(headOf5)));
}

// Lines of one or two characters (page numbers, bullets) form no line while line breaks are
// ignored: the first screen then ends after lines - 1 long lines, not after lines - 1 lines.
TEST_F(FormatPdfTest, ShortLinesFormNoLineWhileLineBreaksAreIgnored) {
  const int lines = LinesPerScreen(kSans14);
  PdfPage page;
  for (int i = 0; i < lines; ++i) {
    page.push_back(std::to_string(i % 2 == 0 ? 7 : 12));
    page.push_back("A long enough line " + std::to_string(i));
  }
  ASSERT_LE(page.size(), 38u);
  const std::string text = PopplerText({page});
  for (int ignore : {1, 0}) {
    SCOPED_TRACE(ignore);
    auto source = Paginate(WritePdf("numbers.pdf", {page}));
    source->SetIgnoreLineBreaks(ignore);
    ASSERT_TRUE(WaitForPagination());
    std::size_t at = 0;
    for (int counted = 0; counted < lines - 1;) {
      const std::size_t end = text.find('\n', at);
      if (ignore == 0 || end - at >= 3) ++counted;
      at = end + 1;
    }
    const std::vector<PageMapEntry> entries = Entries();
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[1].offset, static_cast<std::int32_t>(at));
  }
}

// A running head and foot (a line that stands at the top or the bottom of most pages with only its
// digits changing) are left out while line breaks are ignored, and the lines of a paragraph read
// as running text; with line breaks kept everything shows, line by line. Whether the heads were
// known before the pagination started or found beside it, the map is the same.
TEST_F(FormatPdfTest, RunningHeadsAreLeftOutAndParagraphsJoinWhileLineBreaksAreIgnored) {
  std::vector<PdfPage> pages;
  for (int p = 1; p <= 8; ++p) {
    const std::string number = std::to_string(p);
    pages.push_back({"Field Notes, page " + number, "", "", "The river rose in the night and the",
                     "ferry kept to its side of the water", "until morning on day " + number + ".", "", "",
                     "- " + std::to_string(p * 10) + " -"});
  }
  pages.push_back({"Field Notes, the last words", "", "", "The end."});
  const auto path = WritePdf("notes.pdf", pages);
  // The laid-out lines of every screen, each without the spaces it ends in, joined by "|".
  const auto reading = [this](CFormat_General& source) {
    std::u16string text;
    for (int i = 0; i < source.pageCount.load(); ++i) {
      for (std::u16string line : LayOut(i).texts) {
        while (!line.empty() && line.back() == u' ') line.pop_back();
        text += line + u'|';
      }
    }
    return text;
  };
  for (int ignore : {1, 0}) {
    SCOPED_TRACE(ignore);
    auto source = Paginate(path);
    source->SetIgnoreLineBreaks(ignore);
    ASSERT_TRUE(WaitForPagination());
    const std::u16string read = reading(*source);
    std::u16string spaced = read;
    std::replace(spaced.begin(), spaced.end(), u'|', u' ');
    // Joined, the paragraph reads as one, and the lines of the screen no longer end where the
    // page's lines do; kept, they do.
    EXPECT_NE(spaced.find(u"The river rose in the night and the ferry kept to its side of the water until morning on "
                          u"day 3."),
              std::u16string::npos);
    EXPECT_EQ(read.find(u"the|ferry") == std::u16string::npos, ignore == 1);
    EXPECT_EQ(read.find(u"water|until") == std::u16string::npos, ignore == 1);
    EXPECT_EQ(read.find(u"Field Notes, page") == std::u16string::npos, ignore == 1);
    EXPECT_EQ(read.find(u"- 30 -") == std::u16string::npos, ignore == 1);
    EXPECT_NE(read.find(u"Field Notes, the last words"), std::u16string::npos);
    ASSERT_NE(source->RunningHeads(), nullptr);
    EXPECT_EQ(source->RunningHeads()->Shapes(), (std::vector<std::u16string>{u"-#-", u"FieldNotes,page#"}));
    // The first pagination seeks the heads beside it and is made again once they are found; one
    // started with them known makes the same map.
    const std::vector<PageMapEntry> sought = Entries();
    source->StartPagination();
    ASSERT_TRUE(WaitForPagination());
    EXPECT_EQ(Entries(), sought);
  }
}

// After a font change the view returns to the first screen that starts at or after the start of
// the screen it showed; when none does, to the last screen. A second restart that comes before the
// first has mapped the screen on display (its index lies beyond the new map) keeps that place.
TEST_F(FormatPdfTest, FontChangeReturnsToThePlaceShown) {
  const auto path = WritePdf("twelve.pdf", GeneratePages(12, 30, 3));
  struct FontChange {
    const char* name;
    LOGFONTW from;
    LOGFONTW to;
    bool fromLastScreen;
    bool thenToggleShowPage;
  };
  const FontChange cases[] = {
      {"larger, from the middle of page 10", kSans14, MakeFont(u"DejaVu Sans", -20), false, false},
      {"smaller, from the middle of page 10", MakeFont(u"DejaVu Serif", -26, FW_BOLD), kSans14, false, false},
      {"much smaller, from the last screen", MakeFont(u"DejaVu Serif", -26, FW_BOLD), MakeFont(u"DejaVu Sans", -4),
       true, false},
      {"much smaller, then Show Page at once", MakeFont(u"DejaVu Serif", -26, FW_BOLD), MakeFont(u"DejaVu Sans", -4),
       false, true},
  };
  for (const FontChange& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = Paginate(path, c.from);
    std::vector<PageMapEntry> entries = Entries();
    int shown = source->pageCount.load() - 1;
    if (!c.fromLastScreen) {
      shown = 0;
      while (shown < source->pageCount.load() && !(entries[shown].page == 10 && PlaceOf(entries[shown]).second > 0)) {
        ++shown;
      }
      ASSERT_LT(shown, source->pageCount.load()) << "a screen starts inside page 10";
    }
    source->currentPage = shown;
    const Place old = PlaceOf(entries[shown]);

    source->SetFont(c.to);
    if (c.thenToggleShowPage) source->ToggleShowPage();
    ASSERT_TRUE(WaitForPagination());
    entries = Entries();
    if (c.thenToggleShowPage) {
      ASSERT_LE(static_cast<int>(entries.size()), shown) << "the screen shown has no entry in the new map";
    }
    const int now = source->currentPage;
    ASSERT_GE(now, 0);
    ASSERT_LT(now, source->pageCount.load());
    if (c.fromLastScreen) {
      EXPECT_EQ(now, source->pageCount.load() - 1);
      EXPECT_LT(PlaceOf(entries[now]), old) << "no screen starts at or after the place";
    } else {
      EXPECT_GE(PlaceOf(entries[now]), old);
      if (now > 0) {
        EXPECT_LT(PlaceOf(entries[now - 1]), old);
      }
    }
  }
}

// A reader who pages on while the pagination after a font change runs stays on the screen paged
// to: the end of pagination returns to the place shown only while the reader is still there.
TEST_F(FormatPdfTest, ReaderWhoPagedDuringPaginationStaysThere) {
  const auto path = WritePdf("twelve.pdf", GeneratePages(12, 30, 3));
  auto source = Paginate(path, kSans14);
  source->currentPage = source->pageCount.load() / 2;
  source->SetFont(MakeFont(u"DejaVu Sans", -20));
  // The worker ends; its done message waits until the reader has moved to screen 1.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (source->workerState.load() != kWorkerFinished && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(source->workerState.load(), kWorkerFinished);
  source->currentPage = 1;
  ASSERT_TRUE(WaitForPagination());
  EXPECT_EQ(source->currentPage, 1);
}

TEST_F(FormatPdfTest, ExportWritesTheTextOfEveryPage) {
  const std::vector<PdfPage> pages = GeneratePages(4, 20, 5);
  auto source = Paginate(WritePdf("export.pdf", pages));
  struct ExportCase {
    std::filesystem::path path;
    int result;
    const char* reason;
  };
  const ExportCase cases[] = {
      {Folder() / "out.txt", 0, ""},
      {Folder() / "missing" / "out.txt", kFileNotOpened, "No such file or directory"},
      // A device is never replaced by the text.
      {"/dev/full", kFileNotOpened, "it is not a regular file"},
  };
  for (const ExportCase& c : cases) {
    SCOPED_TRACE(c.path);
    const ExportResult result = source->ExportText(c.path.u16string().c_str());
    EXPECT_EQ(result.status, c.result);
    EXPECT_EQ(result.reason, c.reason);
  }
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  EXPECT_EQ(ReadWhole(Folder() / "out.txt"), PopplerText(pages));
}

// Under Windows-1252 the characters of the code page beyond Latin-1 reach the screen and the
// exported text as their own bytes: the en dash is not a soft hyphen, the euro sign is not lost.
TEST_F(FormatPdfTest, Windows1252KeepsEveryCharacterOfItsCodePage) {
  RestartDevice(CodePage::Windows1252);
  const PdfPage page = {
      "June 03\u2013"
      "05 costs 5 \u20AC",
      "\u201CQuoted\u201D \u0152uvre\u2122 \u2026 end"};
  auto source = Paginate(WritePdf("dash.pdf", {page}));
  const std::optional<std::string> first = ToWinAnsi(page[0]);
  const std::optional<std::string> second = ToWinAnsi(page[1]);
  ASSERT_TRUE(first && second);
  const std::string expected = *first + "\n" + *second + "\n\n\f";
  EXPECT_EQ(ScreenBytes(0), expected);
  ASSERT_TRUE(source->ExportText((Folder() / "dash.txt").u16string().c_str()).Ok());
  EXPECT_EQ(ReadWhole(Folder() / "dash.txt"), expected);
}

}  // namespace

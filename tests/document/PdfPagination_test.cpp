#include "document/PdfPagination.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include "document/FormatPdf.h"
#include "document/SourceFixture.h"
#include "support/PdfWriter.h"

namespace {

using Entry = std::tuple<int, int, int>;

struct StartsCase {
  const char* name;
  int first;
  std::vector<std::int32_t> pageEnds;
  std::vector<std::int32_t> starts;
  std::vector<Entry> entries;
  int lastStartPage;
};

TEST(TurnStartsIntoEntries, CountsEachStartFromThePageOfThePreviousOne) {
  const StartsCase cases[] = {
      {"no start", 4, {100, 250}, {}, {}, 0},
      {"a start on the first page", 4, {100, 250}, {30}, {{4, 30, 0}}, 0},
      {"a start exactly at a page end belongs to that page", 4, {100, 250}, {100}, {{4, 100, 0}}, 0},
      {"a start just after a page end opens the next page", 4, {100, 250}, {101}, {{5, 101, 1}}, 1},
      {"then one more on the same page counts from that page",
       4,
       {100, 250},
       {120, 200},
       {{5, 120, 20}, {5, 100, 0}},
       1},
      {"a page without a start is passed over", 7, {50, 60, 200}, {40, 150}, {{7, 40, 0}, {9, 150, 90}}, 2},
      {"a start at the last page end stays on the last page", 1, {80, 160}, {160}, {{2, 160, 80}}, 1},
      {"several starts on each page",
       2,
       {10, 30, 45},
       {5, 10, 20, 30, 40},
       {{2, 5, 0}, {2, 10, 0}, {3, 20, 10}, {3, 20, 0}, {4, 30, 10}},
       2},
  };
  for (const StartsCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Entry> entries;
    const int last = TurnStartsIntoEntries(c.first, c.pageEnds, c.starts, [&](const PageMapEntry& entry) {
      entries.emplace_back(entry.page, entry.offset, entry.ownOffset);
    });
    EXPECT_EQ(entries, c.entries);
    EXPECT_EQ(last, c.lastStartPage);
  }
}

TEST(PdfExtractorCount, OnePerCoreWithinThePagesAndAtLeastOne) {
  const int cores = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  EXPECT_EQ(PdfExtractorCount(0, 10000), cores);
  EXPECT_EQ(PdfExtractorCount(3, 10000), 3);
  EXPECT_EQ(PdfExtractorCount(3, 2), 2);
  EXPECT_EQ(PdfExtractorCount(1, 500), 1);
  EXPECT_EQ(PdfExtractorCount(4, 0), 1);
  EXPECT_EQ(PdfExtractorCount(0, 1), 1);
}

const LOGFONTW kSans14 = MakeFont(u"DejaVu Sans", -14);
const LOGFONTW kSans4 = MakeFont(u"DejaVu Sans", -4);

class PdfPaginationTest : public SourceTest {
 protected:
  std::vector<Entry> EntryTuples() {
    std::vector<Entry> tuples;
    for (const PageMapEntry& e : Entries()) tuples.emplace_back(e.page, e.offset, e.ownOffset);
    return tuples;
  }

  // The page map of `source` paginated again with `extractors` extractor threads.
  std::vector<Entry> MapWith(CFormat_PDF& source, int extractors) {
    source.extractors = extractors;
    EXPECT_EQ(source.StartPagination(), 0);
    EXPECT_TRUE(WaitForPagination());
    EXPECT_EQ(source.paginationStatus.load(), kPaginationComplete);
    EXPECT_EQ(source.pageCount.load(), source.EntryCount() - 1);
    return EntryTuples();
  }

  // A job on the view with `font`, which the caller deletes. A test that runs it itself holds the
  // engine's settings (engine_), as a PDF source does.
  PdfPaginationJob Job(const std::filesystem::path& path, HFONT font, int extractors, std::vector<Entry>& entries) {
    PdfPaginationJob job{path.string(),
                         "",
                         "",
                         View(),
                         font,
                         9,
                         true,
                         RunningLines{},
                         [] { return false; },
                         [&entries](const PageMapEntry& e) { entries.emplace_back(e.page, e.offset, e.ownOffset); },
                         extractors,
                         false,
                         {}};
    return job;
  }

  PdfEngineSettings engine_;
};

// Pages of one to three short lines, page numbers among them: screens span many pages.
// Pages of one to three short lines, some with a page number; their first lines differ by more
// than their digits, so none is a running head.
std::vector<PdfPage> ShortPages(int count) {
  std::vector<PdfPage> pages;
  for (int i = 0; i < count; ++i) {
    PdfPage page;
    for (int line = 0; line <= i % 3; ++line)
      page.push_back(std::string(1, static_cast<char>('a' + i % 26)) + " short line " + std::to_string(i) + "." +
                     std::to_string(line));
    if (i % 4 == 1) page.push_back(std::to_string(i % 100));
    pages.push_back(page);
  }
  return pages;
}

// Empty pages at the start, alone, in runs and at the end, between pages of text.
std::vector<PdfPage> PagesWithEmptyOnes() {
  std::vector<PdfPage> pages = {{}, {}};
  const std::vector<PdfPage> text = GeneratePages(12, 20, 7);
  for (int i = 0; i < 12; ++i) {
    pages.push_back(text[static_cast<std::size_t>(i)]);
    for (int empty = 0; empty < i % 4; ++empty) pages.push_back({});
  }
  pages.push_back({});
  return pages;
}

// Lines of 80 to 95 characters, each wrapped into several lines of the screen, so the last line of
// a page and the page's end, which the next page's first line follows, lie in one fitting window.
std::vector<PdfPage> LongLinePages(int count) {
  std::vector<PdfPage> pages;
  const std::vector<PdfPage> words = GeneratePages(count, 60, 3);
  for (int i = 0; i < count; ++i) {
    PdfPage page;
    std::string line;
    for (const std::string& piece : words[static_cast<std::size_t>(i)]) {
      line += (line.empty() ? "" : " ") + piece;
      if (line.size() >= static_cast<std::size_t>(80 + i % 16)) {
        page.push_back(line.substr(0, static_cast<std::size_t>(80 + i % 16)));
        line.clear();
      }
      if (static_cast<int>(page.size()) == 5 + i % 30) break;
    }
    pages.push_back(page);
  }
  return pages;
}

// The parallel extraction builds the same page map as the one extractor that extracts batches of
// one, two and three pages itself: over short pages, empty pages and lines that cross the ends of
// pages and batches, with line breaks ignored and kept, in a font where the width binds and in one
// where the 99-character cap does.
TEST_F(PdfPaginationTest, ParallelExtractionGivesTheSingleExtractorsMap) {
  struct Document {
    const char* name;
    std::vector<PdfPage> pages;
    PdfPageSize size;
  };
  const Document documents[] = {
      {"short pages", ShortPages(150), kPdfA5},
      {"empty pages", PagesWithEmptyOnes(), kPdfA5},
      {"long lines over page ends", LongLinePages(40), kPdfLetter},
  };
  for (const Document& document : documents) {
    const auto path = WritePdf("doc.pdf", document.pages, document.size);
    for (const LOGFONTW& font : {kSans14, kSans4}) {
      for (int ignoreLineBreaks : {1, 0}) {
        SCOPED_TRACE(::testing::Message()
                     << document.name << ", height " << font.lfHeight << ", ignore line breaks " << ignoreLineBreaks);
        auto source = std::make_unique<CFormat_PDF>(path.c_str(), View(), CMyString(), CMyString(), false);
        source->useCacheFile = false;
        Attach(source.get());
        ASSERT_EQ(source->openStatus, 0);
        source->extractors = 1;
        source->SetFont(font);
        source->SetIgnoreLineBreaks(ignoreLineBreaks);
        ASSERT_TRUE(WaitForPagination());
        const std::vector<Entry> single = EntryTuples();
        ASSERT_GT(single.size(), 3u);
        EXPECT_EQ(ReadAllScreens().text, PdfSourceText(document.pages));
        for (int extractors : {2, 3, 5}) {
          SCOPED_TRACE(::testing::Message() << extractors << " extractors");
          EXPECT_EQ(MapWith(*source, extractors), single);
        }
        Attach(nullptr);
      }
    }
  }
}

// A cancel request ends every extractor within about a page: the pagination ends cancelled long
// before the document's end, with the entries of the pages fitted so far, as they are in the whole
// map, and its final entry. The request comes once a few screens are mapped, however far the
// helpers have run ahead by then.
TEST_F(PdfPaginationTest, CancelStopsEveryExtractorPromptly) {
  constexpr int kMappedBeforeRequest = 4;
  const auto path = WritePdf("long.pdf", GeneratePages(150, 36, 9));
  HFONT font = CreateFontIndirectW(&kSans14);
  std::vector<Entry> whole;
  ASSERT_EQ(PaginatePdf(Job(path, font, 1, whole)), PdfPaginationResult::Complete);
  for (int extractors : {1, 3}) {
    SCOPED_TRACE(::testing::Message() << extractors << " extractors");
    std::vector<Entry> entries;
    PdfPaginationJob job = Job(path, font, extractors, entries);
    std::atomic<int> mapped{0};
    std::atomic<int> looksAfterRequest{0};
    int requestPage = 0;  // the page of the entry that made the request; written by the fitting
    job.addEntry = [&](const PageMapEntry& e) {
      entries.emplace_back(e.page, e.offset, e.ownOffset);
      if (entries.size() == kMappedBeforeRequest) requestPage = e.page;
      mapped.store(static_cast<int>(entries.size()));
    };
    job.cancelRequested = [&] {
      if (mapped.load() < kMappedBeforeRequest) return false;
      looksAfterRequest.fetch_add(1);
      return true;
    };
    ASSERT_EQ(PaginatePdf(job), PdfPaginationResult::Cancelled);
    ASSERT_GT(entries.size(), static_cast<std::size_t>(kMappedBeforeRequest));
    // Each extracting thread looks once more at most, sees the request and takes no page after it.
    EXPECT_LE(looksAfterRequest.load(), extractors) << "a page was taken after the request";
    const std::vector<Entry> fitted(entries.begin(), entries.end() - 1);
    EXPECT_TRUE(std::equal(fitted.begin(), fitted.end(), whole.begin()));
    const auto [page, offset, ownOffset] = entries.back();
    EXPECT_EQ(offset, ownOffset) << "the final entry closes the text fitted";
    // The fitting looks before every page (one extractor: after every batch of up to three).
    EXPECT_LE(page, requestPage + 3) << "stopped near where the request came, far before page 150";
  }
  DeleteObject(font);
}

// While the fitting is held, the helpers take no more than the window of pages ahead of it:
// memory does not grow with the document. Every extracting thread looks at the cancel request
// once for each page it takes, which counts the pages taken.
TEST_F(PdfPaginationTest, ExtractorsStayWithinTheirWindowAheadOfTheFitting) {
  constexpr int kPages = 200;
  constexpr int kExtractors = 3;
  const auto path = WritePdf("held.pdf", GeneratePages(kPages, 36, 5));
  HFONT font = CreateFontIndirectW(&kSans14);
  std::vector<Entry> entries;
  PdfPaginationJob job = Job(path, font, kExtractors, entries);
  std::atomic<int> looks{0};
  std::atomic<bool> held{false};
  std::atomic<bool> release{false};
  job.cancelRequested = [&looks] {
    looks.fetch_add(1);
    return false;
  };
  // The second entry is the first screen start that the fitting finds.
  job.addEntry = [&](const PageMapEntry& e) {
    entries.emplace_back(e.page, e.offset, e.ownOffset);
    if (entries.size() != 2) return;
    held = true;
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  PdfPaginationResult result = PdfPaginationResult::Failed;
  std::thread fitting([&] { result = PaginatePdf(job); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!held.load() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The extractors go on until the window is full; then the count stays, however long they wait.
  while (looks.load() < kPdfPagesAheadPerExtractor * kExtractors && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const int taken = looks.load();
  release = true;
  fitting.join();
  EXPECT_TRUE(held.load());
  EXPECT_EQ(result, PdfPaginationResult::Complete);
  // The fitting holds at its first pages, so the pages taken are those and the window after them.
  EXPECT_GE(taken, kPdfPagesAheadPerExtractor * kExtractors);
  EXPECT_LE(taken, kPdfPagesAheadPerExtractor * kExtractors + 4);
  DeleteObject(font);
}

}  // namespace

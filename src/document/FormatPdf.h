// CFormat_PDF: the document source for PDF documents. It shows no PDF page: it takes the text of
// the pages from the PDF engine and lets the viewer reflow it. The source's engine document
// belongs to the window's thread; the pagination worker and its extractors open their own.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "document/FormatGeneral.h"
#include "document/PdfEngine.h"
#include "document/PdfOpening.h"

struct PdfPaginationJob;

// The text of single PDF pages as ExtractPdfPage gives them (a page without text as its note),
// kept for the pages used last. The screen on display, the screens around it and the search all
// take their text from here, so a search that walks the document extracts each page once:
// consecutive screens share at most the page where one ends and the next begins, and that page is
// always among those kept. Rendering pages one at a time gives the same bytes as rendering a range
// in one call (docs/design.md), so a screen's text is the kept pages put together. Window's thread
// only.
class CPdfPageTexts {
 public:
  // At most this many pages are kept, and beyond the page used last at most this many bytes
  // (the two protected pages may come on top).
  static constexpr std::size_t kMaxPages = 16;
  static constexpr std::size_t kMaxBytes = std::size_t{4} << 20;

  // The text of PDF page `page` (from 1), extracted from `document` when it is not kept; null
  // when the engine's text output cannot be made. Valid until the next call or Clear.
  const std::string* Get(PDFDoc& document, int page);
  // Pages `first` and `last` stay kept whatever else is used, until the next Protect: the first
  // and last pages of the screen being put together, which its neighbours on either side begin
  // or end with, even when the screen spans more pages than are kept.
  void Protect(int first, int last);
  void Clear();

  // Test and benchmark seam: how many times page `page` has been extracted since the last
  // ResetCounts (or since the source was made), and all pages together.
  int ExtractionsOf(int page) const;
  std::int64_t Extractions() const { return extractions_; }
  void ResetCounts();

 private:
  struct Kept {
    int page = 0;
    std::uint64_t lastUse = 0;
    std::string text;
  };
  void Evict();

  std::vector<Kept> kept_;
  int protectedFirst_ = 0;
  int protectedLast_ = 0;
  std::uint64_t uses_ = 0;
  std::vector<std::int32_t> counts_;
  std::int64_t extractions_ = 0;
};

class CFormat_PDF final : public CFormat_General {
 public:
  // `fileName` is narrow text in the ANSI code page; either password may be empty. The document
  // opens with `setup` (Configure). With `opened` the source takes that document of the file
  // (PdfOpening) instead of opening it here.
  CFormat_PDF(const char* fileName, HWND window, const CMyString& ownerPassword, const CMyString& userPassword,
              bool loadCache, const SourceSetup& setup = {}, PdfOpened* opened = nullptr);
  ~CFormat_PDF() override;

  [[nodiscard]] int GetScreenText(int index, CTextBufor& out) override;
  CTextBufor* GetScreen(int index) override;
  int StartPagination() override;
  int OnPaginationDone() override;
  [[nodiscard]] int Open(const CMyString&) override { return 0; }
  int SaveCache(int flag) override;
  std::optional<PageMapEntry> ReadingPlace() override;
  [[nodiscard]] ExportResult ExportText(const WCHAR* path) override;

  const RunningLines* RunningHeads() override;
  std::u16string Title() const override { return title_; }

  int PdfPageCount() const { return pdfPageCount_; }
  // True once a complete pagination found that no page has text of its own (a scanned document):
  // every screen is then made of the pages' notes.
  bool WithoutText() const { return withoutText_.load(); }
  // True the first time it is asked after that finding, false ever after: the viewer explains
  // such a document once per opening, not after every re-pagination.
  bool TakeNoTextNotice();
  // The kept page texts and their extraction counts (tests and benchmarks look at them).
  CPdfPageTexts& PageTexts() { return pageTexts_; }

  // Threads that extract the pages' text for the paginations started from now on: 0 for one per
  // core, 1 for the worker alone (PdfPaginationJob::extractors). Tools and tests set it.
  int extractors = 0;

 protected:
  std::int64_t MapExtent() override { return pdfPageCount_; }

 private:
  // Opens this source's file with its passwords; a rebuild of its table sets xrefRebuilt_.
  [[nodiscard]] PdfOpenResult OpenEngineDocument(PdfDocument& document, bool rebuildXref);
  [[nodiscard]] int OpenDocument(PdfOpened* opened);
  CacheUse LoadCache();
  // On a thread of the pagination: finds the document's running heads from a sample of its
  // `pages` pages with a document of its own, keeps them for AdoptSampledHeads and, when there
  // are any, has the pagination stop to be made again with them. Nothing when it is cancelled.
  void SeekRunningHeads(const PdfPaginationJob& job, int pages);
  // On the window's thread, once the pagination's threads have ended: the running heads they
  // found become the document's.
  void AdoptSampledHeads();
  // The screen's text into `out` (and screenStartsLine when `out` is screenText), put together
  // from the kept page texts. kScreenNotAvailable when its range does not lie within the document.
  [[nodiscard]] int ExtractScreenText(int index, CTextBufor& out);
  bool IsPlausibleRange(const PageMapEntry& first, const PageMapEntry& next) const;
  // The position of an entry's screen start within its own PDF page.
  static std::int32_t OwnPosition(const PageMapEntry& entry) {
    return entry.ownOffset != 0 ? entry.ownOffset : entry.offset;
  }

  PdfEngineSettings engine_;
  PdfDocument document_;
  CMyString fileName_;
  std::int32_t pdfPageCount_ = 0;
  std::u16string title_;
  std::int32_t resumePage_ = 1;
  std::int32_t resumeOffset_ = 0;
  CPdfPageTexts pageTexts_;
  // A document of this file has rebuilt its cross-reference table (PdfEngine.h): the source's own,
  // or one of a pagination's, on its thread.
  std::shared_ptr<std::atomic<bool>> xrefRebuilt_ = std::make_shared<std::atomic<bool>>(false);
  bool ownXrefRebuilt_ = false;  // document_ was opened rebuilt
  // The pagination that ended read the pages partly before a rebuild: it is made again.
  std::atomic<bool> paginateAgain_{false};
  // Opens document_ again with a rebuilt table once any document of the file has rebuilt one,
  // forgetting the page count, page texts and running heads read before.
  void FollowXrefRebuild();
  // Written by the worker before it reports its end.
  std::atomic<bool> withoutText_{false};
  bool noTextNoticeTaken_ = false;
  // Found once per document: beside the first pagination made with "Ignore Line Breaks", or,
  // for a map from a cache file, when the view first asks for them. Window's thread.
  std::optional<RunningLines> runningHeads_;
  // The pagination running seeks the running heads (window's thread).
  bool headsSought_ = false;
  // It found some: its screens are made again with them.
  std::atomic<bool> headsFound_{false};
  std::mutex sampledMutex_;
  std::optional<RunningLines> sampledHeads_;  // found and not adopted yet
  CMyString ownerPassword_;
  CMyString userPassword_;
};

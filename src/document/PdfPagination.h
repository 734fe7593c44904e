// The pagination of a PDF document: extracts the text of its pages, fits it into lines with the
// layout's rule and turns the screen starts into page-map entries (PDF page, offset, own offset).
//
// Extraction is what costs, so it runs on as many threads as there are cores, each with its own
// engine document (one document per thread with the shared engine settings extracts the same
// text): the calling thread and helpers that it starts. The calling thread alone fits the pages'
// text, in page order, since a line needs the end of the line before it; it extracts a page
// itself whenever the next page to fit is not there yet. Pages are extracted at most a window
// ahead of the fitting, so memory does not grow with the document. With one extractor the calling
// thread extracts the pages in batches of one page, then two, then three. Both ways give the same
// page map.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/FormatGeneral.h"
#include "layout/LineFitting.h"

struct PdfPaginationJob {
  std::string path;
  std::string ownerPassword;
  std::string userPassword;
  HWND window;
  HFONT font;
  int linesPerScreen;
  bool ignoreLineBreaks;
  // The document's running heads and feet, passed over with ignoreLineBreaks.
  RunningLines runningLines;
  std::function<bool()> cancelRequested;
  std::function<void(const PageMapEntry&)> addEntry;
  // Threads that extract the pages' text, the calling thread included: 0 for one per core
  // (std::thread::hardware_concurrency, at least 1); 1 for the calling thread alone. Never more
  // than the document has pages.
  int extractors = 0;
  // Every document of the pagination rebuilds its cross-reference table as it opens (a document of
  // the file has rebuilt it: OpenPdfDocument); `xrefRebuilt` is called, on the extracting thread,
  // when one rebuilds it while the pagination reads it.
  bool rebuildXref = false;
  std::function<void()> xrefRebuilt;
};

// CompleteWithoutText: complete, and no page had text of its own (every page is its note, as
// ExtractPdfPage gives it), a document of scanned pages; a document without pages is Complete.
enum class PdfPaginationResult { Complete, CompleteWithoutText, Cancelled, Failed };

// How many pages extraction may run ahead of the fitting, per extractor: the pages extracted and
// not fitted yet are at most this times the number of extractors.
inline constexpr int kPdfPagesAheadPerExtractor = 8;

// Paginates the pages' text as ExtractPdfPage gives it, on the calling thread; its helpers are
// workers of the device (StartWorkerThread). Every extracting thread looks at `cancelRequested`
// before every page it takes (the calling thread alone: after every batch), so a cancel ends them
// all within about a page's extraction; the helpers have ended when this returns. A failed
// measurement ends it cancelled.
PdfPaginationResult PaginatePdf(const PdfPaginationJob& job);

// The number of extractors `PaginatePdf` uses for `requested` (the job's field) on a document of
// `pages` pages.
int PdfExtractorCount(int requested, int pages);

// Turns screen starts into entries. The pages of the list are first, first + 1, ...; pageEnds[k]
// is the end of list page k counted from the start of the list's first page. Returns the index
// of the list page of the last start (0 when there is none), which begins the next list.
int TurnStartsIntoEntries(int first, const std::vector<std::int32_t>& pageEnds, const std::vector<std::int32_t>& starts,
                          const std::function<void(const PageMapEntry&)>& addEntry);
